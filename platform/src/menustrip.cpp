// Menustrip.mui, Menu.mui and Menuitem.mui: a window's menu strip, its menus
// and their items. Choosing an item (Input_ChooseMenuItem, or its command key
// with INPUTQUAL_COMMAND) sets MUIA_Menuitem_Trigger and queues the item's user
// data as a return identifier when it is not 0.
//   Menustrip.mui: MUIA_Family_Child  i..  Object*, one per menu (null fails the strip)
//   Menu.mui:      MUIA_Menu_Title    isg  text, copied;  MUIA_Family_Child i.. one per item
//   Menuitem.mui:  MUIA_Menuitem_Title    isg  text, copied; NM_BARLABEL makes a separator bar
//                  MUIA_Menuitem_Shortcut isg  text, copied (one character)
//                  MUIA_Menuitem_Enabled  isg  BOOL, TRUE at start
//                  MUIA_Menuitem_Trigger  ..g  the item itself, an event
//                  MUIA_Menuitem_Checkit  i.g  BOOL, it can carry a checkmark
//                  MUIA_Menuitem_Checked  isg  BOOL (only an item that can carry one keeps TRUE)
//                  MUIA_Menuitem_Toggle   i.g  BOOL, choosing turns the checkmark on and off
//                  MUIA_Family_Child      i..  sub-items
//   (MUIA_UserData of every object carries the identifier)
#include "object.h"
#include "window.h"


#include <cctype>
#include <cstring>
#include <string>

namespace platform {
namespace {

// Family_Child for the three classes: a null child fails the parent.
SetResult Family_AddChild(Object *parent, IPTR value, bool initial)
{
    if (!initial)
        return SetResult::NotMine;
    Object *child = reinterpret_cast<Object *>(value);
    if (!child || !IsLive(child))
        parent->failed = true;
    else
        Adopt(parent, child);
    return SetResult::Changed;
}

SetResult StoreText(std::string &field, IPTR &value)
{
    const char *text = reinterpret_cast<const char *>(value);
    std::string next = text ? text : "";
    bool same = next == field;
    field.swap(next);
    value = reinterpret_cast<IPTR>(field.c_str());
    return same ? SetResult::Same : SetResult::Changed;
}

class MenustripObject : public Object {
public:
    const char *ClassName() const override { return MUIC_Menustrip; }
    Kind GetKind() const override { return Kind::Menustrip; }
    bool IsA(Kind kind) const override { return kind == Kind::Menustrip || Object::IsA(kind); }
    SetResult Set(ULONG attribute, IPTR &value, bool initial) override
    {
        if (attribute == MUIA_Family_Child)
            return Family_AddChild(this, value, initial);
        return Object::Set(attribute, value, initial);
    }
};

struct MenuData {
    std::string title;
};

class MenuObject : public Object {
public:
    const char *ClassName() const override { return MUIC_Menu; }
    Kind GetKind() const override { return Kind::Menu; }
    bool IsA(Kind kind) const override { return kind == Kind::Menu || Object::IsA(kind); }
    SetResult Set(ULONG attribute, IPTR &value, bool initial) override
    {
        if (attribute == MUIA_Family_Child)
            return Family_AddChild(this, value, initial);
        if (attribute == MUIA_Menu_Title)
            return StoreText(data.title, value);
        return Object::Set(attribute, value, initial);
    }
    bool Get(ULONG attribute, IPTR *storage) override
    {
        if (attribute == MUIA_Menu_Title) {
            *storage = reinterpret_cast<IPTR>(data.title.c_str());
            return true;
        }
        return Object::Get(attribute, storage);
    }

    MenuData data;
};

struct MenuitemData {
    bool bar = false; // a separator: the title reads back as NM_BARLABEL
    std::string title;
    std::string shortcut;
    bool enabled = true;
    IPTR trigger = 0;
    bool checkit = false;
    bool checked = false;
    bool toggle = false;
};

class MenuitemObject : public Object {
public:
    const char *ClassName() const override { return MUIC_Menuitem; }
    Kind GetKind() const override { return Kind::Menuitem; }
    bool IsA(Kind kind) const override { return kind == Kind::Menuitem || Object::IsA(kind); }
    SetResult Set(ULONG attribute, IPTR &value, bool initial) override;
    bool Get(ULONG attribute, IPTR *storage) override;

    MenuitemData data;
};

SetResult MenuitemObject::Set(ULONG attribute, IPTR &value, bool initial)
{
    switch (attribute) {
    case MUIA_Family_Child:
        return Family_AddChild(this, value, initial);
    case MUIA_Menuitem_Title:
        if (reinterpret_cast<CONST_STRPTR>(value) == NM_BARLABEL) {
            bool same = data.bar;
            data.bar = true;
            data.title.clear();
            return same ? SetResult::Same : SetResult::Changed;
        }
        data.bar = false;
        return StoreText(data.title, value);
    case MUIA_Menuitem_Shortcut:
        return StoreText(data.shortcut, value);
    case MUIA_Menuitem_Enabled:
        value = value ? TRUE : FALSE;
        if (data.enabled == (value != 0))
            return SetResult::Same;
        data.enabled = value != 0;
        return SetResult::Changed;
    case MUIA_Menuitem_Trigger:
        data.trigger = value;
        return SetResult::Changed; // an event: every choice counts
    case MUIA_Menuitem_Checkit:
        data.checkit = value != 0;
        return SetResult::Changed;
    case MUIA_Menuitem_Toggle:
        data.toggle = value != 0;
        return SetResult::Changed;
    case MUIA_Menuitem_Checked: {
        bool checked = value != 0 && (data.checkit || initial);
        value = checked ? TRUE : FALSE;
        if (checked == data.checked)
            return SetResult::Same;
        data.checked = checked;
        return SetResult::Changed;
    }
    default:
        return Object::Set(attribute, value, initial);
    }
}

bool MenuitemObject::Get(ULONG attribute, IPTR *storage)
{
    switch (attribute) {
    case MUIA_Menuitem_Title:
        *storage = data.bar ? reinterpret_cast<IPTR>(NM_BARLABEL) : reinterpret_cast<IPTR>(data.title.c_str());
        return true;
    case MUIA_Menuitem_Shortcut: *storage = reinterpret_cast<IPTR>(data.shortcut.c_str()); return true;
    case MUIA_Menuitem_Enabled: *storage = data.enabled; return true;
    case MUIA_Menuitem_Trigger: *storage = data.trigger; return true;
    case MUIA_Menuitem_Checkit: *storage = data.checkit; return true;
    case MUIA_Menuitem_Checked: *storage = data.checked && data.checkit; return true;
    case MUIA_Menuitem_Toggle: *storage = data.toggle; return true;
    default: return Object::Get(attribute, storage);
    }
}

template <class Match> Object *Menustrip_Find(Object *strip, Match &&match)
{
    Object *found = nullptr;
    if (!strip)
        return nullptr;
    WalkTree(strip, [&](Object *o) {
        if (o->IsA(Kind::Menuitem) && !static_cast<MenuitemObject *>(o)->data.bar
            && match(static_cast<MenuitemObject *>(o)->data)) {
            found = o;
            return false;
        }
        return true;
    });
    return found;
}

} // namespace

Object *MakeMenustrip() { return new MenustripObject; }
Object *MakeMenu() { return new MenuObject; }
Object *MakeMenuitem() { return new MenuitemObject; }

Object *Menustrip_FindShortcut(Object *strip, LONG key)
{
    if (key <= 0 || key > 255)
        return nullptr;
    int wanted = std::tolower(static_cast<unsigned char>(key));
    return Menustrip_Find(strip, [&](const MenuitemData &item) {
        return item.enabled && item.shortcut.size() == 1
               && std::tolower(static_cast<unsigned char>(item.shortcut[0])) == wanted;
    });
}

Object *Menustrip_FindTitle(Object *strip, CONST_STRPTR title)
{
    if (!title || title == NM_BARLABEL)
        return nullptr;
    return Menustrip_Find(strip, [&](const MenuitemData &item) { return item.title == title; });
}

} // namespace platform
