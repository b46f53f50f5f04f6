// The platform layer's test knobs and the records tests read. The layer keeps
// no test state: before main this file takes over its entry points (layer.h),
// and the replacements withhold libraries, fail classes, log every open and
// close, keep the last requester, count beeps, answer headless requesters,
// feed a headless Wait, shorten timer.device's second and point PROGDIR: elsewhere, each then calling the
// layer's own entry. Start at TakeOver at the bottom.
#include "layer.h"

#include <platform/testing.h>

#include <deque>
#include <set>
#include <string>
#include <utility>

using namespace platform;

namespace {

// The layer's own entries, as they were before TakeOver.
OpenLibraryEntry *OwnOpenLibrary;
CloseLibraryEntry *OwnCloseLibrary;
FinishObjectEntry *OwnFinishObject;
RequestEntry *OwnRequest;
BeepEntry *OwnBeep;
ProgramFolderEntry *OwnProgramFolder;

std::set<std::string> WithheldLibraries;
std::string LibraryLog;
std::set<std::string> FailingClasses;

struct RequestRecord {
    std::string title, gadgets, text;
    PlatformRequest shown = {"", "", "", 0};
};
RequestRecord LastRequest;
LONG Beeps = 0;
std::deque<LONG> Answers;

InputIdleHandler IdleHandler = nullptr;
APTR IdleUser = nullptr;

std::string ProgramDir; // empty: the program's own folder

ULONG TimerSecond = 0; // microseconds of one second of timer.device; 0: the layer's own
TimerSecondEntry *OwnTimerSecond;

void Log(const char *what, CONST_STRPTR name)
{
    if (!LibraryLog.empty())
        LibraryLog += ',';
    LibraryLog += what;
    LibraryLog += ':';
    LibraryLog += name ? name : "(null)";
}

struct Library *WatchedOpenLibrary(CONST_STRPTR name, ULONG version)
{
    struct Library *library = nullptr;
    if (!name || WithheldLibraries.count(name) == 0)
        library = OwnOpenLibrary(name, version);
    Log(library ? "open" : "fail", name);
    return library;
}

bool WatchedCloseLibrary(struct Library *library)
{
    bool closed = OwnCloseLibrary(library);
    if (closed)
        Log("close", library->lib_Name);
    return closed;
}

bool FailableFinish(struct Object *object, CONST_STRPTR className)
{
    bool ok = OwnFinishObject(object, className);
    return ok && FailingClasses.count(className) == 0;
}

// The view shows the requester as ever; a queued answer is the one it gets.
LONG RecordedRequest(struct Object *app, struct Object *window, CONST_STRPTR title, CONST_STRPTR gadgets,
                     CONST_STRPTR text)
{
    LastRequest.title = title;
    LastRequest.gadgets = gadgets;
    LastRequest.text = text;
    LastRequest.shown.title = LastRequest.title.c_str();
    LastRequest.shown.gadgets = LastRequest.gadgets.c_str();
    LastRequest.shown.text = LastRequest.text.c_str();
    LastRequest.shown.count++;
    LONG answer = OwnRequest(app, window, title, gadgets, text);
    if (!Answers.empty()) {
        answer = Answers.front();
        Answers.pop_front();
    }
    return answer;
}

void CountedBeep()
{
    ++Beeps;
    OwnBeep();
}

bool ScriptedIdle()
{
    if (!IdleHandler)
        return false;
    IdleHandler(IdleUser);
    return true;
}

ULONG ChosenTimerSecond() { return TimerSecond ? TimerSecond : OwnTimerSecond(); }

std::string ChosenProgramFolder() { return ProgramDir.empty() ? OwnProgramFolder() : ProgramDir; }

struct TakeOver {
    TakeOver()
    {
        OwnOpenLibrary = std::exchange(OpenLibraryVector, WatchedOpenLibrary);
        OwnCloseLibrary = std::exchange(CloseLibraryVector, WatchedCloseLibrary);
        OwnFinishObject = std::exchange(FinishObjectVector, FailableFinish);
        OwnRequest = std::exchange(RequestVector, RecordedRequest);
        OwnBeep = std::exchange(BeepVector, CountedBeep);
        OwnProgramFolder = std::exchange(ProgramFolderVector, ChosenProgramFolder);
        OwnTimerSecond = std::exchange(TimerSecondVector, ChosenTimerSecond);
        IdleVector = ScriptedIdle; // the layer's own only says that no input can come
    }
} TakenOver;

} // namespace

void Platform_WithholdLibrary(CONST_STRPTR name, BOOL withheld)
{
    if (!FindLibrary(name))
        return;
    if (withheld)
        WithheldLibraries.insert(name);
    else
        WithheldLibraries.erase(name);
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
    ResetHeadless();
    ResetConsole();
    ResetSignals();
    FailingClasses.clear();
    WithheldLibraries.clear();
    LibraryLog.clear();
    LastRequest = RequestRecord();
    Beeps = 0;
    Answers.clear();
    IdleHandler = nullptr;
    IdleUser = nullptr;
    ResetPorts();
    ResetTimer();
    TimerSecond = 0;
}

void Platform_SetTimerSecond(ULONG micros) { TimerSecond = micros; }

void Input_SetIdleHandler(InputIdleHandler handler, APTR user)
{
    IdleHandler = handler;
    IdleUser = handler ? user : nullptr;
}

void Input_QueueRequesterAnswer(LONG answer) { Answers.push_back(answer); }

const struct PlatformRequest *Platform_LastRequest(void) { return &LastRequest.shown; }

LONG Platform_BeepCount(void) { return Beeps; }

namespace platform {
void SetProgramDir(const std::string &folder) { ProgramDir = folder; }
}
