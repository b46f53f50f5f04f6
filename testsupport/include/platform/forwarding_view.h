// A view that passes every call on to the view it wraps. Tests derive from it
// to watch or count what the model tells its view, overriding only those calls.
#pragma once

#include <platform/view.h>

namespace platform {

class ForwardingView : public View {
public:
    explicit ForwardingView(View *wrapped) : next(wrapped) {}
    void Created(struct Object *object) override { next->Created(object); }
    void Changed(struct Object *object, ULONG attribute, IPTR value) override { next->Changed(object, attribute, value); }
    void ListChanged(struct Object *list, ListChange change, LONG position, LONG count) override
    {
        next->ListChanged(list, change, position, count);
    }
    void Disposed(struct Object *object) override { next->Disposed(object); }
    ULONG Wait(ULONG mask) override { return next->Wait(mask); }
    LONG Request(struct Object *app, struct Object *window, CONST_STRPTR title, CONST_STRPTR gadgets,
                 CONST_STRPTR text) override
    {
        return next->Request(app, window, title, gadgets, text);
    }
    void Beep() override { next->Beep(); }
    void OpenConfigWindow(struct Object *app) override { next->OpenConfigWindow(app); }
    bool ConfigWindowOpen() override { return next->ConfigWindowOpen(); }
    void ShowKeys(struct Object *window) override { next->ShowKeys(window); }
    void Pump() override { next->Pump(); }

protected:
    View *next;
};

} // namespace platform
