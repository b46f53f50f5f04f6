// Start-up state of the application shell: the three libraries the interface
// needs (OpenLibraries) and the first state of a run (InitTables), above all
// the main window's title buffer. main (main.cpp) calls both; the loop and
// the commands are in loop.cpp.
#include "app.h"

#include <proto/exec.h>
#include <state/state.h>

#include <cstdio>

static struct Library *IntuitionBase, *GfxBase, *MUIMasterBase;

static void Close(struct Library **base)
{
    if (*base)
        CloseLibrary(*base);
    *base = 0;
}

// All three or none: a failure closes again what was opened, the later first.
static BOOL Open(void)
{
    IntuitionBase = OpenLibrary("intuition.library", 39);
    if (!IntuitionBase)
        return FALSE;
    GfxBase = OpenLibrary("graphics.library", 0);
    if (!GfxBase) {
        Close(&IntuitionBase);
        return FALSE;
    }
    MUIMasterBase = OpenLibrary("muimaster.library", 19);
    if (!MUIMasterBase) {
        Close(&GfxBase);
        Close(&IntuitionBase);
        return FALSE;
    }
    return TRUE;
}

BOOL OpenLibraries(BOOL open)
{
    if (open)
        return Open();
    // The order of opening, not its reverse.
    Close(&IntuitionBase);
    Close(&GfxBase);
    Close(&MUIMasterBase);
    return FALSE;
}

LONG InitTables(void)
{
    snprintf(WindowTitle, sizeof WindowTitle, "%s", NoFileTitle);
    Running = TRUE; // a run that follows another in the same process starts afresh
    return 0;
}
