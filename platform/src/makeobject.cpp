// MUI_MakeObjectA: the toolkit's ready-made objects. A label is a right-aligned
// Text.mui; a button is a Text.mui key button whose "_" marks the shortcut
// letter; a menu strip is built from a gadtools NewMenu table, each menu and
// item made before the object that takes it, so one failure fails the strip.
#include "object.h"

#include <cctype>
#include <string>
#include <vector>

namespace platform {
namespace {

// A menu table without NM_END stops here rather than running off its end.
const size_t MakeMaxMenuEntries = 1024;

// The label without its "_", and the letter after it (0 when none).
std::string StripUnderscore(CONST_STRPTR label, LONG &key)
{
    std::string shown;
    key = 0;
    // A null label reads as an empty one.
    for (const char *at = label ? label : ""; *at; ++at) {
        // Only the first "_" with a character after it is taken out; a trailing one and later ones
        // stay in the text. "_Save_All" gives "Save_All" and 's'; "a__b" gives "a_b" with '_'
        // itself as the key.
        if (*at == '_' && at[1] && key == 0) {
            // tolower is undefined for negative values, which a plain char above 127 may be, hence
            // the cast.
            key = std::tolower(static_cast<unsigned char>(at[1]));
            continue;
        }
        shown += *at;
    }
    return shown;
}

Object *Make_Label(CONST_STRPTR label, ULONG flags)
{
    LONG key;
    std::string shown = StripUnderscore(label, key);
    // Left wins when both alignment flags are set; right is what remains when neither is.
    const char *align = (flags & MUIO_Label_LeftAligned) ? "\033l" : (flags & MUIO_Label_Centered) ? "\033c" : "\033r";
    IPTR frame = MUIV_Frame_None;
    // The double frame wins over the single one when both flags are set.
    if (flags & MUIO_Label_DoubleFrame)
        frame = MUIV_Frame_String; // lines up with a text field beside it
    else if (flags & MUIO_Label_SingleFrame)
        frame = MUIV_Frame_Button;
    return MUI_NewObject(MUIC_Text, MUIA_Text_Contents, shown.c_str(), MUIA_Text_PreParse, align,
                         MUIA_Text_HiChar, key, MUIA_Frame, frame, MUIA_FramePhantomHoriz,
                         frame != MUIV_Frame_None, MUIA_Weight, 0);
}

// The one letter goes to both MUIA_Text_HiChar, which marks it in the text, and MUIA_ControlChar,
// which makes the key press the button. Without a "_" both get 0.
Object *Make_Button(CONST_STRPTR label)
{
    LONG key;
    std::string shown = StripUnderscore(label, key);
    return MUI_NewObject(MUIC_Text, MUIA_Frame, MUIV_Frame_Button, MUIA_Font, MUIV_Font_Button,
                         MUIA_Text_Contents, shown.c_str(), MUIA_Text_PreParse, "\033c", MUIA_Text_HiChar, key,
                         MUIA_ControlChar, key, MUIA_InputMode, MUIV_InputMode_RelVerify, MUIA_Background,
                         MUII_ButtonBack);
}

// The plans hold pointers into the caller's table, which must stay in place until the strip is
// built.
struct ItemPlan {
    const struct NewMenu *entry;
    std::vector<const struct NewMenu *> subs;
};
struct MenuPlan {
    const struct NewMenu *entry;
    std::vector<ItemPlan> items;
};

// A null among the children is passed on as it is: the item's MUIA_Family_Child then marks the
// item as failed.
Object *Make_Item(const struct NewMenu *entry, const std::vector<Object *> &children)
{
    // Tags and values alternate as plain words, read below as an array of TagItem, so every insert
    // must add whole pairs. A label of NM_BARLABEL goes through as the same pointer, by which the
    // item knows a separator.
    std::vector<IPTR> tags = {MUIA_Menuitem_Title, reinterpret_cast<IPTR>(entry->nm_Label), MUIA_UserData,
                              reinterpret_cast<IPTR>(entry->nm_UserData)};
    if (entry->nm_CommKey)
        tags.insert(tags.end(), {MUIA_Menuitem_Shortcut, reinterpret_cast<IPTR>(entry->nm_CommKey)});
    // CHECKED and MENUTOGGLE count only together with CHECKIT. CHECKIT | CHECKED alone gives an
    // item that starts checked and does not toggle.
    if (entry->nm_Flags & CHECKIT)
        tags.insert(tags.end(), {MUIA_Menuitem_Checkit, IPTR{TRUE}, MUIA_Menuitem_Toggle,
                                 IPTR{(entry->nm_Flags & MENUTOGGLE) != 0}, MUIA_Menuitem_Checked,
                                 IPTR{(entry->nm_Flags & CHECKED) != 0}});
    for (Object *child : children)
        tags.insert(tags.end(), {MUIA_Family_Child, reinterpret_cast<IPTR>(child)});
    tags.insert(tags.end(), {TAG_DONE, 0});
    return MUI_NewObjectA(MUIC_Menuitem, reinterpret_cast<const struct TagItem *>(tags.data()));
}

// Works in two passes: the table is first sorted into plans, then the objects are made from the
// innermost out. A broken table is thus refused before any object exists.
Object *Make_Strip(const struct NewMenu *table)
{
    if (!table)
        return nullptr;
    std::vector<MenuPlan> menus;
    // The index is tested before the entry is read. A table that reaches the limit is not refused:
    // the entries up to there are built.
    for (size_t i = 0; i < MakeMaxMenuEntries && table[i].nm_Type != NM_END; ++i) {
        const struct NewMenu *entry = &table[i];
        if (entry->nm_Type == NM_TITLE)
            menus.push_back({entry, {}});
        else if (entry->nm_Type == NM_ITEM && !menus.empty())
            menus.back().items.push_back({entry, {}});
        else if (entry->nm_Type == NM_SUB && !menus.empty() && !menus.back().items.empty())
            menus.back().items.back().subs.push_back(entry);
        else
            return nullptr; // an item outside a menu: the table is broken
    }
    std::vector<IPTR> stripTags;
    for (const MenuPlan &menu : menus) {
        std::vector<IPTR> menuTags = {MUIA_Menu_Title, reinterpret_cast<IPTR>(menu.entry->nm_Label), MUIA_UserData,
                                      reinterpret_cast<IPTR>(menu.entry->nm_UserData)};
        for (const ItemPlan &item : menu.items) {
            std::vector<Object *> subs;
            for (const struct NewMenu *sub : item.subs)
                subs.push_back(Make_Item(sub, {}));
            // The result is not tested here, since a null child fails the menu, and a null menu
            // fails the strip in the same way.
            menuTags.insert(menuTags.end(), {MUIA_Family_Child, reinterpret_cast<IPTR>(Make_Item(item.entry, subs))});
        }
        menuTags.insert(menuTags.end(), {TAG_DONE, 0});
        Object *made = MUI_NewObjectA(MUIC_Menu, reinterpret_cast<const struct TagItem *>(menuTags.data()));
        stripTags.insert(stripTags.end(), {MUIA_Family_Child, reinterpret_cast<IPTR>(made)});
    }
    stripTags.insert(stripTags.end(), {TAG_DONE, 0});
    return MUI_NewObjectA(MUIC_Menustrip, reinterpret_cast<const struct TagItem *>(stripTags.data()));
}

} // namespace
} // namespace platform

using namespace platform;

// The type decides how many words of params are read: two for a label (text, flags), one for a
// button (text) or a menu strip (table).
struct Object *MUI_MakeObjectA(LONG type, const IPTR *params)
{
    if (!params)
        return nullptr;
    switch (type) {
    case MUIO_Label:
        return Make_Label(reinterpret_cast<CONST_STRPTR>(params[0]), static_cast<ULONG>(params[1]));
    case MUIO_Button:
        return Make_Button(reinterpret_cast<CONST_STRPTR>(params[0]));
    case MUIO_MenustripNM:
        return Make_Strip(reinterpret_cast<const struct NewMenu *>(params[0]));
    default:
        return nullptr;
    }
}
