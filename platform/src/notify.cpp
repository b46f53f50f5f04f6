// Notify.mui, the root class: family links, attribute changes and notification.
// Start at SetOne (every change after creation goes through it), then Notify_Fire.
//   MUIA_ObjectID          isg  key of the settings store
//   MUIA_UserData          isg
//   MUIA_Parent            ..g
//   MUIA_ApplicationObject ..g
//   MUIA_WindowObject      ..g  the nearest window at or above
//   MUIM_Set, MUIM_NoNotifySet, MUIM_Get, MUIM_Notify, MUIM_KillNotify, MUIM_CallHook,
//   MUIM_FindUData (what the object owns, menu strips included)
#include "object.h"

#include <mui/BetterString_mcc.h>
#include <mui/NList_mcc.h>
#include <platform/view.h>

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// An action longer than this is a caller's mistake (a count taken from garbage).
const IPTR NotifyMaxActionWords = 64;

Object *ResolveTarget(Object *object, IPTR target)
{
    Object *found;
    if (target == MUIV_Notify_Self)
        found = object;
    else if (target == MUIV_Notify_Window)
        found = WindowOf(object);
    else if (target == MUIV_Notify_Application)
        found = ApplicationOf(object);
    else
        found = reinterpret_cast<Object *>(target);
    // A target disposed since the notification was made gets nothing.
    return found && IsLive(found) ? found : nullptr;
}

IPTR Notify_Notify(Object *object, Msg message)
{
    IPTR count = message[4];
    if (count == 0 || count > NotifyMaxActionWords)
        return FALSE;
    NotifyNode node;
    node.attribute = static_cast<ULONG>(message[1]);
    node.trigger = message[2];
    node.target = message[3];
    node.action.assign(message + 5, message + 5 + count);
    object->notify.nodes.push_back(std::move(node));
    return TRUE;
}

IPTR Notify_KillNotify(Object *object, ULONG attribute)
{
    bool any = false;
    for (NotifyNode &node : object->notify.nodes)
        if (node.attribute == attribute && !node.removed) {
            node.removed = true;
            any = true;
        }
    if (object->notify.firing == 0)
        std::erase_if(object->notify.nodes, [](const NotifyNode &node) { return node.removed; });
    return any;
}

IPTR Notify_CallHook(Object *object, Msg message)
{
    struct Hook *hook = reinterpret_cast<struct Hook *>(message[1]);
    return CallHookPkt(hook, object, message + 2);
}

IPTR Notify_Get(Object *object, ULONG attribute, IPTR *storage)
{
    IPTR value = 0;
    bool known = object->Get(attribute, &value);
    if (known && storage)
        *storage = value;
    return known;
}

// Whether the object kept what it was asked to store: texts are copied, so
// their words differ and the texts are compared.
bool StoredAsAsked(ULONG attribute, IPTR asked, IPTR stored)
{
    if (attribute != MUIA_String_Contents)
        return asked == stored;
    const char *wanted = reinterpret_cast<const char *>(asked);
    const char *kept = reinterpret_cast<const char *>(stored);
    return std::strcmp(wanted ? wanted : "", kept ? kept : "") == 0;
}

} // namespace

bool IsEventAttribute(ULONG attribute)
{
    return attribute == MUIA_Window_CloseRequest || attribute == MUIA_NList_DoubleClick
           || attribute == MUIA_Menuitem_Trigger || attribute == MUIA_String_Acknowledge;
}

bool SetOne(Object *object, ULONG attribute, IPTR value, bool notify, const View *origin)
{
    if (!object || object->disposed)
        return false;
    EnterFiring(); // a hook run by the set may dispose the object; keep its memory until we return
    IPTR asked = value;
    SetResult result = object->Set(attribute, value, false);
    if (result == SetResult::Changed && !object->disposed) {
        if (!origin || origin != CurrentView() || !StoredAsAsked(attribute, asked, value))
            CurrentView()->Changed(object, attribute, value);
        if (notify)
            Notify_Fire(object, attribute, value);
    }
    LeaveFiring();
    return result != SetResult::NotMine;
}

void Notify_Fire(Object *object, ULONG attribute, IPTR value)
{
    EnterFiring();
    object->notify.firing++;
    // By index: an action may add nodes to this very list.
    for (size_t i = 0; i < object->notify.nodes.size() && !object->disposed; ++i) {
        const NotifyNode &node = object->notify.nodes[i];
        if (node.attribute != attribute || node.running || node.removed)
            continue;
        if (node.trigger != MUIV_EveryTime && node.trigger != value)
            continue;
        Object *target = ResolveTarget(object, node.target);
        if (!target)
            continue;
        std::vector<IPTR> words = node.action;
        for (IPTR &word : words) {
            if (word == MUIV_TriggerValue)
                word = value;
            else if (word == MUIV_NotTriggerValue)
                word = value ? FALSE : TRUE;
        }
        words.push_back(0); // a method that reads one word too many finds a zero
        object->notify.nodes[i].running = true;
        DoMethodA(target, words.data());
        if (i < object->notify.nodes.size())
            object->notify.nodes[i].running = false;
    }
    if (--object->notify.firing == 0)
        std::erase_if(object->notify.nodes, [](const NotifyNode &node) { return node.removed; });
    LeaveFiring();
}

unsigned long DisabledEpoch = 1;

void Adopt(Object *parent, Object *child)
{
    if (child->family.parent)
        child->family.parent->Detach(child);
    ++DisabledEpoch;
    child->family.parent = parent;
    parent->family.children.push_back(child);
}

Object *WindowOf(Object *object)
{
    for (Object *at = object; at; at = at->family.parent)
        if (at->IsA(Kind::Window))
            return at;
    return nullptr;
}

// What an object owns (children, a window's menu strip) is searched in order, depth first.
static Object *Notify_FindUData(Object *object, IPTR userData)
{
    if (object->userData == userData)
        return object;
    std::vector<Object *> owned;
    object->Owned(owned);
    for (Object *child : owned)
        if (Object *found = Notify_FindUData(child, userData))
            return found;
    return nullptr;
}

Object *ApplicationOf(Object *object)
{
    for (Object *at = object; at; at = at->family.parent)
        if (at->IsA(Kind::Application))
            return at;
    return nullptr;
}

bool EffectivelyDisabled(Object *object)
{
    for (Object *at = object; at; at = at->family.parent)
        if (at->SelfDisabled())
            return true;
    return false;
}

bool EffectivelyHidden(Object *object)
{
    for (Object *at = object; at; at = at->family.parent)
        if (at->SelfHidden())
            return true;
    return false;
}

} // namespace platform

using namespace platform;

Object::Object() { RegisterLive(this); }

Object::~Object() = default;

IPTR Object::Dispatch(Msg message)
{
    switch (message[0]) {
    case MUIM_Set:
        return SetOne(this, static_cast<ULONG>(message[1]), message[2], true);
    case MUIM_NoNotifySet:
        return SetOne(this, static_cast<ULONG>(message[1]), message[2], false);
    case MUIM_Get:
        return Notify_Get(this, static_cast<ULONG>(message[1]), reinterpret_cast<IPTR *>(message[2]));
    case MUIM_Notify:
        return Notify_Notify(this, message);
    case MUIM_KillNotify:
        return Notify_KillNotify(this, static_cast<ULONG>(message[1]));
    case MUIM_CallHook:
        return Notify_CallHook(this, message);
    case MUIM_FindUData:
        return reinterpret_cast<IPTR>(Notify_FindUData(this, message[1]));
    default:
        return 0;
    }
}

SetResult Object::Set(ULONG attribute, IPTR &value, bool)
{
    switch (attribute) {
    case MUIA_ObjectID: {
        ULONG id = static_cast<ULONG>(value);
        if (id == objectId)
            return SetResult::Same;
        objectId = id;
        return SetResult::Changed;
    }
    case MUIA_UserData:
        if (value == userData)
            return SetResult::Same;
        userData = value;
        return SetResult::Changed;
    default:
        return SetResult::NotMine;
    }
}

bool Object::Get(ULONG attribute, IPTR *storage)
{
    switch (attribute) {
    case MUIA_ObjectID:
        *storage = objectId;
        return true;
    case MUIA_UserData:
        *storage = userData;
        return true;
    case MUIA_Parent:
        *storage = reinterpret_cast<IPTR>(family.parent);
        return true;
    case MUIA_ApplicationObject:
        *storage = reinterpret_cast<IPTR>(ApplicationOf(this));
        return true;
    case MUIA_WindowObject:
        *storage = reinterpret_cast<IPTR>(WindowOf(this));
        return true;
    default:
        return false;
    }
}

void Object::Owned(std::vector<Object *> &out) const
{
    out.insert(out.end(), family.children.begin(), family.children.end());
}

void Object::Detach(Object *child)
{
    std::erase(family.children, child);
    child->family.parent = nullptr;
    ++DisabledEpoch;
}
