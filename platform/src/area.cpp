// Area.mui: the attributes every visible object carries. Disabling an object
// greys out its children too (EffectivelyDisabled walks the ancestors); when
// that ends, every object below that is enabled again is told (lists redraw).
//   MUIA_Disabled          isg  BOOL
//   MUIA_ShowMe            isg  BOOL, TRUE at start
//   MUIA_Frame             isg  MUIV_Frame_*
//   MUIA_FramePhantomHoriz isg  BOOL (labels lined up with framed fields)
//   MUIA_Background        isg  MUII_*
//   MUIA_Font              isg  MUIV_Font_*
//   MUIA_ShortHelp         isg  text, kept by reference
//   MUIA_CycleChain        isg  BOOL
//   MUIA_ControlChar       isg  char
//   MUIA_InputMode         isg  MUIV_InputMode_*
//   MUIA_Pressed           isg  BOOL (the input functions set it)
//   MUIA_Selected          isg  BOOL
//   MUIA_Weight            isg  LONG
#include "area.h"

namespace platform {
namespace {

template <class T> SetResult Store(T &field, T value)
{
    if (field == value)
        return SetResult::Same;
    field = value;
    return SetResult::Changed;
}

SetResult StoreBool(bool &field, IPTR &value)
{
    value = value ? TRUE : FALSE;
    return Store(field, value != 0);
}

SetResult Area_SetDisabled(AreaObject *object, IPTR &value, bool initial)
{
    bool disable = value != 0;
    value = disable ? TRUE : FALSE;
    if (object->area.disabled == disable)
        return SetResult::Same;
    std::vector<Object *> waking;
    if (!disable && !initial)
        WalkTree(object, [&](Object *below) {
            if (EffectivelyDisabled(below))
                waking.push_back(below);
            return true;
        });
    object->area.disabled = disable;
    ++DisabledEpoch;
    for (Object *below : waking)
        if (!below->disposed && !EffectivelyDisabled(below))
            below->Reenabled();
    return SetResult::Changed;
}

} // namespace

SetResult AreaObject::Set(ULONG attribute, IPTR &value, bool initial)
{
    switch (attribute) {
    case MUIA_Disabled:
        return Area_SetDisabled(this, value, initial);
    case MUIA_ShowMe:
        return StoreBool(area.showMe, value);
    case MUIA_Frame:
        return Store(area.frame, value);
    case MUIA_FramePhantomHoriz:
        return StoreBool(area.framePhantomHoriz, value);
    case MUIA_Background:
        return Store(area.background, value);
    case MUIA_Font:
        return Store(area.font, value);
    case MUIA_ShortHelp:
        return Store(area.shortHelp, reinterpret_cast<CONST_STRPTR>(value));
    case MUIA_CycleChain:
        return StoreBool(area.cycleChain, value);
    case MUIA_ControlChar:
        return Store(area.controlChar, static_cast<LONG>(value));
    case MUIA_InputMode:
        return Store(area.inputMode, value);
    case MUIA_Pressed:
        return StoreBool(area.pressed, value);
    case MUIA_Selected:
        return StoreBool(area.selected, value);
    case MUIA_Weight:
        return Store(area.weight, static_cast<LONG>(value));
    default:
        return Object::Set(attribute, value, initial);
    }
}

bool AreaObject::Get(ULONG attribute, IPTR *storage)
{
    switch (attribute) {
    case MUIA_Disabled: *storage = area.disabled; return true;
    case MUIA_ShowMe: *storage = area.showMe; return true;
    case MUIA_Frame: *storage = area.frame; return true;
    case MUIA_FramePhantomHoriz: *storage = area.framePhantomHoriz; return true;
    case MUIA_Background: *storage = area.background; return true;
    case MUIA_Font: *storage = area.font; return true;
    case MUIA_ShortHelp: *storage = reinterpret_cast<IPTR>(area.shortHelp); return true;
    case MUIA_CycleChain: *storage = area.cycleChain; return true;
    case MUIA_ControlChar: *storage = static_cast<IPTR>(area.controlChar); return true;
    case MUIA_InputMode: *storage = area.inputMode; return true;
    case MUIA_Pressed: *storage = area.pressed; return true;
    case MUIA_Selected: *storage = area.selected; return true;
    case MUIA_Weight: *storage = static_cast<IPTR>(static_cast<SIPTR>(area.weight)); return true;
    default: return Object::Get(attribute, storage);
    }
}

namespace {
bool IsButton(Object *object)
{
    return object && object->IsA(Kind::Area)
           && static_cast<AreaObject *>(object)->area.inputMode == MUIV_InputMode_RelVerify;
}
} // namespace

Object *Area_Button(Object *object)
{
    if (IsButton(object))
        return object;
    // A group in the cycle chain that holds one button stands for that button.
    if (object && object->IsA(Kind::Group) && object->family.children.size() == 1
        && IsButton(object->family.children[0]))
        return object->family.children[0];
    return nullptr;
}

} // namespace platform
