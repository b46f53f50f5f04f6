// Routing a key through the key map. What has the focus is read from the
// model as the input queued so far will leave it (Input_FocusAfterQueued):
// keys are routed in the order they were typed, so a letter typed right
// after Tab goes where the Tab puts the focus, however late the program gets
// to the Tab. The model's share of a route is done here (HandToModel); the
// rest is the view's. Also the list movement both views share.
#include "attr.h"

#include "layer.h"

#include <libraries/mui.h>
#include <mui/BetterString_mcc.h>
#include <mui/NList_mcc.h>
#include <platform/inspect.h>
#include <platform/present.h>

#include <algorithm>
#include <cctype>
#include <cwctype>

namespace platform::present {

namespace {

// Codes outside 0 to 0x10FFFF, negative ones included, come back unchanged, so towlower sees only
// values in the code point range.
LONG Lower(LONG key)
{
    return key >= 0 && key < 0x110000 ? static_cast<LONG>(std::towlower(static_cast<wint_t>(key))) : key;
}

// Control codes are out: 0 to 31, 127 and 0x80 to 0x9F. So 'a' (97) and 0xE9 pass, while 0x1B and
// 0x85 do not.
bool IsCharacter(LONG key) { return key >= 32 && key != 127 && !(key >= 0x80 && key < 0xA0) && key < 0x110000; }

bool KeyMatches(LONG wanted, LONG key)
{
    if (wanted == KeyAny)
        return true;
    if (wanted == KeyAnyCharacter)
        return IsCharacter(key);
    // A binding for a character ignores case, so one written 'q' also takes 'Q'; any other code
    // has to be equal.
    return IsCharacter(wanted) ? Lower(wanted) == Lower(key) : wanted == key;
}

bool QualifiersMatch(ULONG wanted, ULONG held)
{
    if (wanted & QualAny)
        return true;
    // Bits of `held` outside these three are masked off, so no other qualifier can stop a match.
    const ULONG known = INPUTQUAL_SHIFT | INPUTQUAL_COMMAND | INPUTQUAL_ALT;
    // With QualAnyShift, Shift drops out of both sides: Command plus QualAnyShift takes Command
    // and Command+Shift, but not Command+Alt. Without it the held qualifiers must be exactly the
    // wanted ones.
    ULONG ignored = (wanted & QualAnyShift) ? INPUTQUAL_SHIFT : 0;
    return (held & known & ~ignored) == (wanted & known & ~ignored);
}

// The first item below `parent` in the menu tree that `match` takes.
template <class F> struct Object *FindItem(struct Object *parent, F &&match)
{
    // Depth first: an item is tested before its children, and its whole subtree before its next
    // sibling, so the match found is the first in menu order.
    for (LONG i = 0; i < Platform_ChildCount(parent); ++i) {
        struct Object *item = Platform_Child(parent, i);
        if (match(item))
            return item;
        if (struct Object *below = FindItem(item, match))
            return below;
    }
    return nullptr;
}

bool IsCommandKey(struct Object *window, LONG key)
{
    struct Object *strip = reinterpret_cast<struct Object *>(Attr(window, MUIA_Window_Menustrip));
    return FindItem(strip, [&](struct Object *item) {
               CONST_STRPTR shortcut = reinterpret_cast<CONST_STRPTR>(Attr(item, MUIA_Menuitem_Shortcut));
               // Starts as TRUE so that an item whose attribute is not delivered counts as
               // enabled.
               IPTR enabled = TRUE;
               GetAttr(MUIA_Menuitem_Enabled, item, &enabled);
               // Only the first byte of the shortcut is compared. A disabled item is no match, and
               // the search goes on to later items with the same key.
               return enabled && shortcut && shortcut[0] &&
                      Lower(static_cast<unsigned char>(shortcut[0])) == Lower(key);
           }) != nullptr;
}

// Whether some object of the window answers to the key as its control character.
bool HasControlChar(struct Object *object, LONG key)
{
    if (!object)
        return false;
    // Only the low byte counts as the control character; zero there means the object has none.
    LONG control = static_cast<LONG>(Attr(object, MUIA_ControlChar) & 0xFF);
    if (control && Lower(control) == Lower(key))
        return true;
    for (LONG i = 0; i < Platform_ChildCount(object); ++i)
        if (HasControlChar(Platform_Child(object, i), key))
            return true;
    return false;
}

// The last test of a binding in RouteKey, after focus, key and qualifiers have matched.
bool Holds(When when, struct Object *window, LONG key)
{
    switch (when) {
    case When::Always: return true;
    case When::CommandKey: return IsCommandKey(window, key);
    case When::Dialog:
        // A dialog's binding gives way when an object under the window's root has the key as its
        // control character, so that the key can still reach that object.
        return IsDialog(window) &&
               !HasControlChar(reinterpret_cast<struct Object *>(Attr(window, MUIA_Window_RootObject)), key);
    }
    return false;
}

Focus FocusOf(struct Object *object)
{
    switch (ViewKindOf(object)) {
    case ViewKind::Field: return FocusField;
    case ViewKind::List:
    case ViewKind::Listview: return FocusList;
    // Through ButtonOf, a group whose single child is a button has the button's focus too.
    default: return ButtonOf(object) ? FocusButton : FocusNone;
    }
}

bool Sleeping(struct Object *window)
{
    struct Object *app = Platform_Parent(window);
    // A window whose parent is not an application never counts as sleeping.
    return app && KindOf(app) == Kind::Application && Attr(app, MUIA_Application_Sleep);
}

// The menu of the window's bar that a key opens: F10 the first, Alt+letter the
// one whose title begins with it; -1 for none.
int MenuOfKey(struct Object *window, LONG key)
{
    struct Object *strip = reinterpret_cast<struct Object *>(Attr(window, MUIA_Window_Menustrip));
    LONG count = Platform_ChildCount(strip);
    if (key == INPUTKEY_F(10))
        return count > 0 ? 0 : -1;
    for (LONG m = 0; m < count; ++m) {
        CONST_STRPTR title = reinterpret_cast<CONST_STRPTR>(Attr(Platform_Child(strip, m), MUIA_Menu_Title));
        // When two titles begin with the same letter, the leftmost menu wins.
        if (title && title[0] && Lower(static_cast<unsigned char>(title[0])) == Lower(key))
            return static_cast<int>(m);
    }
    return -1;
}

// What the action is done to; an action without its object becomes Ignore.
void Aim(KeyRoute &route, struct Object *focusObject)
{
    switch (route.action) {
    case Action::EditField: route.target = focusObject; break;
    case Action::MoveInList:
    case Action::ScrollColumns:
    case Action::CopyRow:
    case Action::FindOpen:
    case Action::FindEdit:
    case Action::FindNext:
    case Action::FindPrevious:
    case Action::FindClose:
        // The focused list comes first; with the focus elsewhere, say in a field, the keys act on
        // the window's first usable list.
        route.target = ListOf(focusObject) ? ListOf(focusObject) : FirstList(route.window);
        break;
    case Action::OpenMenu:
        route.menu = MenuOfKey(route.window, route.key);
        break;
    default: route.target = route.window; break;
    }
    bool listed = route.action == Action::MoveInList || route.action == Action::ScrollColumns ||
                  route.action == Action::CopyRow || route.action == Action::EditField ||
                  route.action == Action::FindOpen; // a find line already open keeps its keys
    // Without a menu or a needed target the view would have nothing to act on. The other find
    // actions may pass with a null target.
    bool lost = (route.action == Action::OpenMenu && route.menu < 0) || (listed && !route.target);
    if (lost)
        route.action = Action::Ignore;
}

} // namespace

KeyRoute RouteKey(struct Object *window, LONG key, ULONG qualifiers, bool menuOpen, bool findOpen)
{
    KeyRoute route;
    route.window = window;
    route.key = key;
    route.qualifiers = qualifiers;
    // For anything but a window the route goes back with no focus, binding or target worked out.
    if (KindOf(window) != Kind::Window && KindOf(window) != Kind::Aboutmui)
        return route;
    struct Object *focusObject = Input_FocusAfterQueued(window);
    // The order is the precedence: an open menu takes the keys even from a sleeping window, and a
    // sleeping window comes before an open find line.
    route.focus = menuOpen    ? FocusMenu
                  : Sleeping(window) ? FocusBusy
                  : findOpen         ? FocusFind
                                     : FocusOf(focusObject);
    // The first matching row wins, so in the key map a special binding must stand before a general
    // one such as KeyAny.
    for (const KeyBinding &row : KeyMap()) {
        if (!(row.focus & route.focus) || !KeyMatches(row.key, key) || !QualifiersMatch(row.qualifiers, qualifiers) ||
            !Holds(row.when, window, key))
            continue;
        route.binding = &row;
        route.action = row.action;
        break;
    }
    // Aim can still turn the action into Ignore; `binding` then goes on naming the row that
    // matched.
    Aim(route, focusObject);
    return route;
}

// True means the key is dealt with; false leaves the action to the calling view.
bool HandToModel(const KeyRoute &route)
{
    switch (route.action) {
    case Action::ToModel: Input_Key(route.window, route.key, route.qualifiers); return true;
    // The key goes on in lower case with Command as its sole qualifier, whatever was held when the
    // binding matched.
    case Action::CommandKey: Input_Key(route.window, Lower(route.key), INPUTQUAL_COMMAND); return true;
    case Action::CloseWindow: Input_CloseRequest(route.window); return true;
    case Action::Ignore: return true; // nothing for anyone to do
    default: return false;
    }
}

Action RouteRequesterKey(LONG key, ULONG qualifiers)
{
    // There is no window to ask here, so a row's `when` plays no part.
    for (const KeyBinding &row : KeyMap())
        if ((row.focus & FocusRequester) && KeyMatches(row.key, key) && QualifiersMatch(row.qualifiers, qualifiers))
            return row.action;
    return Action::Ignore;
}

LONG ListMove(struct Object *list, LONG key, LONG pageRows)
{
    // The cast through SIPTR keeps the sign: a list with no active entry reports a negative
    // number, which ListMoveFrom tests for.
    return ListMoveFrom(static_cast<LONG>(static_cast<SIPTR>(Attr(list, MUIA_NList_Active))),
                        static_cast<LONG>(Attr(list, MUIA_NList_Entries)), key, pageRows);
}

LONG ListMoveFrom(LONG active, LONG entries, LONG key, LONG pageRows)
{
    // A page is at least one row, so the page keys still move when the view reports a height of
    // zero.
    LONG page = std::max<LONG>(pageRows, 1);
    // Must come before the clamp, whose upper bound would otherwise fall below its lower one.
    if (entries <= 0)
        return MUIV_NList_Active_Off;
    LONG next = active;
    switch (key) {
    // With no active entry, the arrow and page keys all start at the first entry.
    case INPUTKEY_UP: next = active < 0 ? 0 : active - 1; break;
    case INPUTKEY_DOWN: next = active < 0 ? 0 : active + 1; break;
    case INPUTKEY_PAGEUP: next = active < 0 ? 0 : active - page; break;
    case INPUTKEY_PAGEDOWN: next = active < 0 ? 0 : active + page; break;
    case INPUTKEY_HOME: next = 0; break;
    case INPUTKEY_END: next = entries - 1; break;
    default: break;
    }
    // With 20 entries and a page of 10, page down from 15 gives 25, held at 19; page up from 3
    // gives -7, held at 0.
    return std::clamp<LONG>(next, 0, entries - 1);
}

struct Object *FirstList(struct Object *window)
{
    std::vector<struct Object *> stack;
    if (struct Object *root = reinterpret_cast<struct Object *>(Attr(window, MUIA_Window_RootObject)))
        stack.push_back(root);
    while (!stack.empty()) {
        struct Object *at = stack.back();
        stack.pop_back();
        // Skips the whole subtree too, since the children are pushed only further down.
        if (Hidden(at) || Attr(at, MUIA_Disabled))
            continue;
        if (struct Object *list = ListOf(at)) {
            // For a listview this is the inner list, which can be hidden or disabled by itself.
            if (!Hidden(list) && !Attr(list, MUIA_Disabled))
                return list;
            continue;
        }
        // Pushed last to first, so the first child is popped next and the search follows the order
        // of the children.
        for (LONG i = Platform_ChildCount(at) - 1; i >= 0; --i)
            stack.push_back(Platform_Child(at, i));
    }
    return nullptr;
}

} // namespace platform::present
