// The table scanner: ShowTable loads a delimited file, cuts it into cells in
// place, indexes them in TableInfo's CellIndex and refills QuoteList, one
// entry per data row. Start at ShowTable; the two passes share ScanSpecial,
// which jumps from one special byte to the next (SSE2 masks where the machine
// has them, a plain loop elsewhere or when a test asks for it).
// The first pass leaves line ends as they are and the second pass follows the
// quotes again, so a byte 1 in the file is only text.
#include <table/table.h>

#include <app/app.h>
#include <mui/NList_mcc.h>
#include <ui/ui.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

static char NoFileText[] = "No File Loaded\n";

struct TableInfoRecord TableInfo = {',', '"', '\n', 0, 0, 0, 0, nullptr, NoFileText, 0};

LONG IndexedRows = 0;

static size_t CellCapacity = 0;            // elements TableInfo.cells has room for
static unsigned long long CellBudget = 0;  // bytes the index may take; 0: half the memory
static BOOL PlainScanner = FALSE;

// Four characters per column ("BAR,"); the buffer grows for wider tables.
#define LIST_FORMAT_SIZE 1024
#define COLUMN_FORMAT "BAR,"
#define COLUMN_FORMAT_LENGTH 4
static char ListFormatBuffer[LIST_FORMAT_SIZE];
static char *ListFormat = ListFormatBuffer;
static size_t ListFormatSize = LIST_FORMAT_SIZE;

void SetCellIndexBudget(unsigned long long bytes) { CellBudget = bytes; }
void SetPlainScanner(BOOL plain) { PlainScanner = plain; }

static unsigned long long Budget(void)
{
    if (CellBudget != 0)
        return CellBudget;
    long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 1ULL << 30;
    return static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize) / 2;
}

#if defined(__SSE2__)
// Bits of the 64 bytes at `at` that equal a, b or c, and those that equal c.
static inline void Masks(const unsigned char *at, __m128i a, __m128i b, __m128i c, uint64_t &any, uint64_t &quotes)
{
    any = 0;
    quotes = 0;
    for (int k = 0; k < 4; ++k) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + 16 * k));
        __m128i q = _mm_cmpeq_epi8(v, c);
        __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b)), q);
        any |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(m))) << (16 * k);
        quotes |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(q))) << (16 * k);
    }
}
#endif

// Walks text[0..length) and calls act(i) at every byte that equals a or b
// outside quotes; a quote byte switches the quoted state (in either state) and
// is not handed on. act returns false to stop the walk. Both passes are this
// walk: the first with the separator and the line end, the second with the
// cell end (NUL) and the line end.
template <class Act>
static void ScanSpecial(unsigned char *text, LONG length, unsigned char a, unsigned char b, unsigned char quote,
                        Act act)
{
    bool quoted = false;
    LONG i = 0;
#if defined(__SSE2__)
    if (!PlainScanner) {
        const __m128i va = _mm_set1_epi8(static_cast<char>(a));
        const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
        const __m128i vq = _mm_set1_epi8(static_cast<char>(quote));
        for (; i + 64 <= length; i += 64) {
            uint64_t any, quotes;
            Masks(text + i, va, vb, vq, any, quotes);
            uint64_t pending = quoted ? quotes : any;
            while (pending != 0) {
                int bit = __builtin_ctzll(pending);
                uint64_t after = bit == 63 ? 0 : ~0ULL << (bit + 1);
                if (text[i + bit] == quote)
                    quoted = !quoted;
                else if (!act(i + bit))
                    return;
                pending = (quoted ? quotes : any) & after;
            }
        }
    }
#endif
    for (; i < length; ++i) {
        unsigned char c = text[i];
        if (c == quote)
            quoted = !quoted;
        else if (!quoted && (c == a || c == b) && !act(i))
            return;
    }
}

// Counts rows and columns; separators outside quotes become NUL.
static void CountAndMark(void)
{
    unsigned char *text = reinterpret_cast<unsigned char *>(TableInfo.text);
    const unsigned char separator = TableInfo.separator;
    LONG count = 0, columns = 0, rows = 0;
    ScanSpecial(text, TableInfo.textLength, separator, TableInfo.lineEnd, TableInfo.quoteChar, [&](LONG i) {
        ++count;
        if (text[i] == separator) {
            text[i] = 0;
        } else {
            ++rows;
            if (count > columns)
                columns = count;
            count = 0;
        }
        return true;
    });
    // A final line without a line end still counts its separators.
    if (count > columns)
        columns = count;
    TableInfo.rows = rows;
    TableInfo.columns = columns;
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
    free(TableInfo.cells);
    TableInfo.cells = storage;
    CellCapacity = elements;
    return TRUE;
}

// Records every cell's start row by row, pads short rows with missingCell,
// turns each row end into NUL and lists each data row as soon as it is indexed.
static void IndexAndFill(void)
{
    unsigned char *text = reinterpret_cast<unsigned char *>(TableInfo.text);
    LONG *cells = TableInfo.cells;
    const LONG columns = TableInfo.columns, rows = TableInfo.rows, missing = TableInfo.missingCell;
    const unsigned char lineEnd = TableInfo.lineEnd;
    size_t next = 1;
    LONG count = 0, row = 0;
    cells[0] = 0;
    if (rows == 0)
        return;
    ScanSpecial(text, TableInfo.textLength, 0, lineEnd, TableInfo.quoteChar, [&](LONG i) {
        if (text[i] != lineEnd) {
            // The first pass counted the same cells; the test only keeps a
            // broken text from writing into the next row.
            if (count < columns - 1) {
                cells[next++] = i + 1;
                ++count;
            }
            return true;
        }
        cells[next++] = i + 1;
        ++count;
        for (; count < columns; ++count) {
            cells[next - 1] = missing;
            cells[next++] = i + 1;
        }
        text[i] = 0;
        IndexedRows = row + 1;
        if (row == 0)
            SetAttrs(QuoteList, MUIA_NList_Format, ListFormat, TAG_DONE);
        if (row + 1 != TableInfo.titleRow)
            DoMethod(QuoteList, MUIM_NList_InsertSingle, static_cast<IPTR>(row + 1), MUIV_NList_Insert_Bottom);
        ++row;
        count = 0;
        return row < rows;
    });
}

void ShowTable(const char *path)
{
    char *loaded = LoadTextFile(path);
    if (LoadError != LOADERR_NONE) {
        free(loaded);
        return;
    }

    // A path too long for the title is cut: the buffer is the window's own.
    snprintf(WindowTitle, WINDOW_TITLE_SIZE, "%s - %s", ProgramName, path);
    SetAttrs(MainWindow, MUIA_Window_Title, WindowTitle, TAG_DONE);
    SetAttrs(QuoteListview, MUIA_Disabled, TRUE, TAG_DONE);

    TableInfo.textLength = static_cast<LONG>(strlen(loaded));
    TableInfo.missingCell = TableInfo.textLength + 1;
    if (TableInfo.text != NoFileText)
        free(TableInfo.text);
    TableInfo.text = loaded;
    TableInfo.rows = 0;
    TableInfo.columns = 0;
    IndexedRows = 0;

    DoMethod(QuoteList, MUIM_NList_Clear);

    CountAndMark();
    BOOL formatBuilt = BuildListFormat(TableInfo.columns);
    TableInfo.titleRow = 1;
    unsigned long long elements =
        static_cast<unsigned long long>(TableInfo.rows) * static_cast<unsigned long long>(TableInfo.columns) + 1;
    if (!formatBuilt || !ResizeCellIndex(elements) || !ResizeEntryCells(TableInfo.columns)) {
        // Nothing may read an index that is not there.
        TableInfo.rows = 0;
        TableInfo.columns = 0;
        printf("MUI Memory error...\n");
        SetAttrs(QuoteListview, MUIA_Disabled, FALSE, TAG_DONE);
        return;
    }

    IndexAndFill();
    SetAttrs(QuoteListview, MUIA_Disabled, FALSE, TAG_DONE);
}
