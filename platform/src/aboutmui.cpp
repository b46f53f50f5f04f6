// Aboutmui.mui: the toolkit's own "about" window. It brings its contents
// itself (no root object), belongs to the application it is given (which
// lists it among its windows and disposes it), and fails without one. No
// program listens to its close gadget, so a close request closes it.
//   MUIA_Aboutmui_Application i.g  Object*, the application
//   (and every Window.mui attribute; the title is "About MUI" unless set)
#include "window.h"

namespace platform {
namespace {

const char AboutmuiTitle[] = "About MUI";

struct AboutmuiData {
    Object *application = nullptr;
};

class AboutmuiObject : public WindowObject {
public:
    AboutmuiObject() { WindowObject::data.title = AboutmuiTitle; }
    const char *ClassName() const override { return MUIC_Aboutmui; }
    Kind GetKind() const override { return Kind::Aboutmui; }
    bool IsA(Kind kind) const override { return kind == Kind::Aboutmui || WindowObject::IsA(kind); }
    bool NeedsRoot() const override { return false; }
    SetResult Set(ULONG attribute, IPTR &value, bool initial) override;
    bool Get(ULONG attribute, IPTR *storage) override;
    bool Finish() override;

    AboutmuiData about;
};

SetResult AboutmuiObject::Set(ULONG attribute, IPTR &value, bool initial)
{
    if (attribute == MUIA_Aboutmui_Application) {
        if (!initial)
            return SetResult::NotMine;
        about.application = reinterpret_cast<Object *>(value);
        return SetResult::Changed;
    }
    return WindowObject::Set(attribute, value, initial);
}

bool AboutmuiObject::Get(ULONG attribute, IPTR *storage)
{
    if (attribute == MUIA_Aboutmui_Application) {
        *storage = reinterpret_cast<IPTR>(about.application);
        return true;
    }
    return WindowObject::Get(attribute, storage);
}

bool AboutmuiObject::Finish()
{
    Object *app = about.application;
    if (!app || !IsLive(app) || !app->IsA(Kind::Application) || !WindowObject::Finish())
        return false;
    Adopt(app, this);
    NotifyNode closes;
    closes.attribute = MUIA_Window_CloseRequest;
    closes.trigger = TRUE;
    closes.target = MUIV_Notify_Self;
    closes.action = {MUIM_Set, MUIA_Window_Open, FALSE};
    notify.nodes.push_back(std::move(closes));
    return true;
}

} // namespace

Object *MakeAboutmui() { return new AboutmuiObject; }

} // namespace platform
