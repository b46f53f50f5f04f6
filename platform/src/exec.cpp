// exec.library of this layer: the three libraries the program opens, with
// versions of their own, Wait and the task's signals (SetSignal); ports and
// devices are in ports.cpp. Opening and
// closing go through vectors (layer.h), which the test knobs of testsupport/
// take over to withhold a library and to log every open and close. Opening
// muimaster.library first brings up the desktop view, if one is registered.
#include "layer.h"

#include <platform/view.h>
#include <proto/exec.h>

#include <cstring>

namespace platform {

LibraryEntry Libraries[LIBRARY_COUNT] = {
    {"intuition.library", 51, {}},
    {"graphics.library", 51, {}},
    {"muimaster.library", 21, {}},
};

ULONG RaisedSignals = 0; // the break signal once the user has cancelled, and the ports' signals

LibraryEntry *FindLibrary(CONST_STRPTR name)
{
    if (!name)
        return nullptr;
    for (LibraryEntry &entry : Libraries)
        if (std::strcmp(entry.name, name) == 0)
            return &entry;
    return nullptr;
}

namespace {

struct Library *OwnOpenLibrary(CONST_STRPTR name, ULONG version)
{
    LibraryEntry *entry = FindLibrary(name);
    bool ok = entry && entry->library.lib_Version >= version;
    if (ok && std::strcmp(entry->name, "muimaster.library") == 0 && entry->library.lib_OpenCnt == 0)
        ok = BringUpView();
    if (!ok)
        return nullptr;
    entry->library.lib_OpenCnt++;
    return &entry->library;
}

bool OwnCloseLibrary(struct Library *library)
{
    for (LibraryEntry &entry : Libraries)
        if (library == &entry.library && entry.library.lib_OpenCnt > 0) {
            entry.library.lib_OpenCnt--;
            return true;
        }
    return false;
}

} // namespace

constinit OpenLibraryEntry *OpenLibraryVector = OwnOpenLibrary;
constinit CloseLibraryEntry *CloseLibraryVector = OwnCloseLibrary;

void ResetLibraries()
{
    for (LibraryEntry &entry : Libraries)
        entry.library = {entry.name, entry.defaultVersion, 0, 0};
}

void RaiseSignals(ULONG raised) { RaisedSignals |= raised; }
void ResetSignals() { RaisedSignals = 0; }

namespace {
// The libraries exist from the start, as in a fresh process.
struct LibrariesAtStart {
    LibrariesAtStart() { ResetLibraries(); }
} AtStart;
} // namespace

} // namespace platform

using namespace platform;

struct Library *OpenLibrary(CONST_STRPTR name, ULONG version) { return OpenLibraryVector(name, version); }

void CloseLibrary(struct Library *library) { CloseLibraryVector(library); }

// Signals that are up already return at once; otherwise the view sleeps until
// input is queued or a signal of the mask arrives (a timer request that is due).
ULONG Wait(ULONG mask)
{
    ULONG seen = 0;
    if (!SignalsArrived(mask))
        seen = CurrentView()->Wait(mask);
    Timer_Collect();
    ULONG arrived = RaisedSignals & mask;
    RaisedSignals &= ~arrived;
    if (InputPending())
        arrived |= mask & InputSignal;
    return arrived | (seen & mask);
}

ULONG SetSignal(ULONG newSignals, ULONG signalSet)
{
    ULONG old = RaisedSignals;
    RaisedSignals = (RaisedSignals & ~signalSet) | (newSignals & signalSet);
    return old;
}
