// BetterString.mcc: the one-line text field. Its text is its own storage:
// get gives that storage (valid until the text changes), set copies, and null
// empties the field (get then gives "", never null). Input_TypeText sets the
// text as the user would; Return in the field sets MUIA_String_Acknowledge.
//   MUIA_String_Contents    isg  text, copied; cut to MaxLen - 1 characters when MaxLen is set
//   MUIA_String_MaxLen      isg  LONG, 0: no limit (the count includes the NUL)
//   MUIA_String_Acknowledge ..g  the field's text, set on every Return (an event)
#include "area.h"

#include <mui/BetterString_mcc.h>

#include <string>

namespace platform {
namespace {

struct StringData {
    std::string contents;
    LONG maxLen = 0;
    IPTR acknowledge = 0;
};

class StringObject : public AreaObject {
public:
    const char *ClassName() const override { return MUIC_BetterString; }
    Kind GetKind() const override { return Kind::String; }
    bool IsA(Kind kind) const override { return kind == Kind::String || AreaObject::IsA(kind); }
    SetResult Set(ULONG attribute, IPTR &value, bool initial) override;
    bool Get(ULONG attribute, IPTR *storage) override;

    StringData data;
};

SetResult String_SetContents(StringObject *field, IPTR &value)
{
    const char *text = reinterpret_cast<const char *>(value);
    std::string next = text ? text : "";
    if (field->data.maxLen > 0 && next.size() > static_cast<size_t>(field->data.maxLen - 1))
        next.resize(field->data.maxLen - 1);
    bool same = next == field->data.contents;
    if (!same)
        field->data.contents.swap(next);
    value = reinterpret_cast<IPTR>(field->data.contents.c_str());
    return same ? SetResult::Same : SetResult::Changed;
}

SetResult StringObject::Set(ULONG attribute, IPTR &value, bool initial)
{
    switch (attribute) {
    case MUIA_String_Contents:
        return String_SetContents(this, value);
    case MUIA_String_MaxLen:
        data.maxLen = static_cast<LONG>(value) > 0 ? static_cast<LONG>(value) : 0;
        return SetResult::Changed;
    case MUIA_String_Acknowledge:
        data.acknowledge = value;
        return SetResult::Changed; // an event: every Return counts
    default:
        return AreaObject::Set(attribute, value, initial);
    }
}

bool StringObject::Get(ULONG attribute, IPTR *storage)
{
    switch (attribute) {
    case MUIA_String_Contents: *storage = reinterpret_cast<IPTR>(data.contents.c_str()); return true;
    case MUIA_String_MaxLen: *storage = static_cast<IPTR>(data.maxLen); return true;
    case MUIA_String_Acknowledge: *storage = data.acknowledge; return true;
    default: return AreaObject::Get(attribute, storage);
    }
}

} // namespace

Object *MakeString() { return new StringObject; }

const char *String_Text(Object *field)
{
    if (!field || !field->IsA(Kind::String))
        return nullptr;
    return static_cast<StringObject *>(field)->data.contents.c_str();
}

} // namespace platform
