// The table scanner's pieces, for the files of table/ alone: the two passes
// over one stretch of the text (byte by byte, SSE2 and AVX2 forms, picked at
// run time), the quote sweep that lets stretches be scanned apart, and the
// driver that runs stretches on all cores. scanner.cpp holds ShowTable.
#pragma once

#include "internal.h"

#include <cstddef>
#include <cstdint>

// Storage that free() releases; large sizes are aligned and advised for huge pages.
void *AllocateLarge(size_t bytes);

// Where the text is read: `stretches` of `stretchBytes` (the last may be
// shorter), each on its own thread when there are several, each read in
// pieces.
struct ReadPiece {
    unsigned char *text;
    size_t size;               // the whole file's
    size_t stretch, stretches; // which stretch, of how many
    size_t stretchBytes;
    size_t begin, end;         // this piece
};
typedef void (*PieceReader)(const ReadPiece &piece);
// LoadTextFile that hands `reader` (when not null) each piece as soon as it
// is read, in order within a stretch, so the scanner looks at the bytes
// while they are still in the cache; `*size` (when not null) is set to the
// bytes read (the text may end sooner, at a NUL).
char *LoadTextFileInPieces(const char *path, PieceReader reader, size_t *size);
// The pieces of one stretch for a text of `bytes`.
size_t PieceBytes(size_t bytes);

struct ScanChars {
    unsigned char separator, lineEnd, quote;
};

// What the first pass learns of one stretch of text.
struct StretchCount {
    LONG ends = 0;   // row ends: line ends outside quotes
    LONG head = 0;   // separators before the first row end (all of them when there is none)
    LONG widest = 0; // the most cells of a row that begins and ends inside the stretch
    LONG tail = 0;   // separators after the last row end
};

// One stretch of the second pass: where its cell ends go in the CellIndex.
struct IndexJob {
    LONG begin, end;
    bool quoted;  // the quote state at begin
    size_t next;  // the element its first cell end fills
    size_t limit; // the first element it must not write
    LONG count;   // cells of the row in progress before begin
    LONG rows;    // row ends to take; the stretch stops after the last when final
    bool final;   // the table's last row end lies in this stretch or before it
};

struct QuoteSweep {
    bool odd = false; // an odd number of quote characters before the stop
    LONG stop = 0;    // the first NUL, or the stretch's end
};

struct ScanPasses {
    // Counts rows and cells of text[begin, end), cutting separators outside
    // quotes to NUL; stops at a NUL and returns where it stopped. `quoted`:
    // the quote state at begin, and then where it stopped.
    LONG (*countAndMark)(unsigned char *text, LONG begin, LONG end, bool *quoted, ScanChars chars,
                         StretchCount *count);
    // Records the cell starts of the job's rows, pads short rows with
    // `missing` and turns each row end into NUL.
    void (*index)(unsigned char *text, const IndexJob *job, LONG *cells, LONG columns, LONG missing,
                  ScanChars chars);
    QuoteSweep (*sweep)(const unsigned char *text, LONG begin, LONG end, unsigned char quote);
};

extern const ScanPasses PlainPasses;
#if defined(__x86_64__)
extern const ScanPasses Sse2Passes;
extern const ScanPasses Avx2Passes;
#endif
// The fastest form this processor runs (the plain one under SetPlainScanner).
const ScanPasses &PickPasses(void);

// ---- the driver (parallel.cpp)
#define MOST_STRETCHES 1024 // a text is cut into at most this many stretches
// Whether a text of `bytes` is scanned in stretches on several threads.
BOOL ScanInParallel(size_t bytes);
// Runs job(k) for k in [0, count) on up to all cores; returns when all are done.
void RunStretches(size_t count, void (*job)(size_t k, void *data), void *data);
// Worker threads for a job of `count` stretches (1 when there is no use in more).
size_t StretchWorkers(size_t count);
// Bytes of one stretch for a text of `bytes`.
size_t StretchBytes(size_t bytes);
// The stretches a text of `bytes` is cut into: 1 when it stays on one thread.
size_t StretchesFor(size_t bytes);
