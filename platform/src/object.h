// The object model's insides, shared by the class files of this folder.
// Object is the root class (Notify.mui, notify.cpp): family links, notification
// and the three virtual entry points every class overrides and hands on to its
// superclass: Dispatch (methods), Set and Get (one attribute each).
// SetOne is the one road by which an attribute changes after creation: it
// stores, tells the view, and fires notifications. Start reading at SetOne.
#pragma once

#include <libraries/mui.h>
#include <platform/kind.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace platform {

class View;

// What a class did with one attribute.
enum class SetResult {
    NotMine,  // the class does not know it (the superclass is asked next)
    Same,     // stored value unchanged: nothing is reported or fired
    Changed,  // stored and changed (event attributes always answer Changed)
};

struct NotifyNode {
    ULONG attribute;
    IPTR trigger;               // a value or MUIV_EveryTime
    IPTR target;                // an object or MUIV_Notify_Self/Window/Application
    std::vector<IPTR> action;   // method and arguments, MUIV_TriggerValue unreplaced
    bool running = false;       // its action is on the stack: a loop back to it stops here
    bool removed = false;       // killed while firing; swept when firing ends
};

struct NotifyData {
    std::vector<NotifyNode> nodes;
    int firing = 0; // nesting depth of Notify_Fire on this object
};

struct FamilyData {
    struct ::Object *parent = nullptr;
    std::vector<struct ::Object *> children; // group children, window root, app windows, menus
};

} // namespace platform

struct Object {
    Object();
    virtual ~Object();
    Object(const Object &) = delete;
    Object &operator=(const Object &) = delete;

    virtual const char *ClassName() const { return "Notify.mui"; }
    virtual platform::Kind GetKind() const { return platform::Kind::Notify; }
    virtual bool IsA(platform::Kind kind) const { return kind == platform::Kind::Notify; }

    // Methods; what a class does not handle goes to its superclass.
    virtual IPTR Dispatch(Msg message);
    // One attribute; `initial` while the creation tags are applied (i-only ones allowed).
    // A class may adjust `value` to what it stored (clamped, normalised).
    virtual platform::SetResult Set(ULONG attribute, IPTR &value, bool initial);
    virtual bool Get(ULONG attribute, IPTR *storage);
    // After the creation tags: false fails the creation (the object and what it took are disposed).
    virtual bool Finish() { return !failed; }
    // Everything this object disposes with itself, in order (children and e.g. a menu strip).
    virtual void Owned(std::vector<Object *> &out) const;
    // Takes `child` out of this object without disposing it.
    virtual void Detach(Object *child);
    virtual bool SelfDisabled() const { return false; }
    virtual bool SelfHidden() const { return false; }
    // The object went from effectively disabled to enabled (self or an ancestor).
    virtual void Reenabled() {}

    platform::FamilyData family;
    platform::NotifyData notify;
    ULONG objectId = 0;
    IPTR userData = 0;
    bool failed = false;   // a creation tag was refused (e.g. a null child)
    bool reported = false; // the view was told it exists
    bool disposed = false; // gone; memory is kept until the outermost firing returns
};

namespace platform {

// ---- the road of every attribute change (notify.cpp)
// Stores one attribute; on a change tells the view and, with `notify`, fires
// the notifications on it. Returns false when no class of the object knows it.
// A change asked for by the view `origin` is not told to that view, unless
// the object stored something other than it was given (a text cut short).
bool SetOne(Object *object, ULONG attribute, IPTR value, bool notify, const View *origin = nullptr);
// Fires the notifications on `attribute` for the new `value`.
void Notify_Fire(Object *object, ULONG attribute, IPTR value);
// Attributes that fire on every set, changed or not.
bool IsEventAttribute(ULONG attribute);

// ---- family (notify.cpp)
// Makes `child` the last (or given) child of `parent`, taking it out of a previous parent.
void Adopt(Object *parent, Object *child);
Object *WindowOf(Object *object);      // the nearest window at or above
Object *ApplicationOf(Object *object); // the application above
bool EffectivelyDisabled(Object *object);
// Moves on whenever a parent link or a disabled state changes, so that an
// answer of EffectivelyDisabled kept with it is known to be stale.
extern unsigned long DisabledEpoch;
bool EffectivelyHidden(Object *object);
// Depth-first, parent before children; `visit` returns false to stop.
template <class F> bool WalkTree(Object *object, F &&visit)
{
    if (!visit(object))
        return false;
    for (size_t i = 0; i < object->family.children.size(); ++i)
        if (!WalkTree(object->family.children[i], visit))
            return false;
    return true;
}

// ---- life (object.cpp)
// Every object made and not yet disposed; only RegisterLive and disposal change it.
extern std::unordered_set<Object *> LiveSet;
bool IsLive(Object *object);
void RegisterLive(Object *object);
// Creates an object of a registered class and applies the tags; null on failure.
Object *NewObject(CONST_STRPTR className, const struct TagItem *tags);
// The next real tag of a list (TAG_MORE, TAG_SKIP, TAG_IGNORE followed); null at the end.
const struct TagItem *NextTag(const struct TagItem *&cursor);
// Every live object without a parent (Platform_Reset disposes them).
std::vector<Object *> LiveRoots();
// Holds freed memory back while a notification runs, so a disposal from
// inside an action never pulls an object from under its caller.
// Inline, as every DoMethod passes through them.
extern int FiringDepth;
extern bool GraveyardFull; // objects wait to be freed
void FreeTheBuried();
inline void EnterFiring() { ++FiringDepth; }
inline void LeaveFiring()
{
    if (--FiringDepth == 0 && GraveyardFull)
        FreeTheBuried();
}

// ---- class registry: each class file gives a maker
typedef Object *(*ObjectMaker)();
Object *MakeApplication();
Object *MakeWindow();
Object *MakeAboutmui();
Object *MakeGroup();
Object *MakeText();
Object *MakeString();
Object *MakeNList();
Object *MakeNListview();
Object *MakeMenustrip();
Object *MakeMenu();
Object *MakeMenuitem();
Object *MakeChart();

// ---- what one class offers the others
// application.cpp: the application above `object` sleeps (MUIA_Application_Sleep).
bool Application_Sleeping(Object *object);
// window.cpp: the Tab order (explicit chain, or tree order of MUIA_CycleChain objects).
void Window_Chain(Object *window, std::vector<Object *> &chain);
// window.cpp: the usable object of the Tab order after `from` (step 1) or
// before it (step -1); the first or the last when `from` is not in it.
Object *Window_Next(Object *window, Object *from, int step);
// window.cpp: forget objects that are going (active object, default object, explicit chain).
void Window_Forget(Object *window, Object *going);
// menustrip.cpp: the enabled item with this command key (case-insensitive), or null.
Object *Menustrip_FindShortcut(Object *strip, LONG key);
Object *Menustrip_FindTitle(Object *strip, CONST_STRPTR title);
// string.cpp: the field's own text.
const char *String_Text(Object *field);
// nlist.cpp: the list inside a listview, or the list itself; null for others.
Object *List_Of(Object *object);
// area.cpp: the button an input acts on (the object itself, or the one button
// of a one-child group); null when it is none.
Object *Area_Button(Object *object);

} // namespace platform
