// The user's input as the program's windows meet it: clicks and releases,
// control characters (only while no text field is active), Tab along the
// cycle chain (a group carrying the flag stands for its button), Return,
// Escape and the arrows, menu items chosen or reached by command key.
#include "fixture.h"

#include <vector>

using namespace fixture;

namespace {

// A key button the way the program builds one.
struct Object *KeyButton(const char *label, char key)
{
    // The key goes in twice: HiChar marks it in the label and ControlChar lets it work the button.
    // RelVerify makes a click count on release, which is what the fixture's notifications on
    // MUIA_Pressed turning FALSE wait for.
    return MUI_NewObject(MUIC_Text, MUIA_Frame, MUIV_Frame_Button, MUIA_Text_Contents, label, MUIA_Text_HiChar, key,
                         MUIA_ControlChar, key, MUIA_InputMode, MUIV_InputMode_RelVerify);
}

// The third column is the command key and the last one the user data, which comes back as the
// identifier when the item is chosen: Quit gives 7. No length is passed along with the table, so
// NM_END has to close it.
const struct NewMenu Menu[] = {
    {NM_TITLE, "Project", nullptr, 0, 0, reinterpret_cast<APTR>(2)},
    {NM_ITEM, "Stock Exchange Help", "L", 0, 0, reinterpret_cast<APTR>(3)},
    {NM_ITEM, NM_BARLABEL, nullptr, 0, 0, nullptr},
    {NM_ITEM, "Quit", "Q", 0, 0, reinterpret_cast<APTR>(7)},
    {NM_ITEM, "Silent", nullptr, 0, 0, nullptr},
    {NM_END, nullptr, nullptr, 0, 0, nullptr},
};

// Builds one window with two text fields, two key buttons and a list, and ties each source of
// input to its own identifier: 45 for clear, 44 for get, 60 for a release on the list and 61 for a
// double click. A test queues input, lets Ids apply it, and compares the identifiers that come
// out. Input that should do nothing is checked by an empty result.
class Input : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        symbols = MUI_NewObject(MUIC_BetterString, MUIA_CycleChain, TRUE);
        tags = MUI_NewObject(MUIC_BetterString, MUIA_CycleChain, TRUE);
        clear = KeyButton("Clear Symbol(s)", 's');
        get = KeyButton("Get Quote!", 'g');
        // The cycle flag sits on the group and not on the button inside it, so Tab stops at
        // getGroup, and Return or Space there has to work get.
        getGroup = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_CycleChain, TRUE, Child, get);
        list = MUI_NewObject(MUIC_NList, MUIA_ControlChar, 'l');
        listview = MUI_NewObject(MUIC_NListview, MUIA_NListview_NList, list);
        // The order of the children sets the Tab order: symbols, tags, getGroup. The clear button
        // and the listview do not carry the flag and are passed over.
        window = MUI_NewObject(MUIC_Window, MUIA_Window_Menustrip, MUI_MakeObject(MUIO_MenustripNM, Menu, 0),
                               MUIA_Window_RootObject,
                               MUI_NewObject(MUIC_Group, Child, symbols, Child, clear, Child, tags, Child, getGroup,
                                             Child, listview));
        app = App(window);
        ASSERT_NE(app, nullptr);
        DoMethod(clear, MUIM_Notify, MUIA_Pressed, FALSE, app, 2, MUIM_Application_ReturnID, 45);
        DoMethod(get, MUIM_Notify, MUIA_Pressed, FALSE, app, 2, MUIM_Application_ReturnID, 44);
        DoMethod(list, MUIM_Notify, MUIA_Pressed, FALSE, app, 2, MUIM_Application_ReturnID, 60);
        // The value reported is the number of the entry, which varies, so the notification has to
        // fire on every value and not on a fixed one.
        DoMethod(list, MUIM_Notify, MUIA_NList_DoubleClick, MUIV_EveryTime, app, 2, MUIM_Application_ReturnID, 61);
        SetAttrs(window, MUIA_Window_Open, TRUE);
    }
    // Applies the queued input and collects every identifier it produced.
    std::vector<LONG> Ids()
    {
        // Takes one identifier per NewInput call and stops when a call returns 0 with a signal
        // mask to wait for. A 0 without signals does not end the loop. The bound of 100 keeps a
        // stream that never dries up from hanging the test.
        std::vector<LONG> ids;
        ULONG signals = 0;
        for (int i = 0; i < 100; ++i) {
            LONG id = static_cast<LONG>(DoMethod(app, MUIM_Application_NewInput, &signals));
            if (id == 0 && signals != 0)
                break;
            if (id != 0)
                ids.push_back(id);
        }
        return ids;
    }
    struct Object *Active() { return reinterpret_cast<struct Object *>(Get(window, MUIA_Window_ActiveObject)); }
    void Fill(int entries)
    {
        // Entries are the bare values 2, 3, 4 and so on, so none is null, and inserting at the
        // bottom keeps entry i at index i.
        for (int i = 0; i < entries; ++i)
            DoMethod(list, MUIM_NList_InsertSingle, i + 2, MUIV_NList_Insert_Bottom);
    }

    // Nothing in this class disposes of the tree. The base TearDown's reset has to free it,
    // because live objects are counted right after.
    struct Object *symbols, *tags, *clear, *get, *getGroup, *list, *listview, *window, *app;
};

TEST_F(Input, ClickWorksAButtonAndReleaseAwayCancelsIt)
{
    Input_Click(get);
    EXPECT_EQ(Ids(), (std::vector<LONG>{44}));

    Input_Press(get);
    // Applies the press on its own, so the held-down state can be read before the release is
    // queued.
    Input_Flush();
    EXPECT_EQ(Get(get, MUIA_Pressed), static_cast<IPTR>(TRUE));
    EXPECT_EQ(Get(get, MUIA_Selected), static_cast<IPTR>(TRUE));
    Input_Release(get, FALSE);
    EXPECT_EQ(Ids(), std::vector<LONG>{}) << "released away: nothing";
    // Pressed falls back to 0 although no 44 came out: a cancelled click ends the press without
    // counting as a click.
    EXPECT_EQ(Get(get, MUIA_Pressed), 0u);
    EXPECT_EQ(Get(get, MUIA_Selected), 0u);

    Input_Release(get, TRUE); // a release with no press before it
    EXPECT_EQ(Ids(), std::vector<LONG>{});

    Input_Press(get);
    Input_Flush();
    // The press has already been applied, so the button is disabled in the middle of a click.
    // Neither the release that completes it nor a whole new click may give 44.
    SetAttrs(get, MUIA_Disabled, TRUE); // greyed out while held down
    Input_Release(get, TRUE);
    Input_Click(get);
    EXPECT_EQ(Ids(), std::vector<LONG>{}) << "a disabled button ignores input";
}

TEST_F(Input, ControlCharWorksItsObjectOnlyWhileNoTextFieldIsActive)
{
    const struct {
        const char *name;
        struct Object *focus; // made active first (null: none)
        LONG key;
        std::vector<LONG> expected;
    } cases[] = {
        {"no focus, key g", nullptr, 'g', {44}},
        {"upper case works too", nullptr, 'S', {45}},
        {"a list's control char presses and releases it", nullptr, 'l', {60}},
        {"unknown key", nullptr, 'z', {}},
        {"text field active: typing", symbols, 'g', {}},
        {"button active: still a control char", getGroup, 's', {45}},
    };
    for (const auto &c : cases) {
        // Set for each row, null included, so the focus of one row does not leak into the next.
        SetAttrs(window, MUIA_Window_ActiveObject, c.focus);
        Input_Key(window, c.key, 0);
        EXPECT_EQ(Ids(), c.expected) << c.name;
    }
}

TEST_F(Input, OpeningAWindowLeavesNoTextFieldActive)
{
    Input_TypeText(symbols, "goog");
    Input_Flush();
    EXPECT_EQ(Active(), symbols) << "typing makes the field active";
    // The field is active when the window closes. If it were still active after reopening, the g
    // below would be typed into it and 44 would not arrive.
    SetAttrs(window, MUIA_Window_Open, FALSE);
    SetAttrs(window, MUIA_Window_Open, TRUE);
    EXPECT_EQ(Active(), nullptr);
    Input_Key(window, 'g', 0);
    EXPECT_EQ(Ids(), (std::vector<LONG>{44}));
}

TEST_F(Input, TabFollowsTheCycleChainAndAGroupStandsForItsButton)
{
    std::vector<struct Object *> visited;
    // Four Tabs on a chain of three, so the last one shows the wrap from getGroup to symbols.
    for (int i = 0; i < 4; ++i) {
        Input_Key(window, INPUTKEY_TAB, 0);
        Input_Flush();
        visited.push_back(Active());
    }
    EXPECT_EQ(visited, (std::vector<struct Object *>{symbols, tags, getGroup, symbols})) << "the clear button is skipped";
    Input_Key(window, INPUTKEY_TAB, INPUTQUAL_SHIFT);
    Input_Flush();
    EXPECT_EQ(Active(), getGroup) << "Shift-Tab goes back, round the end";

    const struct {
        const char *name;
        LONG key;
    } keys[] = {{"Return", INPUTKEY_RETURN}, {"Space", INPUTKEY_SPACE}};
    // The Shift-Tab left getGroup active, and it has to stay active after Return for Space to work
    // the button as well.
    for (const auto &k : keys) {
        Input_Key(window, k.key, 0);
        EXPECT_EQ(Ids(), (std::vector<LONG>{44})) << k.name << " on the group works its one button";
    }
    // There is room for 8, so the 3 returned is the chain's length and not a count cut by the
    // buffer.
    struct Object *chain[8];
    EXPECT_EQ(Platform_CycleChain(window, chain, 8), 3);
}

TEST_F(Input, SetCycleChainReplacesTheTreeOrder)
{
    // Null ends the list. The list replaces the chain as a whole: clear comes in without carrying
    // the flag, while symbols and getGroup drop out in spite of theirs.
    DoMethod(window, MUIM_Window_SetCycleChain, clear, tags, nullptr);
    struct Object *chain[8] = {};
    ASSERT_EQ(Platform_CycleChain(window, chain, 8), 2);
    EXPECT_EQ(chain[0], clear);
    EXPECT_EQ(chain[1], tags);
    Input_Key(window, INPUTKEY_TAB, 0);
    Input_Flush();
    EXPECT_EQ(Active(), clear);
    // Tab from clear passes over the disabled tags and wraps round to clear, the one enabled
    // object left.
    SetAttrs(tags, MUIA_Disabled, TRUE);
    Input_Key(window, INPUTKEY_TAB, 0);
    Input_Flush();
    EXPECT_EQ(Active(), clear) << "a disabled object is skipped";
}

TEST_F(Input, ReturnInAFieldAcknowledgesAndEscapeLeavesIt)
{
    DoMethod(tags, MUIM_Notify, MUIA_String_Acknowledge, MUIV_EveryTime, app, 2, MUIM_Application_ReturnID, 70);
    // Typing makes tags the active field, which is why the Return below, sent to the window,
    // acknowledges this text.
    Input_TypeText(tags, "snl1");
    Input_Key(window, INPUTKEY_RETURN, 0);
    EXPECT_EQ(Ids(), (std::vector<LONG>{70}));
    EXPECT_STREQ(GetText(tags, MUIA_String_Acknowledge), "snl1");
    Input_Key(window, INPUTKEY_ESCAPE, 0);
    Input_Flush();
    EXPECT_EQ(Active(), nullptr);
    Input_Key(window, INPUTKEY_ESCAPE, 0); // nothing active: nothing happens
    // No object has t as its control character, so with no field active it finds nothing to work.
    Input_Key(window, 't', 0);
    EXPECT_EQ(Ids(), std::vector<LONG>{});
}

TEST_F(Input, ArrowsMoveTheActiveListAndReturnDoubleClicksIt)
{
    Fill(50);
    // The rows form one walk over entries 0 to 49, each starting where the last one stopped, so
    // their order matters. Page up from 49 lands on 29, a step of 20; page down from 29 stops at
    // the end, 49, and from 0 it reaches 20.
    const struct {
        const char *name;
        LONG key;
        LONG expected;
    } moves[] = {{"down from none", INPUTKEY_DOWN, 0},  {"down", INPUTKEY_DOWN, 1},      {"up", INPUTKEY_UP, 0},
                 {"up at the top", INPUTKEY_UP, 0},    {"end", INPUTKEY_END, 49},       {"page up", INPUTKEY_PAGEUP, 29},
                 {"page down", INPUTKEY_PAGEDOWN, 49}, {"home", INPUTKEY_HOME, 0},      {"page down", INPUTKEY_PAGEDOWN, 20}};
    Input_Activate(listview); // the listview in the chain stands for its list
    for (const auto &m : moves) {
        Input_Key(window, m.key, 0);
        Input_Flush();
        EXPECT_EQ(GetLong(list, MUIA_NList_Active), m.expected) << m.name;
    }
    // Acts on the entry where the walk ended, so 20 is also what the double-click attribute
    // reports.
    Input_Key(window, INPUTKEY_RETURN, 0);
    EXPECT_EQ(Ids(), (std::vector<LONG>{61}));
    EXPECT_EQ(GetLong(list, MUIA_NList_DoubleClick), 20);
}

TEST_F(Input, ListActivateAndDoubleClickAsTheUserWould)
{
    Fill(3);
    // With three entries the last index is 2, so 7 ends up there.
    Input_ListActivate(list, 7); // clamped like a program's set
    Input_Flush();
    EXPECT_EQ(GetLong(list, MUIA_NList_Active), 2);
    // A double click also makes its entry the active one. An index past the end is dropped here
    // and not clamped as it is for activation, so 5 gives no identifier.
    Input_ListDoubleClick(list, 1);
    EXPECT_EQ(Ids(), (std::vector<LONG>{61}));
    EXPECT_EQ(GetLong(list, MUIA_NList_Active), 1);
    Input_ListDoubleClick(list, 5); // below the last entry: nothing
    EXPECT_EQ(Ids(), std::vector<LONG>{});
    // The listview is disabled but the input goes to the list inside it, which must refuse it too:
    // the active entry stays 1.
    SetAttrs(listview, MUIA_Disabled, TRUE);
    Input_ListActivate(list, 0);
    Input_Flush();
    EXPECT_EQ(GetLong(list, MUIA_NList_Active), 1) << "a disabled list ignores the user";
}

TEST_F(Input, MenuItemsReturnTheirUserData)
{
    struct Object *quit = Platform_FindMenuItem(window, "Quit");
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(Platform_FindMenuItem(window, "Nothing"), nullptr);
    // All four inputs are queued before Ids applies any of them, so the result shows their order.
    // Silent leaves no trace, not even a 0 between 7 and 44.
    Input_ChooseMenuItem(quit);
    Input_ChooseMenuItem(Platform_FindMenuItem(window, "Silent")); // user data 0: no identifier
    Input_Click(get);
    Input_ChooseMenuItem(Platform_FindMenuItem(window, "Stock Exchange Help"));
    EXPECT_EQ(Ids(), (std::vector<LONG>{7, 44, 3})) << "in the order of the input";

    const struct {
        const char *name;
        LONG key;
        struct Object *focus;
        std::vector<LONG> expected;
    } keys[] = {{"command key", 'q', nullptr, {7}},
                {"upper case", 'L', nullptr, {3}},
                {"while a field is active", 'q', symbols, {7}},
                {"no such key", 'x', nullptr, {}}};
    for (const auto &k : keys) {
        SetAttrs(window, MUIA_Window_ActiveObject, k.focus);
        // The command qualifier sends the key to the menu in either letter case. It works while
        // symbols is active too, where a plain g counts as typing.
        Input_Key(window, k.key, INPUTQUAL_COMMAND);
        EXPECT_EQ(Ids(), k.expected) << k.name;
    }
    // Disabling has to close both ways to the item, the command key and the direct choice.
    SetAttrs(quit, MUIA_Menuitem_Enabled, FALSE);
    Input_Key(window, 'q', INPUTQUAL_COMMAND);
    Input_ChooseMenuItem(quit);
    EXPECT_EQ(Ids(), std::vector<LONG>{}) << "a disabled item";
}

TEST_F(Input, TypeTextSetsTheFieldAsTheUserWould)
{
    // Fires on each change of the contents, yet eleven characters give a single 80, so the text
    // arrives as one change and not key by key.
    DoMethod(symbols, MUIM_Notify, MUIA_String_Contents, MUIV_EveryTime, app, 2, MUIM_Application_ReturnID, 80);
    Input_TypeText(symbols, "goog+csco.F");
    EXPECT_EQ(Ids(), (std::vector<LONG>{80}));
    EXPECT_STREQ(GetText(symbols, MUIA_String_Contents), "goog+csco.F");
    EXPECT_EQ(Active(), symbols);
    // Null empties the field, which then reads back as an empty text and not as a null pointer.
    Input_TypeText(symbols, nullptr);
    Input_Flush();
    EXPECT_STREQ(GetText(symbols, MUIA_String_Contents), "");
}

} // namespace
