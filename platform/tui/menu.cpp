// The menu bar on the top line: the active window's menus, its title at the
// right. The key map opens a menu (F10, Alt with a menu's first letter) and
// names what the keys do in it (MenuAction): Left and Right go to the
// neighbours, Up and Down through the items (separator bars and disabled
// items skipped), Return or a click chooses (Input_ChooseMenuItem), Escape or
// F10 closes. An item with sub-items opens them in a box beside it (Right,
// Return or a click); Left or Escape closes that box again. Items show their
// command key as "Ctrl+L".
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

bool IsBar(struct Object *item) { return present::IsSeparator(item); }

bool Choosable(struct Object *item)
{
    IPTR enabled = TRUE;
    GetAttr(MUIA_Menuitem_Enabled, item, &enabled);
    return item && !IsBar(item) && enabled;
}

bool HasSubItems(struct Object *item) { return Platform_ChildCount(item) > 0; }

std::wstring ShortcutText(struct Object *item)
{
    if (HasSubItems(item))
        return L">";
    return FromUtf8(present::CommandKeyText(item, false).c_str()); // Ctrl with a letter: what a terminal can send
}

bool CanCheck(struct Object *item)
{
    IPTR checkit = 0;
    return GetAttr(MUIA_Menuitem_Checkit, item, &checkit) && checkit;
}

// An item that can carry a checkmark shows it before its label, on or off;
// in a box that holds one, the other labels start where its label does.
std::wstring CheckText(struct Object *item, bool boxChecks)
{
    IPTR checked = 0;
    GetAttr(MUIA_Menuitem_Checked, item, &checked);
    return !CanCheck(item) ? (boxChecks ? L"    " : L"") : checked ? L"[x] " : L"[ ] ";
}

// A box of `parent`'s children, the first choosable one chosen.
MenuLevel LevelOf(struct Object *parent)
{
    MenuLevel level;
    for (LONG i = 0; i < Platform_ChildCount(parent); ++i)
        level.items.push_back(Platform_Child(parent, i));
    for (size_t i = 0; i < level.items.size(); ++i)
        if (Choosable(level.items[i])) {
            level.item = static_cast<int>(i);
            break;
        }
    return level;
}

void DrawLevel(MenuLevel &level, int y, int x)
{
    int labelWidth = 0, keyWidth = 0;
    bool checks = std::any_of(level.items.begin(), level.items.end(), CanCheck);
    for (struct Object *item : level.items) {
        if (IsBar(item))
            continue;
        labelWidth = std::max(labelWidth, TextWidth(CheckText(item, checks) + FromUtf8(TextAttr(item, MUIA_Menuitem_Title))));
        keyWidth = std::max(keyWidth, TextWidth(ShortcutText(item)));
    }
    int w = labelWidth + (keyWidth ? keyWidth + 3 : 0) + 4;
    int h = static_cast<int>(level.items.size()) + 2;
    x = std::max(std::min(x, COLS - w), 0);
    y = std::max(std::min(y, LINES - h), 1);
    level.box = {y, x, h, w};
    for (int row = 0; row < h; ++row)
        Fill(y + row, x, w, Style(Look::MenuItem));
    Frame(level.box, Style(Look::MenuItem));
    for (size_t i = 0; i < level.items.size(); ++i) {
        struct Object *item = level.items[i];
        int at = y + 1 + static_cast<int>(i);
        if (IsBar(item)) {
            Rule(at, x, w, Style(Look::MenuItem));
            continue;
        }
        bool chosen = static_cast<int>(i) == level.item;
        unsigned look = Style(chosen ? Look::MenuChosen : Look::MenuItem);
        if (!Choosable(item))
            look |= A_DIM;
        Fill(at, x + 1, w - 2, look);
        Put(at, x + 2, labelWidth, CheckText(item, checks) + FromUtf8(TextAttr(item, MUIA_Menuitem_Title)), look);
        std::wstring key = ShortcutText(item);
        Put(at, x + w - 2 - TextWidth(key), keyWidth, key, look);
    }
}

} // namespace

bool MenuState::Holds(struct Object *object) const
{
    for (const MenuLevel &level : levels)
        if (std::find(level.items.begin(), level.items.end(), object) != level.items.end())
            return true;
    return false;
}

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
        std::wstring title = L" " + FromUtf8(TextAttr(window, MUIA_Window_Title)) + L" ";
        int w = TextWidth(title);
        int room = COLS - x - 2;
        if (room > 0) {
            int at = std::max(COLS - std::min(w, room), x + 1); // the trailing blank in the last column
            Put(0, at, room, title, Style(Look::Title));
        }
    }
}

void TuiView::OpenMenu(int index)
{
    DrawMenuBar(); // the titles of the active window
    menu.levels.clear();
    if (titles.empty() || index < 0) {
        menu.open = false;
        return;
    }
    menu.open = true;
    menu.menu = index % static_cast<int>(titles.size());
    menu.levels.push_back(LevelOf(titles[menu.menu].menu));
}

void TuiView::DrawMenu()
{
    if (!menu.open || menu.menu >= static_cast<int>(titles.size()) || menu.levels.empty())
        return;
    int y = 1, x = titles[menu.menu].x;
    for (MenuLevel &level : menu.levels) {
        DrawLevel(level, y, x);
        // The next box opens beside the chosen item.
        y = level.box.y + 1 + std::max(level.item, 0);
        x = level.box.x + level.box.w - 1;
    }
}

// The key map's actions while a menu is open.
void TuiView::MenuAction(present::Action action)
{
    if (!menu.open || menu.levels.empty())
        return;
    MenuLevel &level = menu.levels.back();
    int count = static_cast<int>(level.items.size());
    auto step = [&](int direction) {
        for (int tries = 0, at = level.item; tries < count; ++tries) {
            at = ((at < 0 ? (direction > 0 ? -1 : 0) : at) + direction + count) % count;
            if (Choosable(level.items[at])) {
                level.item = at;
                return;
            }
        }
    };
    struct Object *chosen = level.item >= 0 && level.item < count ? level.items[level.item] : nullptr;
    bool opens = chosen && HasSubItems(chosen) && Choosable(chosen);
    switch (action) {
    case present::Action::MenuUp: step(-1); break;
    case present::Action::MenuDown: step(1); break;
    case present::Action::MenuLeft:
        if (menu.levels.size() > 1)
            menu.levels.pop_back();
        else
            OpenMenu(menu.menu + static_cast<int>(titles.size()) - 1);
        break;
    case present::Action::MenuRight:
        if (opens)
            menu.levels.push_back(LevelOf(chosen));
        else
            OpenMenu(menu.menu + 1);
        break;
    case present::Action::MenuChoose:
        if (opens) {
            menu.levels.push_back(LevelOf(chosen));
        } else if (chosen && Choosable(chosen)) {
            menu.open = false;
            menu.levels.clear();
            Input_ChooseMenuItem(chosen);
        }
        break;
    case present::Action::MenuBack:
        if (menu.levels.size() > 1)
            menu.levels.pop_back();
        else
            menu.open = false;
        break;
    case present::Action::MenuClose: menu.open = false; break;
    default: break; // an open menu takes every other key
    }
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
    // The deepest box under the pointer; the boxes opened from it close.
    for (size_t depth = menu.levels.size(); depth-- > 0;) {
        MenuLevel &level = menu.levels[depth];
        if (!level.box.Contains(y, x))
            continue;
        int index = y - level.box.y - 1;
        if (index < 0 || index >= static_cast<int>(level.items.size()) || !Choosable(level.items[index]))
            return;
        struct Object *item = level.items[index];
        if (release && HasSubItems(item))
            return; // its box stays open for the next click
        menu.levels.resize(depth + 1);
        level.item = index;
        if (HasSubItems(item)) {
            menu.levels.push_back(LevelOf(item));
        } else if (release) {
            menu.open = false;
            menu.levels.clear();
            Input_ChooseMenuItem(item);
        }
        return;
    }
    if (!release)
        menu.open = false;
}

} // namespace platform::tui
