// The table scanner's pieces, for the files of table/ alone: the loader's
// way of handing over each piece as it is read, the two passes over one
// piece of the text (byte by byte, SSE2, AVX2 and AVX-512 forms, picked at run
// time),
// and the driver that runs stretches on several cores. scanner.cpp holds
// ShowTable.
#pragma once

#include "internal.h"

#include <cstddef>
#include <cstdint>

// Storage that free() or ReleaseLarge releases; from LARGE_BLOCK bytes up it
// is aligned to a huge page and advised as one, as far as the kernel has
// them free, unless the load in progress gave huge pages up.
#define LARGE_BLOCK (256UL << 10)
#define HUGE_PAGE_SIZE (2UL * 1024 * 1024)
void *AllocateLarge(size_t bytes);
// Frees a block of AllocateLarge (or null), a large one's pages on several threads first.
void ReleaseLarge(void *block);
// How huge pages come during one load: WatchHugePages at its start wants
// them again; FaultHugePage faults the one at `at` of `block` (`bytes` long,
// advised for them) and times it, and when two in a row came slowly the
// load gives them up: `block` is advised for small pages from then on, and
// so is every AllocateLarge until the next load (HugePagesWanted FALSE).
void WatchHugePages(void);
BOOL HugePagesWanted(void);
void FaultHugePage(char *block, size_t bytes, char *at);
// Bytes of free memory in blocks of a huge page or more, from the text of
// /proc/buddyinfo (0 when it says nothing of them).
size_t FreeHugePageBytes(const char *buddyinfo);

// Where the text is read: `stretches` of `stretchBytes` (the last may be
// shorter), each on its own thread when there are several, each read in
// pieces of `pieceBytes` (the last of a stretch may be shorter).
struct ReadPiece {
    unsigned char *text;
    size_t size;               // the whole file's
    size_t stretch, stretches; // which stretch, of how many
    size_t stretchBytes, pieceBytes;
    size_t begin, end;         // this piece
};
typedef void (*PieceReader)(const ReadPiece &piece);
// LoadTextFile that hands `reader` (when not null) each piece as soon as it
// is read, in order within a stretch, so the scanner looks at the bytes
// while they are still in the cache; `*size` (when not null) is set to the
// bytes read (the text may end sooner, at a NUL).
char *LoadTextFileInPieces(const char *path, PieceReader reader, size_t *size);

struct ScanChars {
    unsigned char separator, lineEnd, quote;
};

// What the first pass learns of one piece of text, counted as it comes.
struct StretchCount {
    LONG ends = 0;   // row ends: line ends outside quotes
    LONG head = 0;   // separators before the first row end (all of them when there is none)
    LONG widest = 0; // the most cells of a row that begins and ends inside the piece
    LONG tail = 0;   // separators after the last row end

    void Separators(LONG n) { (ends == 0 ? head : tail) += n; }
    void RowEnd()
    {
        if (ends > 0 && tail + 1 > widest)
            widest = tail + 1;
        ++ends;
        tail = 0;
    }
};

// One piece of the second pass: where its cell ends go in the CellIndex.
struct IndexJob {
    LONG begin, end;
    bool quoted;  // the quote state at begin
    size_t next;  // the element its first cell end fills
    size_t limit; // the first element it must not write
    LONG count;   // cells of the row in progress before begin
    LONG rows;    // row ends to take; the piece only cuts after the last when final
    bool final;   // the table's last row end lies in this piece or before it
};

struct ScanPasses {
    // Counts rows and cells of text[begin, end) from the quote state
    // `*quoted` into `asIs`, and, when `flipped` is not null, as if the state
    // at begin were the other one into `flipped`; writes nothing. Stops at a
    // NUL and returns where it stopped, with `*quoted` the state there.
    LONG (*count)(const unsigned char *text, LONG begin, LONG end, bool *quoted, ScanChars chars,
                  StretchCount *asIs, StretchCount *flipped);
    // Cuts every separator and row end outside quotes to NUL, records the
    // cell starts of the job's rows and pads short rows with `missing`;
    // after the table's last row end it cuts the separators alone.
    void (*index)(unsigned char *text, const IndexJob *job, LONG *cells, LONG columns, LONG missing,
                  ScanChars chars);
};

extern const ScanPasses PlainPasses;
#if defined(__x86_64__)
extern const ScanPasses Sse2Passes;
extern const ScanPasses Avx2Passes;
extern const ScanPasses Avx512Passes;
#endif
// The fastest form this processor runs (the plain one under SetPlainScanner).
const ScanPasses &PickPasses(void);

// ---- the driver (parallel.cpp)
#define MOST_STRETCHES 1024 // a text is cut into at most this many stretches
#define MOST_PIECES 4096    // and into at most this many pieces
// Runs job(k) for k in [0, count) on up to `workers` threads, this one
// among them; returns when all are done.
void RunStretches(size_t count, size_t workers, void (*job)(size_t k, void *data), void *data);
// Threads worth giving to a text of `bytes`.
size_t WorkersFor(size_t bytes);
// The stretches a text of `bytes` is read in (1: on the calling thread), the
// bytes of each, and of each piece; at most MOST_PIECES pieces in all.
size_t StretchesFor(size_t bytes);
size_t StretchBytes(size_t bytes);
size_t PieceBytes(size_t bytes);
// The pieces of a text of `bytes`: within each stretch in order, the
// stretches one after the other.
size_t PiecesFor(size_t bytes);
