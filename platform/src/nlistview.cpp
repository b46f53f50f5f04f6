// NListview.mcc: the scrolling view around one NList. A null list fails it;
// without the tag it makes a list of its own. Disabling the view greys out
// (and stops the drawing of) the list inside.
//   MUIA_NListview_NList i.g  Object*, the list (null fails the listview)
//   (frames and backgrounds are Area.mui's attributes)
#include "area.h"

#include <mui/NList_mcc.h>

namespace platform {
namespace {

class NListviewObject : public AreaObject {
public:
    const char *ClassName() const override { return MUIC_NListview; }
    Kind GetKind() const override { return Kind::NListview; }
    bool IsA(Kind kind) const override { return kind == Kind::NListview || AreaObject::IsA(kind); }
    SetResult Set(ULONG attribute, IPTR &value, bool initial) override;
    bool Get(ULONG attribute, IPTR *storage) override;
    bool Finish() override;
};

SetResult NListviewObject::Set(ULONG attribute, IPTR &value, bool initial)
{
    if (attribute != MUIA_NListview_NList)
        return AreaObject::Set(attribute, value, initial);
    if (!initial)
        return SetResult::NotMine;
    Object *list = reinterpret_cast<Object *>(value);
    if (!list || !IsLive(list) || !family.children.empty())
        failed = true;
    if (list && IsLive(list))
        Adopt(this, list);
    return SetResult::Changed;
}

bool NListviewObject::Get(ULONG attribute, IPTR *storage)
{
    if (attribute == MUIA_NListview_NList) {
        *storage = reinterpret_cast<IPTR>(List_Of(this));
        return true;
    }
    return AreaObject::Get(attribute, storage);
}

bool NListviewObject::Finish()
{
    if (!failed && family.children.empty()) {
        Object *list = NewObject(MUIC_NList, nullptr);
        if (!list)
            return false;
        Adopt(this, list);
    }
    return AreaObject::Finish();
}

} // namespace

Object *MakeNListview() { return new NListviewObject; }

} // namespace platform
