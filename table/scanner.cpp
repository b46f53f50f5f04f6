// The table scanner: ShowTable loads a delimited file, cuts it into cells in
// place, indexes them in TableInfo's CellIndex and refills QuoteList, one
// entry per data row. Start at ShowTable, then CountAndMark (first pass) and
// IndexAndFill (second pass). Both work on blocks of 64 bytes with SSE2 bit
// masks, quotes followed by a prefix xor, so they go from one special byte to
// the next; a plain byte loop serves other machines and the tests.
// The first pass leaves line ends as they are and the second pass follows the
// quotes again, so a byte 1 in the file is only text.
#include <table/table.h>

#include <ixemul/stdio.h>
#include <mui/NList_mcc.h>
#include <state/state.h>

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
unsigned long long CellBudget = 0;  // bytes the index may take; 0: half the memory
BOOL PlainScanner = FALSE;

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

#if defined(__SSE2__)
// Bits of the 64 bytes at `at` that equal a, b and the quote.
static inline void Masks(const unsigned char *at, __m128i a, __m128i b, __m128i quote, uint64_t &isA, uint64_t &isB,
                         uint64_t &isQuote)
{
    isA = isB = isQuote = 0;
    for (int k = 0; k < 4; ++k) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + 16 * k));
        isA |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, a)))) << (16 * k);
        isB |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, b)))) << (16 * k);
        isQuote |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote))))
                   << (16 * k);
    }
}
#endif

// Bit k set when an odd number of the bits 0..k are set: the bytes that lie
// after an opening quote (a quote byte itself is neither cell nor row end).
static inline uint64_t PrefixXor(uint64_t x)
{
    x ^= x << 1;
    x ^= x << 2;
    x ^= x << 4;
    x ^= x << 8;
    x ^= x << 16;
    x ^= x << 32;
    return x;
}

static inline LONG CountBits(uint64_t x)
{
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<LONG>((x * 0x0101010101010101ULL) >> 56);
}

// Bits 0..bit.
static inline uint64_t UpTo(int bit) { return ((1ULL << bit) << 1) - 1; }

// Walks text[0..length) for the bytes that equal a or b outside quotes; a
// quote byte switches the quoted state, in either state. Whole blocks of 64
// bytes go to block(i, aBits, bBits), the rest byte by byte to byte(i); each
// returns false to stop the walk. The second pass walks the cell ends (NUL)
// and the line ends this way.
template <class Block, class Byte>
static void ScanSpecial(unsigned char *text, LONG length, unsigned char a, unsigned char b, unsigned char quote,
                        Block block, Byte byte)
{
    bool quoted = false;
    LONG i = 0;
#if defined(__SSE2__)
    if (!PlainScanner) {
        const __m128i va = _mm_set1_epi8(static_cast<char>(a));
        const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
        const __m128i vq = _mm_set1_epi8(static_cast<char>(quote));
        uint64_t carry = 0; // all ones while quoted
        for (; i + 64 <= length; i += 64) {
            uint64_t isA, isB, isQuote;
            Masks(text + i, va, vb, vq, isA, isB, isQuote);
            uint64_t inside = PrefixXor(isQuote) ^ carry;
            carry = 0 - (inside >> 63);
            if (!block(i, isA & ~inside, isB & ~inside))
                return;
        }
        quoted = carry != 0;
    }
#endif
    for (; i < length; ++i) {
        unsigned char c = text[i];
        if (c == quote)
            quoted = !quoted;
        else if (!quoted && (c == a || c == b) && !byte(i))
            return;
    }
}

#if defined(__SSE2__)
// Byte k all ones when an odd number of the bytes 0..k are all ones.
static inline __m128i PrefixXorBytes(__m128i x)
{
    x = _mm_xor_si128(x, _mm_slli_si128(x, 1));
    x = _mm_xor_si128(x, _mm_slli_si128(x, 2));
    x = _mm_xor_si128(x, _mm_slli_si128(x, 4));
    return _mm_xor_si128(x, _mm_slli_si128(x, 8));
}
#endif

// Counts rows and columns; separators outside quotes become NUL. Whole
// blocks of 64 bytes are cut with vector stores, so no separator costs a
// branch; the line ends of a block are then counted from its bit masks.
static void CountAndMark(void)
{
    unsigned char *text = reinterpret_cast<unsigned char *>(TableInfo.text);
    const LONG length = TableInfo.textLength;
    const unsigned char separator = TableInfo.separator, lineEnd = TableInfo.lineEnd, quote = TableInfo.quoteChar;
    LONG count = 0, columns = 0, rows = 0, i = 0;
    bool quoted = false;
#if defined(__SSE2__)
    if (!PlainScanner) {
        const __m128i vs = _mm_set1_epi8(static_cast<char>(separator));
        const __m128i vl = _mm_set1_epi8(static_cast<char>(lineEnd));
        const __m128i vq = _mm_set1_epi8(static_cast<char>(quote));
        __m128i carry = _mm_setzero_si128(); // all ones while quoted
        for (; i + 64 <= length; i += 64) {
            uint64_t separators = 0, lineEnds = 0;
            for (int k = 0; k < 4; ++k) {
                __m128i *at = reinterpret_cast<__m128i *>(text + i + 16 * k);
                __m128i v = _mm_loadu_si128(at);
                __m128i inside = _mm_xor_si128(PrefixXorBytes(_mm_cmpeq_epi8(v, vq)), carry);
                carry = _mm_shuffle_epi32(_mm_srai_epi32(inside, 31), 0xFF);
                __m128i cut = _mm_andnot_si128(inside, _mm_cmpeq_epi8(v, vs));
                __m128i end = _mm_andnot_si128(inside, _mm_cmpeq_epi8(v, vl));
                _mm_storeu_si128(at, _mm_andnot_si128(cut, v));
                separators |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(cut))) << (16 * k);
                lineEnds |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(end))) << (16 * k);
            }
            for (; lineEnds != 0; lineEnds &= lineEnds - 1) {
                uint64_t before = UpTo(__builtin_ctzll(lineEnds));
                count += CountBits(separators & before) + 1;
                separators &= ~before;
                ++rows;
                if (count > columns)
                    columns = count;
                count = 0;
            }
            count += CountBits(separators);
        }
        quoted = _mm_movemask_epi8(carry) != 0;
    }
#endif
    for (; i < length; ++i) {
        unsigned char c = text[i];
        if (c == quote) {
            quoted = !quoted;
        } else if (quoted) {
        } else if (c == separator) {
            text[i] = 0;
            ++count;
        } else if (c == lineEnd) {
            ++rows;
            if (++count > columns)
                columns = count;
            count = 0;
        }
    }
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
    size_t next = 1;
    LONG count = 0, row = 0;
    cells[0] = 0;
    if (rows == 0)
        return;
    // The first pass counted the same cells; the test only keeps a broken
    // text from writing into the next row.
    auto cellEnd = [&](LONG i) {
        if (count < columns - 1) {
            cells[next++] = i + 1;
            ++count;
        }
    };
    // The cell ends of one block up to a row end: one store each while they
    // fit the row, the guarded way otherwise.
    auto cellEnds = [&](LONG i, uint64_t ends) {
        LONG n = CountBits(ends);
        if (count + n < columns) {
            LONG *out = cells + next;
            for (; ends != 0; ends &= ends - 1)
                *out++ = i + __builtin_ctzll(ends) + 1;
            next += static_cast<size_t>(n);
            count += n;
            return;
        }
        for (; ends != 0; ends &= ends - 1)
            cellEnd(i + __builtin_ctzll(ends));
    };
    auto rowEnd = [&](LONG i) {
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
    };
    ScanSpecial(
        text, TableInfo.textLength, 0, TableInfo.lineEnd, TableInfo.quoteChar,
        [&](LONG i, uint64_t ends, uint64_t lineEnds) {
            for (; lineEnds != 0; lineEnds &= lineEnds - 1) {
                int bit = __builtin_ctzll(lineEnds);
                cellEnds(i, ends & UpTo(bit));
                ends &= ~UpTo(bit);
                if (!rowEnd(i + bit))
                    return false;
            }
            cellEnds(i, ends);
            return true;
        },
        [&](LONG i) {
            if (text[i] == 0) {
                cellEnd(i);
                return true;
            }
            return rowEnd(i);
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
        ixemul_printf("MUI Memory error...\n");
        SetAttrs(QuoteListview, MUIA_Disabled, FALSE, TAG_DONE);
        return;
    }

    IndexAndFill();
    SetAttrs(QuoteListview, MUIA_Disabled, FALSE, TAG_DONE);
}
