// Area.mui: what every visible object has (frames, disabling, keys, buttons).
// Group, Text, BetterString, NList and NListview derive from it; area.cpp
// holds the code and the attribute list.
#pragma once

#include "object.h"

namespace platform {

struct AreaData {
    bool disabled = false;
    bool showMe = true;
    IPTR frame = MUIV_Frame_None;
    IPTR background = 0;
    IPTR font = static_cast<IPTR>(MUIV_Font_Inherit);
    CONST_STRPTR shortHelp = nullptr; // kept by reference, as the toolkit does
    bool cycleChain = false;
    LONG controlChar = 0;
    IPTR inputMode = MUIV_InputMode_None;
    bool pressed = false;
    bool selected = false;
    LONG weight = 100;
    bool framePhantomHoriz = false;
};

class AreaObject : public Object {
public:
    const char *ClassName() const override { return "Area.mui"; }
    Kind GetKind() const override { return Kind::Area; }
    bool IsA(Kind kind) const override { return kind == Kind::Area || Object::IsA(kind); }
    SetResult Set(ULONG attribute, IPTR &value, bool initial) override;
    bool Get(ULONG attribute, IPTR *storage) override;
    bool SelfDisabled() const override { return area.disabled; }
    bool SelfHidden() const override { return !area.showMe; }

    AreaData area;
};

} // namespace platform
