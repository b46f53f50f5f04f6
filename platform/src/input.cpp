// The user's input: the functions of platform/input.h queue events; NewInput
// (and the tests' Input_Flush) applies them in order through the same calls a
// program would make, so notifications fire exactly as for a real user. An
// event remembers the view that queued it (InputFrom), so that the change it
// asks for is not reported back to that view. Input_FocusAfterQueued tells
// where the focus will be once the queue is applied, for the keys a view
// routes meanwhile. The queue of return identifiers lives here too.
// Start at Input_ApplyQueued, then ApplyKey for the keyboard rules.
#include "layer.h"
#include "object.h"

#include <mui/BetterString_mcc.h>
#include <mui/NList_mcc.h>
#include <platform/input.h>
#include <platform/view.h>
#include <proto/exec.h>

#include <cctype>
#include <deque>
#include <string>

namespace platform {

namespace {

// Rows one PageUp/PageDown moves the cursor of a list.
const LONG InputPageRows = 20;
// Events one pass applies at most: an action that queues input for ever cannot hang NewInput.
const size_t InputMaxPerPass = 1000000;

enum class InputKind {
    Press, Release, Click, Choose, Type, Key, Close, Activate, ListActivate, ListDoubleClick, ListScroll, ConfigClosed
};

struct InputEvent {
    InputKind kind;
    Object *object;     // null once the object has gone
    LONG number = 0;    // key, position, or "over the button"
    ULONG qualifiers = 0;
    std::string text;
    const View *origin = nullptr; // the view that queued it (InputFrom), or none
};

std::deque<InputEvent> Events;
std::deque<LONG> ReturnIds;
const View *Origin = nullptr; // the view whose input is being queued

// While the application sleeps its input is dropped, not kept for later: a
// click made in impatience must not start the command again once it wakes.
// Escape and a close gadget cancel instead, through the break signal; a
// button released meanwhile is let go as released away, so nothing stays pressed.
bool HoldOff(InputKind kind, Object *object, LONG number)
{
    // What a view reports of itself is no command: it is kept, asleep or not.
    if (kind == InputKind::ConfigClosed || kind == InputKind::ListScroll || !Application_Sleeping(object))
        return false;
    if ((kind == InputKind::Key && number == INPUTKEY_ESCAPE) || kind == InputKind::Close)
        RaiseSignals(SIGBREAKF_CTRL_C);
    else if (kind == InputKind::Release)
        Events.push_back({InputKind::Release, object, 0, 0, {}, Origin});
    return true;
}

void Queue(InputKind kind, Object *object, LONG number = 0, ULONG qualifiers = 0, std::string text = {})
{
    if (HoldOff(kind, object, number))
        return;
    Events.push_back({kind, object, number, qualifiers, std::move(text), Origin});
}

IPTR Word(LONG value) { return static_cast<IPTR>(static_cast<SIPTR>(value)); }

IPTR GetWord(Object *object, ULONG attribute)
{
    IPTR value = 0;
    if (IsLive(object))
        object->Get(attribute, &value);
    return value;
}

bool Usable(Object *object) { return IsLive(object) && !EffectivelyDisabled(object); }

void ApplyPress(Object *button)
{
    if (!Usable(button))
        return;
    switch (GetWord(button, MUIA_InputMode)) {
    case MUIV_InputMode_RelVerify:
        SetOne(button, MUIA_Selected, TRUE, true);
        SetOne(button, MUIA_Pressed, TRUE, true);
        break;
    case MUIV_InputMode_Toggle:
        SetOne(button, MUIA_Selected, GetWord(button, MUIA_Selected) ? FALSE : TRUE, true);
        break;
    case MUIV_InputMode_Immediate:
        SetOne(button, MUIA_Selected, TRUE, true);
        break;
    default:
        break;
    }
}

void ApplyRelease(Object *button, bool over)
{
    if (!IsLive(button) || GetWord(button, MUIA_InputMode) != MUIV_InputMode_RelVerify
        || !GetWord(button, MUIA_Pressed))
        return;
    bool works = over && !EffectivelyDisabled(button);
    SetOne(button, MUIA_Selected, FALSE, true);
    // Released away (or greyed out meanwhile): the press is cancelled, so no "released" action runs.
    SetOne(button, MUIA_Pressed, FALSE, works);
}

void ApplyClick(Object *button)
{
    ApplyPress(button);
    ApplyRelease(button, true);
}

void ApplyChoose(Object *item)
{
    if (!IsLive(item) || !item->IsA(Kind::Menuitem) || !GetWord(item, MUIA_Menuitem_Enabled)
        || reinterpret_cast<CONST_STRPTR>(GetWord(item, MUIA_Menuitem_Title)) == NM_BARLABEL)
        return;
    if (GetWord(item, MUIA_Menuitem_Checkit)) {
        bool checked = GetWord(item, MUIA_Menuitem_Checked) != 0;
        SetOne(item, MUIA_Menuitem_Checked, GetWord(item, MUIA_Menuitem_Toggle) ? !checked : TRUE, true);
        if (!IsLive(item))
            return;
    }
    SetOne(item, MUIA_Menuitem_Trigger, reinterpret_cast<IPTR>(item), true);
    if (IsLive(item) && item->userData != 0)
        ReturnIds.push_back(static_cast<LONG>(item->userData));
}

// Whether activating `object` would make it its window's active object.
bool Activatable(Object *object)
{
    Object *window = Usable(object) ? WindowOf(object) : nullptr;
    return window && window != object;
}

void ApplyActivate(Object *object, const View *origin = nullptr)
{
    if (Activatable(object))
        SetOne(WindowOf(object), MUIA_Window_ActiveObject, reinterpret_cast<IPTR>(object), true, origin);
}

void ApplyType(Object *field, const std::string &text, const View *origin)
{
    if (!Usable(field) || !String_Text(field))
        return;
    ApplyActivate(field, origin);
    if (IsLive(field))
        SetOne(field, MUIA_String_Contents, reinterpret_cast<IPTR>(text.c_str()), true, origin);
}

void ApplyListActivate(Object *object, LONG position, const View *origin)
{
    Object *list = List_Of(object);
    if (!list || !Usable(list))
        return;
    ApplyActivate(object, origin);
    if (IsLive(list))
        SetOne(list, MUIA_NList_Active, Word(position), true, origin);
}

void ApplyListDoubleClick(Object *object, LONG position, const View *origin)
{
    Object *list = List_Of(object);
    if (!list || !Usable(list) || position < 0 || position >= static_cast<LONG>(GetWord(list, MUIA_NList_Entries)))
        return;
    ApplyListActivate(object, position, origin);
    if (IsLive(list))
        SetOne(list, MUIA_NList_DoubleClick, Word(position), true);
}

// The list's new cursor for a movement key.
LONG ListMove(Object *list, LONG key)
{
    LONG active = static_cast<LONG>(GetWord(list, MUIA_NList_Active));
    switch (key) {
    case INPUTKEY_UP: return MUIV_NList_Active_Up;
    case INPUTKEY_DOWN: return MUIV_NList_Active_Down;
    case INPUTKEY_HOME: return MUIV_NList_Active_Top;
    case INPUTKEY_END: return MUIV_NList_Active_Bottom;
    case INPUTKEY_PAGEUP: return active < 0 ? 0 : (active > InputPageRows ? active - InputPageRows : 0);
    default: return active < 0 ? 0 : active + InputPageRows; // PageDown; the list clamps it
    }
}

// A key that names an object by its MUIA_ControlChar: work it as a click would.
void WorkControl(Object *object)
{
    if (String_Text(object)) {
        ApplyActivate(object);
    } else if (GetWord(object, MUIA_InputMode) != MUIV_InputMode_None) {
        ApplyClick(object);
    } else {
        if (List_Of(object))
            ApplyActivate(object);
        SetOne(object, MUIA_Pressed, TRUE, true);
        SetOne(object, MUIA_Pressed, FALSE, true);
    }
}

Object *FindControl(Object *window, LONG key)
{
    if (key <= 0 || key > 255 || window->family.children.empty())
        return nullptr;
    int wanted = std::tolower(key);
    Object *found = nullptr;
    WalkTree(window->family.children[0], [&](Object *o) {
        IPTR control = 0;
        if (o->Get(MUIA_ControlChar, &control) && control
            && std::tolower(static_cast<int>(control & 0xFF)) == wanted && !EffectivelyDisabled(o)
            && !EffectivelyHidden(o)) {
            found = o;
            return false;
        }
        return true;
    });
    return found;
}

bool IsListKey(LONG key)
{
    return key == INPUTKEY_UP || key == INPUTKEY_DOWN || key == INPUTKEY_PAGEUP || key == INPUTKEY_PAGEDOWN
           || key == INPUTKEY_HOME || key == INPUTKEY_END;
}

// Return and Space on the active object; false when it leaves them to the
// control characters (a space outside fields, buttons and lists).
bool ApplyEnter(Object *active, LONG key)
{
    if (Object *button = Area_Button(active)) {
        if (Usable(button))
            ApplyClick(button);
        return true;
    }
    if (const char *text = String_Text(active)) {
        if (key == INPUTKEY_RETURN && Usable(active))
            SetOne(active, MUIA_String_Acknowledge, reinterpret_cast<IPTR>(text), true);
        return true;
    }
    Object *list = List_Of(active);
    if (key == INPUTKEY_RETURN && list) {
        LONG position = static_cast<LONG>(GetWord(list, MUIA_NList_Active));
        if (position >= 0 && Usable(list))
            SetOne(list, MUIA_NList_DoubleClick, Word(position), true);
    }
    return key == INPUTKEY_RETURN;
}

void ApplyKey(Object *window, LONG key, ULONG qualifiers)
{
    if (!IsLive(window) || !window->IsA(Kind::Window))
        return;
    if (qualifiers & INPUTQUAL_COMMAND) {
        Object *strip = reinterpret_cast<Object *>(GetWord(window, MUIA_Window_Menustrip));
        if (Object *item = Menustrip_FindShortcut(strip, key))
            ApplyChoose(item);
        return;
    }
    Object *active = reinterpret_cast<Object *>(GetWord(window, MUIA_Window_ActiveObject));
    bool textActive = String_Text(active) != nullptr;
    if (key == INPUTKEY_TAB) {
        SetOne(window, MUIA_Window_ActiveObject,
               (qualifiers & INPUTQUAL_SHIFT) ? MUIV_Window_ActiveObject_Prev : MUIV_Window_ActiveObject_Next, true);
        return;
    }
    if (key == INPUTKEY_ESCAPE && textActive) {
        SetOne(window, MUIA_Window_ActiveObject, 0, true);
        return; // outside fields Escape may be an object's control character
    }
    if ((key == INPUTKEY_RETURN || key == INPUTKEY_SPACE) && ApplyEnter(active, key))
        return;
    if (IsListKey(key)) {
        Object *list = List_Of(active);
        if (list && Usable(list))
            SetOne(list, MUIA_NList_Active, Word(ListMove(list, key)), true);
        return;
    }
    if (textActive)
        return; // the key is typing; headless, typing comes whole through Input_TypeText
    if (Object *target = FindControl(window, key))
        WorkControl(target);
}

// The active object once ApplyKey has taken `key` with `focus` active: the
// same branches, as far as they move the focus.
Object *FocusAfterKey(Object *window, Object *focus, LONG key, ULONG qualifiers)
{
    if (!window->IsA(Kind::Window) || (qualifiers & INPUTQUAL_COMMAND))
        return focus; // a menu command may do anything: what it does shows once it has run
    bool textActive = String_Text(focus) != nullptr;
    if (key == INPUTKEY_TAB)
        return Window_Next(window, focus, (qualifiers & INPUTQUAL_SHIFT) ? -1 : 1);
    if (key == INPUTKEY_ESCAPE && textActive)
        return nullptr;
    if (textActive || IsListKey(key) || key == INPUTKEY_RETURN || (key == INPUTKEY_SPACE && Area_Button(focus)))
        return focus;
    Object *target = FindControl(window, key);
    if (!target || !Activatable(target))
        return focus;
    if (String_Text(target) || (GetWord(target, MUIA_InputMode) == MUIV_InputMode_None && List_Of(target)))
        return target; // WorkControl activates fields and lists
    return focus;
}

// The active object of `window` once `event` is applied, `focus` active before it.
Object *FocusAfter(Object *window, Object *focus, const InputEvent &event)
{
    Object *object = event.object;
    if (!IsLive(object))
        return focus;
    switch (event.kind) {
    case InputKind::Key:
        return object == window ? FocusAfterKey(window, focus, event.number, event.qualifiers) : focus;
    case InputKind::Type:
        return String_Text(object) && Activatable(object) && WindowOf(object) == window ? object : focus;
    case InputKind::ListActivate:
    case InputKind::ListDoubleClick:
        return List_Of(object) && Activatable(object) && WindowOf(object) == window ? object : focus;
    case InputKind::Activate:
        return Activatable(object) && WindowOf(object) == window ? object : focus;
    default:
        return focus;
    }
}

void Apply(const InputEvent &event)
{
    Object *object = event.object;
    if (!IsLive(object))
        return;
    switch (event.kind) {
    case InputKind::Press: ApplyPress(object); break;
    case InputKind::Release: ApplyRelease(object, event.number != 0); break;
    case InputKind::Click: ApplyClick(object); break;
    case InputKind::Choose: ApplyChoose(object); break;
    case InputKind::Type: ApplyType(object, event.text, event.origin); break;
    case InputKind::Key: ApplyKey(object, event.number, event.qualifiers); break;
    case InputKind::Close:
        if (object->IsA(Kind::Window))
            SetOne(object, MUIA_Window_CloseRequest, TRUE, true);
        break;
    case InputKind::Activate: ApplyActivate(object, event.origin); break;
    case InputKind::ListActivate: ApplyListActivate(object, event.number, event.origin); break;
    case InputKind::ListDoubleClick: ApplyListDoubleClick(object, event.number, event.origin); break;
    case InputKind::ListScroll:
        if (Object *list = List_Of(object))
            SetOne(list, MUIA_NList_First, Word(event.number), true, event.origin);
        break;
    case InputKind::ConfigClosed:
        if (object->IsA(Kind::Application))
            SetOne(object, MUIA_Application_ConfigOpen, FALSE, true);
        break;
    }
}

} // namespace

void Input_ApplyQueued()
{
    EnterFiring();
    for (size_t done = 0; !Events.empty() && done < InputMaxPerPass; ++done) {
        InputEvent event = std::move(Events.front());
        Events.pop_front();
        Apply(event);
    }
    LeaveFiring();
}

bool Input_NextReturnId(LONG *id)
{
    if (ReturnIds.empty())
        return false;
    *id = ReturnIds.front();
    ReturnIds.pop_front();
    return true;
}

void Input_QueueReturnId(LONG id) { ReturnIds.push_back(id); }

void Input_Forget(Object *object)
{
    for (InputEvent &event : Events)
        if (event.object == object)
            event.object = nullptr;
}

void ResetInput()
{
    Events.clear();
    ReturnIds.clear();
}

bool InputPending() { return !Events.empty() || !ReturnIds.empty(); }

Object *Input_FocusAfterQueued(Object *window)
{
    if (!IsLive(window) || !window->IsA(Kind::Window))
        return nullptr;
    Object *focus = reinterpret_cast<Object *>(GetWord(window, MUIA_Window_ActiveObject));
    for (const InputEvent &event : Events)
        focus = FocusAfter(window, focus, event);
    return focus;
}

InputFrom::InputFrom(View *view) : previous(Origin) { Origin = view; }
InputFrom::~InputFrom() { Origin = previous; }

} // namespace platform

using namespace platform;

void Input_Press(struct Object *button) { Queue(InputKind::Press, button); }
void Input_Release(struct Object *button, BOOL overButton) { Queue(InputKind::Release, button, overButton ? 1 : 0); }
void Input_Click(struct Object *button) { Queue(InputKind::Click, button); }
void Input_ChooseMenuItem(struct Object *item) { Queue(InputKind::Choose, item); }
void Input_TypeText(struct Object *field, CONST_STRPTR text) { Queue(InputKind::Type, field, 0, 0, text ? text : ""); }
void Input_Key(struct Object *window, LONG key, ULONG qualifiers) { Queue(InputKind::Key, window, key, qualifiers); }
void Input_CloseRequest(struct Object *window) { Queue(InputKind::Close, window); }
void Input_ConfigWindowClosed(struct Object *app) { Queue(InputKind::ConfigClosed, app); }
void Input_ListScroll(struct Object *list, LONG first) { Queue(InputKind::ListScroll, list, first); }
void Input_Activate(struct Object *object) { Queue(InputKind::Activate, object); }
void Input_ListActivate(struct Object *list, LONG position) { Queue(InputKind::ListActivate, list, position); }
void Input_ListDoubleClick(struct Object *list, LONG position) { Queue(InputKind::ListDoubleClick, list, position); }
