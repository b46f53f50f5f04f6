// NList.mcc and NListview.mcc: the multi-column list and its scrolling view.
// Entries are pointer-wide words stored unchanged in one growing array; the
// list asks its display hook for every text it draws and its compare hook
// whenever it orders entries.
#pragma once

#include <libraries/mui.h>

#define MUIC_NList "NList.mcc"
#define MUIC_NListview "NListview.mcc"

#define MUIA_NList_Title       0x80427001UL // isg CONST_STRPTR; non-null: the list has a title row
#define MUIA_NList_Format      0x80427002UL // isg CONST_STRPTR, copied; one column per comma-separated item ("BAR," = a column with a bar)
#define MUIA_NList_DisplayHook 0x80427003UL // isg struct Hook *
#define MUIA_NList_CompareHook 0x80427004UL // isg struct Hook *
#define MUIA_NList_Active      0x80427005UL // isg LONG position, MUIV_NList_Active_Off when none; notifies every change
#define MUIA_NList_Entries     0x80427006UL // ..g LONG
#define MUIA_NList_DoubleClick 0x80427007UL // ..g LONG position; set on every double click, and on Return while the list is active
#define MUIA_NList_Columns     0x80427008UL // ..g LONG, columns of the current format (at least 1)
#define MUIA_NList_Quiet       0x80427009UL // isg BOOL, no redraw while true
#define MUIA_NList_First       0x8042700AUL // isg LONG, first visible position
// isg struct Hook *, this layer's own: the marks of one cell (object: the
// column's number as a LONG *, message: the entry), MUIV_NList_Mark_* ORed, 0 for none.
#define MUIA_NList_MarkHook    0x8042700BUL

#define MUIA_NListview_NList   0x80427101UL // i.g Object* (a null one fails the listview)

#define MUIM_NList_Clear        0x80437001UL // ()
#define MUIM_NList_InsertSingle 0x80437002UL // (APTR entry, LONG position)
#define MUIM_NList_GetEntry     0x80437003UL // (LONG position, APTR *entry): null when out of range
#define MUIM_NList_Sort         0x80437004UL // (): orders the entries by the compare hook
#define MUIM_NList_Redraw       0x80437005UL // (LONG position or MUIV_NList_Redraw_All / _Title)
#define MUIM_NList_Insert       0x80437006UL // (APTR *entries, LONG count or -1 up to a null entry, LONG position)

#define MUIV_NList_Insert_Top    0
#define MUIV_NList_Insert_Active (-1)
#define MUIV_NList_Insert_Sorted (-2)
#define MUIV_NList_Insert_Bottom (-3)

#define MUIV_NList_Active_Off (-1)
#define MUIV_NList_Active_Top (-2)
#define MUIV_NList_Active_Bottom (-3)
#define MUIV_NList_Active_Up (-4)
#define MUIV_NList_Active_Down (-5)

// A cell's marks: its text changed since the table shown before it.
#define MUIV_NList_Mark_Changed 1UL

#define MUIV_NList_Redraw_All (-1)
#define MUIV_NList_Redraw_Title (-2)

// Display hook call: object = the column array (const char *[columns]), message = the entry.
// Before each call the list clears the array and puts the request into slot 0:
// the title text (MUIA_NList_Title) for the title row, the entry's value otherwise.
