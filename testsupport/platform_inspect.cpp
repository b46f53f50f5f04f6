// What only tests look at in the object model: menu items by label, a
// window's cycle chain, the notifications an object carries, the live
// objects, and Input_Flush. They read the layer's private records.
#include "layer.h"
#include "object.h"
#include "window.h"

#include <platform/testing.h>

#include <vector>

using namespace platform;

struct Object *Platform_FindMenuItem(struct Object *window, CONST_STRPTR label)
{
    if (!IsLive(window) || !window->IsA(Kind::Window))
        return nullptr;
    return Menustrip_FindTitle(static_cast<WindowObject *>(window)->data.menustrip, label);
}

LONG Platform_CycleChain(struct Object *window, struct Object **chain, LONG max)
{
    std::vector<Object *> found;
    if (IsLive(window))
        Window_Chain(window, found);
    for (LONG i = 0; chain && i < max && static_cast<size_t>(i) < found.size(); ++i)
        chain[i] = found[i];
    return static_cast<LONG>(found.size());
}

LONG Platform_NotifyCount(struct Object *object)
{
    if (!IsLive(object))
        return 0;
    LONG count = 0;
    for (const NotifyNode &node : object->notify.nodes)
        if (!node.removed)
            ++count;
    return count;
}

BOOL Platform_Notification(struct Object *object, LONG index, struct PlatformNotification *out)
{
    if (!IsLive(object) || !out || index < 0)
        return FALSE;
    for (const NotifyNode &node : object->notify.nodes) {
        if (node.removed || index-- > 0)
            continue;
        out->attribute = node.attribute;
        out->trigger = node.trigger;
        out->target = node.target;
        out->words = static_cast<LONG>(node.action.size());
        out->action = node.action.data();
        return TRUE;
    }
    return FALSE;
}

LONG Platform_LiveObjects(void) { return static_cast<LONG>(LiveSet.size()); }

void Input_Flush(void) { Input_ApplyQueued(); }
