// Objects' life: the class registry behind MUI_NewObjectA, disposal of whole
// trees, the live set that tests count, and the generic entry points
// (DoMethodA, GetAttr, SetAttrsA) with the tree-inspection calls.
// Start at platform::NewObject and DisposeTree.
#include "layer.h"
#include "object.h"

#include <mui/BetterString_mcc.h>
#include <mui/Chart_mcc.h>
#include <mui/NList_mcc.h>
#include <platform/inspect.h>
#include <platform/view.h>

#include <cstring>
#include <unordered_set>

namespace platform {

std::unordered_set<Object *> LiveSet;

namespace {

struct ClassEntry {
    const char *name;
    ObjectMaker make;
};

const ClassEntry Classes[] = {
    {MUIC_Application, MakeApplication}, {MUIC_Window, MakeWindow},       {MUIC_Aboutmui, MakeAboutmui},
    {MUIC_Group, MakeGroup},             {MUIC_Text, MakeText},           {MUIC_BetterString, MakeString},
    {MUIC_NList, MakeNList},             {MUIC_NListview, MakeNListview}, {MUIC_Menustrip, MakeMenustrip},
    {MUIC_Menu, MakeMenu},               {MUIC_Menuitem, MakeMenuitem},   {MUIC_Chart, MakeChart},
};

Object *LastLive = nullptr; // the object IsLive found last; cleared when it goes
std::vector<Object *> Graveyard; // disposed while a notification ran

void Bury(Object *object)
{
    if (FiringDepth > 0) {
        Graveyard.push_back(object);
        GraveyardFull = true;
    }
    else
        delete object;
}

// `object` is already out of its parent. Children go first, as the view expects.
void DisposeTree(Object *object)
{
    std::vector<Object *> owned;
    object->Owned(owned);
    for (Object *child : owned) {
        child->family.parent = nullptr;
        ++DisabledEpoch;
        DisposeTree(child);
    }
    object->family.children.clear();
    Input_Forget(object);
    if (object->reported)
        CurrentView()->Disposed(object);
    LiveSet.erase(object);
    if (LastLive == object)
        LastLive = nullptr;
    object->disposed = true;
    Bury(object);
}

} // namespace

bool IsLive(Object *object)
{
    // Every DoMethod asks this; a run of calls on one object (a list being filled)
    // skips the hash lookup.
    if (object && object == LastLive)
        return true;
    if (!object || LiveSet.count(object) == 0)
        return false;
    LastLive = object;
    return true;
}

void RegisterLive(Object *object) { LiveSet.insert(object); }

std::vector<Object *> LiveRoots()
{
    std::vector<Object *> roots;
    for (Object *object : LiveSet)
        if (!object->family.parent)
            roots.push_back(object);
    return roots;
}

int FiringDepth = 0;
bool GraveyardFull = false;

void FreeTheBuried()
{
    std::vector<Object *> dead;
    dead.swap(Graveyard);
    GraveyardFull = false;
    for (Object *object : dead)
        delete object;
}

const struct TagItem *NextTag(const struct TagItem *&cursor)
{
    while (cursor) {
        const struct TagItem *item = cursor;
        switch (item->ti_Tag) {
        case TAG_DONE:
            cursor = nullptr;
            return nullptr;
        case TAG_IGNORE:
            ++cursor;
            break;
        case TAG_MORE:
            cursor = reinterpret_cast<const struct TagItem *>(item->ti_Data);
            break;
        case TAG_SKIP:
            cursor += 1 + item->ti_Data;
            break;
        default:
            ++cursor;
            return item;
        }
    }
    return nullptr;
}

namespace {
bool OwnFinishObject(Object *object, CONST_STRPTR) { return object->Finish(); }
} // namespace

constinit FinishObjectEntry *FinishObjectVector = OwnFinishObject;

Object *NewObject(CONST_STRPTR className, const struct TagItem *tags)
{
    if (!className)
        return nullptr;
    ObjectMaker make = nullptr;
    for (const ClassEntry &entry : Classes)
        if (std::strcmp(entry.name, className) == 0)
            make = entry.make;
    if (!make)
        return nullptr;
    Object *object = make();
    EnterFiring();
    for (const struct TagItem *cursor = tags, *tag; (tag = NextTag(cursor));) {
        IPTR value = tag->ti_Data;
        object->Set(static_cast<ULONG>(tag->ti_Tag), value, true);
    }
    bool ok = FinishObjectVector(object, className);
    if (!ok) {
        // Nothing is left behind: the children it took go with it.
        if (object->family.parent)
            object->family.parent->Detach(object);
        DisposeTree(object);
        object = nullptr;
    } else {
        object->reported = true;
        CurrentView()->Created(object);
    }
    LeaveFiring();
    return object;
}

void ResetObjects()
{
    // Bounded: every pass disposes at least one root, and roots only get fewer.
    for (std::vector<Object *> roots = LiveRoots(); !roots.empty(); roots = LiveRoots())
        for (Object *root : roots)
            if (IsLive(root))
                MUI_DisposeObject(root);
}

} // namespace platform

using namespace platform;

struct Object *MUI_NewObjectA(CONST_STRPTR className, const struct TagItem *tags)
{
    return NewObject(className, tags);
}

void MUI_DisposeObject(struct Object *object)
{
    // Unknown or already disposed objects are ignored rather than freed twice.
    if (!IsLive(object))
        return;
    EnterFiring();
    Object *window = WindowOf(object);
    if (window && window != object)
        Window_Forget(window, object);
    // Disposing a child still inside its parent is the caller's slip: detach it first.
    if (object->family.parent)
        object->family.parent->Detach(object);
    DisposeTree(object);
    LeaveFiring();
}

IPTR DoMethodA(struct Object *object, Msg message)
{
    if (!IsLive(object) || !message)
        return 0;
    EnterFiring();
    IPTR result = object->Dispatch(message);
    LeaveFiring();
    return result;
}

ULONG GetAttr(ULONG attribute, struct Object *object, IPTR *storage)
{
    if (!IsLive(object))
        return FALSE;
    IPTR value = 0;
    if (!object->Get(attribute, &value))
        return FALSE;
    if (storage)
        *storage = value;
    return TRUE;
}

ULONG SetAttrsA(struct Object *object, const struct TagItem *tags)
{
    if (!IsLive(object))
        return 0;
    ULONG taken = 0;
    EnterFiring();
    for (const struct TagItem *cursor = tags, *tag; (tag = NextTag(cursor)) && !object->disposed;)
        if (SetOne(object, static_cast<ULONG>(tag->ti_Tag), tag->ti_Data, true))
            ++taken;
    LeaveFiring();
    return taken;
}

CONST_STRPTR Platform_ClassName(struct Object *object) { return IsLive(object) ? object->ClassName() : nullptr; }

platform::Kind platform::KindOf(struct Object *object)
{
    return IsLive(object) ? object->GetKind() : Kind::Notify;
}

struct Object *Platform_Parent(struct Object *object) { return IsLive(object) ? object->family.parent : nullptr; }

LONG Platform_ChildCount(struct Object *object)
{
    return IsLive(object) ? static_cast<LONG>(object->family.children.size()) : 0;
}

struct Object *Platform_Child(struct Object *object, LONG index)
{
    if (!IsLive(object) || index < 0 || static_cast<size_t>(index) >= object->family.children.size())
        return nullptr;
    return object->family.children[index];
}
