// The cells whose text changed since the table shown before, when the same
// file is shown again (each quote download rewrites the quote file, so the
// refresh lands here): before the old text goes, KeepCellsBefore keeps a hash
// of each of its cells; once the new one is indexed, MarkChangedCells marks
// every cell, in a row and column that both tables have, whose hash differs.
// The marks stay until the next table is shown; the list's mark hook
// (hooks.cpp) hands them to the views, which paint them. The texts themselves
// are never touched. Tables of more than MARK_CELLS_MAX cells are not compared.
#include <table/internal.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#define MARK_CELLS_MAX (1L << 20)

static std::string ShownPath;              // the file of the table on show
static std::vector<uint64_t> CellsBefore;  // hashes of the table before, row by row
static LONG RowsBefore, ColumnsBefore;
static std::vector<UBYTE> ChangedCells;    // one per cell of the table on show
static LONG ChangedColumns;

static uint64_t HashOf(CONST_STRPTR text)
{
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const unsigned char *at = reinterpret_cast<const unsigned char *>(text); *at; ++at) {
        hash ^= *at;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

static BOOL Comparable(LONG rows, LONG columns)
{
    return rows > 0 && columns > 0 && (long long)rows * columns <= MARK_CELLS_MAX;
}

void KeepCellsBefore(const char *path)
{
    CellsBefore.clear();
    RowsBefore = ColumnsBefore = 0;
    if (ShownPath != path || !Comparable(IndexedRows, TableInfo.columns))
        return;
    RowsBefore = IndexedRows;
    ColumnsBefore = TableInfo.columns;
    CellsBefore.reserve((size_t)RowsBefore * (size_t)ColumnsBefore);
    for (LONG row = 0; row < RowsBefore; ++row)
        for (LONG column = 0; column < ColumnsBefore; ++column)
            CellsBefore.push_back(HashOf(CellText(row, column)));
}

void MarkChangedCells(const char *path)
{
    ShownPath = path;
    ChangedCells.clear();
    ChangedColumns = 0;
    if (CellsBefore.empty() || !Comparable(IndexedRows, TableInfo.columns))
        return;
    ChangedColumns = TableInfo.columns;
    ChangedCells.assign((size_t)IndexedRows * (size_t)ChangedColumns, 0);
    for (LONG row = 1; row < IndexedRows && row < RowsBefore; ++row) // the title row is no entry
        for (LONG column = 0; column < ChangedColumns && column < ColumnsBefore; ++column)
            ChangedCells[(size_t)row * ChangedColumns + column] =
                HashOf(CellText(row, column)) != CellsBefore[(size_t)row * ColumnsBefore + column];
    CellsBefore.clear();
    CellsBefore.shrink_to_fit();
}

void ForgetChangedCells(void)
{
    ShownPath.clear();
    ChangedCells.clear();
    ChangedColumns = 0;
}

BOOL CellChanged(LONG row, LONG column)
{
    if (row < 0 || column < 0 || column >= ChangedColumns || (size_t)row * ChangedColumns >= ChangedCells.size())
        return FALSE;
    return ChangedCells[(size_t)row * ChangedColumns + column];
}
