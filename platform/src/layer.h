// What the layer's own modules offer each other beyond the object model:
// the input queue (input.cpp), the pieces of Platform_Reset that each module
// owns, the libraries, and the entry points that the test-support library
// (testsupport/) takes over to steer and watch the layer.
#pragma once

#include <exec/types.h>
#include <platform/view.h>
#include <proto/exec.h>

#include <string>

#include <cstddef>

struct Object;

namespace platform {

// ---- input.cpp
void Input_ApplyQueued();          // applies every queued input event in order
bool Input_NextReturnId(LONG *id); // the oldest return identifier, if any
void Input_QueueReturnId(LONG id);
void Input_Forget(struct Object *object); // drops queued events that name a going object
// The window's active object as it will be once the queued input is applied
// (Tab, activations, typing into a field): the focus the keys before the next
// one leave, by which a view routes that key.
struct Object *Input_FocusAfterQueued(struct Object *window);

// ---- exec.cpp: raises signals of the program's task (the break signal, a port's signal)
void RaiseSignals(ULONG raised);

// ---- ports.cpp: puts a request that is done on its reply port and raises the port's signal
void Port_Reply(struct Message *message);

// ---- timer.cpp: timer.device, for the device table of ports.cpp
BYTE Timer_Open(struct IORequest *request, ULONG unit);
void Timer_BeginIO(struct IORequest *request);
void Timer_AbortIO(struct IORequest *request);
void Timer_Close(struct IORequest *request);
void Timer_Collect();                // replies every request that is due
bool Timer_Outstanding(ULONG mask);  // a request is out whose reply port signals within mask
void Timer_Block(ULONG mask);        // sleeps until such a request is back (or none is out)

// ---- console.cpp: text printed through the layer's printf, and the start of a command
void Console_Printed(const char *text, size_t length);
void Console_Clear();
bool Console_Printing(); // the console line being set is one that was printed

// ---- view.cpp: runs the registered view factory while the headless view is
// in use; false when the factory gave no view.
bool BringUpView();

// ---- the pieces of Platform_Reset
void ResetObjects();   // object.cpp: disposes every live object
void ResetLibraries(); // exec.cpp
void ResetInput();     // input.cpp
void ResetHeadless();  // view.cpp: the headless view's record
void ResetConsole();   // console.cpp: the console line
void ResetSignals();   // exec.cpp: no signal raised
void ResetPorts();     // ports.cpp: every signal free again
void ResetTimer();     // timer.cpp: no request waits

// ---- exec.cpp: the three libraries (their versions and open counts).
struct LibraryEntry {
    const char *name;
    UWORD defaultVersion;
    struct Library library;
};
const int LIBRARY_COUNT = 3;
extern LibraryEntry Libraries[LIBRARY_COUNT];
LibraryEntry *FindLibrary(CONST_STRPTR name);

// ---- entry points that the test-support library takes over, as exec's
// SetFunction patches a library's vector: each starts as its module's own
// function, and the layer keeps or checks no test's state of its own. A
// replacement does its part and calls the entry it replaced.
// exec.cpp: a library of at least `version`, or null; false when `library` was not open.
using OpenLibraryEntry = struct Library *(CONST_STRPTR name, ULONG version);
using CloseLibraryEntry = bool(struct Library *library);
extern OpenLibraryEntry *OpenLibraryVector;
extern CloseLibraryEntry *CloseLibraryVector;
// object.cpp: ends a creation once its tags are applied; false fails it.
using FinishObjectEntry = bool(struct Object *object, CONST_STRPTR className);
extern FinishObjectEntry *FinishObjectVector;
// intuition.cpp: a requester, its text formatted (the gadget number); a beep.
using RequestEntry = LONG(struct Object *app, struct Object *window, CONST_STRPTR title, CONST_STRPTR gadgets,
                          CONST_STRPTR text);
using BeepEntry = void();
extern RequestEntry *RequestVector;
extern BeepEntry *BeepVector;
// view.cpp: a headless Wait with no input queued asks this; true when someone
// may have queued some (the layer's own: false, no input can ever come).
using IdleEntry = bool();
extern IdleEntry *IdleVector;
// timer.cpp: how many microseconds one second of timer.device lasts (the
// layer's own: a million).
using TimerSecondEntry = ULONG();
extern TimerSecondEntry *TimerSecondVector;
// volumes.cpp: the folder of the program, where PROGDIR: starts looking.
using ProgramFolderEntry = std::string();
extern ProgramFolderEntry *ProgramFolderVector;

} // namespace platform
