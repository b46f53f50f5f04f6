// The table scanner: ShowTable loads a delimited file, cuts it into cells in
// place, indexes them in TableInfo's CellIndex and refills QuoteList, one
// entry per data row. The text goes through the passes in stretches. On one
// thread each piece the loader reads is counted and cut while it is in the
// cache; a large text is read on all cores (parallel.cpp), its stretches
// swept for quotes as they come in and then counted from the quote state at
// their starts. The counts, taken in order, tell every stretch where its
// rows start in the CellIndex; the second pass indexes the stretches; then
// the list is filled in table order. The passes come in a byte form and
// block forms (pass_*.cpp). Start at ShowTable.
#include "scan.h"

#include <ixemul/stdio.h>
#include <mui/NList_mcc.h>
#include <state/state.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

static char NoFileText[] = "No File Loaded\n";

struct TableInfoRecord TableInfo = {',', '"', '\n', 0, 0, 0, 0, nullptr, NoFileText, 0};

LONG IndexedRows = 0;

static size_t CellCapacity = 0;            // elements TableInfo.cells has room for
unsigned long long CellBudget = 0;  // bytes the index may take; 0: half the memory
BOOL PlainScanner = FALSE;
LONG ScannerForm = SCANNER_BEST;

// Four characters per column ("BAR,"); the buffer grows for wider tables.
#define LIST_FORMAT_SIZE 1024
#define COLUMN_FORMAT "BAR,"
#define COLUMN_FORMAT_LENGTH 4
static char ListFormatBuffer[LIST_FORMAT_SIZE];
static char *ListFormat = ListFormatBuffer;
static size_t ListFormatSize = LIST_FORMAT_SIZE;

static unsigned long long Budget(void)
{
    if (CellBudget != 0)
        return CellBudget;
    long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 1ULL << 30;
    return static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize) / 2;
}

static bool HasAvx2(void)
{
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                             __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("pclmul");
    return avx2;
#else
    return false;
#endif
}

BOOL ScannerFormAvailable(LONG form)
{
#if !defined(__x86_64__)
    if (form == SCANNER_SSE2)
        return FALSE;
#endif
    return form != SCANNER_AVX2 || HasAvx2();
}

const ScanPasses &PickPasses(void)
{
#if defined(__x86_64__)
    switch (PlainScanner ? SCANNER_PLAIN : ScannerForm) {
    case SCANNER_PLAIN: return PlainPasses;
    case SCANNER_SSE2: return Sse2Passes;
    default: return HasAvx2() ? Avx2Passes : Sse2Passes;
    }
#else
    return PlainPasses;
#endif
}

// One stretch of the text, from the sweep to the second pass.
struct StretchRecord {
    LONG begin, end;
    QuoteSweep sweep;
    bool quoted; // the quote state at begin
    StretchCount count;
    LONG rowsBefore;  // rows ended before begin
    LONG cellsBefore; // separators of the row in progress at begin
    IndexJob job;
};

static struct StretchRecord Stretches[MOST_STRETCHES];
static size_t Stretched = 0; // stretches in use

// "BAR," once per column, in ListFormat (grown when the table is wider than
// the buffer). FALSE when there is no memory for it.
static BOOL BuildListFormat(LONG columns)
{
    size_t length = static_cast<size_t>(columns) * COLUMN_FORMAT_LENGTH;
    if (length + 1 > ListFormatSize) {
        if (length + 1 > Budget())
            return FALSE;
        char *grown = static_cast<char *>(malloc(length + 1));
        if (grown == nullptr)
            return FALSE;
        if (ListFormat != ListFormatBuffer)
            free(ListFormat);
        ListFormat = grown;
        ListFormatSize = length + 1;
    }
    if (length > 0) {
        memcpy(ListFormat, COLUMN_FORMAT, COLUMN_FORMAT_LENGTH);
        for (size_t done = COLUMN_FORMAT_LENGTH; done < length;) {
            size_t step = done < length - done ? done : length - done;
            memcpy(ListFormat + done, ListFormat, step);
            done += step;
        }
    }
    ListFormat[length] = '\0';
    return TRUE;
}

// Room for `elements` positions. The storage is kept from table to table and
// only replaced when it is too small, or far too large to keep. The element
// count stays within LONG so every cell number fits the entry view's array.
static BOOL ResizeCellIndex(unsigned long long elements)
{
    if (elements > static_cast<unsigned long long>(INT32_MAX) || elements * sizeof(LONG) > Budget())
        return FALSE;
    bool fits = elements <= CellCapacity;
    bool wasteful = CellCapacity > 4 * elements && CellCapacity * sizeof(LONG) > (8UL << 20);
    if (fits && !wasteful && TableInfo.cells != nullptr)
        return TRUE;
    LONG *storage = static_cast<LONG *>(AllocateLarge(elements * sizeof(LONG)));
    if (storage == nullptr)
        return FALSE;
    free(TableInfo.cells);
    TableInfo.cells = storage;
    CellCapacity = elements;
    return TRUE;
}

static ScanChars Chars(void) { return {TableInfo.separator, TableInfo.lineEnd, TableInfo.quoteChar}; }

// What the pieces read on one thread have shown so far.
static bool ReadQuoted = false; // the quote state after the last piece
static bool ReadEnded = false;  // a NUL ended the text

// The first pass on one thread: each piece is counted and cut while it is in
// the cache, as a stretch of its own. On several threads each stretch's
// pieces are swept for its quotes and a NUL, and counted once the quote
// state at every stretch's start is known.
static void ScanPiece(const ReadPiece &piece)
{
    LONG begin = static_cast<LONG>(piece.begin), end = static_cast<LONG>(piece.end);
    if (piece.stretches == 1) {
        if (ReadEnded || Stretched == MOST_STRETCHES)
            return;
        StretchRecord &s = Stretches[Stretched++];
        s = StretchRecord{};
        s.begin = begin;
        s.quoted = ReadQuoted;
        s.end = PickPasses().countAndMark(piece.text, begin, end, &ReadQuoted, Chars(), &s.count);
        ReadEnded = s.end < end; // a NUL ends the text
        return;
    }
    StretchRecord &s = Stretches[piece.stretch];
    if (piece.begin == piece.stretch * piece.stretchBytes) {
        s = StretchRecord{};
        s.begin = begin;
        s.end = static_cast<LONG>(std::min(piece.size, piece.begin + piece.stretchBytes));
        s.sweep.stop = s.end;
    }
    if (s.sweep.stop < s.end)
        return; // past a NUL
    QuoteSweep swept = PickPasses().sweep(piece.text, begin, end, TableInfo.quoteChar);
    s.sweep.odd = s.sweep.odd != swept.odd;
    if (swept.stop < end)
        s.sweep.stop = swept.stop;
}

static void CountStretch(size_t k, void *text)
{
    StretchRecord &s = Stretches[k];
    bool quoted = s.quoted;
    s.end = PickPasses().countAndMark(static_cast<unsigned char *>(text), s.begin, s.end, &quoted, Chars(), &s.count);
}

// The first pass over `text` of `size` bytes, after ScanPiece has seen every
// piece: fills the stretches and returns the text's length (up to its first NUL).
static LONG CountAndMark(unsigned char *text, LONG size)
{
    // The loader cut the same size the same way.
    if (StretchesFor(static_cast<size_t>(size)) == 1) {
        if (Stretched == 0) { // an empty file: no piece
            Stretches[0] = StretchRecord{};
            Stretched = 1;
        }
        return ReadEnded ? Stretches[Stretched - 1].end : size;
    }
    // The quote state at each stretch's start is the parity of the quotes
    // before it; the text ends in the first stretch that holds a NUL.
    Stretched = StretchesFor(static_cast<size_t>(size));
    bool quoted = false;
    for (size_t k = 0; k < Stretched; ++k) {
        Stretches[k].quoted = quoted;
        quoted = quoted != Stretches[k].sweep.odd;
        if (Stretches[k].sweep.stop < Stretches[k].end) {
            Stretches[k].end = Stretches[k].sweep.stop;
            Stretched = k + 1;
        }
    }
    RunStretches(Stretched, CountStretch, text);
    return Stretches[Stretched - 1].end;
}

// The stretches' counts in order: the table's rows and columns, and where
// each stretch's rows start.
static void AddUpStretches(LONG *rows, LONG *columns)
{
    LONG total = 0, widest = 0, carry = 0;
    for (size_t k = 0; k < Stretched; ++k) {
        StretchRecord &s = Stretches[k];
        s.rowsBefore = total;
        s.cellsBefore = carry;
        if (s.count.ends > 0) {
            widest = std::max({widest, carry + s.count.head + 1, s.count.widest});
            carry = s.count.tail;
            total += s.count.ends;
        } else {
            carry += s.count.head;
        }
    }
    // A final line without a line end still counts its separators.
    *rows = total;
    *columns = std::max(widest, carry);
}

static void IndexStretch(size_t k, void *)
{
    PickPasses().index(reinterpret_cast<unsigned char *>(TableInfo.text), &Stretches[k].job, TableInfo.cells,
                       TableInfo.columns, TableInfo.missingCell, Chars());
}

// Second pass: every stretch's cell starts, then one list entry per data row
// in table order, the format set once row 0 is indexed.
static void IndexAndFill(void)
{
    const LONG columns = TableInfo.columns, rows = TableInfo.rows;
    const size_t elements = static_cast<size_t>(rows) * static_cast<size_t>(columns) + 1;
    TableInfo.cells[0] = 0;
    if (rows == 0)
        return;
    for (size_t k = 0; k < Stretched; ++k) {
        StretchRecord &s = Stretches[k];
        size_t next = static_cast<size_t>(s.rowsBefore) * static_cast<size_t>(columns) +
                      static_cast<size_t>(s.cellsBefore) + 1;
        bool final = s.rowsBefore + s.count.ends >= rows;
        s.job = {s.begin, s.end, s.quoted, next, elements, s.cellsBefore, s.count.ends, final};
        if (k > 0)
            Stretches[k - 1].job.limit = std::min(next, elements);
    }
    if (Stretched == 1)
        IndexStretch(0, nullptr);
    else
        RunStretches(Stretched, IndexStretch, nullptr);

    for (LONG row = 0; row < rows; ++row) {
        IndexedRows = row + 1;
        if (row == 0)
            SetAttrs(QuoteList, MUIA_NList_Format, ListFormat, TAG_DONE);
        if (row + 1 != TableInfo.titleRow)
            DoMethod(QuoteList, MUIM_NList_InsertSingle, static_cast<IPTR>(row + 1), MUIV_NList_Insert_Bottom);
    }
}

void ShowTable(const char *path)
{
    Stretched = 0;
    ReadQuoted = ReadEnded = false;
    size_t size = 0;
    char *loaded = LoadTextFileInPieces(path, ScanPiece, &size);
    if (LoadError != LOADERR_NONE) {
        free(loaded);
        return;
    }

    // A path too long for the title is cut: the buffer is the window's own.
    snprintf(WindowTitle, WINDOW_TITLE_SIZE, "%s - %s", ProgramName, path);
    SetAttrs(MainWindow, MUIA_Window_Title, WindowTitle, TAG_DONE);
    SetAttrs(QuoteListview, MUIA_Disabled, TRUE, TAG_DONE);

    // The first pass needs nothing but the new text, and its counts are
    // published only after the list is cleared; running it with the read
    // gives the text's length (up to a NUL) without a pass of its own.
    LONG length = CountAndMark(reinterpret_cast<unsigned char *>(loaded), static_cast<LONG>(size));
    LONG rows = 0, columns = 0;
    AddUpStretches(&rows, &columns);

    TableInfo.textLength = length;
    TableInfo.missingCell = TableInfo.textLength + 1;
    if (TableInfo.text != NoFileText)
        free(TableInfo.text);
    TableInfo.text = loaded;
    TableInfo.rows = 0;
    TableInfo.columns = 0;
    IndexedRows = 0;

    DoMethod(QuoteList, MUIM_NList_Clear);

    TableInfo.rows = rows;
    TableInfo.columns = columns;
    BOOL formatBuilt = BuildListFormat(TableInfo.columns);
    TableInfo.titleRow = 1;
    unsigned long long elements =
        static_cast<unsigned long long>(TableInfo.rows) * static_cast<unsigned long long>(TableInfo.columns) + 1;
    if (!formatBuilt || !ResizeCellIndex(elements) || !ResizeEntryCells(TableInfo.columns)) {
        // Nothing may read an index that is not there.
        TableInfo.rows = 0;
        TableInfo.columns = 0;
        ixemul_printf("MUI Memory error...\n");
        SetAttrs(QuoteListview, MUIA_Disabled, FALSE, TAG_DONE);
        return;
    }

    IndexAndFill();
    SetAttrs(QuoteListview, MUIA_Disabled, FALSE, TAG_DONE);
}
