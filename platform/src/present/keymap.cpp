// The one key map: {what has the focus, key, qualifiers, condition} ->
// action, searched from the top, the first row that holds winning. Both
// views route every key through it (route.cpp), and the key list is made
// from the same rows, so the help cannot drift from the keys. A new key or
// action is one row here (a new action also a case in each view's switch);
// rows that share a focus and a text are listed as one line.
#include "attr.h"

#include <libraries/mui.h>
#include <platform/inspect.h>
#include <platform/present.h>

namespace platform::present {

namespace {

const ULONG Shift = INPUTQUAL_SHIFT;
const ULONG Ctrl = INPUTQUAL_COMMAND;
const ULONG Alt = INPUTQUAL_ALT;
const ULONG AnyShift = QualAnyShift;
const ULONG AnyQualifiers = QualAny;
const unsigned InWindow = FocusInWindow;
const unsigned OutsideField = FocusOutsideField;
const unsigned Find = FocusFind;

const std::vector<KeyBinding> Map = {
    // While a download runs, only cancelling it.
    {FocusBusy, INPUTKEY_ESCAPE, 0, When::Always, Action::ToModel, "Escape", "cancels the download"},
    {FocusBusy, 'w', Ctrl, When::Always, Action::CloseWindow, "Ctrl+W", "cancels the download"},
    {FocusBusy, KeyAny, AnyQualifiers, When::Always, Action::Ignore, nullptr, nullptr},

    // An open menu takes every key.
    {FocusMenu, INPUTKEY_UP, 0, When::Always, Action::MenuUp, "Up", "the item above"},
    {FocusMenu, INPUTKEY_DOWN, 0, When::Always, Action::MenuDown, "Down", "the item below"},
    {FocusMenu, INPUTKEY_LEFT, 0, When::Always, Action::MenuLeft, "Left", "the menu to the left, or out of a sub-menu"},
    {FocusMenu, INPUTKEY_RIGHT, 0, When::Always, Action::MenuRight, "Right",
     "the menu to the right, or into a sub-menu"},
    {FocusMenu, INPUTKEY_RETURN, 0, When::Always, Action::MenuChoose, "Return", "chooses the item"},
    {FocusMenu, INPUTKEY_SPACE, 0, When::Always, Action::MenuChoose, "Space", "chooses the item"},
    {FocusMenu, INPUTKEY_ESCAPE, 0, When::Always, Action::MenuBack, "Escape", "closes the menu, a sub-menu first"},
    {FocusMenu, INPUTKEY_F(10), 0, When::Always, Action::MenuClose, "F10", "closes the menu"},
    {FocusMenu, KeyAny, AnyQualifiers, When::Always, Action::Ignore, nullptr, nullptr},

    // A requester's gadgets.
    {FocusRequester, INPUTKEY_TAB, 0, When::Always, Action::GadgetNext, "Tab", "the next gadget"},
    {FocusRequester, INPUTKEY_RIGHT, 0, When::Always, Action::GadgetNext, "Right", "the next gadget"},
    {FocusRequester, INPUTKEY_TAB, Shift, When::Always, Action::GadgetPrevious, "Shift+Tab", "the gadget before"},
    {FocusRequester, INPUTKEY_LEFT, 0, When::Always, Action::GadgetPrevious, "Left", "the gadget before"},
    {FocusRequester, INPUTKEY_RETURN, 0, When::Always, Action::GadgetChoose, "Return", "chooses the active gadget"},
    {FocusRequester, INPUTKEY_SPACE, 0, When::Always, Action::GadgetChoose, "Space", "chooses the active gadget"},
    {FocusRequester, INPUTKEY_ESCAPE, 0, When::Always, Action::GadgetCancel, "Escape", "answers as the last gadget"},
    {FocusRequester, INPUTKEY_UP, 0, When::Always, Action::MoveInList, "Up, Down, Page Up, Page Down",
     "scroll a text longer than the box"},
    {FocusRequester, INPUTKEY_DOWN, 0, When::Always, Action::MoveInList, nullptr, nullptr},
    {FocusRequester, INPUTKEY_PAGEUP, 0, When::Always, Action::MoveInList, nullptr, nullptr},
    {FocusRequester, INPUTKEY_PAGEDOWN, 0, When::Always, Action::MoveInList, nullptr, nullptr},
    {FocusRequester, KeyAnyCharacter, AnyShift, When::Always, Action::GadgetByKey, "a gadget's letter",
     "chooses that gadget"},
    {FocusRequester, KeyAny, AnyQualifiers, When::Always, Action::Ignore, nullptr, nullptr},

    // The find line under a table: its letters never reach the window's buttons.
    {Find, INPUTKEY_ESCAPE, 0, When::Always, Action::FindClose, "Escape", "closes the find line; the row found stays"},
    {Find, INPUTKEY_RETURN, 0, When::Always, Action::FindNext, "Return", "the next row that holds the text"},
    {Find, INPUTKEY_F(3), 0, When::Always, Action::FindNext, "F3", "the next row that holds the text"},
    {Find, INPUTKEY_RETURN, Shift, When::Always, Action::FindPrevious, "Shift+Return",
     "the row before that holds the text"},
    {Find, INPUTKEY_F(3), Shift, When::Always, Action::FindPrevious, "Shift+F3", "the row before that holds the text"},
    {Find, INPUTKEY_TAB, AnyShift, When::Always, Action::Ignore, nullptr, nullptr},
    {Find, 'f', Ctrl, When::Always, Action::Ignore, nullptr, nullptr}, // open already

    // A window. The menu's command keys come before every other Ctrl key.
    {InWindow, INPUTKEY_TAB, AnyShift, When::Always, Action::ToModel, "Tab, Shift+Tab",
     "the next, the previous field or button"},
    {InWindow | Find, KeyAnyCharacter, Ctrl | AnyShift, When::CommandKey, Action::CommandKey, "Ctrl+key",
     "the menu item with that command key"},
    {InWindow | Find, 'w', Ctrl, When::Always, Action::CloseWindow, "Ctrl+W",
     "closes the window (the main window: quits)"},
    {InWindow, 'f', Ctrl, When::Always, Action::FindOpen, "Ctrl+F", "finds a row: opens the find line under the table"},
    {InWindow | Find, INPUTKEY_F(1), 0, When::Always, Action::ShowKeys, "F1", "lists the keys"},
    {Find, KeyAny, Ctrl | AnyShift, When::Always, Action::FindEdit, nullptr, nullptr}, // the editor's own
    {OutsideField, 'c', Ctrl, When::Always, Action::CopyRow, "Ctrl+C", "copies the table's active row"},
    {FocusField, KeyAny, Ctrl | AnyShift, When::Always, Action::EditField, nullptr, nullptr}, // the editor's own
    {InWindow, KeyAny, Ctrl | AnyShift, When::Always, Action::Ignore, nullptr, nullptr},
    {InWindow | Find, INPUTKEY_F(10), 0, When::Always, Action::OpenMenu, "F10", "opens the menu bar"},
    {InWindow | Find, KeyAnyCharacter, Alt | AnyShift, When::Always, Action::OpenMenu, "Alt+letter",
     "opens the menu of that letter"},
    {InWindow | Find, KeyAny, Alt | AnyShift, When::Always, Action::Ignore, nullptr, nullptr},
    {Find, KeyAny, AnyShift, When::Always, Action::FindEdit, "other keys in the find line",
     "edit the text; the first row from the active one that holds it becomes active"},
    {Find, KeyAny, AnyQualifiers, When::Always, Action::Ignore, nullptr, nullptr},
    {InWindow, INPUTKEY_RETURN, AnyShift, When::Always, Action::ToModel, "Return",
     "works the active button; on the table, shows the row"},
    {OutsideField, INPUTKEY_ESCAPE, 0, When::Dialog, Action::CloseWindow, "Escape", "closes a dialog"},
    {InWindow, INPUTKEY_ESCAPE, 0, When::Always, Action::ToModel, "Escape",
     "leaves a field; on the table, hides the row"},
    {FocusField, KeyAny, AnyShift, When::Always, Action::EditField, "other keys in a field", "edit it"},
    {OutsideField, INPUTKEY_UP, AnyShift, When::Always, Action::MoveInList, "Up", "moves the table's cursor"},
    {OutsideField, INPUTKEY_DOWN, AnyShift, When::Always, Action::MoveInList, "Down", "moves the table's cursor"},
    {OutsideField, INPUTKEY_PAGEUP, AnyShift, When::Always, Action::MoveInList, "Page Up", "moves the table's cursor"},
    {OutsideField, INPUTKEY_PAGEDOWN, AnyShift, When::Always, Action::MoveInList, "Page Down",
     "moves the table's cursor"},
    {OutsideField, INPUTKEY_HOME, AnyShift, When::Always, Action::MoveInList, "Home", "moves the table's cursor"},
    {OutsideField, INPUTKEY_END, AnyShift, When::Always, Action::MoveInList, "End", "moves the table's cursor"},
    {OutsideField, INPUTKEY_LEFT, 0, When::Always, Action::ScrollColumns, "Left", "scrolls the table by a column"},
    {OutsideField, INPUTKEY_RIGHT, 0, When::Always, Action::ScrollColumns, "Right", "scrolls the table by a column"},
    {OutsideField, '?', AnyShift, When::Always, Action::ShowKeys, "?", "lists the keys"},
    {OutsideField, '/', AnyShift, When::Always, Action::FindOpen, "/", "opens the find line under the table"},
    {OutsideField, KeyAnyCharacter, AnyShift, When::Always, Action::ToModel, "a button's letter",
     "works that button (Space: the active one)"},
    {InWindow, KeyAny, AnyQualifiers, When::Always, Action::Native, nullptr, nullptr},
};

// The rows that say what they do and that `keep` takes, one line each, rows
// of one focus that do the same joined.
template <class Keep> std::vector<KeyHelp> ListRows(Keep &&keep)
{
    std::vector<KeyHelp> lines;
    for (const KeyBinding &row : Map) {
        if (!row.keys || !row.does || !keep(row))
            continue;
        if (!lines.empty() && lines.back().focus == row.focus && lines.back().does == row.does) {
            lines.back().keys += std::string(", ") + row.keys;
            continue;
        }
        lines.push_back({row.focus, row.keys, row.does});
    }
    return lines;
}

} // namespace

const std::vector<KeyBinding> &KeyMap() { return Map; }

const char *FocusHeading(unsigned focus)
{
    const struct {
        unsigned focus;
        const char *heading;
    } headings[] = {
        {0, "Menu items"},
        {FocusInWindow, "In a window"},
        {FocusInWindow | FocusFind, "In a window"},
        {FocusField, "In a text field"},
        {FocusOutsideField, "Outside a text field"},
        {FocusFind, "In the find line"},
        {FocusMenu, "In an open menu"},
        {FocusRequester, "In a requester"},
        {FocusBusy, "While a download runs"},
    };
    for (const auto &h : headings)
        if (h.focus == focus)
            return h.heading;
    return "";
}

std::vector<KeyHelp> KeyListFor(struct Object *window, bool anyCharacter)
{
    std::vector<KeyHelp> lines;
    struct Object *strip = reinterpret_cast<struct Object *>(Attr(window, MUIA_Window_Menustrip));
    std::vector<struct Object *> parents = {strip};
    while (!parents.empty()) { // the menus, then their items, in the order they are shown
        struct Object *parent = parents.front();
        parents.erase(parents.begin());
        for (LONG i = 0; parent && i < Platform_ChildCount(parent); ++i) {
            struct Object *child = Platform_Child(parent, i);
            if (Platform_ChildCount(child) > 0)
                parents.push_back(child);
            std::string key = CommandKeyText(child, anyCharacter);
            CONST_STRPTR title = TextAttr(child, MUIA_Menuitem_Title);
            if (!key.empty() && !IsSeparator(child) && title)
                lines.push_back({0, key, title});
        }
    }
    // The command keys are named one by one above; a terminal cannot tell
    // Shift+Return from Return.
    std::vector<KeyHelp> rest = ListRows([&](const KeyBinding &row) {
        return row.when != When::CommandKey &&
               (anyCharacter || !(row.key == INPUTKEY_RETURN && (row.qualifiers & INPUTQUAL_SHIFT)));
    });
    // The map is in the order keys are routed, where one heading's rows lie
    // apart; the list gathers them under their heading, in the order of its first line.
    std::vector<bool> taken(rest.size(), false);
    for (size_t i = 0; i < rest.size(); ++i) {
        if (taken[i])
            continue;
        const std::string heading = FocusHeading(rest[i].focus);
        for (size_t j = i; j < rest.size(); ++j)
            if (!taken[j] && heading == FocusHeading(rest[j].focus)) {
                lines.push_back(rest[j]);
                taken[j] = true;
            }
    }
    return lines;
}

std::vector<KeyHelp> KeyList()
{
    return ListRows([](const KeyBinding &) { return true; });
}

} // namespace platform::present
