// What the files of table/ share among themselves and no other module uses:
// how far the cell index is complete, the one way from a cell to its text,
// and the entry view's parts that the scanner and NewTableView reach.
#pragma once

#include <table/table.h>

// Rows whose elements in the CellIndex are complete: grows row by row while
// ShowTable refills the list, and equals rows afterwards. Readers of the index
// stay below it.
extern LONG IndexedRows;
// The text of cell `column` of `row`: a pointer into TableInfo.text, or EmptyText
// for a cell the row lacks and for any cell outside the index.
CONST_STRPTR CellText(LONG row, LONG column);

// Makes EntryList inside its hidden listview (NewTableView calls it).
struct Object *NewEntryListview(void);
// ShowTable resizes EntryCells to `columns` for every table (FALSE: no memory).
BOOL ResizeEntryCells(LONG count);
