// The delimited table viewer: loading a file whole, cutting it into cells in
// place, the cell index, and the hooks through which the list shows, orders and
// inspects the rows. Start at ShowTable.
#pragma once

#include <exec/types.h>
#include <proto/intuition.h>

struct Object;

// ---- file loader
#define LOADERR_NONE 0
#define LOADERR_MEMORY 1
#define LOADERR_NOTFOUND 2
#define LOADERR_SAVE 3
#define LOADERR_TYPE 4
extern LONG LoadError;
extern const char *const LoadErrorTexts[5];
// A newly allocated buffer the caller owns (free()): the file and a NUL, or the error text.
char *LoadTextFile(const char *path);

// ---- the table on show
struct TableInfoRecord {
    UBYTE separator;
    UBYTE quoteChar;
    UBYTE lineEnd;
    LONG titleRow;
    LONG columns;
    LONG rows;
    LONG textLength;
    LONG *cells; // the CellIndex: rows * columns + 1 positions into text
    char *text;
    LONG missingCell;
};
extern struct TableInfoRecord TableInfo;

void ShowTable(const char *path);

extern const char EmptyText[]; // zero-filled, never written: the text of a missing cell
// Storage that free() releases; large sizes are aligned and advised for huge pages.
void *AllocateLarge(size_t bytes);
// How the scanner works; only the test knobs (testsupport/) change them.
extern BOOL PlainScanner;             // TRUE: the byte-by-byte scanner instead of the vector one
#define SCANNER_BEST 0
#define SCANNER_PLAIN 1
#define SCANNER_SSE2 2
#define SCANNER_AVX2 3
extern LONG ScannerForm;              // SCANNER_*: the form of the vector scanner in use
BOOL ScannerFormAvailable(LONG form); // FALSE when this processor lacks its instructions
extern unsigned long long CellBudget; // bytes the cell index may take (0: half the machine's memory)
extern size_t ParallelThreshold;      // texts of this many bytes or more are scanned in stretches (0: 4 MiB)
extern size_t ChosenStretch;          // bytes per stretch; 0: one stretch per core

// ---- list hooks
extern struct Hook DisplayRowHook;  // QuoteList's display hook
extern struct Hook CompareRowsHook; // QuoteList's compare hook
extern LONG SortColumn;

// ---- entry view: the cells of the active row beside the table, while shown
extern struct Object *EntryList;         // the entry list (NList.mcc)
void ShowEntry(LONG position);           // QuoteList's active entry moved to position
// The entry view's per-column array: cell numbers of the row on show.
extern LONG *EntryCells;
void ToggleEntryView(void);              // Return or double click on the table
void HideEntryView(void);                // Escape
BOOL EntryViewShown(void);

// ---- the table's objects
// QuoteList in QuoteListview beside the entry view, one horizontal group, as
// the main window holds them (sets QuoteList, QuoteListview and EntryList).
struct Object *NewTableView(void);
// App with a MainWindow titled WindowTitle (reset to NoFileTitle) that holds
// NewTableView's group alone: the table window of the tools and tests. Null
// when the tree cannot be made; its handles are null then too.
struct Object *NewTableApplication(void);
