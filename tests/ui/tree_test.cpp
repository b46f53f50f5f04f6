// The object tree as CreateApplication builds it: the menu strip and what its
// items return, the two input rows with their short help, the key buttons,
// the list and the entry view beside it, the identifiers of the stored
// fields, the application's texts, the Tab order of the main window, and a
// tree that fails as a whole when any one class cannot be had.
#include "harness.h"

#include <libraries/mui.h>
#include <mui/BetterString_mcc.h>
#include <mui/NList_mcc.h>
#include <platform/input.h>
#include <platform/inspect.h>

#include "state/state.h"
#include "app/app.h"
#include "table/table.h"
#include "ui/ui.h"

#include <cstring>
#include <functional>

namespace {

// An attribute for which GetAttr stores nothing reads as 0. OnlyTheSettingsCarryObjectIdentifiers
// depends on that: it asks each object it walks for MUIA_ObjectID and takes 0 as "has none".
IPTR Get(struct Object *object, ULONG attribute)
{
    IPTR value = 0;
    GetAttr(attribute, object, &value);
    return value;
}

// Reads the attribute as a C string, so it may only be used where the value is null or a real text
// pointer. Null becomes "", which lets a menu item without a shortcut compare as empty.
std::string Text(struct Object *object, ULONG attribute)
{
    const char *text = reinterpret_cast<const char *>(Get(object, attribute));
    return text ? text : "";
}

std::vector<struct Object *> Children(struct Object *object)
{
    std::vector<struct Object *> children;
    for (LONG i = 0; i < Platform_ChildCount(object); i++)
        children.push_back(Platform_Child(object, i));
    return children;
}

// Visits a parent before its children and the children in their own order, so whatever a visitor
// collects is in tree order and can be compared with a fixed list.
void Walk(struct Object *object, const std::function<void(struct Object *)> &visit)
{
    visit(object);
    for (struct Object *child : Children(object))
        Walk(child, visit);
}

// Libraries open and the tree built, before any notification.
class Tree : public FreshProcess {
protected:
    void SetUp() override
    {
        FreshProcess::SetUp();
        // A failed ASSERT in the base SetUp only returns from there; without this check the tree
        // would be built in a half-prepared environment.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(OpenLibraries(TRUE));
        InitTables();
        App = CreateApplication();
        ASSERT_NE(App, nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp failed, so there may be no application. The tree goes
        // before the libraries are closed, because its objects belong to their classes.
        if (App)
            MUI_DisposeObject(App);
        App = nullptr;
        OpenLibraries(FALSE);
        FreshProcess::TearDown();
    }
    LONG NextIdentifier()
    {
        ULONG signals = 0;
        return static_cast<LONG>(DoMethod(App, MUIM_Application_NewInput, &signals));
    }
};

TEST_F(Tree, MenuStripReadsAsTheMenuTable)
{
    struct Object *strip = reinterpret_cast<struct Object *>(Get(MainWindow, MUIA_Window_Menustrip));
    ASSERT_NE(strip, nullptr);
    std::vector<std::string> shown;
    for (struct Object *menu : Children(strip)) {
        shown.push_back(Text(menu, MUIA_Menu_Title));
        for (struct Object *item : Children(menu)) {
            IPTR title = Get(item, MUIA_Menuitem_Title);
            // The title is compared as a raw value first. NM_BARLABEL is a marker and no address
            // of a text, and the conditional keeps Text from reading through it.
            std::string line = title == reinterpret_cast<IPTR>(NM_BARLABEL) ? "  ----" : "  " + Text(item, MUIA_Menuitem_Title);
            std::string key = Text(item, MUIA_Menuitem_Shortcut);
            // An item with a shortcut gets it in brackets: "Chart..." with "T" becomes "  Chart...
            // [T]". One without, such as "Keys...", stays as it is.
            shown.push_back(key.empty() ? line : line + " [" + key + "]");
        }
    }
    std::vector<std::string> expected = {
        "Project",
        "  Stock Exchange Help [L]",
        "  Yahoo Tag Help [P]",
        "  Chart... [T]",
        "  ----",
        "  About... [?]",
        "  About MUI...",
        "  Keys...",
        "  ----",
        "  Quit [Q]",
        "Settings",
        "  Preferences...",
        "  Delete 'stockquote.csv'",
        "  Refresh Automatically [R]",
        "  ----",
        "  MUI...",
    };
    EXPECT_EQ(shown, expected);
    // The menu strip belongs to the main window alone; 0 means that the settings window has none.
    EXPECT_EQ(Get(SettingsWindow, MUIA_Window_Menustrip), 0u);
}

struct MenuCase {
    const char *label;
    char commandKey; // 0: none
    LONG identifier;
};

const MenuCase MenuCases[] = {
    {"Stock Exchange Help", 'L', CMD_STOCK_EXCHANGE_HELP},
    {"Yahoo Tag Help", 'P', CMD_TAG_HELP},
    {"Chart...", 'T', CMD_CHART},
    {"About...", '?', CMD_ABOUT},
    {"About MUI...", 0, CMD_ABOUT_MUI},
    {"Keys...", 0, CMD_KEYS},
    {"Quit", 'Q', CMD_QUIT},
    {"Preferences...", 0, CMD_PREFERENCES},
    {"Delete 'stockquote.csv'", 0, CMD_DELETE_QUOTE_FILE},
    {"Refresh Automatically", 'R', CMD_REFRESH_AUTOMATICALLY},
    {"MUI...", 0, CMD_MUI_SETTINGS},
};

TEST_F(Tree, MenuItemsReturnTheirIdentifiers)
{
    for (const MenuCase &menuCase : MenuCases) {
        SCOPED_TRACE(menuCase.label);
        struct Object *item = Platform_FindMenuItem(MainWindow, menuCase.label);
        ASSERT_NE(item, nullptr);
        // This fixture installs no notifications, so the identifier has to come from what
        // CreateApplication put into the menu item itself.
        Input_ChooseMenuItem(item);
        EXPECT_EQ(NextIdentifier(), menuCase.identifier);
        if (menuCase.commandKey) {
            Input_Key(MainWindow, menuCase.commandKey, INPUTQUAL_COMMAND);
            EXPECT_EQ(NextIdentifier(), menuCase.identifier) << "command key " << menuCase.commandKey;
        }
        // The queue must be empty again. An item that returned its identifier twice would
        // otherwise pass here and upset the next case.
        EXPECT_EQ(NextIdentifier(), 0);
    }
}

// Each row's help is its own (its example input, the menu item that lists
// more) and sends the user to a menu item that exists under that name.
TEST_F(Tree, ShortHelpBelongsToTheRowGroups)
{
    struct {
        const char *row;
        struct Object *field;
        const char *example;
        const char *menuItem;
        const char *label;
    } rows[] = {
        {"symbols", SymbolField, "'goog+csco.F+bp'", "Stock Exchange Help", "Stock Symbol(s):"},
        {"tags", TagField, "'xnsd1t1cl1'", "Yahoo Tag Help", "      Yahoo Tag(s):"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        // The help is looked up on the field's parent, so a field moved into another group fails
        // here even if the help text itself is unchanged.
        struct Object *group = Platform_Parent(row.field);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(Get(group, MUIA_Group_Columns), 3u);
        const std::string help = Text(group, MUIA_ShortHelp);
        EXPECT_NE(help.find(row.example), std::string::npos) << help;
        // Builds the wording that the help must contain, for example "'Stock Exchange Help' Menu
        // item". The next check looks up the same label in the menu, so renaming the item without
        // changing the help breaks one of the two.
        EXPECT_NE(help.find(std::string("'") + row.menuItem + "' Menu item"), std::string::npos) << help;
        EXPECT_NE(Platform_FindMenuItem(MainWindow, row.menuItem), nullptr);
        std::vector<struct Object *> children = Children(group);
        ASSERT_EQ(children.size(), 3u);
        EXPECT_EQ(Text(children[0], MUIA_Text_Contents), row.label);
        EXPECT_EQ(children[1], row.field);
        // The help sits once, on the group, and 0 means that the child carries no text of its own.
        for (struct Object *child : children)
            EXPECT_EQ(Get(child, MUIA_ShortHelp), 0u) << Platform_ClassName(child);
    }
}

TEST_F(Tree, KeyButtonsWorkByTheirKey)
{
    struct {
        struct Object *button;
        const char *label;
        char key;
        LONG identifier;
    } buttons[] = {
        {ClearSymbolsButton, "Clear Symbol(s)", 's', CMD_CLEAR_SYMBOLS},
        {ClearTagsButton, "Clear Tag(s)", 't', CMD_CLEAR_TAGS},
        {GetQuoteButton, "Get Quote!", 'g', CMD_GET_QUOTE},
    };
    // Needed here, unlike for the menu items: the buttons return their identifiers through
    // notifications. The call also opens the main window, which receives the keys below.
    SetupNotifications(TRUE);
    for (const auto &button : buttons) {
        SCOPED_TRACE(button.label);
        // A key button is a Text object turned into a button by its frame, input mode and control
        // character, which is why each of these is checked separately.
        EXPECT_STREQ(Platform_ClassName(button.button), MUIC_Text);
        EXPECT_EQ(Text(button.button, MUIA_Text_Contents), button.label);
        EXPECT_EQ(Text(button.button, MUIA_Text_PreParse), "\033c");
        // HiChar is the letter that is marked in the label, ControlChar the key that works the
        // button. They are two attributes, and if they differed the button would advertise a key
        // that does nothing.
        EXPECT_EQ(static_cast<char>(Get(button.button, MUIA_Text_HiChar)), button.key);
        EXPECT_EQ(static_cast<char>(Get(button.button, MUIA_ControlChar)), button.key);
        EXPECT_EQ(Get(button.button, MUIA_InputMode), static_cast<IPTR>(MUIV_InputMode_RelVerify));
        EXPECT_EQ(Get(button.button, MUIA_Frame), static_cast<IPTR>(MUIV_Frame_Button));
        Input_Key(MainWindow, button.key, 0);
        EXPECT_EQ(NextIdentifier(), button.identifier) << "key " << button.key;
        Input_Click(button.button);
        EXPECT_EQ(NextIdentifier(), button.identifier) << "click";
        EXPECT_EQ(NextIdentifier(), 0);
    }
    // The fixture's TearDown disposes of the tree without removing notifications, so a test that
    // installs them takes them down itself.
    SetupNotifications(FALSE);
}

// "Get Quote!" takes the middle third between two labels of 55 spaces.
TEST_F(Tree, GetQuoteSitsBetweenTwoEqualSpacers)
{
    // The button is wrapped in a group of its own, and it is that group which is in the Tab chain,
    // not the button. TabSkipsTheClearButtonsInTheMainWindow expects the same holder in third
    // place.
    struct Object *holder = Platform_Parent(GetQuoteButton);
    EXPECT_EQ(Platform_ChildCount(holder), 1);
    EXPECT_NE(Get(holder, MUIA_CycleChain), 0u);
    EXPECT_EQ(Get(GetQuoteButton, MUIA_CycleChain), 0u);
    struct Object *row = Platform_Parent(holder);
    EXPECT_NE(Get(row, MUIA_Group_Horiz), 0u);
    EXPECT_NE(Get(row, MUIA_Group_SameSize), 0u);
    std::vector<struct Object *> children = Children(row);
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[1], holder);
    EXPECT_EQ(Text(children[0], MUIA_Text_Contents), std::string(55, ' '));
    EXPECT_EQ(Text(children[2], MUIA_Text_Contents), std::string(55, ' '));
}

TEST_F(Tree, ListStartsEmptyBesideTheHiddenEntryView)
{
    // Two char pointers are compared by address, so the list's title must be ProgramName itself; a
    // copy with the same letters would fail.
    EXPECT_EQ(reinterpret_cast<const char *>(Get(QuoteList, MUIA_NList_Title)), ProgramName);
    EXPECT_EQ(Get(QuoteList, MUIA_NList_DisplayHook), reinterpret_cast<IPTR>(&DisplayRowHook));
    EXPECT_EQ(Get(QuoteList, MUIA_NList_CompareHook), reinterpret_cast<IPTR>(&CompareRowsHook));
    EXPECT_EQ(Get(QuoteList, MUIA_NList_Entries), 0u);
    EXPECT_EQ(Get(QuoteListview, MUIA_NListview_NList), reinterpret_cast<IPTR>(QuoteList));
    EXPECT_EQ(Get(QuoteListview, MUIA_Frame), static_cast<IPTR>(MUIV_Frame_InputList));

    struct Object *lists = Platform_Parent(QuoteListview);
    EXPECT_NE(Get(lists, MUIA_Group_Horiz), 0u);
    std::vector<struct Object *> children = Children(lists);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0], QuoteListview);
    ASSERT_NE(EntryList, nullptr);
    EXPECT_EQ(Platform_Parent(EntryList), children[1]);
    // The pane around EntryList is what is hidden, not the list in it. EntryViewShown has to agree
    // with the pane's state.
    EXPECT_EQ(Get(children[1], MUIA_ShowMe), 0u);
    EXPECT_FALSE(EntryViewShown());
}

TEST_F(Tree, WindowsStartClosedWithTheirTitlesAndIdentifiers)
{
    EXPECT_EQ(reinterpret_cast<char *>(Get(MainWindow, MUIA_Window_Title)), WindowTitle) << "the buffer itself";
    EXPECT_STREQ(WindowTitle, NoFileTitle);
    EXPECT_EQ(Text(SettingsWindow, MUIA_Window_Title), "Settings");
    // MUI remembers a window's position and size under this number, so the two windows need
    // different ones, and changing one would lose what is remembered for it.
    EXPECT_EQ(Get(MainWindow, MUIA_Window_ID), 0x4D41494Eu);     // MAIN
    EXPECT_EQ(Get(SettingsWindow, MUIA_Window_ID), 0x53544E47u); // STNG
    for (struct Object *window : {MainWindow, SettingsWindow})
        EXPECT_EQ(Get(window, MUIA_Window_Open), 0u);
    for (struct Object *field : {SymbolField, TagField, DefaultSymbolField, DefaultTagField})
        EXPECT_EQ(Text(field, MUIA_String_Contents), "");
    // The tree alone puts no notification on MainWindow. The close gadget's test in
    // notify_test.cpp counts 0 again after the shutdown, back to this state.
    EXPECT_EQ(Platform_NotifyCount(MainWindow), 0);
}

TEST_F(Tree, ApplicationCarriesItsTextsAndItsWindows)
{
    EXPECT_STREQ(ProgramName, "Tickerlens");
    EXPECT_EQ(Text(App, MUIA_Application_Title), ProgramName);
    EXPECT_EQ(Text(App, MUIA_Application_Base), ProgramName);
    EXPECT_EQ(Text(App, MUIA_Application_Version), "$VER: Tickerlens-0.1");
    EXPECT_EQ(Text(App, MUIA_Application_Description), "Connects to Yahoo and downloads market quotes\n");
    EXPECT_NE(Text(App, MUIA_Application_Author), "");
    EXPECT_NE(Text(App, MUIA_Application_Copyright), "");
    // Compares pointers in order, so a fourth window or a changed order fails too.
    EXPECT_EQ(Children(App), (std::vector<struct Object *>{MainWindow, SettingsWindow, ChartWindow}));
}

// Only the settings window's three fields and the refresh checkmark reach the settings store.
TEST_F(Tree, OnlyTheSettingsCarryObjectIdentifiers)
{
    std::vector<std::pair<struct Object *, IPTR>> tagged;
    Walk(App, [&](struct Object *object) {
        if (IPTR id = Get(object, MUIA_ObjectID))
            tagged.push_back({object, id});
    });
    // Walk does not get to the menu strip, so the refresh item with its number 4 is missing from
    // this list and is checked on its own below. In MUI a stored value is filed under its object's
    // number: renumbering the fields would send settings saved earlier to the wrong place.
    std::vector<std::pair<struct Object *, IPTR>> expected = {
        {DefaultSymbolField, 1}, {DefaultTagField, 2}, {RefreshIntervalField, 3}};
    EXPECT_EQ(tagged, expected);
    EXPECT_EQ(RefreshMenuItem, Platform_FindMenuItem(MainWindow, "Refresh Automatically"));
    EXPECT_EQ(Get(RefreshMenuItem, MUIA_ObjectID), 4u);
    EXPECT_NE(Get(RefreshMenuItem, MUIA_Menuitem_Checkit), 0u);
    EXPECT_EQ(Get(RefreshMenuItem, MUIA_Menuitem_Checked), 0u) << "off until the user turns it on";
    EXPECT_EQ(Text(RefreshIntervalField, MUIA_String_Contents), "60");
}

TEST_F(Tree, TabSkipsTheClearButtonsInTheMainWindow)
{
    struct Object *chain[8] = {};
    LONG count = Platform_CycleChain(MainWindow, chain, 8);
    // The Clear buttons are not in the chain. With either of them in it the count would be 4 or
    // more, for which the array has room.
    ASSERT_EQ(count, 3);
    EXPECT_EQ(chain[0], SymbolField);
    EXPECT_EQ(chain[1], TagField);
    EXPECT_EQ(chain[2], Platform_Parent(GetQuoteButton));

    // Opened by hand, because without SetupNotifications the window is still closed.
    DoMethod(MainWindow, MUIM_Set, MUIA_Window_Open, TRUE);
    Input_Activate(SymbolField);
    Input_Flush();
    // SymbolField is active at the start, so the first Tab must reach TagField and the second the
    // group that holds GetQuoteButton.
    for (struct Object *next : {TagField, Platform_Parent(GetQuoteButton)}) {
        Input_Key(MainWindow, INPUTKEY_TAB, 0);
        Input_Flush();
        EXPECT_EQ(reinterpret_cast<struct Object *>(Get(MainWindow, MUIA_Window_ActiveObject)), next);
    }
}

// A tree that misses any one of its classes fails whole and leaves nothing behind.
class BrokenTree : public FreshProcess, public ::testing::WithParamInterface<const char *> {};

// The class derives from FreshProcess and not from Tree, whose SetUp would already fail on the
// missing application. That is why the libraries are opened and closed here.
TEST_P(BrokenTree, FailsWholeAndLeavesNothing)
{
    ASSERT_TRUE(OpenLibraries(TRUE));
    InitTables();
    // Counted after the libraries and tables are set up, so that anything they create is in the
    // number and only the failed tree can make a difference.
    LONG before = Platform_LiveObjects();
    Platform_FailClass(GetParam(), TRUE);
    EXPECT_EQ(CreateApplication(), nullptr);
    EXPECT_EQ(Platform_LiveObjects(), before);
    // The object globals must be null again after the failure. A pointer left from the partly
    // built tree would lead to an object that has already been disposed of.
    EXPECT_EQ(MainWindow, nullptr);
    EXPECT_EQ(QuoteList, nullptr);
    // Makes the class available again before the libraries are closed, so that the failure does
    // not outlast this case.
    Platform_FailClass(GetParam(), FALSE);
    OpenLibraries(FALSE);
}

INSTANTIATE_TEST_SUITE_P(EachClass, BrokenTree,
                         ::testing::Values(MUIC_Application, MUIC_Window, MUIC_Group, MUIC_Text, MUIC_Menustrip,
                                           MUIC_NList, MUIC_NListview, MUIC_BetterString),
                         [](const ::testing::TestParamInfo<const char *> &caseInfo) {
                             std::string name = caseInfo.param;
                             // GoogleTest allows only letters, digits and underscores in a test
                             // name, while class names contain a dot: "Text.mui" becomes
                             // "Text_mui". The loop variable is a reference, so the change is made
                             // in name itself.
                             for (char &c : name)
                                 if (c == '.')
                                     c = '_';
                             return name;
                         });

} // namespace
