// Looking into the object model: the desktop view, the tools and the tests
// use these to find objects and read what the toolkit would show.
#pragma once

#include <exec/types.h>

struct Object;

CONST_STRPTR Platform_ClassName(struct Object *object);
struct Object *Platform_Parent(struct Object *object);
LONG Platform_ChildCount(struct Object *object);          // group children, window root, application windows, menus
struct Object *Platform_Child(struct Object *object, LONG index);
// The menu item of a window's menu strip with this label, or null.
struct Object *Platform_FindMenuItem(struct Object *window, CONST_STRPTR label);
// The window's cycle chain in Tab order (objects with MUIA_CycleChain or given by
// MUIM_Window_SetCycleChain); returns the count, fills up to `max`.
LONG Platform_CycleChain(struct Object *window, struct Object **chain, LONG max);
// Notifications installed on an object (for tests that check the wiring).
LONG Platform_NotifyCount(struct Object *object);
// One of them as the object keeps it: the attribute it watches, the trigger
// value, the target (an object or MUIV_Notify_Self/Window/Application) and
// the action (method and arguments, MUIV_TriggerValue not yet replaced; the
// words stay valid until the object's notifications change).
struct PlatformNotification {
    ULONG attribute;
    IPTR trigger;
    IPTR target;
    LONG words;
    const IPTR *action;
};
// The index-th notification (0 to Platform_NotifyCount - 1) into `out`; FALSE when there is none.
BOOL Platform_Notification(struct Object *object, LONG index, struct PlatformNotification *out);

// The list as drawn: asks the display hook for the title row (position
// MUIV_NList_Redraw_Title) or the entry at `position`, and copies up to `max`
// text pointers into `texts`; returns the number of columns, or -1 when there is
// no such row. The pointers are the hook's own.
LONG NList_DisplayRow(struct Object *list, LONG position, CONST_STRPTR *texts, LONG max);
// How many times the display hook has been called since the list was created.
ULONG NList_DisplayCalls(struct Object *list);

// Objects alive in the model (to see that disposal leaves nothing behind).
LONG Platform_LiveObjects(void);

// The last requester shown: title, gadgets and text (empty before any).
struct PlatformRequest {
    CONST_STRPTR title;
    CONST_STRPTR gadgets;
    CONST_STRPTR text;
    LONG count; // requesters shown so far
};
const struct PlatformRequest *Platform_LastRequest(void);
// How many times DisplayBeep has been called.
LONG Platform_BeepCount(void);
