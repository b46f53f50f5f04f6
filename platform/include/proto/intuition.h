// intuition.library: object attributes, the display beep, and call hooks.
// A hook is entered through h_Entry, which points at an EmulLibEntry trap
// descriptor (TRAP_LIB); its gate routine gets hook record, object and message,
// in that order, and usually calls the handler kept in h_SubEntry.
#pragma once

#include <exec/types.h>

struct Hook;
typedef IPTR (*HOOKFUNC)(struct Hook *hook, APTR object, APTR message);

struct MinNode {
    struct MinNode *mln_Succ;
    struct MinNode *mln_Pred;
};

struct Hook {
    struct MinNode h_MinNode;
    HOOKFUNC h_Entry;    // points at an EmulLibEntry, cast to HOOKFUNC
    HOOKFUNC h_SubEntry; // the handler the gate routine calls
    APTR h_Data;
};

// Trap descriptor for native code: the trap word, an extension word and the gate routine.
#define TRAP_LIB 0xFF00
struct EmulLibEntry {
    UWORD Trap;
    UWORD Extension;
    IPTR (*Func)(struct Hook *hook, APTR object, APTR message);
};

// Calls a hook the way the toolkit does: through h_Entry's trap descriptor.
// A hook whose h_Entry is not a TRAP_LIB descriptor is not called; the result is 0.
IPTR CallHookPkt(struct Hook *hook, APTR object, APTR message);

struct Screen;

// Reads one attribute into *storage; returns TRUE when the object knows it.
ULONG GetAttr(ULONG attribute, struct Object *object, IPTR *storage);
// Sets attributes from a tag list; returns how many the object took.
ULONG SetAttrsA(struct Object *object, const struct TagItem *tags);
template <class... A> ULONG SetAttrs(struct Object *object, A... tags)
{
    IPTR list[] = {ToIptr(tags)..., TAG_DONE, 0}; // a closing pair even if the caller forgot it
    return SetAttrsA(object, reinterpret_cast<const struct TagItem *>(list));
}
// Flashes (or sounds) the screen; null means every screen.
void DisplayBeep(struct Screen *screen);
