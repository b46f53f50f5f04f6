// What the layer's own modules offer each other beyond the object model:
// the input queue (input.cpp), the pieces of Platform_Reset that each module owns, and the state that the
// test knobs (testsupport/) set and read.
#pragma once

#include <exec/types.h>
#include <platform/view.h>
#include <proto/exec.h>

#include <set>
#include <string>

#include <cstddef>

struct Object;
typedef void (*InputIdleHandler)(APTR user);

namespace platform {

// ---- input.cpp
void Input_ApplyQueued();          // applies every queued input event in order
bool Input_NextReturnId(LONG *id); // the oldest return identifier, if any
void Input_QueueReturnId(LONG id);
bool Input_PopRequesterAnswer(LONG *answer);
bool Input_RunIdleHandler();       // the test's idle handler, if one is set (false: none is)
void Input_Forget(struct Object *object); // drops queued events that name a going object

// ---- exec.cpp: raises signals of the program's task (the break signal)
void RaiseSignals(ULONG raised);

// ---- console.cpp: text printed through the layer's printf, and the start of a command
void Console_Printed(const char *text, size_t length);
void Console_Clear();

// ---- view.cpp: runs the registered view factory while the headless view is
// in use; false when the factory gave no view.
bool BringUpView();

// ---- the pieces of Platform_Reset
void ResetObjects();   // object.cpp: disposes every live object, forgets failing classes
void ResetLibraries(); // exec.cpp
void ResetInput();     // input.cpp
void ResetRequests();  // intuition.cpp: requester record, beeps
void ResetHeadless();  // view.cpp: the headless view's record
void ResetConsole();   // console.cpp: the console line
void ResetSignals();   // exec.cpp: no signal raised

// ---- state the test knobs set
// exec.cpp: the three libraries and the log of every open and close.
struct LibraryEntry {
    const char *name;
    UWORD defaultVersion;
    struct Library library;
    bool withheld;
};
const int LIBRARY_COUNT = 3;
extern LibraryEntry Libraries[LIBRARY_COUNT];
LibraryEntry *FindLibrary(CONST_STRPTR name);
extern std::string LibraryLog;
// object.cpp: classes whose objects cannot be made.
extern std::set<std::string> FailingClasses;
// input.cpp: what a headless Wait calls when no input is queued.
extern InputIdleHandler IdleHandler;
extern APTR IdleUser;
// volumes.cpp: where PROGDIR: points instead of the program's folder (empty: nowhere else).
extern std::string ProgramDirOverride;

} // namespace platform
