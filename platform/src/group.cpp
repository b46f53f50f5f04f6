// Group.mui: an object holding children in order. A null child fails the
// whole group, which then disposes the children it did receive (also those
// after the null one in the same tag list).
//   MUIA_Group_Child    i..  Object*, one tag per child
//   MUIA_Group_Horiz    i.g  BOOL
//   MUIA_Group_Columns  i.g  LONG
//   MUIA_Group_Rows     i.g  LONG
//   MUIA_Group_SameSize i.g  BOOL
#include "area.h"

namespace platform {
namespace {

struct GroupData {
    bool horiz = false;
    LONG columns = 0;
    LONG rows = 0;
    bool sameSize = false;
};

class GroupObject : public AreaObject {
public:
    const char *ClassName() const override { return MUIC_Group; }
    Kind GetKind() const override { return Kind::Group; }
    bool IsA(Kind kind) const override { return kind == Kind::Group || AreaObject::IsA(kind); }
    SetResult Set(ULONG attribute, IPTR &value, bool initial) override;
    bool Get(ULONG attribute, IPTR *storage) override;

    GroupData data;
};

SetResult Group_AddChild(GroupObject *group, IPTR value, bool initial)
{
    if (!initial)
        return SetResult::NotMine;
    Object *child = reinterpret_cast<Object *>(value);
    if (!child || !IsLive(child))
        group->failed = true;
    else
        Adopt(group, child);
    return SetResult::Changed;
}

SetResult GroupObject::Set(ULONG attribute, IPTR &value, bool initial)
{
    switch (attribute) {
    case MUIA_Group_Child:
        return Group_AddChild(this, value, initial);
    case MUIA_Group_Horiz:
        data.horiz = value != 0;
        return SetResult::Changed;
    case MUIA_Group_Columns:
        data.columns = static_cast<LONG>(value);
        return SetResult::Changed;
    case MUIA_Group_Rows:
        data.rows = static_cast<LONG>(value);
        return SetResult::Changed;
    case MUIA_Group_SameSize:
        data.sameSize = value != 0;
        return SetResult::Changed;
    default:
        return AreaObject::Set(attribute, value, initial);
    }
}

bool GroupObject::Get(ULONG attribute, IPTR *storage)
{
    switch (attribute) {
    case MUIA_Group_Horiz: *storage = data.horiz; return true;
    case MUIA_Group_Columns: *storage = static_cast<IPTR>(data.columns); return true;
    case MUIA_Group_Rows: *storage = static_cast<IPTR>(data.rows); return true;
    case MUIA_Group_SameSize: *storage = data.sameSize; return true;
    default: return AreaObject::Get(attribute, storage);
    }
}

} // namespace

Object *MakeGroup() { return new GroupObject; }

} // namespace platform
