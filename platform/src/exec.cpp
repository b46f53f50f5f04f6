// exec.library of this layer: the three libraries the program opens, with
// versions of their own, whether each is withheld, the log of every open and
// close, Wait and the break signal (SetSignal). The test knobs that withhold
// the libraries or lower their versions are in testsupport/. Opening
// muimaster.library first brings up the desktop view, if one is registered.
#include "layer.h"

#include <platform/view.h>
#include <proto/exec.h>

#include <cstring>
#include <string>

namespace platform {

LibraryEntry Libraries[LIBRARY_COUNT] = {
    {"intuition.library", 51, {}, false},
    {"graphics.library", 51, {}, false},
    {"muimaster.library", 21, {}, false},
};

std::string LibraryLog;
ULONG RaisedSignals = 0; // the break signal, once the user has cancelled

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

void Log(const char *what, CONST_STRPTR name)
{
    if (!LibraryLog.empty())
        LibraryLog += ',';
    LibraryLog += what;
    LibraryLog += ':';
    LibraryLog += name ? name : "(null)";
}

} // namespace

void ResetLibraries()
{
    for (LibraryEntry &entry : Libraries) {
        entry.library = {entry.name, entry.defaultVersion, 0, 0};
        entry.withheld = false;
    }
    LibraryLog.clear();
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

struct Library *OpenLibrary(CONST_STRPTR name, ULONG version)
{
    LibraryEntry *entry = FindLibrary(name);
    bool ok = entry && !entry->withheld && entry->library.lib_Version >= version;
    if (ok && std::strcmp(entry->name, "muimaster.library") == 0 && entry->library.lib_OpenCnt == 0)
        ok = BringUpView();
    if (!ok) {
        Log("fail", name);
        return nullptr;
    }
    entry->library.lib_OpenCnt++;
    Log("open", name);
    return &entry->library;
}

void CloseLibrary(struct Library *library)
{
    for (LibraryEntry &entry : Libraries)
        if (library == &entry.library && entry.library.lib_OpenCnt > 0) {
            entry.library.lib_OpenCnt--;
            Log("close", entry.name);
        }
}

ULONG Wait(ULONG mask) { return CurrentView()->Wait(mask); }

ULONG SetSignal(ULONG newSignals, ULONG signalSet)
{
    ULONG old = RaisedSignals;
    RaisedSignals = (RaisedSignals & ~signalSet) | (newSignals & signalSet);
    return old;
}
