// What a view shows for each object: the model's kind, with a Text split
// into a label and a button by whether it takes input. Also the few
// questions about objects that every rule below asks (the list of a
// listview, hidden, a dialog window).
#include "attr.h"

#include <libraries/mui.h>
#include <mui/NList_mcc.h>
#include <platform/inspect.h>
#include <platform/present.h>

namespace platform::present {

namespace {

struct KindView {
    Kind kind;
    ViewKind shows;
};

// Text is missing: a label or a button, by its input mode.
const KindView Shown[] = {
    {Kind::Application, ViewKind::Application}, {Kind::Window, ViewKind::Window},
    {Kind::Aboutmui, ViewKind::About},          {Kind::Group, ViewKind::Group},
    {Kind::String, ViewKind::Field},            {Kind::NList, ViewKind::List},
    {Kind::NListview, ViewKind::Listview},      {Kind::Menustrip, ViewKind::Menustrip},
    {Kind::Menu, ViewKind::Menu},               {Kind::Menuitem, ViewKind::MenuItem},
    {Kind::Chart, ViewKind::Chart},
};

} // namespace

ViewKind ViewKindOf(struct Object *object)
{
    Kind kind = KindOf(object);
    if (kind == Kind::Text)
        return Attr(object, MUIA_InputMode) != MUIV_InputMode_None ? ViewKind::Button : ViewKind::Label;
    for (const KindView &entry : Shown)
        if (entry.kind == kind)
            return entry.shows;
    return ViewKind::Other;
}

struct Object *ListOf(struct Object *object)
{
    switch (KindOf(object)) {
    case Kind::NList: return object;
    case Kind::NListview: return reinterpret_cast<struct Object *>(Attr(object, MUIA_NListview_NList));
    default: return nullptr;
    }
}

bool Hidden(struct Object *object)
{
    IPTR shown = TRUE;
    return object && GetAttr(MUIA_ShowMe, object, &shown) && !shown;
}

struct Object *ButtonOf(struct Object *object)
{
    if (ViewKindOf(object) == ViewKind::Button)
        return object;
    if (ViewKindOf(object) == ViewKind::Group && Platform_ChildCount(object) == 1 &&
        ViewKindOf(Platform_Child(object, 0)) == ViewKind::Button)
        return Platform_Child(object, 0);
    return nullptr;
}

bool IsDialog(struct Object *window)
{
    struct Object *app = Platform_Parent(window);
    Kind kind = KindOf(window);
    return (kind == Kind::Window || kind == Kind::Aboutmui) && Attr(window, MUIA_Window_Menustrip) == 0 &&
           !(app && Platform_Child(app, 0) == window);
}

} // namespace platform::present
