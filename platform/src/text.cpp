// Text.mui: a line of text (labels and key buttons). Texts are copied; a null
// text reads back as "".
//   MUIA_Text_Contents isg  text, copied
//   MUIA_Text_PreParse isg  text, copied ("\033c" centres, "\033r" right-aligns)
//   MUIA_Text_HiChar   isg  char, underlined in the text
#include "area.h"

#include <string>

namespace platform {
namespace {

struct TextData {
    // Both strings start empty, so a Get before any Set yields a pointer to "", not null.
    std::string contents;
    std::string preParse;
    LONG hiChar = 0;
};

class TextObject : public AreaObject {
public:
    const char *ClassName() const override { return MUIC_Text; }
    Kind GetKind() const override { return Kind::Text; }
    // Answers yes for its own kind and for whatever AreaObject accepts, so code that handles areas
    // in general takes a text too.
    bool IsA(Kind kind) const override { return kind == Kind::Text || AreaObject::IsA(kind); }
    SetResult Set(ULONG attribute, IPTR &value, bool initial) override;
    bool Get(ULONG attribute, IPTR *storage) override;

    TextData data;
};

// Shared by both text attributes. `value` goes in as the caller's pointer and comes out pointing
// at the field's own copy, so whoever uses it after Set does not depend on the caller's buffer.
SetResult Text_SetText(std::string &field, IPTR &value)
{
    const char *text = reinterpret_cast<const char *>(value);
    if (!text)
        text = "";
    // Equal text leaves the string untouched, so pointers handed out earlier stay valid: setting
    // "Ok" over "Ok" gives Same.
    if (field == text) {
        value = reinterpret_cast<IPTR>(field.c_str());
        return SetResult::Same;
    }
    field.assign(text);
    // Taken only after the assign, which may move the string's storage.
    value = reinterpret_cast<IPTR>(field.c_str());
    return SetResult::Changed;
}

SetResult TextObject::Set(ULONG attribute, IPTR &value, bool initial)
{
    switch (attribute) {
    case MUIA_Text_Contents:
        return Text_SetText(data.contents, value);
    case MUIA_Text_PreParse:
        return Text_SetText(data.preParse, value);
    case MUIA_Text_HiChar:
        if (data.hiChar == static_cast<LONG>(value))
            return SetResult::Same;
        data.hiChar = static_cast<LONG>(value);
        return SetResult::Changed;
    default:
        return AreaObject::Set(attribute, value, initial);
    }
}

bool TextObject::Get(ULONG attribute, IPTR *storage)
{
    switch (attribute) {
    // Lends the object's storage, valid until that text changes or the object is deleted.
    case MUIA_Text_Contents: *storage = reinterpret_cast<IPTR>(data.contents.c_str()); return true;
    case MUIA_Text_PreParse: *storage = reinterpret_cast<IPTR>(data.preParse.c_str()); return true;
    case MUIA_Text_HiChar: *storage = static_cast<IPTR>(data.hiChar); return true;
    default: return AreaObject::Get(attribute, storage);
    }
}

} // namespace

Object *MakeText() { return new TextObject; }

} // namespace platform
