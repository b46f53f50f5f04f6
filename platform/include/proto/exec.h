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

// The signal that the toolkit's application object raises when input waits.
#define SIGBREAKB_CTRL_C 12
#define SIGBREAKF_CTRL_C (1UL << SIGBREAKB_CTRL_C)
