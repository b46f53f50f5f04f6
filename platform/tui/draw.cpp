// Drawing a window and what is in it: a full-screen panel or a centred box
// with its title and close gadget "[x]", labels aligned as their escape codes
// ask, key buttons as "[ Label ]" with the key letter underlined, text fields
// with their cursor and sideways scrolling, group frames, and the status line.
// The object that has the window's focus is drawn active; the active field of
// the active window also gets the terminal's cursor.
#include "tuiview.h"

#include <libraries/mui.h>
#include <mui/BetterString_mcc.h>
#include <platform/inspect.h>

#include <curses.h>

#include <algorithm>

namespace platform::tui {

namespace {

// Where the terminal's cursor goes after drawing (the active field), or -1.
int CursorY = -1, CursorX = -1;

bool Disabled(struct Object *object)
{
    for (struct Object *at = object; at; at = Platform_Parent(at))
        if (Attr(at, MUIA_Disabled))
            return true;
    return false;
}

void DrawLabel(struct Object *object, const Rect &r)
{
    present::ParsedText parsed = present::TextOf(object);
    std::wstring text = FromUtf8(parsed.text.c_str());
    int width = TextWidth(text);
    int x = r.x;
    if (parsed.align == present::Align::Centre)
        x += std::max((r.w - width) / 2, 0);
    else if (parsed.align == present::Align::Right)
        x += std::max(r.w - width, 0);
    Put(r.y, x, r.w - (x - r.x), text, Style(Look::Plain));
}

void DrawButton(struct Object *object, const Rect &r, bool active)
{
    present::ParsedText parsed = present::TextOf(object);
    std::wstring text = FromUtf8(parsed.text.c_str());
    // The highlighted character, counted in characters rather than bytes.
    size_t key = parsed.key == std::string::npos ? std::wstring::npos
                                                 : FromUtf8(parsed.text.substr(0, parsed.key).c_str()).size();
    bool pressed = Attr(object, MUIA_Selected) != 0;
    unsigned look = Style(active || pressed ? Look::ButtonActive : Look::Button);
    if (Disabled(object))
        look |= A_DIM;
    // As wide as its place, the label in the middle: "[   Get Quote!   ]".
    int labelWidth = TextWidth(text);
    int width = r.w;
    int left = std::max((width - 2 - labelWidth) / 2, 0);
    std::wstring shown = L"[" + std::wstring(static_cast<size_t>(left), L' ') + text;
    shown += std::wstring(static_cast<size_t>(std::max(width - 1 - TextWidth(shown), 0)), L' ') + L"]";
    Put(r.y, r.x, width, shown, look);
    if (key < text.size()) {
        int keyX = r.x + 1 + left + TextWidth(text.substr(0, key));
        if (keyX < r.x + width - 1)
            Put(r.y, keyX, 1, text.substr(key, 1), look | A_UNDERLINE | A_BOLD);
    }
}

void DrawField(TuiView &view, struct Object *object, const Rect &r, bool active)
{
    Peer &peer = view.PeerOf(object);
    view.LoadField(peer);
    unsigned look = Style(active ? Look::FieldActive : Look::Field);
    if (Disabled(object))
        look |= A_DIM;
    int inner = std::max(r.w - 2, 1);
    // The cursor stays in sight: the text scrolls sideways under it, no further
    // than it must (a field made wider again shows more of the start); a field
    // without the cursor shows its text from the start.
    if (!active || peer.cursor < peer.scroll)
        peer.scroll = active ? peer.cursor : 0;
    peer.scroll = std::max(peer.scroll, StartShowing(peer.text, peer.cursor, inner));
    while (active && peer.scroll > 0 &&
           TextWidth(peer.text.substr(peer.scroll - 1, peer.cursor - peer.scroll + 1)) < inner)
        peer.scroll--;
    Put(r.y, r.x, 1, L"[", Style(Look::Plain));
    Fill(r.y, r.x + 1, inner, look);
    Put(r.y, r.x + 1, inner, peer.text.substr(std::min(peer.scroll, peer.text.size())), look);
    Put(r.y, r.x + 1 + inner, 1, L"]", Style(Look::Plain));
    if (active) {
        CursorY = r.y;
        CursorX = r.x + 1 + TextWidth(peer.text.substr(peer.scroll, peer.cursor - peer.scroll));
    }
}

} // namespace

void PlaceCursor(int y, int x)
{
    CursorY = y;
    CursorX = x;
}

void DrawObject(TuiView &view, struct Object *object, struct Object *activeObject)
{
    Peer &peer = view.PeerOf(object);
    if (present::Hidden(object)) {
        peer.rect = Rect();
        return;
    }
    const Rect &r = peer.rect;
    if (r.w <= 0 || r.h <= 0)
        return;
    switch (peer.kind) {
    case present::ViewKind::Group:
        if (Attr(object, MUIA_Frame) != MUIV_Frame_None)
            Frame(r, Style(Look::Frame));
        for (LONG i = 0; i < Platform_ChildCount(object); ++i)
            DrawObject(view, Platform_Child(object, i), activeObject);
        break;
    case present::ViewKind::Label:
        DrawLabel(object, r);
        break;
    case present::ViewKind::Button:
        DrawButton(object, r, activeObject && present::ButtonOf(activeObject) == object);
        break;
    case present::ViewKind::Field:
        DrawField(view, object, r, object == activeObject);
        break;
    case present::ViewKind::Listview:
    case present::ViewKind::List: {
        struct Object *list = present::ListOf(object);
        if (!list)
            break;
        Peer &listPeer = view.PeerOf(list);
        listPeer.rect = r;
        DrawList(view, listPeer, activeObject && (activeObject == object || activeObject == list));
        break;
    }
    case present::ViewKind::Chart:
        DrawChart(object, r);
        break;
    default:
        break;
    }
}

void DrawWindow(TuiView &view, struct Object *window, bool fullScreen, bool active)
{
    Rect r = WindowRect(view, window, fullScreen);
    Peer &peer = view.PeerOf(window);
    peer.rect = r;
    peer.box = !fullScreen;
    for (int y = r.y; y < r.y + r.h; ++y)
        Fill(y, r.x, r.w, Style(Look::Box));
    Rect inside = r;
    if (!fullScreen) {
        Frame(r, Style(active ? Look::FrameActive : Look::Frame));
        std::wstring title = L" " + FromUtf8(TextAttr(window, MUIA_Window_Title)) + L" ";
        int width = std::min(TextWidth(title), std::max(r.w - 8, 0));
        Put(r.y, r.x + (r.w - width) / 2, width, title, Style(Look::Title));
        Put(r.y, r.x + 1, 3, L"[x]", Style(active ? Look::FrameActive : Look::Frame));
        inside = {r.y + 1, r.x + 2, std::max(r.h - 2, 0), std::max(r.w - 4, 0)};
    } else {
        inside = {r.y, r.x + 1, r.h, std::max(r.w - 2, 0)};
    }
    if (peer.kind == present::ViewKind::About) {
        std::vector<std::wstring> lines = AboutLines(window);
        for (size_t i = 0; i < lines.size() && static_cast<int>(i) < inside.h; ++i) {
            int width = TextWidth(lines[i]);
            Put(inside.y + static_cast<int>(i), inside.x + std::max((inside.w - width) / 2, 0), inside.w, lines[i],
                i == 0 ? Style(Look::Title) : Style(Look::Plain));
        }
        return;
    }
    struct Object *root = reinterpret_cast<struct Object *>(Attr(window, MUIA_Window_RootObject));
    if (!root)
        return;
    Place(view, root, inside);
    struct Object *activeObject = reinterpret_cast<struct Object *>(Attr(window, MUIA_Window_ActiveObject));
    DrawObject(view, root, active ? activeObject : nullptr);
}

// The short help of what has the active window's focus, or of the group it is
// in (a terminal has no pointer to hover with): its first line is shown.
std::wstring ShortHelpOfFocus(TuiView &view)
{
    struct Object *window = view.ActiveWindow();
    struct Object *focus = window ? reinterpret_cast<struct Object *>(Attr(window, MUIA_Window_ActiveObject)) : nullptr;
    for (struct Object *at = focus; at && at != window; at = Platform_Parent(at))
        if (CONST_STRPTR help = TextAttr(at, MUIA_ShortHelp))
            return FromUtf8(help);
    return std::wstring();
}

// A status text that the room would cut ends in an ellipsis where it is cut
// (its closing blank may go without one).
static void PutStatus(int y, int width, const std::wstring &text, unsigned attr)
{
    if (TextWidth(text) - (text.ends_with(L' ') ? 1 : 0) <= width || width < 2) {
        Put(y, 0, width, text, attr);
        return;
    }
    int used = Put(y, 0, width - 1, text, attr);
    Put(y, used, 1, L"\x2026", attr);
}

// The status line: the application's console line (what the program printed
// last, in the message look; a status such as "3 rows at ..." in the line's
// own) at the left, else the focused object's short help; the keys at the
// right, unless they would cut the line; while the application sleeps, its
// busy state and how to cancel.
void DrawStatusLine(TuiView &view)
{
    int y = LINES - 1;
    bool busy = view.application && Attr(view.application, MUIA_Application_Sleep);
    Fill(y, 0, COLS, Style(busy ? Look::StatusBusy : Look::Status));
    std::wstring hints = busy ? L" Busy... Esc cancels " : L" F1 Keys  F10 Menu  Esc Leave  Ctrl+W Close ";
    int hintWidth = TextWidth(hints);
    int room = COLS - (COLS > hintWidth + 20 ? hintWidth : 0);
    std::wstring console = FromUtf8(view.application ? TextAttr(view.application, MUIA_Application_Console) : nullptr);
    // A line that the keys would cut takes the whole width: its end (why, how old the table is) matters more.
    if (!console.empty() && !busy && view.note.empty() && TextWidth(console) + 2 > room)
        room = COLS;
    if (!view.note.empty() && !busy) { // the view's own word on the last key comes first
        PutStatus(y, room, L" " + view.note + L" ", Style(Look::Status));
    } else if (!console.empty()) {
        bool message = Attr(view.application, MUIA_Application_ConsoleMessage) != 0;
        PutStatus(y, room, L" " + console + L" ",
                  Style(busy ? Look::StatusBusy : message ? Look::StatusError : Look::Status) | (message ? 0 : A_BOLD));
    } else if (std::wstring help = ShortHelpOfFocus(view); !help.empty()) {
        Put(y, 0, room, L" " + help.substr(0, help.find(L'\n')), Style(Look::Status));
    }
    if (room < COLS)
        Put(y, COLS - hintWidth, hintWidth, hints, Style(busy ? Look::StatusBusy : Look::Status));
}

void ShowScreen()
{
    if (CursorY >= 0) {
        move(CursorY, std::min(CursorX, COLS - 1));
        curs_set(1);
    } else {
        curs_set(0);
    }
    wnoutrefresh(stdscr);
    doupdate();
}

void TuiView::Draw(bool show)
{
    if (!Terminal_Active())
        return;
    Terminal_Continued();
    SyncWindows();
    CursorY = CursorX = -1;
    erase();
    Fill(0, 0, COLS, Style(Look::MenuBar));
    const std::vector<struct Object *> &open = Windows();
    for (size_t i = 0; i < open.size(); ++i) {
        struct Object *window = open[i];
        bool full = !present::IsDialog(window);
        DrawWindow(*this, window, full, i + 1 == open.size());
    }
    DrawMenuBar();
    DrawStatusLine(*this);
    DrawMenu();
    if (menu.open || !show)
        CursorY = CursorX = -1; // a menu or a box over the screen has no text cursor
    if (show)
        ShowScreen();
}

} // namespace platform::tui
