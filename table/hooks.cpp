// The list hooks: DisplayRow hands QuoteList the cell texts of a row or of the
// title row, CompareRows orders two rows by the text of SortColumn, MarkCells
// says which cells changed since the table before. They only read TableInfo
// and the CellIndex. Every hook record of the program enters through
// HookGate, which calls the record's handler (h_SubEntry). Start at
// DisplayRow; CellText is the one place that turns a cell into its text.
#include <table/table.h>
#include <table/internal.h>

#include <mui/NList_mcc.h>
#include <state/state.h>

#include <cstdio>
#include <cstring>

const char EmptyText[1] = {0};
LONG SortColumn = 0;

CONST_STRPTR CellText(LONG row, LONG column)
{
    const struct TableInfoRecord &t = TableInfo;
    if (row < 0 || row >= IndexedRows || column < 0 || column >= t.columns)
        return EmptyText;
    LONG position = t.cells[static_cast<long long>(row) * t.columns + column];
    // Greater than the text's length: the row lacks this cell.
    if (position < 0 || position > t.textLength)
        return EmptyText;
    return t.text + position;
}

// The list puts its request into slot 0: its title text (our ProgramName, by
// address) for the title row, the entry value otherwise.
static IPTR DisplayRow(struct Hook *, APTR object, APTR)
{
    CONST_STRPTR *slots = static_cast<CONST_STRPTR *>(object);
    const LONG columns = TableInfo.columns;
    if (columns <= 0)
        return 0;
    if (slots[0] == ProgramName) {
        if (TableInfo.titleRow <= 0) {
            for (LONG j = 0; j < columns; ++j)
                slots[j] = ProgramName;
        } else if (TableInfo.titleRow - 1 < IndexedRows) {
            // With no complete row there is no title row to read: the slots stay.
            for (LONG j = 0; j < columns; ++j)
                slots[j] = CellText(TableInfo.titleRow - 1, j);
        }
        return 0;
    }
    LONG row = static_cast<LONG>(reinterpret_cast<IPTR>(slots[0])) - 1;
    for (LONG j = 0; j < columns; ++j)
        slots[j] = CellText(row, j);
    return 0;
}

// Keys are cut at 255 characters into the two buffers and compared in byte
// order (strcmp), so the list sorts by the bytes of the sort column.
#define KEY_SIZE 256
static IPTR CompareRows(struct Hook *, APTR second, APTR first)
{
    char keyA[KEY_SIZE], keyB[KEY_SIZE];
    LONG rowB = static_cast<LONG>(reinterpret_cast<IPTR>(second)) - 1;
    LONG rowA = static_cast<LONG>(reinterpret_cast<IPTR>(first)) - 1;
    snprintf(keyB, KEY_SIZE, "%.*s", KEY_SIZE - 1, CellText(rowB, SortColumn));
    snprintf(keyA, KEY_SIZE, "%.*s", KEY_SIZE - 1, CellText(rowA, SortColumn));
    return static_cast<IPTR>(static_cast<SIPTR>(strcmp(keyA, keyB)));
}

// One cell's marks for the views: changed since the table before.
static IPTR MarkCells(struct Hook *, APTR object, APTR message)
{
    LONG column = *static_cast<const LONG *>(object);
    LONG row = static_cast<LONG>(reinterpret_cast<IPTR>(message)) - 1;
    return CellChanged(row, column) ? MUIV_NList_Mark_Changed : 0;
}

struct Hook DisplayRowHook = {{nullptr, nullptr}, HOOK_GATE_ENTRY, DisplayRow, nullptr};
struct Hook MarkCellsHook = {{nullptr, nullptr}, HOOK_GATE_ENTRY, MarkCells, nullptr};
struct Hook CompareRowsHook = {{nullptr, nullptr}, HOOK_GATE_ENTRY, CompareRows, nullptr};
