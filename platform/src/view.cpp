// The view the object model talks to. The headless view (the default, and the
// one SetView(nullptr) restores) records each call; its Wait returns at once
// while input is queued, asks IdleVector otherwise (where a test feeds its
// next input), sleeps until a timer it waits for is due, and aborts with one
// line on stderr when still nothing waits, so
// a test that forgot to feed input fails instead of hanging. With nobody to
// feed it (a program run headless) the application is asked to quit instead.
// A headless requester is answered at once with the last gadget (0). BringUpView picks the
// view from the registered factories and the environment and, when it finds
// none, keeps the hint a person needs.
#include "layer.h"
#include "recording_view.h"

#include <libraries/mui.h>
#include <platform/display.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace platform {
namespace {

HeadlessRecord Record;

bool NoInputCanCome() { return false; }

void Note(ViewCall call, struct Object *object, ULONG attribute = 0, IPTR value = 0,
          ListChange change = ListChange::Redraw, LONG position = 0, LONG count = 0)
{
    Record.counts[static_cast<int>(call)]++;
    if (Record.events.size() >= HeadlessLogMax) {
        Record.dropped++;
        return;
    }
    Record.events.push_back({call, object, attribute, value, change, position, count});
}

class HeadlessView : public View {
public:
    void Created(struct Object *object) override { Note(ViewCall::Created, object); }
    void Changed(struct Object *object, ULONG attribute, IPTR value) override
    {
        Note(ViewCall::Changed, object, attribute, value);
    }
    void ListChanged(struct Object *list, ListChange change, LONG position, LONG count) override
    {
        Note(ViewCall::ListChanged, list, 0, 0, change, position, count);
    }
    void Disposed(struct Object *object) override { Note(ViewCall::Disposed, object); }
    ULONG Wait(ULONG mask) override
    {
        Note(ViewCall::Wait, nullptr, 0, mask);
        bool scripted = true;
        if (!InputPending())
            scripted = IdleVector();
        if (InputPending() && (mask & InputSignal))
            return InputSignal;
        if (SignalsArrived(mask))
            return 0; // came while the handler ran
        // A timer can still come: the headless view sleeps until it is due.
        if (Timer_Outstanding(mask)) {
            Timer_Block(mask);
            return 0;
        }
        if (!scripted && (mask & InputSignal)) {
            // A program run headless on its own: nothing can ever come in, so
            // it is asked to quit, as the toolkit's quit identifier does.
            std::fprintf(stderr, "No display: running headless, where no input can arrive; quitting.\n");
            Input_QueueReturnId(MUIV_Application_ReturnID_Quit);
            return InputSignal;
        }
        // A test that forgot to feed input fails here instead of hanging.
        std::fprintf(stderr, "Wait(0x%lx): no input is queued and none can arrive headless\n",
                     static_cast<unsigned long>(mask));
        std::abort();
    }
    LONG Request(struct Object *, struct Object *, CONST_STRPTR, CONST_STRPTR, CONST_STRPTR) override
    {
        Note(ViewCall::Request, nullptr);
        return 0;
    }
    void Beep() override { Note(ViewCall::Beep, nullptr); }
    void OpenConfigWindow(struct Object *app) override { Note(ViewCall::OpenConfigWindow, app); }
    void Pump() override { Note(ViewCall::Pump, nullptr); }
};

HeadlessView Headless;
View *Current = &Headless;
ViewFactory Factories[2] = {nullptr, nullptr}; // by ViewPlace, the order they are tried in

// Asks one factory; a factory still leaving the headless view in place gave none.
bool TryFactory(ViewFactory factory)
{
    View *view = factory ? factory() : nullptr;
    if (!view)
        return false;
    SetView(view);
    return true;
}

} // namespace

constinit IdleEntry *IdleVector = NoInputCanCome;

void SetView(View *view) { Current = view ? view : &Headless; }
View *CurrentView() { return Current; }
void SetViewFactory(ViewFactory factory, ViewPlace place) { Factories[static_cast<int>(place)] = factory; }

namespace {
std::string NoViewHint;

// Says which display setting the failed factory found missing or silent.
std::string ComposeNoViewHint(const char *wanted)
{
    if (wanted && wanted[0] && std::strcmp(wanted, "desktop") != 0 && std::strcmp(wanted, "terminal") != 0)
        return std::string("TICKERLENS_VIEW=") + wanted + " names no view: desktop, terminal or headless.";
    if (wanted && std::strcmp(wanted, "terminal") == 0)
        return "No terminal: TICKERLENS_VIEW=terminal needs standard input and output on a terminal of a known TERM.";
    const char *display = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    const char *plugin = std::getenv("QT_QPA_PLATFORM");
    std::string what;
    if (plugin && *plugin)
        what = std::string("QT_QPA_PLATFORM=") + plugin + " names no platform that can start here";
    else if (display && *display && wayland && *wayland)
        what = std::string("neither DISPLAY=") + display + " nor WAYLAND_DISPLAY=" + wayland + " answers";
    else if (display && *display)
        what = std::string("DISPLAY=") + display + " does not answer";
    else if (wayland && *wayland)
        what = std::string("WAYLAND_DISPLAY=") + wayland + " does not answer";
    else
        what = "DISPLAY is not set (nor WAYLAND_DISPLAY)";
    // On a terminal, the terminal view was asked too and could not start.
    if (Factories[static_cast<int>(ViewPlace::Terminal)] && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        const char *term = std::getenv("TERM");
        what += std::string(", and TERM=") + (term ? term : "") + " names no terminal that can show windows";
    }
    return "No display: " + what +
           "; run it in a desktop session or a terminal, under xvfb-run, or with TICKERLENS_HEADLESS=1 for no windows.";
}
} // namespace

bool BringUpView()
{
    if (Current != &Headless)
        return true;
    const char *headless = std::getenv("TICKERLENS_HEADLESS");
    if (headless && std::strcmp(headless, "1") == 0)
        return true;
    const char *wanted = std::getenv("TICKERLENS_VIEW");
    bool found = false;
    if (wanted && wanted[0]) {
        if (std::strcmp(wanted, "headless") == 0)
            return true;
        if (std::strcmp(wanted, "desktop") == 0)
            found = TryFactory(Factories[static_cast<int>(ViewPlace::Desktop)]);
        else if (std::strcmp(wanted, "terminal") == 0)
            found = TryFactory(Factories[static_cast<int>(ViewPlace::Terminal)]);
    } else {
        if (!Factories[0] && !Factories[1])
            return true;
        for (ViewFactory factory : Factories)
            if ((found = TryFactory(factory)))
                break;
    }
    if (!found) {
        NoViewHint = ComposeNoViewHint(wanted);
        return false;
    }
    NoViewHint.clear();
    return true;
}

const HeadlessRecord &HeadlessLog() { return Record; }
void ClearHeadlessLog() { Record = HeadlessRecord(); }
size_t HeadlessCount(ViewCall call) { return Record.counts[static_cast<int>(call)]; }
void ResetHeadless() { ClearHeadlessLog(); }

} // namespace platform

CONST_STRPTR Platform_NoViewHint(void)
{
    return platform::NoViewHint.empty() ? nullptr : platform::NoViewHint.c_str();
}
