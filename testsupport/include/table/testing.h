// Knobs for tests and benchmarks of the table viewer. They live in the
// test-support library, which no shipped program links.
#pragma once

#include <exec/types.h>
#include <table/internal.h> // the scanner's forms (SCANNER_*) and the state the knobs set

#include <cstddef>

// Picks the byte-by-byte scanner instead of the vector one.
void SetPlainScanner(BOOL plain);
// Picks a form of the scanner (SCANNER_*); FALSE when this processor lacks it.
BOOL SetScannerForm(LONG form);
// Cuts texts of `threshold` bytes or more into stretches of `stretchBytes`,
// scanned on several threads (0 stretch bytes: the program's own choice).
void SetParallelScan(size_t threshold, size_t stretchBytes);
// Takes the jobs of each parallel step last first (so one that writes into
// the share of the next is overwritten, and caught, instead of the other way).
void SetStretchesLastFirst(BOOL lastFirst);
// Lowers the memory budget that the cell index may take (0: half the machine's memory).
void SetCellIndexBudget(unsigned long long bytes);
// Counts a huge page of the text as slow to fault in when it takes
// `nanoseconds` or more of the reading thread's time (0: every one; -1: the
// program's own limit).
void SetSlowHugePageFault(long long nanoseconds);
