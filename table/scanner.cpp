// The table scanner: ShowTable loads a delimited file, cuts it into cells in
// place, indexes them in TableInfo's CellIndex and refills QuoteList, one
// entry per data row. The loader reads the text in stretches (one per thread,
// parallel.cpp), each piece by piece, and the first pass counts each piece
// as soon as it is in, while it is in the cache; a stretch that does not
// begin the text is counted both as if it began unquoted and as if it began
// quoted, since the quotes before it are not known yet. The counts, taken in
// order, settle each stretch's quote state, the rows and the columns, and
// where each piece's cells go in the CellIndex; the second pass then cuts
// and indexes the pieces on the same threads, each into its own share, and
// the list gets its entries in runs. The passes come in a byte form and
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

static bool HasAvx512(void)
{
#if defined(__x86_64__)
    static const bool avx512 = HasAvx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                               __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi2");
    return avx512;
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
    if (form == SCANNER_AVX2)
        return HasAvx2();
    if (form == SCANNER_AVX512)
        return HasAvx512();
    return form == SCANNER_BEST || form == SCANNER_PLAIN || form == SCANNER_SSE2;
}

const ScanPasses &PickPasses(void)
{
#if defined(__x86_64__)
    switch (PlainScanner ? SCANNER_PLAIN : ScannerForm) {
    case SCANNER_PLAIN: return PlainPasses;
    case SCANNER_SSE2: return Sse2Passes;
    case SCANNER_AVX2: return HasAvx2() ? Avx2Passes : Sse2Passes;
    default: return HasAvx512() ? Avx512Passes : HasAvx2() ? Avx2Passes : Sse2Passes;
    }
#else
    return PlainPasses;
#endif
}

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
    ReleaseLarge(TableInfo.cells);
    TableInfo.cells = storage;
    CellCapacity = elements;
    return TRUE;
}

static ScanChars Chars(void) { return {TableInfo.separator, TableInfo.lineEnd, TableInfo.quoteChar}; }

// One piece of the text, from the first pass to the second. A stretch read
// on a thread of its own is counted before the quote state at its start is
// known: from the unquoted state, and from the quoted one beside it.
struct PieceRecord {
    LONG begin, end;         // end: where the first pass stopped
    bool ended;              // at a NUL, which ends the text
    bool opensStretch;       // the first piece of its stretch
    bool quoted, quotedEnd;  // the quote state at begin and at end, had its stretch begun unquoted
    StretchCount asIs, flipped;
    IndexJob job;
};

static struct PieceRecord Pieces[MOST_PIECES];

// The first pass, on each piece as soon as it is read, while it is in the cache.
static void ScanPiece(const ReadPiece &piece)
{
    size_t perStretch = (piece.stretchBytes + piece.pieceBytes - 1) / piece.pieceBytes;
    size_t within = piece.begin % piece.stretchBytes;
    size_t k = piece.begin / piece.stretchBytes * perStretch + within / piece.pieceBytes;
    if (k >= MOST_PIECES)
        return; // the cut promises otherwise
    PieceRecord &p = Pieces[k];
    p = PieceRecord{};
    p.begin = static_cast<LONG>(piece.begin);
    p.opensStretch = within == 0;
    if (!p.opensStretch) {
        const PieceRecord &before = Pieces[k - 1]; // read before it on this thread
        p.quoted = before.quotedEnd;
        if (before.ended) {
            p.end = p.begin; // past a NUL: nothing of it is text
            p.ended = true;
            return;
        }
    }
    // The first stretch begins the text, unquoted.
    bool quoted = p.quoted;
    p.end = PickPasses().count(piece.text, p.begin, static_cast<LONG>(piece.end), &quoted, Chars(), &p.asIs,
                               piece.stretch == 0 ? nullptr : &p.flipped);
    p.ended = p.end < static_cast<LONG>(piece.end);
    p.quotedEnd = quoted;
}

// The pieces' counts in order: the text's length, the table's rows and
// columns, and for each piece its second-pass job. Returns the pieces that
// hold text.
static size_t AddUpPieces(size_t size, LONG *length, LONG *rows, LONG *columns)
{
    size_t count = PiecesFor(size), used = 0;
    LONG total = 0, widest = 0, carry = 0;
    bool flip = false, quoted = false; // the stretch's real start state; the state after the last piece
    *length = 0;
    for (size_t k = 0; k < count; ++k) {
        PieceRecord &p = Pieces[k];
        if (p.opensStretch)
            flip = quoted;
        const StretchCount &c = flip ? p.flipped : p.asIs;
        // Where its cells go follows once the columns are known (PlaceJobs).
        p.job = {p.begin, p.end, p.quoted != flip, 0, 0, carry, c.ends, false};
        if (c.ends > 0) {
            widest = std::max({widest, carry + c.head + 1, c.widest});
            carry = c.tail;
            total += c.ends;
        } else {
            carry += c.head;
        }
        quoted = p.quotedEnd != flip;
        *length = p.end;
        used = k + 1;
        if (p.ended)
            break;
    }
    // A final line without a line end still counts its separators.
    *rows = total;
    *columns = std::max(widest, carry);
    return used;
}

static void IndexPiece(size_t k, void *)
{
    PickPasses().index(reinterpret_cast<unsigned char *>(TableInfo.text), &Pieces[k].job, TableInfo.cells,
                       TableInfo.columns, TableInfo.missingCell, Chars());
}

// Where each piece's cell ends go, now that the columns are known: a piece
// starts at its row's first element plus the cells of that row before it.
// With no index (`indexed` false) the pieces are only cut.
static void PlaceJobs(size_t pieces, bool indexed)
{
    const size_t columns = static_cast<size_t>(TableInfo.columns);
    const size_t elements = static_cast<size_t>(TableInfo.rows) * columns + 1;
    LONG rowsBefore = 0;
    for (size_t k = 0; k < pieces; ++k) {
        IndexJob &job = Pieces[k].job;
        size_t rowsHere = static_cast<size_t>(job.rows);
        job.next = static_cast<size_t>(rowsBefore) * columns + static_cast<size_t>(job.count) + 1;
        job.final = !indexed || rowsBefore + job.rows >= TableInfo.rows;
        if (!indexed)
            job.rows = 0;
        job.limit = elements;
        if (k > 0)
            Pieces[k - 1].job.limit = std::min(job.next, elements);
        rowsBefore += static_cast<LONG>(rowsHere);
    }
}

// Entries go to the list in runs from this buffer: the values 2 to rows.
#define ENTRY_RUN 1024
static IPTR EntryRun[ENTRY_RUN];

// Second pass: every piece's cell starts (and cuts) on the threads, then the
// list format once row 0 is indexed, then one list entry per data row in
// table order.
static void IndexAndFill(size_t pieces, size_t workers)
{
    const LONG rows = TableInfo.rows;
    TableInfo.cells[0] = 0;
    PlaceJobs(pieces, true);
    RunStretches(pieces, workers, IndexPiece, nullptr);
    IndexedRows = rows;
    if (rows == 0)
        return;
    SetAttrs(QuoteList, MUIA_NList_Format, ListFormat, TAG_DONE);
    // Row 0 is the title row and never an entry (titleRow is 1).
    for (LONG row = 1; row < rows;) {
        LONG run = std::min<LONG>(ENTRY_RUN, rows - row);
        for (LONG k = 0; k < run; ++k)
            EntryRun[k] = static_cast<IPTR>(row + k + 1);
        DoMethod(QuoteList, MUIM_NList_Insert, EntryRun, run, MUIV_NList_Insert_Bottom);
        row += run;
    }
}

void ShowTable(const char *path)
{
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

    // The first pass ran with the read; its counts, taken in order, give the
    // text's length (up to a NUL), and they are published only after the
    // list is cleared.
    LONG length = 0, rows = 0, columns = 0;
    size_t pieces = AddUpPieces(size, &length, &rows, &columns);

    KeepCellsBefore(path); // while the old text is still there
    TableInfo.textLength = length;
    TableInfo.missingCell = TableInfo.textLength + 1;
    if (TableInfo.text != NoFileText)
        ReleaseLarge(TableInfo.text);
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
        // Nothing may read an index that is not there; the text is cut all the same.
        TableInfo.rows = 0;
        TableInfo.columns = 0;
        PlaceJobs(pieces, false);
        RunStretches(pieces, WorkersFor(size), IndexPiece, nullptr);
        ixemul_printf("MUI Memory error...\n");
        ForgetChangedCells();
        SetAttrs(QuoteListview, MUIA_Disabled, FALSE, TAG_DONE);
        return;
    }

    IndexAndFill(pieces, WorkersFor(size));
    MarkChangedCells(path);
    SetAttrs(QuoteListview, MUIA_Disabled, FALSE, TAG_DONE);
}

void ForgetTable(void)
{
    DoMethod(QuoteList, MUIM_NList_Clear);
    ForgetChangedCells();
    IndexedRows = 0;
    TableInfo.rows = 0;
    TableInfo.columns = 0;
    TableInfo.textLength = 0;
    TableInfo.missingCell = 0;
    if (TableInfo.text != NoFileText)
        ReleaseLarge(TableInfo.text);
    TableInfo.text = NoFileText;
    ReleaseLarge(TableInfo.cells);
    TableInfo.cells = nullptr;
    CellCapacity = 0;
}
