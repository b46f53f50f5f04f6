// Window.mui: a window with one root object and maybe a menu strip. The close
// gadget only sets MUIA_Window_CloseRequest; the program decides what happens.
// The Tab order is the tree order of objects with MUIA_CycleChain, unless
// MUIM_Window_SetCycleChain gave one. Opening a window leaves no object active.
//   MUIA_Window_Title         isg  the caller's buffer itself; every set is reported, same buffer or not
//   MUIA_Window_ID            i.g  ULONG
//   MUIA_Window_Menustrip     i.g  Object* (null fails the window)
//   MUIA_Window_RootObject    i.g  Object* (null or missing fails the window)
//   MUIA_Window_Open          isg  BOOL
//   MUIA_Window_CloseRequest  ..g  BOOL, an event: fires on every set
//   MUIA_Window_ActiveObject  isg  Object* in this window, null, or MUIV_Window_ActiveObject_Next/Prev
//   MUIA_Window_DefaultObject isg  Object*
//   MUIM_Window_SetCycleChain (Object *..., null)
#include "window.h"

#include <algorithm>

namespace platform {
namespace {

// More than this many objects in one chain means the caller forgot the null end.
const size_t WindowMaxChain = 4096;

bool Inside(Object *object, Object *ancestor)
{
    for (Object *at = object; at; at = at->family.parent)
        if (at == ancestor)
            return true;
    return false;
}

Object *Window_Root(WindowObject *window)
{
    return window->family.children.empty() ? nullptr : window->family.children[0];
}

SetResult Window_SetActive(WindowObject *window, IPTR &value)
{
    Object *next;
    if (value == MUIV_Window_ActiveObject_Next)
        next = Window_Next(window, window->data.activeObject, 1);
    else if (value == MUIV_Window_ActiveObject_Prev)
        next = Window_Next(window, window->data.activeObject, -1);
    else
        next = reinterpret_cast<Object *>(value);
    // Only an object of this window's tree can take the focus.
    if (next && (!IsLive(next) || !Inside(next, Window_Root(window))))
        return SetResult::Same;
    value = reinterpret_cast<IPTR>(next);
    if (next == window->data.activeObject)
        return SetResult::Same;
    window->data.activeObject = next;
    return SetResult::Changed;
}

SetResult Window_SetOpen(WindowObject *window, IPTR &value, bool initial)
{
    bool open = value != 0;
    value = open ? TRUE : FALSE;
    if (open == window->data.open)
        return SetResult::Same;
    window->data.open = open;
    if (open && window->data.activeObject) {
        if (initial)
            window->data.activeObject = nullptr;
        else
            SetOne(window, MUIA_Window_ActiveObject, 0, true);
    }
    return SetResult::Changed;
}

SetResult Window_SetRoot(WindowObject *window, IPTR value, bool initial)
{
    if (!initial)
        return SetResult::NotMine;
    Object *root = reinterpret_cast<Object *>(value);
    if (!root || !IsLive(root)) {
        window->failed = true;
        return SetResult::Changed;
    }
    Adopt(window, root);
    if (window->family.children.size() > 1)
        window->failed = true; // two roots: refuse rather than guess
    return SetResult::Changed;
}

SetResult Window_SetMenustrip(WindowObject *window, IPTR value, bool initial)
{
    if (!initial)
        return SetResult::NotMine;
    Object *strip = reinterpret_cast<Object *>(value);
    if (!strip || !IsLive(strip) || window->data.menustrip) {
        window->failed = true;
        if (strip && IsLive(strip) && strip != window->data.menustrip)
            Adopt(window, strip); // so that the failure disposes it too
        return SetResult::Changed;
    }
    if (strip->family.parent)
        strip->family.parent->Detach(strip);
    strip->family.parent = window;
    window->data.menustrip = strip;
    return SetResult::Changed;
}

IPTR Window_SetCycleChain(WindowObject *window, Msg message)
{
    window->data.chain.clear();
    for (size_t i = 1; message[i] && window->data.chain.size() < WindowMaxChain; ++i) {
        Object *object = reinterpret_cast<Object *>(message[i]);
        if (IsLive(object) && Inside(object, Window_Root(window)))
            window->data.chain.push_back(object);
    }
    window->data.explicitChain = true;
    return TRUE;
}

} // namespace

IPTR WindowObject::Dispatch(Msg message)
{
    switch (message[0]) {
    case MUIM_Window_SetCycleChain:
        return Window_SetCycleChain(this, message);
    default:
        return Object::Dispatch(message);
    }
}

SetResult WindowObject::Set(ULONG attribute, IPTR &value, bool initial)
{
    switch (attribute) {
    case MUIA_Window_Title:
        data.title = reinterpret_cast<CONST_STRPTR>(value);
        return SetResult::Changed; // the buffer may hold a new text even when the pointer is the same
    case MUIA_Window_ID:
        data.id = static_cast<ULONG>(value);
        return SetResult::Changed;
    case MUIA_Window_Menustrip:
        return Window_SetMenustrip(this, value, initial);
    case MUIA_Window_RootObject:
        return Window_SetRoot(this, value, initial);
    case MUIA_Window_Open:
        return Window_SetOpen(this, value, initial);
    case MUIA_Window_CloseRequest:
        value = value ? TRUE : FALSE;
        data.closeRequest = value != 0;
        return SetResult::Changed;
    case MUIA_Window_ActiveObject:
        return Window_SetActive(this, value);
    case MUIA_Window_DefaultObject:
        if (data.defaultObject == reinterpret_cast<Object *>(value))
            return SetResult::Same;
        data.defaultObject = reinterpret_cast<Object *>(value);
        return SetResult::Changed;
    default:
        return Object::Set(attribute, value, initial);
    }
}

bool WindowObject::Get(ULONG attribute, IPTR *storage)
{
    switch (attribute) {
    case MUIA_Window_Title: *storage = reinterpret_cast<IPTR>(data.title); return true;
    case MUIA_Window_ID: *storage = data.id; return true;
    case MUIA_Window_Menustrip: *storage = reinterpret_cast<IPTR>(data.menustrip); return true;
    case MUIA_Window_RootObject: *storage = reinterpret_cast<IPTR>(Window_Root(this)); return true;
    case MUIA_Window_Open: *storage = data.open; return true;
    case MUIA_Window_CloseRequest: *storage = data.closeRequest; return true;
    case MUIA_Window_ActiveObject: *storage = reinterpret_cast<IPTR>(data.activeObject); return true;
    case MUIA_Window_DefaultObject: *storage = reinterpret_cast<IPTR>(data.defaultObject); return true;
    default: return Object::Get(attribute, storage);
    }
}

bool WindowObject::Finish()
{
    if (NeedsRoot() && family.children.empty())
        return false;
    return Object::Finish();
}

void WindowObject::Owned(std::vector<Object *> &out) const
{
    Object::Owned(out);
    if (data.menustrip)
        out.push_back(data.menustrip);
}

void WindowObject::Detach(Object *child)
{
    if (child == data.menustrip) {
        data.menustrip = nullptr;
        child->family.parent = nullptr;
        return;
    }
    Object::Detach(child);
}

Object *MakeWindow() { return new WindowObject; }

void Window_Chain(Object *object, std::vector<Object *> &chain)
{
    chain.clear();
    if (!object || !object->IsA(Kind::Window))
        return;
    WindowObject *window = static_cast<WindowObject *>(object);
    if (window->data.explicitChain) {
        chain = window->data.chain;
        return;
    }
    if (Object *root = Window_Root(window))
        WalkTree(root, [&](Object *o) {
            IPTR flag = 0;
            if (o->Get(MUIA_CycleChain, &flag) && flag)
                chain.push_back(o);
            return true;
        });
}

// The next usable object of the chain after `from` (backwards with step -1).
Object *Window_Next(Object *window, Object *from, int step)
{
    std::vector<Object *> chain;
    Window_Chain(window, chain);
    std::erase_if(chain, [](Object *o) { return EffectivelyDisabled(o) || EffectivelyHidden(o); });
    if (chain.empty())
        return nullptr;
    auto at = std::find(chain.begin(), chain.end(), from);
    if (at == chain.end())
        return step > 0 ? chain.front() : chain.back();
    long index = (at - chain.begin()) + step;
    long size = static_cast<long>(chain.size());
    return chain[((index % size) + size) % size];
}

void Window_Forget(Object *object, Object *going)
{
    WindowObject *window = static_cast<WindowObject *>(object);
    std::erase_if(window->data.chain, [&](Object *o) { return Inside(o, going); });
    if (Inside(window->data.defaultObject, going))
        window->data.defaultObject = nullptr;
    if (Inside(window->data.activeObject, going))
        SetOne(window, MUIA_Window_ActiveObject, 0, false);
}

} // namespace platform
