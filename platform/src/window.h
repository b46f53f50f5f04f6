// Window.mui's record, shared with Aboutmui.mui (a window of its own kind).
// window.cpp holds the code and the attribute list.
#pragma once

#include "object.h"

#include <vector>

namespace platform {

struct WindowData {
    CONST_STRPTR title = nullptr; // the caller's buffer itself
    ULONG id = 0;
    Object *menustrip = nullptr;  // owned, but not among the children
    bool open = false;
    bool closeRequest = false;
    Object *activeObject = nullptr;
    Object *defaultObject = nullptr;
    bool explicitChain = false; // MUIM_Window_SetCycleChain was used
    std::vector<Object *> chain;
};

class WindowObject : public Object {
public:
    const char *ClassName() const override { return MUIC_Window; }
    Kind GetKind() const override { return Kind::Window; }
    bool IsA(Kind kind) const override { return kind == Kind::Window || Object::IsA(kind); }
    IPTR Dispatch(Msg message) override;
    SetResult Set(ULONG attribute, IPTR &value, bool initial) override;
    bool Get(ULONG attribute, IPTR *storage) override;
    bool Finish() override;
    void Owned(std::vector<Object *> &out) const override;
    void Detach(Object *child) override;
    // A window of the toolkit's own (Aboutmui) brings its contents itself.
    virtual bool NeedsRoot() const { return true; }

    WindowData data;
};

} // namespace platform
