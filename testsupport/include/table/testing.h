// Knobs for tests and benchmarks of the table viewer. They live in the
// test-support library, which no shipped program links.
#pragma once

#include <exec/types.h>

// Picks the byte-by-byte scanner instead of the vector one.
void SetPlainScanner(BOOL plain);
// Lowers the memory budget that the cell index may take (0: half the machine's memory).
void SetCellIndexBudget(unsigned long long bytes);
