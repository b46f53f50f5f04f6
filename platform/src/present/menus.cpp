// What both views show of a menu item beyond its title: whether it is a
// separator bar, and how its command key reads beside it.
#include "attr.h"

#include <libraries/mui.h>
#include <platform/present.h>

#include <cctype>

namespace platform::present {

bool IsSeparator(struct Object *item)
{
    return item && TextAttr(item, MUIA_Menuitem_Title) == NM_BARLABEL;
}

std::string CommandKeyText(struct Object *item, bool anyCharacter)
{
    CONST_STRPTR key = TextAttr(item, MUIA_Menuitem_Shortcut);
    if (!key || !key[0] || (!anyCharacter && !std::isalpha(static_cast<unsigned char>(key[0]))))
        return std::string();
    return std::string("Ctrl+") + static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
}

} // namespace platform::present
