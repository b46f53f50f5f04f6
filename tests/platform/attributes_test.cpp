// Attributes whose storage rules callers rely on: the window title kept by
// reference, a text field's own storage, copied texts, and disabling that
// reaches the children.
#include "fixture.h"
#include "recording_view.h"

#include <cstdio>
#include <cstring>

using namespace fixture;

namespace {

// Sets attributes on single objects and reads them back, to fix who owns a text and what a stored
// value looks like afterwards. The usual method is to change the caller's buffer after a set: a
// window title follows the change because the window keeps the pointer, while field and text
// contents stay as they were because they are copies. Comparing pointers with EXPECT_EQ tells the
// two apart, and EXPECT_STREQ compares the characters. Disabling is tested with real clicks, since
// the child's own flag does not show it.
class Attributes : public PlatformTest {};

TEST_F(Attributes, WindowTitleKeepsTheCallersBufferAndEverySetIsReported)
{
    char title[256];
    snprintf(title, sizeof title, "%s", "first");
    // The window keeps this pointer, so the array must live as long as the window does.
    struct Object *window = MUI_NewObject(MUIC_Window, MUIA_Window_Title, title, MUIA_Window_RootObject, Text());
    EXPECT_EQ(GetText(window, MUIA_Window_Title), title) << "the buffer itself, not a copy";
    snprintf(title, sizeof title, "%s", "second");
    EXPECT_STREQ(GetText(window, MUIA_Window_Title), "second");

    platform::ClearHeadlessLog();
    // The pointer is the same in both calls, yet each must reach the view: comparing pointers
    // could not reveal that the characters behind them have changed.
    SetAttrs(window, MUIA_Window_Title, title);
    SetAttrs(window, MUIA_Window_Title, title);
    size_t reported = 0;
    for (const auto &event : platform::HeadlessLog().events)
        if (event.call == platform::ViewCall::Changed && event.attribute == MUIA_Window_Title) {
            EXPECT_EQ(event.value, reinterpret_cast<IPTR>(title));
            ++reported;
        }
    EXPECT_EQ(reported, 2u) << "the same buffer may hold a new text: the view hears of every set";
    MUI_DisposeObject(window);
}

TEST_F(Attributes, StringContentsAreTheFieldsOwnStorage)
{
    struct Object *field = Field();
    EXPECT_STREQ(GetText(field, MUIA_String_Contents), "") << "a new field is empty, not null";

    char typed[16];
    snprintf(typed, sizeof typed, "%s", "goog");
    SetAttrs(field, MUIA_String_Contents, typed);
    const char *own = GetText(field, MUIA_String_Contents);
    EXPECT_NE(own, typed) << "set copies";
    snprintf(typed, sizeof typed, "%s", "csco");
    EXPECT_STREQ(own, "goog") << "the caller's buffer changing does not reach the field";

    // The argument points into the storage being set. Releasing or rewriting that storage before
    // reading the argument would destroy the text, and own is still used further down.
    SetAttrs(field, MUIA_String_Contents, own); // its own text again: no change, storage stays
    EXPECT_EQ(GetText(field, MUIA_String_Contents), own);

    struct Object *other = Field();
    SetAttrs(other, MUIA_String_Contents, own); // copying one field into another
    EXPECT_STREQ(GetText(other, MUIA_String_Contents), "goog");
    EXPECT_NE(GetText(other, MUIA_String_Contents), own);

    SetAttrs(field, MUIA_String_Contents, nullptr);
    ASSERT_NE(GetText(field, MUIA_String_Contents), nullptr) << "null empties; get gives \"\"";
    EXPECT_STREQ(GetText(field, MUIA_String_Contents), "");
    // Neither field was put into a group or window, so each has to be disposed separately.
    MUI_DisposeObject(field);
    MUI_DisposeObject(other);
}

TEST_F(Attributes, StringMaxLenCutsTheText)
{
    // The limit counts the terminating zero, so 5 leaves room for four characters: "abcd" fits
    // whole, and "abcde" is cut to "abcd".
    struct Object *field = MUI_NewObject(MUIC_BetterString, MUIA_String_MaxLen, 5);
    const struct {
        const char *name, *set, *expected;
    } cases[] = {{"shorter", "abc", "abc"}, {"max - 1", "abcd", "abcd"}, {"max", "abcde", "abcd"}, {"longer", "abcdefgh", "abcd"}};
    for (const auto &c : cases) {
        SetAttrs(field, MUIA_String_Contents, c.set);
        EXPECT_STREQ(GetText(field, MUIA_String_Contents), c.expected) << c.name;
    }
    MUI_DisposeObject(field);
}

TEST_F(Attributes, TextsAreCopied)
{
    char buffer[16];
    snprintf(buffer, sizeof buffer, "%s", "label");
    struct Object *text = MUI_NewObject(MUIC_Text, MUIA_Text_Contents, buffer, MUIA_Text_PreParse, buffer);
    snprintf(buffer, sizeof buffer, "%s", "changed");
    EXPECT_STREQ(GetText(text, MUIA_Text_Contents), "label");
    EXPECT_STREQ(GetText(text, MUIA_Text_PreParse), "label");
    SetAttrs(text, MUIA_Text_Contents, nullptr);
    EXPECT_STREQ(GetText(text, MUIA_Text_Contents), "");
    MUI_DisposeObject(text);
}

TEST_F(Attributes, DisabledReachesEveryObjectBelow)
{
    struct Object *button = MUI_MakeObject(MUIO_Button, "_Go");
    struct Object *inner = VGroup(button);
    struct Object *outer = VGroup(inner);
    struct Object *app = App(Window(outer));
    int pressed = 0;
    // The button counts its releases through the application's return identifiers.
    DoMethod(button, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Application, 2, MUIM_Application_ReturnID, 44);
    ULONG signals;

    SetAttrs(outer, MUIA_Disabled, TRUE);
    // The state of the group is not copied into its children, so a program reading the button's
    // flag does not learn that the button is out of reach.
    EXPECT_EQ(Get(button, MUIA_Disabled), 0u) << "the button's own flag is untouched";
    Input_Click(button);
    // The click is only applied inside this call, so it must come before the group is enabled
    // again. The comparison adds 1 when the button's identifier comes back and 0 otherwise.
    pressed += DoMethod(app, MUIM_Application_NewInput, &signals) == 44;
    EXPECT_EQ(pressed, 0) << "an object under a disabled group ignores input";

    SetAttrs(outer, MUIA_Disabled, FALSE);
    Input_Click(button);
    pressed += DoMethod(app, MUIM_Application_NewInput, &signals) == 44;
    EXPECT_EQ(pressed, 1);
    MUI_DisposeObject(app);
}

TEST_F(Attributes, EveryStoredAttributeReadsBack)
{
    // FALSE for MUIA_ShowMe and 0 for MUIA_Weight differ from the toolkit's defaults, so reading
    // them back shows that a zero is stored and not taken for "not set".
    struct Object *text = MUI_NewObject(MUIC_Text, MUIA_ObjectID, 3, MUIA_UserData, 0xABCD, MUIA_ShortHelp, "help",
                                        MUIA_CycleChain, TRUE, MUIA_ShowMe, FALSE, MUIA_Weight, 0);
    struct Object *group = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_Columns, 3,
                                         MUIA_Group_SameSize, TRUE, MUIA_Background, MUII_GroupBack, Child, text);
    const struct {
        const char *name;
        struct Object *object;
        ULONG attribute;
        IPTR expected;
    } cases[] = {
        {"object id", text, MUIA_ObjectID, 3},       {"user data", text, MUIA_UserData, 0xABCD},
        {"cycle chain", text, MUIA_CycleChain, 1},   {"hidden", text, MUIA_ShowMe, 0},
        {"weight", text, MUIA_Weight, 0},            {"horizontal", group, MUIA_Group_Horiz, 1},
        {"columns", group, MUIA_Group_Columns, 3},   {"same size", group, MUIA_Group_SameSize, 1},
        {"background", group, MUIA_Background, MUII_GroupBack},
    };
    for (const auto &c : cases) {
        // The start value equals none of the expected ones, so an attribute that GetAttr leaves
        // unwritten cannot pass, not even where 0 is expected.
        IPTR value = 0xDEAD;
        EXPECT_TRUE(GetAttr(c.attribute, c.object, &value)) << c.name;
        EXPECT_EQ(value, c.expected) << c.name;
    }
    EXPECT_STREQ(GetText(text, MUIA_ShortHelp), "help");
    // The text is a child of the group and goes with it.
    MUI_DisposeObject(group);
}

} // namespace
