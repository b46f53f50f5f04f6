// The narrow interface between the object model and whatever shows it.
// The model calls a View; the headless view (the default) records what it is
// told; the desktop view (platform_qt) mirrors objects into widgets and feeds
// the user's input back through platform/input.h. No Qt header is included here.
//
// Two attributes of the application object reach a view through Changed and
// are drawn by the view itself, not by an object of the tree:
//   MUIA_Application_Sleep   (BOOL) the application is busy: show a busy pointer
//                            and keep the user's input from the model (below).
//   MUIA_Application_Console (CONST_STRPTR, "" when empty) the console line:
//                            shown at the bottom of the application's first window,
//                            as a message when MUIA_Application_ConsoleMessage says so.
// A view made after the application reads both with GetAttr.
#pragma once

#include <exec/types.h>

struct Object;

namespace platform {

enum class ListChange { Cleared, Inserted, Sorted, Redraw };

class View {
public:
    virtual ~View() = default;
    // The object exists with its attributes and children (children are reported first).
    virtual void Created(struct Object *object) = 0;
    // An attribute now has `value` (stored already; read others with GetAttr).
    virtual void Changed(struct Object *object, ULONG attribute, IPTR value) = 0;
    // The list's entries changed: cleared, `count` inserted at `position`, sorted, or redraw.
    virtual void ListChanged(struct Object *list, ListChange change, LONG position, LONG count) = 0;
    // The object is about to go (children are reported first).
    virtual void Disposed(struct Object *object) = 0;
    // Blocks until input is queued (Platform_InputPending) or a signal of `mask` arrives.
    virtual ULONG Wait(ULONG mask) = 0;
    // A modal requester; returns the gadget number (1..n-1 from the left, 0 the last).
    virtual LONG Request(struct Object *app, struct Object *window, CONST_STRPTR title,
                         CONST_STRPTR gadgets, CONST_STRPTR text) = 0;
    virtual void Beep() = 0;
    virtual void OpenConfigWindow(struct Object *app) = 0;
    // The list of the view's keys for `window` (MUIM_Application_ShowKeys), until the user closes it.
    virtual void ShowKeys(struct Object *window) { (void)window; }
    // True while the configuration window stays open beside the windows (after
    // OpenConfigWindow returned); its closing then comes as Input_ConfigWindowClosed.
    virtual bool ConfigWindowOpen() { return false; }
    // Called often during one long blocking operation while the application
    // sleeps (MUIM_Application_InputBuffered), never from inside a notification:
    // repaint, follow resizes, and return. Input that arrives meanwhile is not
    // dispatched to widgets: Escape and a window's close gadget go on to the
    // model as Input_Key and Input_CloseRequest (which, while the application
    // sleeps, raise the break signal), all other input is dropped.
    virtual void Pump() {}
};

// Input that a view queues while one of these lives is the view's own: the
// change it asks for (a field's text, a list's cursor, the active object) is
// not reported back to that view, which shows it already; what the program
// and its notifications make of it is reported as any change is. Input
// queued without one (a test acting as the user) is reported to every view.
class InputFrom {
public:
    explicit InputFrom(View *view);
    ~InputFrom();
    InputFrom(const InputFrom &) = delete;
    InputFrom &operator=(const InputFrom &) = delete;

private:
    const View *previous;
};

// The view in use; null restores the headless one.
void SetView(View *view);
View *CurrentView();

// Opening muimaster.library brings up a view from the registered factories, in
// this order: the desktop view (where a display answers), then the terminal view
// (where standard input and output are a terminal). TICKERLENS_VIEW=desktop,
// terminal or headless asks for that one alone; TICKERLENS_HEADLESS=1 keeps the
// headless view. The open fails when factories are registered and none gives a
// view; with none registered the headless view serves.
typedef View *(*ViewFactory)();
enum class ViewPlace { Desktop, Terminal };
void SetViewFactory(ViewFactory factory, ViewPlace place = ViewPlace::Desktop);

// True while input events or return identifiers wait in the application's queue.
bool InputPending();
// A descriptor that turns readable when a timer request is due: a view's Wait
// watches it beside its own input and then asks SignalsArrived, which also
// takes what made it readable (so it is watched level-triggered without a spin).
int SignalFd();
// Replies the timer requests that are due; true when a signal of `mask` is up.
bool SignalsArrived(ULONG mask);
// The application's input signal (never SIGBREAKF_CTRL_C): what Wait returns
// of `mask` once input is queued.
const ULONG InputSignal = 1UL << 20;

} // namespace platform
