// exec.library: libraries and signals.
// The three libraries the program opens exist in this layer with versions of
// their own; opening "muimaster.library" brings up the desktop view where one
// is linked in and a display can be had (otherwise it runs headless, or fails
// when a view was required but could not start).
#pragma once

#include <exec/types.h>

struct Library {
    CONST_STRPTR lib_Name;
    UWORD lib_Version;
    UWORD lib_Revision;
    LONG lib_OpenCnt;
};

// A library handle of at least `version`, or null.
struct Library *OpenLibrary(CONST_STRPTR name, ULONG version);
void CloseLibrary(struct Library *library);

// Blocks until one of the signals in `mask` arrives; returns those that did.
ULONG Wait(ULONG mask);

// The break signal: raised when the user cancels a long operation (Escape or
// a close gadget while the application sleeps).
#define SIGBREAKB_CTRL_C 12
#define SIGBREAKF_CTRL_C (1UL << SIGBREAKB_CTRL_C)

// Sets the signals of `signalSet` to their values in `newSignals` and returns
// the signals as they were: SetSignal(0, SIGBREAKF_CTRL_C) reads and clears the break.
ULONG SetSignal(ULONG newSignals, ULONG signalSet);
