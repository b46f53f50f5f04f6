// What the files of table/ share among themselves and no other module uses:
// how far the cell index is complete, the one way from a cell to its text,
// the entry view's parts that the scanner and NewTableView reach, and the
// settings of the scanner that only the test knobs (testsupport/) change.
#pragma once

#include <table/table.h>

#include <cstddef>

extern const char EmptyText[]; // zero-filled, never written: the text of a missing cell
extern LONG SortColumn;        // the column CompareRows orders by
// The entry view's per-column array: cell numbers of the row on show.
extern LONG *EntryCells;

// Rows whose elements in the CellIndex are complete: 0 while ShowTable
// indexes a new text, rows once it is indexed (before the list format is set
// and the entries go in). Readers of the index stay below it.
extern LONG IndexedRows;
// The text of cell `column` of `row`: a pointer into TableInfo.text, or EmptyText
// for a cell the row lacks and for any cell outside the index.
CONST_STRPTR CellText(LONG row, LONG column);

// Changed cells (changes.cpp): ShowTable keeps the cells of the table on show
// before its text goes and marks, once the new one is indexed, those that
// differ when both came from the same file; a table that failed to show
// forgets them. CellChanged reads the marks of the table on show.
void KeepCellsBefore(const char *path);
void MarkChangedCells(const char *path);
void ForgetChangedCells(void);
BOOL CellChanged(LONG row, LONG column);
extern struct Hook MarkCellsHook; // QuoteList's mark hook (hooks.cpp)

// Makes EntryList inside its hidden listview (NewTableView calls it).
struct Object *NewEntryListview(void);
// ShowTable resizes EntryCells to `columns` for every table (FALSE: no memory).
BOOL ResizeEntryCells(LONG count);

// How the scanner works.
extern BOOL PlainScanner;             // TRUE: the byte-by-byte scanner instead of the vector one
#define SCANNER_BEST 0
#define SCANNER_PLAIN 1
#define SCANNER_SSE2 2
#define SCANNER_AVX2 3
#define SCANNER_AVX512 4
extern LONG ScannerForm;              // SCANNER_*: the form of the vector scanner in use
BOOL ScannerFormAvailable(LONG form); // FALSE when this processor lacks its instructions
extern unsigned long long CellBudget; // bytes the cell index may take (0: half the machine's memory)
extern size_t ChosenStretch;          // bytes per stretch; 0: the scanner's own choice, by size and cores
extern size_t ParallelThreshold;      // with ChosenStretch: texts of this many bytes or more are cut
extern BOOL StretchesLastFirst;       // TRUE: the jobs of a step are taken last first
extern long long SlowHugePageNanoseconds; // a huge page faulted in this much of a thread's time came slowly
