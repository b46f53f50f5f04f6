// TuiView: what the object model tells the terminal view. Created, Changed
// and ListChanged only keep the little the terminal adds (a field's cursor, a
// list's first row); the screen is drawn from the model before every wait.
// Wait sleeps in poll() on the terminal, the caught standard output and the
// layer's timer descriptor until a key or click has queued input for the
// model or a signal it waits for arrives. Disposing the application
// gives the terminal back.
#include "tuiview.h"

#include <libraries/mui.h>
#include <mui/BetterString_mcc.h>
#include <mui/NList_mcc.h>
#include <platform/input.h>
#include <platform/inspect.h>

#include <curses.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <poll.h>

namespace platform::tui {

namespace {

TuiView *Current = nullptr;

int Hangups = 0;
const int PumpKeysMax = 256; // keys one pump takes at most, so a flood cannot hold up the transfer

} // namespace

TuiView *CurrentTuiView() { return Current && CurrentView() == Current ? Current : nullptr; }

TuiView::TuiView() { Current = this; }

TuiView::~TuiView()
{
    if (Current == this)
        Current = nullptr;
}

Peer *TuiView::Find(struct Object *object)
{
    auto found = peers.find(object);
    return found == peers.end() ? nullptr : &found->second;
}

Peer &TuiView::PeerOf(struct Object *object)
{
    auto found = peers.find(object);
    if (found != peers.end())
        return found->second;
    Peer &peer = peers[object];
    peer.object = object;
    peer.kind = present::ViewKindOf(object);
    return peer;
}

void TuiView::SetColours(bool on)
{
    colours = on;
    if (Terminal_Active())
        SetUpLooks(on);
}

void TuiView::Created(struct Object *object)
{
    Peer &peer = PeerOf(object);
    if (peer.kind == present::ViewKind::Application && !application) {
        application = object;
        if (!Terminal_Active())
            Terminal_Restart(); // a second run in the same process
        if (CONST_STRPTR base = TextAttr(object, MUIA_Application_Base))
            baseName = base[0] ? base : baseName;
        SetColours(StoredColours(baseName));
        tableLook = present::LoadTableLook(baseName);
    }
}

void TuiView::Changed(struct Object *object, ULONG attribute, IPTR value)
{
    Peer *peer = Find(object);
    if (!peer)
        return;
    // What the user typed is not reported back (InputFrom): a text set here is the program's.
    switch (peer->kind) {
    case present::ViewKind::Field:
        if (attribute == MUIA_String_Contents && peer->loaded) {
            peer->text = FromUtf8(reinterpret_cast<CONST_STRPTR>(value));
            peer->cursor = peer->text.size();
            peer->scroll = 0;
        }
        break;
    case present::ViewKind::Window:
    case present::ViewKind::About:
        if (attribute == MUIA_Window_ActiveObject && value) {
            Peer &target = PeerOf(reinterpret_cast<struct Object *>(value));
            if (target.kind == present::ViewKind::Field && target.loaded)
                target.cursor = target.text.size();
        }
        break;
    case present::ViewKind::List:
        if (attribute == MUIA_NList_Active)
            peer->follow = true;
        if (attribute == MUIA_NList_First) { // shown as asked, until the active entry moves again
            peer->first = peer->reportedFirst = static_cast<LONG>(static_cast<SIPTR>(value));
            peer->follow = false;
        }
        break;
    default:
        break;
    }
}

void TuiView::ListChanged(struct Object *list, ListChange change, LONG, LONG)
{
    Peer &peer = PeerOf(list);
    if (change == ListChange::Cleared) {
        peer.first = peer.reportedFirst = 0; // the model's is 0 too
        peer.firstColumn = 0;
    }
    peer.follow = true;
}

void TuiView::Disposed(struct Object *object)
{
    Keys_Forget(object);
    if (menu.Holds(object))
        menu = MenuState();
    if (find.list == object)
        CloseFind();
    windows.erase(std::remove(windows.begin(), windows.end(), object), windows.end());
    peers.erase(object);
    if (object == application) {
        application = nullptr;
        menu = MenuState();
        Terminal_End(); // the program is going: the terminal as it was
    }
}

void TuiView::SyncWindows()
{
    std::vector<struct Object *> open;
    if (application)
        for (LONG i = 0; i < Platform_ChildCount(application); ++i) {
            struct Object *window = Platform_Child(application, i);
            if (Attr(window, MUIA_Window_Open))
                open.push_back(window);
        }
    std::erase_if(windows, [&](struct Object *w) { return std::find(open.begin(), open.end(), w) == open.end(); });
    for (struct Object *window : open)
        if (std::find(windows.begin(), windows.end(), window) == windows.end())
            windows.push_back(window); // opened last: on top
}

const std::vector<struct Object *> &TuiView::Windows() { return windows; }

struct Object *TuiView::ActiveWindow()
{
    SyncWindows();
    return windows.empty() ? nullptr : windows.back();
}

bool ReadKey(int timeoutMs, int &key, bool &function, bool &alt)
{
    wtimeout(stdscr, timeoutMs);
    wint_t ch = 0;
    int result = wget_wch(stdscr, &ch);
    if (result == ERR)
        return false;
    function = result == KEY_CODE_YES;
    alt = false;
    key = static_cast<int>(ch);
    if (!function && key == 27) {
        // Escape with a key right behind it is that key with Alt.
        wtimeout(stdscr, 0);
        wint_t next = 0;
        int more = wget_wch(stdscr, &next);
        if (more != ERR) {
            alt = true;
            function = more == KEY_CODE_YES;
            key = static_cast<int>(next);
        }
    }
    return true;
}

// The terminal has gone: the windows are asked to close, as the close gadget
// would; if the program goes on all the same, the next hang-up ends it.
void TuiView::HangUp()
{
    if (++Hangups == 1 && !windows.empty()) {
        Input_CloseRequest(windows.front());
        return;
    }
    Terminal_End();
    raise(SIGHUP);
}

bool TuiView::ReadOne(int timeoutMs)
{
    int key = 0;
    bool function = false, alt = false;
    if (!ReadKey(timeoutMs, key, function, alt))
        return false;
    InputFrom own(this);
    HandleKey(key, function, alt);
    return true;
}

bool TuiView::Serve(int timeoutMs)
{
    if (!Terminal_Active())
        return false;
    // Keys are read against the screen as it now is (where things are, which
    // window is on top). Keys ncurses holds already come first; the key map
    // routes each by the focus the keys before it leave, and one that queues
    // input for the model ends the batch, so that the next key also sees what
    // the program made of it (a window it opened, a menu it closed).
    Draw();
    bool handled = false;
    while (!InputPending() && ReadOne(0))
        handled = true;
    if (handled || InputPending()) {
        Draw();
        return handled;
    }
    // The layer's timer descriptor last: a timer that is due ends the sleep too.
    struct pollfd fds[3] = {{Terminal_InputFd(), POLLIN, 0}, {Terminal_ConsoleFd(), POLLIN, 0}, {SignalFd(), POLLIN, 0}};
    int count = Terminal_ConsoleFd() >= 0 ? 2 : 1;
    if (count == 1)
        fds[1] = fds[2];
    if (SignalFd() >= 0)
        count++;
    int ready = poll(fds, static_cast<nfds_t>(count), timeoutMs);
    if (ready > 0 && SignalFd() >= 0 && (fds[count - 1].revents & POLLIN))
        SignalsArrived(0); // takes what is due, so the descriptor is quiet again
    if (ready < 0 && errno == EINTR) {
        while (!InputPending() && ReadOne(0)) // a resize arrives as a key
            handled = true;
        Draw();
        return handled;
    }
    if (Terminal_ConsoleFd() >= 0 && (fds[1].revents & POLLIN))
        handled = Terminal_DrainConsole();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        bool any = false;
        while (!InputPending() && ReadOne(0))
            any = true;
        if (!any && (fds[0].revents & (POLLHUP | POLLERR)))
            HangUp();
        handled = handled || any;
    }
    Draw();
    return handled;
}

ULONG TuiView::Wait(ULONG mask)
{
    while (!InputPending() && !SignalsArrived(mask)) {
        // The screen ended with the application before it; a new one brings it back.
        if (!Terminal_Active() && !Terminal_Restart()) {
            raise(SIGHUP); // no terminal to be had: nothing can come in any more
            break;
        }
        Serve(-1);
    }
    return InputPending() ? mask & InputSignal : 0;
}

void TuiView::Pump()
{
    if (!Terminal_Active())
        return;
    Terminal_DrainConsole();
    Draw();
    int key = 0;
    bool function = false, alt = false;
    InputFrom own(this);
    for (int read = 0; read < PumpKeysMax && ReadKey(0, key, function, alt); ++read) {
        struct Object *window = ActiveWindow();
        LONG code = 0;
        ULONG qualifiers = 0;
        // While the application sleeps the key map knows only the keys that
        // cancel (the model turns them into the break signal); the rest is dropped.
        if (window && PlatformKey(key, function, alt, code, qualifiers))
            present::HandToModel(present::RouteKey(window, code, qualifiers));
    }
    Draw();
}

LONG TuiView::Request(struct Object *, struct Object *, CONST_STRPTR title, CONST_STRPTR gadgets, CONST_STRPTR text)
{
    if (!Terminal_Active())
        return 0;
    std::wstring shownTitle = title ? FromUtf8(title) : FromUtf8(baseName.c_str());
    LONG answer = RunRequester(*this, shownTitle, gadgets, text);
    Draw();
    return answer;
}

void TuiView::Beep()
{
    if (Terminal_Active())
        beep();
}

void TuiView::ShowKeys(struct Object *window)
{
    if (!Terminal_Active() || !window)
        return;
    RunKeyList(*this, window);
    Draw();
}

void TuiView::OpenConfigWindow(struct Object *)
{
    if (!Terminal_Active())
        return;
    RunConfigWindow(*this);
    Draw();
}

TuiView *StartTuiView(FILE *out, FILE *in, const char *type)
{
    if (!Terminal_Start(out, in, type, false))
        return nullptr;
    return new TuiView();
}

} // namespace platform::tui
