// Knobs and inspectors for tests: make libraries or classes fail, script a
// headless Wait and its requesters, point PROGDIR: elsewhere, apply queued
// input, and see what was opened, shown, beeped and wired. They live in the
// test-support library, which no shipped program links; it takes over the
// layer's entry points before main, so it sees everything from the start.
#pragma once

#include <exec/types.h>

#include <string>

struct Object;

// A withheld library cannot be opened; a lowered version fails a higher request.
void Platform_WithholdLibrary(CONST_STRPTR name, BOOL withheld);
void Platform_SetLibraryVersion(CONST_STRPTR name, UWORD version);
// Every OpenLibrary and CloseLibrary so far, as "open:intuition.library,close:graphics.library,..."
// (a failed open reads "fail:name"); Platform_Reset clears it.
CONST_STRPTR Platform_LibraryLog(void);
// The number of open library handles.
LONG Platform_OpenLibraryCount(void);
// Objects of this class cannot be created (MUI_NewObject gives null).
void Platform_FailClass(CONST_STRPTR className, BOOL fail);
// Back to a fresh process: no objects, queued input, knobs or records; volumes keep their mapping.
void Platform_Reset(void);

// How long one second of timer.device lasts, in microseconds (0: a real second),
// so that a test of something timed in seconds takes milliseconds. Platform_Reset restores it.
void Platform_SetTimerSecond(ULONG micros);

// Called by a headless Wait when no input is queued, so a test can feed the next
// event; when the handler leaves the queue empty too, Wait reports and aborts
// instead of hanging. Null removes it.
typedef void (*InputIdleHandler)(APTR user);
void Input_SetIdleHandler(InputIdleHandler handler, APTR user);
// The answer the next requester gets (1..n-1 from the left, 0 for the last gadget).
// Without a queued answer a headless requester is answered 0 at once.
void Input_QueueRequesterAnswer(LONG answer);
// Applies every input event queued so far, outside NewInput, for tests that run
// no main loop (notifications fire; return identifiers stay queued).
void Input_Flush(void);

// The menu item of a window's menu strip with this label, or null.
struct Object *Platform_FindMenuItem(struct Object *window, CONST_STRPTR label);
// The window's cycle chain in Tab order (objects with MUIA_CycleChain or given by
// MUIM_Window_SetCycleChain); returns the count, fills up to `max`.
LONG Platform_CycleChain(struct Object *window, struct Object **chain, LONG max);
// Notifications installed on an object.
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

namespace platform {
// Points PROGDIR: at `folder` (empty: back to the program's folder).
void SetProgramDir(const std::string &folder);
}
