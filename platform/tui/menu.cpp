// The menu bar on the top line: the active window's menus, its title at the
// right. F10 or Alt with a menu's first letter opens a menu; Left and Right go
// to the neighbours, Up and Down through the items (separator bars and
// disabled items skipped), Return or a click chooses (Input_ChooseMenuItem),
// Escape or F10 closes. Items show their command key as "Ctrl+L".
#include "tuiview.h"

#include <libraries/mui.h>
#include <platform/input.h>
#include <platform/inspect.h>

#include <curses.h>

#include <algorithm>
#include <cwctype>

namespace platform::tui {

namespace {

struct Object *StripOf(struct Object *window)
{
    return window ? reinterpret_cast<struct Object *>(Attr(window, MUIA_Window_Menustrip)) : nullptr;
}

bool IsBar(struct Object *item) { return TextAttr(item, MUIA_Menuitem_Title) == NM_BARLABEL; }

bool Choosable(struct Object *item)
{
    IPTR enabled = TRUE;
    GetAttr(MUIA_Menuitem_Enabled, item, &enabled);
    return item && !IsBar(item) && enabled;
}

std::wstring ShortcutText(struct Object *item)
{
    CONST_STRPTR key = TextAttr(item, MUIA_Menuitem_Shortcut);
    if (!key || !key[0])
        return L"";
    return L"Ctrl+" + std::wstring(1, static_cast<wchar_t>(std::towupper(static_cast<wint_t>(key[0]))));
}

} // namespace

void TuiView::DrawMenuBar()
{
    titles.clear();
    struct Object *window = ActiveWindow();
    struct Object *strip = StripOf(window);
    int x = 1;
    for (LONG m = 0; strip && m < Platform_ChildCount(strip); ++m) {
        struct Object *menuObject = Platform_Child(strip, m);
        std::wstring title = L" " + FromUtf8(TextAttr(menuObject, MUIA_Menu_Title)) + L" ";
        int w = TextWidth(title);
        bool open = menu.open && menu.menu == m;
        unsigned look = Style(open ? Look::MenuChosen : Look::MenuBar);
        Put(0, x, w, title, look);
        if (title.size() > 1)
            Put(0, x + 1, 1, title.substr(1, 1), look | A_UNDERLINE);
        titles.push_back({menuObject, x, w});
        x += w + 1;
    }
    if (window) {
        std::wstring title = FromUtf8(TextAttr(window, MUIA_Window_Title));
        int w = TextWidth(title);
        int room = COLS - x - 2;
        if (room > 0) {
            int at = std::max(COLS - 1 - std::min(w, room), x + 1);
            Put(0, at, room, title, Style(Look::MenuBar) | A_BOLD);
        }
    }
}

void TuiView::OpenMenu(int index)
{
    DrawMenuBar(); // the titles of the active window
    if (titles.empty() || index < 0) {
        menu.open = false;
        return;
    }
    menu.open = true;
    menu.menu = index % static_cast<int>(titles.size());
    menu.items.clear();
    struct Object *menuObject = titles[menu.menu].menu;
    for (LONG i = 0; i < Platform_ChildCount(menuObject); ++i)
        menu.items.push_back(Platform_Child(menuObject, i));
    menu.item = -1;
    for (size_t i = 0; i < menu.items.size(); ++i)
        if (Choosable(menu.items[i])) {
            menu.item = static_cast<int>(i);
            break;
        }
}

void TuiView::DrawMenu()
{
    if (!menu.open || menu.menu >= static_cast<int>(titles.size()))
        return;
    int labelWidth = 0, keyWidth = 0;
    for (struct Object *item : menu.items) {
        if (IsBar(item))
            continue;
        labelWidth = std::max(labelWidth, TextWidth(FromUtf8(TextAttr(item, MUIA_Menuitem_Title))));
        keyWidth = std::max(keyWidth, TextWidth(ShortcutText(item)));
    }
    int w = labelWidth + (keyWidth ? keyWidth + 3 : 0) + 4;
    int h = static_cast<int>(menu.items.size()) + 2;
    int x = std::min(titles[menu.menu].x, std::max(COLS - w, 0));
    menu.box = {1, x, h, w};
    for (int y = 0; y < h; ++y)
        Fill(1 + y, x, w, Style(Look::MenuItem));
    Frame(menu.box, Style(Look::MenuItem));
    for (size_t i = 0; i < menu.items.size(); ++i) {
        struct Object *item = menu.items[i];
        int y = 2 + static_cast<int>(i);
        if (IsBar(item)) {
            Rule(y, x, w, Style(Look::MenuItem));
            continue;
        }
        bool chosen = static_cast<int>(i) == menu.item;
        unsigned look = Style(chosen ? Look::MenuChosen : Look::MenuItem);
        if (!Choosable(item))
            look |= A_DIM;
        Fill(y, x + 1, w - 2, look);
        Put(y, x + 2, labelWidth, FromUtf8(TextAttr(item, MUIA_Menuitem_Title)), look);
        std::wstring key = ShortcutText(item);
        Put(y, x + w - 2 - TextWidth(key), keyWidth, key, look);
    }
}

// Keys while a menu is open; false hands the key on.
bool TuiView::MenuKey(int key, bool function)
{
    if (!menu.open)
        return false;
    int count = static_cast<int>(menu.items.size());
    auto step = [&](int direction) {
        for (int tries = 0, at = menu.item; tries < count; ++tries) {
            at = ((at < 0 ? (direction > 0 ? -1 : 0) : at) + direction + count) % count;
            if (Choosable(menu.items[at])) {
                menu.item = at;
                return;
            }
        }
    };
    if (function) {
        switch (key) {
        case KEY_UP: step(-1); return true;
        case KEY_DOWN: step(1); return true;
        case KEY_LEFT: OpenMenu(menu.menu + static_cast<int>(titles.size()) - 1); return true;
        case KEY_RIGHT: OpenMenu(menu.menu + 1); return true;
        case KEY_ENTER: break;
        case KEY_MOUSE: return false;
        case KEY_RESIZE: return false;
        default:
            if (key == KEY_F(10))
                menu.open = false;
            return true;
        }
    }
    if (key == 27) {
        menu.open = false;
        return true;
    }
    if (key == '\r' || key == '\n' || key == KEY_ENTER || key == ' ') {
        menu.open = false;
        if (menu.item >= 0 && menu.item < count && Choosable(menu.items[menu.item]))
            Input_ChooseMenuItem(menu.items[menu.item]);
        return true;
    }
    return true; // an open menu takes every other key
}

void TuiView::MenuClick(int y, int x, bool release)
{
    if (y == 0) {
        if (release)
            return;
        for (size_t m = 0; m < titles.size(); ++m)
            if (x >= titles[m].x && x < titles[m].x + titles[m].w) {
                if (menu.open && menu.menu == static_cast<int>(m))
                    menu.open = false;
                else
                    OpenMenu(static_cast<int>(m));
                return;
            }
        menu.open = false;
        return;
    }
    if (!menu.open)
        return;
    if (!menu.box.Contains(y, x)) {
        if (!release)
            menu.open = false;
        return;
    }
    int index = y - menu.box.y - 1;
    if (index >= 0 && index < static_cast<int>(menu.items.size()) && Choosable(menu.items[index])) {
        menu.item = index;
        if (release) {
            menu.open = false;
            Input_ChooseMenuItem(menu.items[index]);
        }
    }
}

} // namespace platform::tui
