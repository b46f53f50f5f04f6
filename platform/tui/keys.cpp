// Keys and clicks, routed as the desktop view routes them: the object model
// (Input_Key) owns the Tab order, the control characters of buttons and the
// menu command keys (Ctrl with the item's key); a text field keeps the keys
// that edit it and reports its whole text (Input_TypeText); the list moves its
// cursor itself, a page being the rows on screen (Input_ListActivate). Arrow
// keys outside a field reach the window's first list, so the table needs no
// mouse. Ctrl+W and, in a box without a field active, Escape ask the active
// window to close (Input_CloseRequest).
#include "tuiview.h"

#include <libraries/mui.h>
#include <mui/BetterString_mcc.h>
#include <mui/NList_mcc.h>
#include <platform/input.h>
#include <platform/inspect.h>

#include <curses.h>

#include <chrono>
#include <cstring>
#include <cwctype>

namespace platform::tui {

namespace {

const int EscapeKey = 27;
const long DoubleClickMs = 400;

bool IsField(struct Object *object)
{
    CONST_STRPTR cls = Platform_ClassName(object);
    return cls && std::strcmp(cls, MUIC_BetterString) == 0;
}

// The first object of the tree below `top`, depth first in tree order, that
// `visit` answers Found for; Skip leaves out an object's children.
enum class Visit { Found, Skip, Go };
template <class F> struct Object *FirstInTree(struct Object *top, F &&visit)
{
    std::vector<struct Object *> stack;
    if (top)
        stack.push_back(top);
    while (!stack.empty()) {
        struct Object *at = stack.back();
        stack.pop_back();
        Visit answer = visit(at);
        if (answer == Visit::Found)
            return at;
        if (answer == Visit::Skip)
            continue;
        for (LONG i = Platform_ChildCount(at) - 1; i >= 0; --i)
            stack.push_back(Platform_Child(at, i));
    }
    return nullptr;
}

struct Object *RootOf(struct Object *window)
{
    return reinterpret_cast<struct Object *>(Attr(window, MUIA_Window_RootObject));
}

bool IsCommandKey(struct Object *window, int letter)
{
    struct Object *strip = reinterpret_cast<struct Object *>(Attr(window, MUIA_Window_Menustrip));
    return FirstInTree(strip, [&](struct Object *at) {
        CONST_STRPTR key = TextAttr(at, MUIA_Menuitem_Shortcut);
        return key && key[0] && std::tolower(static_cast<unsigned char>(key[0])) == letter ? Visit::Found : Visit::Go;
    }) != nullptr;
}

// Whether some object of the window answers to this key as its control character.
bool HasControlChar(struct Object *window, int key)
{
    return FirstInTree(RootOf(window), [&](struct Object *at) {
        return static_cast<int>(Attr(at, MUIA_ControlChar) & 0xFF) == key ? Visit::Found : Visit::Go;
    }) != nullptr;
}

// The window's first list that is on screen and can take input.
struct Object *FirstList(TuiView &view, struct Object *window)
{
    struct Object *found = FirstInTree(RootOf(window), [&](struct Object *at) {
        if (Hidden(at) || Attr(at, MUIA_Disabled))
            return Visit::Skip;
        if (struct Object *list = ListOf(at))
            return view.PeerOf(list).rect.w > 0 ? Visit::Found : Visit::Skip;
        return Visit::Go;
    });
    return ListOf(found);
}

bool IsNavigation(int key)
{
    return key == KEY_UP || key == KEY_DOWN || key == KEY_PPAGE || key == KEY_NPAGE || key == KEY_HOME ||
           key == KEY_END;
}

LONG NavigationInput(int key)
{
    switch (key) {
    case KEY_UP: return INPUTKEY_UP;
    case KEY_DOWN: return INPUTKEY_DOWN;
    case KEY_PPAGE: return INPUTKEY_PAGEUP;
    case KEY_NPAGE: return INPUTKEY_PAGEDOWN;
    case KEY_HOME: return INPUTKEY_HOME;
    default: return INPUTKEY_END;
    }
}

// A field's editing keys; false when the key is not one.
bool EditField(TuiView &view, Peer &field, int key, bool function)
{
    view.LoadField(field);
    std::wstring text = field.text;
    size_t cursor = std::min(field.cursor, text.size());
    if (function) {
        switch (key) {
        case KEY_LEFT: field.cursor = cursor > 0 ? cursor - 1 : 0; return true;
        case KEY_RIGHT: field.cursor = std::min(cursor + 1, text.size()); return true;
        case KEY_HOME: field.cursor = 0; return true;
        case KEY_END: field.cursor = text.size(); return true;
        case KEY_BACKSPACE:
            if (cursor > 0)
                view.TypeInto(field, text.erase(cursor - 1, 1), cursor - 1);
            return true;
        case KEY_DC:
            if (cursor < text.size())
                view.TypeInto(field, text.erase(cursor, 1), cursor);
            return true;
        default: return false;
        }
    }
    switch (key) {
    case 127:
    case 8: // Backspace as terminals send it
        if (cursor > 0)
            view.TypeInto(field, text.erase(cursor - 1, 1), cursor - 1);
        return true;
    case 1: field.cursor = 0; return true;           // Ctrl+A
    case 5: field.cursor = text.size(); return true; // Ctrl+E
    case 11:                                         // Ctrl+K: to the end
        view.TypeInto(field, text.substr(0, cursor), cursor);
        return true;
    case 21: // Ctrl+U: to the start
        view.TypeInto(field, text.substr(cursor), 0);
        return true;
    default:
        break;
    }
    if (key >= 32 && key != 127 && !(key >= 0x80 && key < 0xA0)) {
        text.insert(cursor, 1, static_cast<wchar_t>(key));
        view.TypeInto(field, text, cursor + 1);
        return true;
    }
    return false;
}

struct Object *PressedButton = nullptr;
bool PressSeen = false;
struct Object *LastClickList = nullptr;
LONG LastClickRow = -1;
std::chrono::steady_clock::time_point LastClickTime;

// The deepest object of `object`'s tree on screen at (y, x).
struct Object *HitTest(TuiView &view, struct Object *object, int y, int x)
{
    if (!object || Hidden(object))
        return nullptr;
    Peer &peer = view.PeerOf(object);
    if (!peer.rect.Contains(y, x))
        return nullptr;
    for (LONG i = 0; i < Platform_ChildCount(object); ++i)
        if (struct Object *hit = HitTest(view, Platform_Child(object, i), y, x))
            return hit;
    return object;
}

struct Object *ButtonOf(TuiView &view, struct Object *object)
{
    if (!object)
        return nullptr;
    Peer &peer = view.PeerOf(object);
    if (peer.kind == PeerKind::Button)
        return object;
    return nullptr;
}

} // namespace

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
    std::string bytes = ToUtf8(text);
    field.echoes.push_back(bytes);
    Input_TypeText(field.object, bytes.c_str());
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

void TuiView::HandleKey(int key, bool function, bool alt)
{

    if (function && key == KEY_MOUSE) {
        HandleMouse();
        return;
    }
    if (function && key == KEY_RESIZE)
        return; // the next draw lays the screen out again
    if (MenuKey(key, function))
        return;
    if (function && key == KEY_F(10)) {
        OpenMenu(0);
        return;
    }
    if (alt) {
        DrawMenuBar();
        for (size_t m = 0; m < titles.size(); ++m) {
            std::wstring title = FromUtf8(TextAttr(titles[m].menu, MUIA_Menu_Title));
            if (!title.empty() && std::towlower(static_cast<wint_t>(title[0])) == std::towlower(static_cast<wint_t>(key))) {
                OpenMenu(static_cast<int>(m));
                return;
            }
        }
        return;
    }
    struct Object *window = ActiveWindow();
    if (!window)
        return;
    struct Object *active = reinterpret_cast<struct Object *>(Attr(window, MUIA_Window_ActiveObject));
    bool field = IsField(active);
    struct Object *list = ListOf(active);
    bool box = PeerOf(window).box;

    if (!function && key == '\t') {
        Input_Key(window, INPUTKEY_TAB, 0);
        return;
    }
    if (function && key == KEY_BTAB) {
        Input_Key(window, INPUTKEY_TAB, INPUTQUAL_SHIFT);
        return;
    }
    if (!function && (key == '\r' || key == '\n')) {
        LONG row = list ? static_cast<LONG>(static_cast<SIPTR>(Attr(list, MUIA_NList_Active))) : -1;
        if (list && row >= 0)
            Input_ListDoubleClick(list, row);
        else
            Input_Key(window, INPUTKEY_RETURN, 0);
        return;
    }
    if (function && key == KEY_ENTER) {
        HandleKey('\r', false, false);
        return;
    }
    if (!function && key == EscapeKey) {
        if (box && !field && !HasControlChar(window, EscapeKey))
            Input_CloseRequest(window);
        else
            Input_Key(window, INPUTKEY_ESCAPE, 0);
        return;
    }
    // Ctrl with a letter (Tab, Return and Backspace are handled above or in fields).
    if (!function && key >= 1 && key <= 26 && key != 8) {
        int letter = 'a' + key - 1;
        if (letter == 'w') {
            Input_CloseRequest(window);
            return;
        }
        if (IsCommandKey(window, letter)) {
            Input_Key(window, letter, INPUTQUAL_COMMAND);
            return;
        }
        if (field)
            EditField(*this, PeerOf(active), key, false);
        return;
    }
    if (field) {
        EditField(*this, PeerOf(active), key, function);
        return;
    }
    if (function && IsNavigation(key)) {
        struct Object *target = list ? list : FirstList(*this, window);
        if (target && static_cast<LONG>(Attr(target, MUIA_NList_Entries)) > 0)
            Input_ListActivate(target, ListMove(*this, target, key));
        else
            Input_Key(window, NavigationInput(key), 0);
        return;
    }
    if (function && (key == KEY_LEFT || key == KEY_RIGHT)) {
        struct Object *target = list ? list : FirstList(*this, window);
        if (target) {
            Peer &peer = PeerOf(target);
            peer.firstColumn += key == KEY_LEFT ? -1 : 1; // the next draw keeps it within the columns
            if (peer.firstColumn < 0)
                peer.firstColumn = 0;
        }
        return;
    }
    if (!function && key >= 32 && key < 127) {
        bool upper = key >= 'A' && key <= 'Z';
        Input_Key(window, key, upper ? INPUTQUAL_SHIFT : 0);
    }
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
        // The wheel scrolls the list under the pointer without moving its cursor.
        struct Object *hit = window ? HitTest(*this, RootOf(window), y, x) : nullptr;
        if (struct Object *list = ListOf(hit)) {
            Peer &peer = PeerOf(list);
            peer.follow = false;
            peer.first += (event.bstate & BUTTON4_PRESSED) ? -3 : 3;
            if (peer.first < 0)
                peer.first = 0;
        }
        return;
    }
    // A release without its press (ncurses may fold the two into one report) is a click.
    bool click = (event.bstate & BUTTON1_CLICKED) || (release && !PressedButton && !PressSeen);
    PressSeen = press;
    if (!press && !release && !click)
        return;
    if (y == 0 || menu.open) {
        if (click) {
            MenuClick(y, x, false);
            if (menu.open && y > 0)
                MenuClick(y, x, true);
        } else {
            MenuClick(y, x, release);
        }
        return;
    }
    if (release && PressedButton) {
        struct Object *button = PressedButton;
        PressedButton = nullptr;
        Input_Release(button, PeerOf(button).rect.Contains(y, x) ? TRUE : FALSE);
        return;
    }
    if (!window || !(press || click))
        return;
    Peer &windowPeer = PeerOf(window);
    Rect gadget = {windowPeer.rect.y, windowPeer.rect.x + 1, 1, 3};
    bool box = windowPeer.box;
    if (box && gadget.Contains(y, x)) {
        Input_CloseRequest(window);
        return;
    }
    struct Object *hit = HitTest(*this, RootOf(window), y, x);
    if (!hit)
        return;
    if (struct Object *button = ButtonOf(*this, hit)) {
        if (click) {
            Input_Click(button);
            return;
        }
        PressedButton = button;
        Input_Press(button);
        return;
    }
    Peer &peer = PeerOf(hit);
    if (peer.kind == PeerKind::Field) {
        LoadField(peer);
        Input_Activate(hit);
        size_t at = peer.scroll;
        int cells = x - (peer.rect.x + 1);
        while (at < peer.text.size() && cells > 0) {
            cells -= TextWidth(peer.text.substr(at, 1));
            ++at;
        }
        peer.cursor = at;
        return;
    }
    if (struct Object *list = ListOf(hit)) {
        Peer &listPeer = PeerOf(list);
        LONG row = ListRowAt(*this, listPeer, y);
        if (row < 0) {
            Input_Activate(list);
            return;
        }
        auto now = std::chrono::steady_clock::now();
        long since = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now - LastClickTime).count());
        bool twice = LastClickList == list && LastClickRow == row && since < DoubleClickMs;
        LastClickList = list;
        LastClickRow = row;
        LastClickTime = now;
        if (twice) {
            LastClickList = nullptr;
            Input_ListDoubleClick(list, row);
        } else {
            Input_ListActivate(list, row);
        }
    }
}

} // namespace platform::tui
