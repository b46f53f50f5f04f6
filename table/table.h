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
// Clears QuoteList and hands the table's text and cell index back (a large
// one on several threads, sooner than the end of the process would), so
// that no file is loaded.
void ForgetTable(void);
// The symbol of QuoteList's active row in `symbol` (`size` bytes with the NUL):
// the row's cell under the title "Symbol", without its quotes, when the table
// has that column; else the symbol at the row's place in `requestSymbols`
// (joined by "+"), the request the table answers, or null when it answers
// none. FALSE when the row has no symbol or it does not fit.
BOOL ActiveRowSymbol(const char *requestSymbols, char *symbol, LONG size);

// ---- list hooks
extern struct Hook DisplayRowHook;  // QuoteList's display hook
extern struct Hook CompareRowsHook; // QuoteList's compare hook

// ---- entry view: the cells of the active row beside the table, while shown
extern struct Object *EntryList;         // the entry list (NList.mcc)
void ShowEntry(LONG position);           // QuoteList's active entry moved to position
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
