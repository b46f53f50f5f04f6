// The platform layer's test knobs: they set and read the layer's own state
// (platform/src/layer.h), so the layer itself carries no knob.
#include "layer.h"

#include <platform/testing.h>

using namespace platform;

void Platform_WithholdLibrary(CONST_STRPTR name, BOOL withheld)
{
    if (LibraryEntry *entry = FindLibrary(name))
        entry->withheld = withheld != 0;
}

void Platform_SetLibraryVersion(CONST_STRPTR name, UWORD version)
{
    if (LibraryEntry *entry = FindLibrary(name))
        entry->library.lib_Version = version;
}

CONST_STRPTR Platform_LibraryLog(void) { return LibraryLog.c_str(); }

LONG Platform_OpenLibraryCount(void)
{
    LONG count = 0;
    for (const LibraryEntry &entry : Libraries)
        count += entry.library.lib_OpenCnt;
    return count;
}

void Platform_FailClass(CONST_STRPTR className, BOOL fail)
{
    if (!className)
        return;
    if (fail)
        FailingClasses.insert(className);
    else
        FailingClasses.erase(className);
}

void Platform_Reset(void)
{
    ResetObjects(); // first: disposals still reach the view and the input queue
    ResetInput();
    ResetLibraries();
    ResetRequests();
    ResetHeadless();
    ResetConsole();
    ResetSignals();
}

void Input_SetIdleHandler(InputIdleHandler handler, APTR user)
{
    IdleHandler = handler;
    IdleUser = handler ? user : nullptr;
}

namespace platform {
void SetProgramDir(const std::string &folder) { ProgramDirOverride = folder; }
}
