// The toolkit's ready-made objects as the program's windows use them: labels,
// standard buttons with their shortcut letter, and menu strips from a table.
#include "fixture.h"

#include <string>

using namespace fixture;

namespace {

// Builds objects through MUI_MakeObject and reads their attributes back to check what each kind
// comes with: its text, shortcut and frame or, for a menu table, the whole tree of titles and
// items. Objects are disposed by the test that made them, except the menu strip, which goes with
// the window it was handed to. The last test makes classes fail and expects null with no live
// objects, so the maker itself must take down whatever it had already built.
class MakeObject : public PlatformTest {};

TEST_F(MakeObject, ButtonIsAKeyButtonWithItsShortcut)
{
    struct Object *button = MUI_MakeObject(MUIO_Button, "_Save");
    ASSERT_NE(button, nullptr);
    EXPECT_STREQ(Platform_ClassName(button), MUIC_Text);
    EXPECT_STREQ(GetText(button, MUIA_Text_Contents), "Save") << "shown without the underscore";
    EXPECT_STREQ(GetText(button, MUIA_Text_PreParse), "\033c");
    // The letter after the underscore is lowered on its way: "_Save" gives 's', not 'S', for the
    // key and for the highlighted letter alike.
    EXPECT_EQ(Get(button, MUIA_ControlChar), static_cast<IPTR>('s'));
    EXPECT_EQ(Get(button, MUIA_Text_HiChar), static_cast<IPTR>('s'));
    EXPECT_EQ(Get(button, MUIA_InputMode), static_cast<IPTR>(MUIV_InputMode_RelVerify));
    EXPECT_EQ(Get(button, MUIA_Frame), static_cast<IPTR>(MUIV_Frame_Button));
    EXPECT_EQ(Get(button, MUIA_Background), static_cast<IPTR>(MUII_ButtonBack));
    // Get returns an unsigned word, so it is narrowed to a signed LONG before it meets the font
    // constant.
    EXPECT_EQ(static_cast<LONG>(Get(button, MUIA_Font)), MUIV_Font_Button);
    EXPECT_EQ(Get(button, MUIA_CycleChain), 0u) << "a button is not in the chain by itself";
    MUI_DisposeObject(button);

    struct Object *plain = MUI_MakeObject(MUIO_Button, "OK");
    // Without an underscore there is no shortcut, and the attribute reads 0.
    EXPECT_EQ(Get(plain, MUIA_ControlChar), 0u);
    MUI_DisposeObject(plain);
}

TEST_F(MakeObject, LabelIsRightAlignedAndRemembersItsFrame)
{
    const struct {
        const char *name;
        ULONG flags;
        IPTR frame;
        // Either frame flag also makes the frame a phantom one; only the plain label has neither
        // frame nor phantom.
        IPTR phantom;
    } cases[] = {{"plain", 0, MUIV_Frame_None, 0},
                 {"double frame", MUIO_Label_DoubleFrame, MUIV_Frame_String, 1},
                 {"single frame", MUIO_Label_SingleFrame, MUIV_Frame_Button, 1}};
    for (const auto &c : cases) {
        struct Object *label = MUI_MakeObject(MUIO_Label, "      Yahoo Tag(s):", c.flags);
        ASSERT_NE(label, nullptr) << c.name;
        EXPECT_STREQ(GetText(label, MUIA_Text_Contents), "      Yahoo Tag(s):") << c.name;
        EXPECT_STREQ(GetText(label, MUIA_Text_PreParse), "\033r") << c.name;
        EXPECT_EQ(Get(label, MUIA_Frame), c.frame) << c.name;
        EXPECT_EQ(Get(label, MUIA_FramePhantomHoriz), c.phantom) << c.name;
        MUI_DisposeObject(label);
    }
}

TEST_F(MakeObject, MenustripFollowsTheTable)
{
    // Each title opens a menu and the items after it belong to that menu until the next title, so
    // this gives two menus with 3 and 1 children; the bar counts as a child. The last field comes
    // back as the object's MUIA_UserData.
    static const struct NewMenu table[] = {
        {NM_TITLE, "Project", nullptr, 0, 0, reinterpret_cast<APTR>(2)},
        {NM_ITEM, "Stock Exchange Help", "L", 0, 0, reinterpret_cast<APTR>(3)},
        {NM_ITEM, NM_BARLABEL, nullptr, 0, 0, nullptr},
        {NM_ITEM, "About MUI...", nullptr, 0, 0, reinterpret_cast<APTR>(6)},
        {NM_TITLE, "Settings", nullptr, 0, 0, reinterpret_cast<APTR>(8)},
        {NM_ITEM, "MUI...", nullptr, 0, 0, reinterpret_cast<APTR>(11)},
        {NM_END, nullptr, nullptr, 0, 0, nullptr},
    };
    struct Object *strip = MUI_MakeObject(MUIO_MenustripNM, table, 0);
    ASSERT_NE(strip, nullptr);
    EXPECT_STREQ(Platform_ClassName(strip), MUIC_Menustrip);
    ASSERT_EQ(Platform_ChildCount(strip), 2);
    struct Object *project = Platform_Child(strip, 0);
    EXPECT_STREQ(Platform_ClassName(project), MUIC_Menu);
    EXPECT_STREQ(GetText(project, MUIA_Menu_Title), "Project");
    EXPECT_EQ(Get(project, MUIA_UserData), 2u);
    ASSERT_EQ(Platform_ChildCount(project), 3);
    struct Object *help = Platform_Child(project, 0);
    EXPECT_STREQ(GetText(help, MUIA_Menuitem_Title), "Stock Exchange Help");
    EXPECT_STREQ(GetText(help, MUIA_Menuitem_Shortcut), "L");
    EXPECT_EQ(Get(help, MUIA_UserData), 3u);
    // NM_BARLABEL is a marker value and not a text, so it is compared as a pointer; a string
    // comparison would read through it.
    EXPECT_EQ(reinterpret_cast<CONST_STRPTR>(Get(Platform_Child(project, 1), MUIA_Menuitem_Title)), NM_BARLABEL);
    EXPECT_STREQ(GetText(Platform_Child(project, 2), MUIA_Menuitem_Shortcut), "") << "no command key";
    EXPECT_EQ(Platform_ChildCount(Platform_Child(strip, 1)), 1);

    // From here the strip belongs to the window, and disposing the window disposes both. A
    // separate dispose of the strip would free it twice.
    struct Object *window = MUI_NewObject(MUIC_Window, MUIA_Window_Menustrip, strip, MUIA_Window_RootObject, Text());
    EXPECT_EQ(reinterpret_cast<struct Object *>(Get(window, MUIA_Window_Menustrip)), strip);
    EXPECT_EQ(Platform_FindMenuItem(window, "MUI..."), Platform_Child(Platform_Child(strip, 1), 0));
    EXPECT_EQ(Platform_ChildCount(window), 1) << "the root; the strip is read through MUIA_Window_Menustrip";
    MUI_DisposeObject(window);
}

TEST_F(MakeObject, AFailingClassFailsTheMadeObject)
{
    // The titles are still allowed, only the items fail, so a strip or menu made before the
    // failing item must not be left behind.
    Platform_FailClass(MUIC_Menuitem, TRUE);
    static const struct NewMenu table[] = {{NM_TITLE, "Project", nullptr, 0, 0, nullptr},
                                           {NM_ITEM, "Quit", "Q", 0, 0, nullptr},
                                           {NM_END, nullptr, nullptr, 0, 0, nullptr}};
    EXPECT_EQ(MUI_MakeObject(MUIO_MenustripNM, table, 0), nullptr);
    Platform_FailClass(MUIC_Text, TRUE);
    EXPECT_EQ(MUI_MakeObject(MUIO_Button, "_Use"), nullptr);
    EXPECT_EQ(MUI_MakeObject(MUIO_Label, "x", 0), nullptr);
    // 99 stands for a kind the maker does not have; it answers null as a failed class does.
    EXPECT_EQ(MUI_MakeObject(99, "x"), nullptr);
    EXPECT_EQ(Platform_LiveObjects(), 0);
}

} // namespace
