// The wiring SetupNotifications installs and takes down: the stored defaults
// restored at start (the permanent ones winning), the settings window's
// buttons and close gadget, its Tab order, the main window's close gadget and
// a shutdown that may run twice, the clear actions, and DispatchHook reached
// through the hook record that the notifications name.
#include "harness.h"

#include <libraries/mui.h>
#include <mui/BetterString_mcc.h>
#include <mui/NList_mcc.h>
#include <platform/input.h>
#include <platform/inspect.h>
#include <platform/testing.h>

#include "state/state.h"
#include "app/app.h"
#include "table/table.h"
#include "ui/ui.h"

namespace {

// Starts from 0, so an attribute for which GetAttr stores nothing reads as 0 instead of as stack
// garbage. The checks below rely on this where 0 stands for "closed", "not set" or "no object".
IPTR Get(struct Object *object, ULONG attribute)
{
    IPTR value = 0;
    GetAttr(attribute, object, &value);
    return value;
}

// A null contents pointer becomes "", so the tests cannot tell a field that holds no text from one
// that holds an empty text. The returned string is a copy and stays valid after the field changes
// or is disposed of.
std::string Text(struct Object *object)
{
    const char *text = reinterpret_cast<const char *>(Get(object, MUIA_String_Contents));
    return text ? text : "";
}

void SetText(struct Object *field, const char *text)
{
    SetAttrs(field, MUIA_String_Contents, text);
}

// Fixture for a started program: libraries open, tree built, notifications installed. Build and
// Dispose are separate from SetUp and TearDown so that a test can end the application and start it
// again over the same stores.
class Wiring : public FreshProcess {
protected:
    void SetUp() override
    {
        FreshProcess::SetUp();
        // An ASSERT in the base SetUp returns from that function only, so its failure has to be
        // asked for here. Without the check the libraries would be opened with the folders and
        // variables only half prepared.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(OpenLibraries(TRUE));
        Build();
    }
    void TearDown() override
    {
        // Objects go before the libraries whose classes made them. GoogleTest runs TearDown after
        // a failed SetUp too, in which case App may be null and Dispose does nothing.
        Dispose();
        OpenLibraries(FALSE);
        FreshProcess::TearDown();
    }
    void Build()
    {
        InitTables();
        App = CreateApplication();
        ASSERT_NE(App, nullptr);
        // This call restores the stored defaults and opens the main window. The Tree fixture in
        // tree_test.cpp leaves it out and finds both windows closed.
        SetupNotifications(TRUE);
    }
    void Dispose()
    {
        // Makes Dispose repeatable: tests call it themselves, and TearDown calls it again whether
        // or not a Build came in between.
        if (!App)
            return;
        // Has to run while the tree still exists, because the shutdown closes MainWindow and takes
        // notifications off live objects.
        SetupNotifications(FALSE);
        MUI_DisposeObject(App);
        App = nullptr;
    }
    // A new process with empty stores.
    void Restart()
    {
        Dispose();
        OpenLibraries(FALSE);
        // The qualified calls run the base steps alone. The old temporary folder is deleted and
        // SetUp makes another, so nothing that Store wrote for one case is found by the next.
        FreshProcess::TearDown();
        FreshProcess::SetUp();
        ASSERT_TRUE(OpenLibraries(TRUE));
        Build();
    }
    // Stores two defaults in one place the way Save and Use do.
    void Store(IPTR place, const char *symbols, const char *tags)
    {
        SetText(DefaultSymbolField, symbols);
        SetText(DefaultTagField, tags);
        // MUI saves the contents of objects that carry an object ID. The two default fields do,
        // the main window's fields do not, so the texts have to be put into the settings fields
        // first.
        DoMethod(App, MUIM_Application_Save, place);
    }
    // Hands out one waiting return identifier per call, and 0 when none is waiting. A check for 0
    // therefore proves that the input before it queued nothing for the main loop.
    LONG NextIdentifier()
    {
        ULONG signals = 0;
        return static_cast<LONG>(DoMethod(App, MUIM_Application_NewInput, &signals));
    }
};

TEST_F(Wiring, NothingStoredLeavesEveryFieldEmpty)
{
    EXPECT_NE(Get(MainWindow, MUIA_Window_Open), 0u);
    EXPECT_EQ(Get(SettingsWindow, MUIA_Window_Open), 0u);
    for (struct Object *field : {SymbolField, TagField, DefaultSymbolField, DefaultTagField})
        EXPECT_EQ(Text(field), "");
    EXPECT_TRUE(Running);
}

struct StoredCase {
    const char *name;
    const char *envSymbols, *envTags;       // null: nothing stored there
    const char *envarcSymbols, *envarcTags; // null: nothing stored there
    const char *symbols, *tags;             // what the next start shows
};

// Null and "" differ here. In the last case the permanent store exists and holds two empty texts,
// so both windows start empty although the session store has "goog" and "sl1"; with null the
// permanent store would not be written and those two would show.
const StoredCase StoredCases[] = {
    {"OnlyTheSessionStore", "goog", "sl1", nullptr, nullptr, "goog", "sl1"},
    {"OnlyThePermanentStore", nullptr, nullptr, "bp", "nd1", "bp", "nd1"},
    {"PermanentWinsOverSession", "goog", "sl1", "bp", "nd1", "bp", "nd1"},
    {"EmptyPermanentTextsWinToo", "goog", "sl1", "", "", "", ""},
};

TEST_F(Wiring, StoredDefaultsFillBothWindowsAtTheNextStart)
{
    for (const StoredCase &stored : StoredCases) {
        SCOPED_TRACE(stored.name);
        Restart();
        // The symbols pointer decides for the pair, as each case has symbols and tags either both
        // null or both set. The session store is written first; the second Store reuses the same
        // fields but writes to the other place.
        if (stored.envSymbols)
            Store(MUIV_Application_Save_ENV, stored.envSymbols, stored.envTags);
        if (stored.envarcSymbols)
            Store(MUIV_Application_Save_ENVARC, stored.envarcSymbols, stored.envarcTags);
        // Unlike Restart, this keeps the folders, so the Build after it is a second start that
        // finds what was just stored.
        Dispose();

        Build();
        EXPECT_EQ(Text(DefaultSymbolField), stored.symbols);
        EXPECT_EQ(Text(DefaultTagField), stored.tags);
        // The main fields have no object ID, so loading the stores does not fill them directly.
        // These two lines check that the start-up passes the defaults on to them.
        EXPECT_EQ(Text(SymbolField), stored.symbols);
        EXPECT_EQ(Text(TagField), stored.tags);
    }
}

TEST_F(Wiring, SettingsButtonsReturnTheirIdentifiers)
{
    struct {
        const char *name;
        struct Object *button;
        char key;
        LONG identifier;
    } buttons[] = {
        {"Save", SaveButton, 's', CMD_SETTINGS_SAVE},
        {"Use", UseButton, 'u', CMD_SETTINGS_USE},
        {"Cancel", CancelButton, 'c', CMD_SETTINGS_CANCEL},
    };
    DoMethod(SettingsWindow, MUIM_Set, MUIA_Window_Open, TRUE);
    for (const auto &button : buttons) {
        SCOPED_TRACE(button.name);
        Input_Click(button.button);
        EXPECT_EQ(NextIdentifier(), button.identifier) << "click";
        Input_Key(SettingsWindow, button.key, 0);
        EXPECT_EQ(NextIdentifier(), button.identifier) << "key " << button.key;
        // FALSE is a release with the pointer off the button. An identifier here would mean that
        // the button acts on the press alone and that a user could no longer back out of a click.
        Input_Press(button.button);
        Input_Release(button.button, FALSE);
        EXPECT_EQ(NextIdentifier(), 0) << "released away from the button";
    }
}

TEST_F(Wiring, SettingsCloseGadgetOnlyClosesTheSettingsWindow)
{
    DoMethod(SettingsWindow, MUIM_Set, MUIA_Window_Open, TRUE);
    SetText(DefaultSymbolField, "typed");
    Input_CloseRequest(SettingsWindow);
    // The gadget is handled inside a notification, so no identifier reaches the main loop;
    // contrast the Cancel button, which returns CMD_SETTINGS_CANCEL.
    EXPECT_EQ(NextIdentifier(), 0);
    EXPECT_EQ(Get(SettingsWindow, MUIA_Window_Open), 0u);
    EXPECT_NE(Get(MainWindow, MUIA_Window_Open), 0u);
    EXPECT_EQ(Text(DefaultSymbolField), "typed");
    EXPECT_EQ(Text(SymbolField), "");
    EXPECT_TRUE(Running);
}

TEST_F(Wiring, CancelClosesAndKeepsWhatWasTyped)
{
    DoMethod(SettingsWindow, MUIM_Set, MUIA_Window_Open, TRUE);
    SetText(SymbolField, "main");
    Input_TypeText(DefaultSymbolField, "typed");
    Input_Flush();
    // Called directly because no main loop runs in the test: the button itself only queues its
    // identifier, and something has to turn that into this call.
    SettingsCancel();
    EXPECT_EQ(Get(SettingsWindow, MUIA_Window_Open), 0u);
    EXPECT_EQ(Text(DefaultSymbolField), "typed");
    EXPECT_EQ(Text(SymbolField), "main");
}

TEST_F(Wiring, TabWalksTheSettingsWindowInItsOrder)
{
    struct Object *expected[] = {DefaultSymbolField, DefaultTagField, RefreshIntervalField, SaveButton, UseButton,
                                 CancelButton};
    struct Object *chain[8] = {};
    // The array has eight places for six expected objects, so one object too many in the chain
    // changes the count instead of going unnoticed.
    ASSERT_EQ(Platform_CycleChain(SettingsWindow, chain, 8), 6);
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(chain[i], expected[i]) << "position " << i;

    DoMethod(SettingsWindow, MUIM_Set, MUIA_Window_Open, TRUE);
    Input_Activate(DefaultSymbolField);
    Input_Flush();
    // Starts at 1 because expected[0] was activated by hand. Five Tabs then lead from
    // DefaultTagField to CancelButton, which checks that real key input follows the same order as
    // the chain read above.
    for (int i = 1; i < 6; i++) {
        Input_Key(SettingsWindow, INPUTKEY_TAB, 0);
        Input_Flush();
        EXPECT_EQ(reinterpret_cast<struct Object *>(Get(SettingsWindow, MUIA_Window_ActiveObject)), expected[i])
            << "after " << i << " Tab";
    }
}

TEST_F(Wiring, ClearActionsEmptyOnlyTheirOwnField)
{
    struct {
        const char *name;
        void (*action)(void);
        struct Object *const *cleared;
    } clears[] = {
        {"ClearSymbols", ClearSymbols, &SymbolField},
        {"ClearTags", ClearTags, &TagField},
    };
    for (const auto &clear : clears) {
        SCOPED_TRACE(clear.name);
        Store(MUIV_Application_Save_ENVARC, "stored symbols", "stored tags");
        SetText(SymbolField, "goog+bp");
        SetText(TagField, "sl1");
        clear.action();
        // For ClearSymbols, cleared points to SymbolField, so the symbols must read "" while the
        // tags stay "sl1"; for ClearTags it is the other way round, "goog+bp" and "".
        EXPECT_EQ(Text(SymbolField), *clear.cleared == SymbolField ? "" : "goog+bp");
        EXPECT_EQ(Text(TagField), *clear.cleared == TagField ? "" : "sl1");
        EXPECT_EQ(Text(DefaultSymbolField), "stored symbols");
        EXPECT_EQ(Text(DefaultTagField), "stored tags");
    }
    // The stored defaults themselves are untouched too.
    Dispose();
    Build();
    EXPECT_EQ(Text(DefaultSymbolField), "stored symbols");
    EXPECT_EQ(Text(DefaultTagField), "stored tags");
}

TEST_F(Wiring, CloseGadgetShutsDownAndASecondShutdownIsHarmless)
{
    Input_CloseRequest(MainWindow);
    EXPECT_EQ(NextIdentifier(), 0);
    EXPECT_FALSE(Running);
    EXPECT_EQ(Get(MainWindow, MUIA_Window_Open), 0u);
    EXPECT_EQ(Platform_NotifyCount(MainWindow), 0) << "the close gadget's notification removed itself";

    // Stands for a shutdown that follows the one from the close gadget. Dispose makes the same
    // call once more in TearDown, so it has to cope with notifications that are already gone.
    SetupNotifications(FALSE);
    EXPECT_FALSE(Running);
    EXPECT_EQ(Get(MainWindow, MUIA_Window_Open), 0u);

    // With its notification gone, the gadget calls nothing into the program.
    Running = TRUE;
    // Running was set back to TRUE as a detector: if the gadget still reached the shutdown, it
    // would be FALSE again below.
    Input_CloseRequest(MainWindow);
    EXPECT_EQ(NextIdentifier(), 0);
    EXPECT_TRUE(Running);
}

// The hook that an object's notifications call (MUIM_CallHook), or null.
struct Hook *CalledHook(struct Object *object, ULONG attribute)
{
    for (LONG i = 0; i < Platform_NotifyCount(object); i++) {
        struct PlatformNotification node = {};
        // The word count is checked before action[1] is read, since a shorter action has no hook
        // in that place. MUIM_CallHook is followed by the hook's address, and the first match
        // wins.
        if (Platform_Notification(object, i, &node) && node.attribute == attribute && node.words >= 2 &&
            node.action[0] == MUIM_CallHook)
            return reinterpret_cast<struct Hook *>(node.action[1]);
    }
    return nullptr;
}

// The program's one call hook, as the close gadget's notification names it,
// goes through the table's gate to DispatchHook with its three words.
TEST_F(Wiring, DispatchHookActsOnItsSelectors)
{
    struct Hook *hook = CalledHook(MainWindow, MUIA_Window_CloseRequest);
    ASSERT_NE(hook, nullptr);
    for (ULONG attribute : {MUIA_NList_Active, MUIA_NList_DoubleClick, MUIA_Pressed})
        EXPECT_EQ(CalledHook(QuoteList, attribute), hook) << "the list's notification on " << attribute;

    // The first word is the selector. One that the hook does not know must return 0 and leave both
    // the window and Running alone.
    IPTR unknown[] = {7, 0, 0};
    EXPECT_EQ(CallHookPkt(hook, App, unknown), 0u);
    EXPECT_TRUE(Running);
    EXPECT_NE(Get(MainWindow, MUIA_Window_Open), 0u);

    // The value word's low 16 bits are the install flag: 0x10000 is shutdown.
    IPTR shutdown[] = {0, 0, 0x10000};
    // 0x10000 is nonzero as a whole, but its low 16 bits are 0, which means FALSE. Code that
    // tested the full word would take this packet for an install.
    EXPECT_EQ(CallHookPkt(hook, App, shutdown), 0u);
    EXPECT_FALSE(Running);
    EXPECT_EQ(Get(MainWindow, MUIA_Window_Open), 0u);
}

} // namespace

namespace {

// Return in a main field works "Get Quote!"; in the settings fields, or on
// the key button's letter while a field is active, it does nothing.
TEST_F(Wiring, ReturnInAMainFieldWorksGetQuote)
{
    for (struct Object *field : {SymbolField, TagField}) {
        Input_Activate(field);
        Input_Key(MainWindow, INPUTKEY_RETURN, 0);
        EXPECT_EQ(NextIdentifier(), CMD_GET_QUOTE);
        // Return leaves the field active, so this 'g' goes into its text although it is also the
        // control character of GetQuoteButton.
        Input_Key(MainWindow, 'g', 0);
        EXPECT_EQ(NextIdentifier(), 0) << "a letter typed into the field is no key button";
    }
    DoMethod(SettingsWindow, MUIM_Set, MUIA_Window_Open, TRUE);
    Input_Activate(DefaultSymbolField);
    Input_Key(SettingsWindow, INPUTKEY_RETURN, 0);
    EXPECT_EQ(NextIdentifier(), 0);
}

struct IntervalCase {
    const char *name;
    const char *typed;
    LONG applied;      // RefreshSeconds afterwards, from 60 before
    const char *shown; // the field afterwards
};

// Numbers out of range are moved to the nearest limit, so "14" and "0" give 15. The long row of
// nines fits no integer type and must still count as too large, not as unreadable. "-30" is not
// raised to 15: it is refused like "soon", and 60 stays.
const IntervalCase IntervalCases[] = {
    {"Within", "120", 120, "120"},
    {"Lowest", "15", 15, "15"},
    {"BelowTheLowest", "14", 15, "15"},
    {"Highest", "86400", 86400, "86400"},
    {"AboveTheHighest", "86401", 86400, "86400"},
    {"HugeNumber", "99999999999999999999999", 86400, "86400"},
    {"Spaces", " 90 ", 90, "90"},
    {"Zero", "0", 15, "15"},
    {"NoNumber", "soon", 60, "60"},
    {"Negative", "-30", 60, "60"},
    {"Fraction", "30.5", 60, "60"},
    {"Empty", "", 60, "60"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// IntervalCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const IntervalCase &c, std::ostream *out) { *out << c.name; }

class RefreshInterval : public Wiring, public ::testing::WithParamInterface<IntervalCase> {};

// Use applies it like the defaults, held within 15 to 86400 seconds; a text
// that is no whole number keeps the interval in force; the field shows what applies.
TEST_P(RefreshInterval, UseAppliesWhatTheFieldSaysWithinItsRange)
{
    const IntervalCase &c = GetParam();
    EXPECT_EQ(RefreshSeconds, 60) << "the default";
    EXPECT_EQ(Text(RefreshIntervalField), "60");
    SetText(RefreshIntervalField, c.typed);
    SettingsUse();
    EXPECT_EQ(RefreshSeconds, c.applied);
    EXPECT_EQ(Text(RefreshIntervalField), c.shown);
    // RefreshSeconds is a global that outlives the fixture, and the next case in the same process
    // begins by expecting 60.
    RefreshSeconds = REFRESH_SECONDS_DEFAULT;
}

// The case name becomes the end of the test's name, so it has to be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Typed, RefreshInterval, ::testing::ValuesIn(IntervalCases),
                         [](const ::testing::TestParamInfo<IntervalCase> &caseInfo) { return caseInfo.param.name; });

} // namespace
