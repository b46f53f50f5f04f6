// What the layer's own modules offer each other beyond the object model:
// the input queue (input.cpp), the signal the application raises, and the
// pieces of Platform_Reset that each module owns.
#pragma once

#include <exec/types.h>

#include <cstddef>

struct Object;

namespace platform {

// The application's input signal (never SIGBREAKF_CTRL_C).
const ULONG InputSignalBit = 20;
const ULONG InputSignal = 1UL << InputSignalBit;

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

} // namespace platform
