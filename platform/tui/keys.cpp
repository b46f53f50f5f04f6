// Keys and clicks. A key is turned into the platform's key code (PlatformKey)
// and routed through the presentation layer's key map, by the focus the
// input before it leaves; the view then does what the route names: the
// model's share goes to the model, a field edits with the keys a terminal
// has (Left, Right, Home, End, Backspace, Delete, Ctrl+A/E/K/U) and reports
// its whole text (Input_TypeText), the list moves its cursor a screen's page
// at a time (Input_ListActivate), Left and Right scroll it by columns.
// Clicks work buttons, fields, rows (twice: a double click), menus and a
// box's close gadget.
#include "tuiview.h"

#include <libraries/mui.h>
#include <mui/BetterString_mcc.h>
#include <mui/NList_mcc.h>
#include <platform/input.h>
#include <platform/inspect.h>

#include <curses.h>

#include <algorithm>
#include <chrono>

namespace platform::tui {

namespace {

const long DoubleClickMs = 400;

struct CursesKey {
    int key;
    LONG code;
    ULONG qualifiers;
};

// ncurses' key codes and what they are to the platform.
const CursesKey FunctionKeys[] = {
    {KEY_UP, INPUTKEY_UP, 0},         {KEY_DOWN, INPUTKEY_DOWN, 0},           {KEY_PPAGE, INPUTKEY_PAGEUP, 0},
    {KEY_NPAGE, INPUTKEY_PAGEDOWN, 0}, {KEY_HOME, INPUTKEY_HOME, 0},          {KEY_END, INPUTKEY_END, 0},
    {KEY_LEFT, INPUTKEY_LEFT, 0},     {KEY_RIGHT, INPUTKEY_RIGHT, 0},         {KEY_DC, INPUTKEY_DELETE, 0},
    {KEY_BACKSPACE, INPUTKEY_BACKSPACE, 0}, {KEY_ENTER, INPUTKEY_RETURN, 0}, {KEY_BTAB, INPUTKEY_TAB, INPUTQUAL_SHIFT},
};

// A field's editing keys.
void EditField(TuiView &view, Peer &field, LONG key, ULONG qualifiers)
{
    view.LoadField(field);
    std::wstring text = field.text;
    size_t cursor = std::min(field.cursor, text.size());
    if (EditText(text, cursor, key, qualifiers))
        view.TypeInto(field, text, cursor);
    else
        field.cursor = cursor;
}

void MoveInList(TuiView &view, struct Object *list, LONG key)
{
    if (static_cast<LONG>(Attr(list, MUIA_NList_Entries)) <= 0)
        return;
    // A page is the rows on screen, less the one that stays in sight.
    Peer &peer = view.PeerOf(list);
    peer.follow = true; // the model does not report the view's own move back
    Input_ListActivate(list, present::ListMove(list, key, peer.rowsShown - 1));
}

void ScrollColumns(TuiView &view, struct Object *list, LONG key)
{
    Peer &peer = view.PeerOf(list);
    peer.firstColumn += key == INPUTKEY_LEFT ? -1 : 1; // the next draw keeps it within the columns
    if (peer.firstColumn < 0)
        peer.firstColumn = 0;
}

struct Object *PressedButton = nullptr;
bool PressSeen = false;
struct Object *LastClickList = nullptr;
LONG LastClickRow = -1;
std::chrono::steady_clock::time_point LastClickTime;

struct Object *RootOf(struct Object *window)
{
    return reinterpret_cast<struct Object *>(Attr(window, MUIA_Window_RootObject));
}

// The deepest object of `object`'s tree on screen at (y, x).
struct Object *HitTest(TuiView &view, struct Object *object, int y, int x)
{
    if (!object || present::Hidden(object))
        return nullptr;
    Peer &peer = view.PeerOf(object);
    if (!peer.rect.Contains(y, x))
        return nullptr;
    for (LONG i = 0; i < Platform_ChildCount(object); ++i)
        if (struct Object *hit = HitTest(view, Platform_Child(object, i), y, x))
            return hit;
    return object;
}

// The wheel scrolls the list under the pointer without moving its cursor.
void Wheel(TuiView &view, struct Object *window, const MEVENT &event)
{
    struct Object *hit = window ? HitTest(view, RootOf(window), event.y, event.x) : nullptr;
    if (struct Object *list = present::ListOf(hit)) {
        Peer &peer = view.PeerOf(list);
        peer.follow = false;
        peer.first += (event.bstate & BUTTON4_PRESSED) ? -3 : 3;
        if (peer.first < 0)
            peer.first = 0;
    }
}

// A click into a field puts the cursor under the pointer.
void ClickField(TuiView &view, Peer &peer, int x)
{
    view.LoadField(peer);
    Input_Activate(peer.object);
    size_t at = peer.scroll;
    int cells = x - (peer.rect.x + 1);
    while (at < peer.text.size() && cells > 0) {
        cells -= TextWidth(peer.text.substr(at, 1));
        ++at;
    }
    peer.cursor = at;
}

// A click on a row activates it; a second one soon after on the same row is a double click.
void ClickList(TuiView &view, struct Object *list, int y)
{
    LONG row = ListRowAt(view, view.PeerOf(list), y);
    if (row < 0) {
        Input_Activate(list);
        return;
    }
    auto now = std::chrono::steady_clock::now();
    long since = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(now - LastClickTime).count());
    bool twice = LastClickList == list && LastClickRow == row && since < DoubleClickMs;
    LastClickList = twice ? nullptr : list;
    LastClickRow = row;
    LastClickTime = now;
    if (twice)
        Input_ListDoubleClick(list, row);
    else
        Input_ListActivate(list, row);
}

// A press or a click on what the window shows at (y, x).
void ClickWindow(TuiView &view, struct Object *window, int y, int x, bool click)
{
    Peer &windowPeer = view.PeerOf(window);
    Rect gadget = {windowPeer.rect.y, windowPeer.rect.x + 1, 1, 3};
    if (windowPeer.box && gadget.Contains(y, x)) {
        Input_CloseRequest(window);
        return;
    }
    struct Object *hit = HitTest(view, RootOf(window), y, x);
    Peer *peer = hit ? &view.PeerOf(hit) : nullptr;
    if (!peer)
        return;
    if (peer->kind == present::ViewKind::Button) {
        if (click) {
            Input_Click(hit);
            return;
        }
        PressedButton = hit;
        Input_Press(hit);
    } else if (peer->kind == present::ViewKind::Field) {
        ClickField(view, *peer, x);
    } else if (struct Object *list = present::ListOf(hit)) {
        ClickList(view, list, y);
    }
}

} // namespace

bool EditText(std::wstring &text, size_t &cursor, LONG key, ULONG qualifiers)
{
    cursor = std::min(cursor, text.size());
    if (qualifiers & INPUTQUAL_COMMAND) {
        switch (key) {
        case 'a': cursor = 0; return false;
        case 'e': cursor = text.size(); return false;
        case 'k': text.erase(cursor); return true; // to the end
        case 'u': text.erase(0, cursor); cursor = 0; return true; // to the start
        default: return false;
        }
    }
    switch (key) {
    case INPUTKEY_LEFT: cursor = cursor > 0 ? cursor - 1 : 0; return false;
    case INPUTKEY_RIGHT: cursor = std::min(cursor + 1, text.size()); return false;
    case INPUTKEY_HOME: cursor = 0; return false;
    case INPUTKEY_END: cursor = text.size(); return false;
    case INPUTKEY_BACKSPACE:
        if (cursor == 0)
            return false;
        text.erase(--cursor, 1);
        return true;
    case INPUTKEY_DELETE:
        if (cursor >= text.size())
            return false;
        text.erase(cursor, 1);
        return true;
    default: break;
    }
    if (key >= 32 && key < 0x110000 && key != 127 && !(key >= 0x80 && key < 0xA0)) {
        text.insert(cursor++, 1, static_cast<wchar_t>(key));
        return true;
    }
    return false;
}

bool PlatformKey(int key, bool function, bool alt, LONG &code, ULONG &qualifiers)
{
    qualifiers = alt ? INPUTQUAL_ALT : 0;
    if (function) {
        for (const CursesKey &known : FunctionKeys)
            if (known.key == key) {
                code = known.code;
                qualifiers |= known.qualifiers;
                return true;
            }
        if (key >= KEY_F(1) && key <= KEY_F(12)) {
            code = INPUTKEY_F(key - KEY_F0);
            return true;
        }
        if (key >= KEY_F(13) && key <= KEY_F(24)) { // the terminal's F13 to F24: Shift with F1 to F12
            code = INPUTKEY_F(key - KEY_F0 - 12);
            qualifiers |= INPUTQUAL_SHIFT;
            return true;
        }
        return false;
    }
    switch (key) {
    case '\t': code = INPUTKEY_TAB; return true;
    case '\r':
    case '\n': code = INPUTKEY_RETURN; return true;
    case 27: code = INPUTKEY_ESCAPE; return true;
    case 8: // Backspace as terminals send it
    case 127: code = INPUTKEY_BACKSPACE; return true;
    default: break;
    }
    if (key >= 1 && key <= 26) { // Ctrl with a letter
        code = 'a' + key - 1;
        qualifiers |= INPUTQUAL_COMMAND;
        return true;
    }
    if (key < 32)
        return false;
    code = key;
    if (key >= 'A' && key <= 'Z')
        qualifiers |= INPUTQUAL_SHIFT;
    return true;
}

void Keys_Forget(struct Object *object)
{
    if (PressedButton == object)
        PressedButton = nullptr;
    if (LastClickList == object)
        LastClickList = nullptr;
}

void TuiView::TypeInto(Peer &field, const std::wstring &text, size_t cursor)
{
    field.text = text;
    field.cursor = std::min(cursor, text.size());
    Input_TypeText(field.object, ToUtf8(text).c_str());
}

void TuiView::LoadField(Peer &field)
{
    if (field.loaded)
        return;
    field.loaded = true;
    field.text = FromUtf8(TextAttr(field.object, MUIA_String_Contents));
    field.cursor = field.text.size();
    field.scroll = 0;
}

present::KeyRoute TuiView::HandleKey(int key, bool function, bool alt)
{
    if (function && key == KEY_MOUSE) {
        HandleMouse();
        return {};
    }
    LONG code = 0;
    ULONG qualifiers = 0;
    struct Object *window = ActiveWindow();
    // A resize is no key: the next draw lays the screen out again.
    if (!window || !PlatformKey(key, function, alt, code, qualifiers))
        return {};
    note.clear(); // said about the key before
    present::KeyRoute route = present::RouteKey(window, code, qualifiers, menu.open, find.open);
    if (present::HandToModel(route))
        return route;
    switch (route.action) {
    case present::Action::ShowKeys: ShowKeys(route.window); break;
    case present::Action::FindOpen:
    case present::Action::FindEdit:
    case present::Action::FindNext:
    case present::Action::FindPrevious:
    case present::Action::FindClose: FindAction(route); break;
    case present::Action::EditField: EditField(*this, PeerOf(route.target), route.key, route.qualifiers); break;
    case present::Action::MoveInList: MoveInList(*this, route.target, route.key); break;
    case present::Action::ScrollColumns: ScrollColumns(*this, route.target, route.key); break;
    case present::Action::OpenMenu: OpenMenu(route.menu); break;
    case present::Action::CopyRow: CopyRow(route.target); break;
    default: MenuAction(route.action); break; // the menu's own; any other action is none of a window's
    }
    return route;
}

void TuiView::HandleMouse()
{
    MEVENT event;
    if (getmouse(&event) != OK)
        return;
    bool press = event.bstate & BUTTON1_PRESSED;
    bool release = event.bstate & BUTTON1_RELEASED;
    int y = event.y, x = event.x;
    struct Object *window = ActiveWindow();
    if (event.bstate & (BUTTON4_PRESSED | BUTTON5_PRESSED)) {
        Wheel(*this, window, event);
        return;
    }
    // A release without its press (ncurses may fold the two into one report) is a click.
    bool click = (event.bstate & BUTTON1_CLICKED) || (release && !PressedButton && !PressSeen);
    PressSeen = press;
    if (!press && !release && !click)
        return;
    if (find.open && (press || click))
        CloseFind(); // a click elsewhere leaves the find line, as focus leaving it does on the desktop
    if (y == 0 || menu.open) {
        MenuClick(y, x, click ? false : release);
        if (click && menu.open && y > 0)
            MenuClick(y, x, true);
        return;
    }
    if (release && PressedButton) {
        struct Object *button = PressedButton;
        PressedButton = nullptr;
        Input_Release(button, PeerOf(button).rect.Contains(y, x) ? TRUE : FALSE);
        return;
    }
    if (window && (press || click))
        ClickWindow(*this, window, y, x, click);
}

} // namespace platform::tui
