// Looking into the object model: the views, the tools and the tests use these
// to find objects and read what the toolkit would show. What only tests look
// at (menu items by label, the cycle chain, notifications, live objects, the
// last requester, beeps) is in the test-support library's platform/testing.h.
#pragma once

#include <exec/types.h>

struct Object;

CONST_STRPTR Platform_ClassName(struct Object *object);
struct Object *Platform_Parent(struct Object *object);
LONG Platform_ChildCount(struct Object *object);          // group children, window root, application windows, menus
struct Object *Platform_Child(struct Object *object, LONG index);
// The list as drawn: asks the display hook for the title row (position
// MUIV_NList_Redraw_Title) or the entry at `position`, and copies up to `max`
// text pointers into `texts`; returns the number of columns, or -1 when there is
// no such row. The pointers are the hook's own.
LONG NList_DisplayRow(struct Object *list, LONG position, CONST_STRPTR *texts, LONG max);
// The marks of one cell of the entry at `position` (MUIV_NList_Mark_*), from
// the list's mark hook; 0 without one or outside the entries.
ULONG NList_CellMarks(struct Object *list, LONG position, LONG column);
// A number that changes whenever what the list's rows show may have changed
// (a clear, a format, a sort, a redraw, an insert above the bottom), never the
// same for two lists; rows inserted at the bottom leave it as it is.
ULONG NList_Generation(struct Object *list);
// How many times the display hook has been called since the list was created.
ULONG NList_DisplayCalls(struct Object *list);
