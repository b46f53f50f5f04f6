// Every command of the main window as a user gives it: the two help tables
// (by menu and by command key, every row complete), About, About MUI (made
// once, a beep and a retry when it cannot be), Preferences, deleting the
// quote file, the toolkit's settings, "Get Quote!" and the clear buttons by
// click and by key, and the entry view following the list's cursor.
#include "run.h"

#include <mui/NList_mcc.h>
#include <platform/testing.h>
#include <platform/forwarding_view.h>

#include "state/state.h"
#include "quotes/quotes.h"
#include "table/table.h"

#include <fstream>

namespace {

// Adds nothing to FreshProcess; it only gives the tests below their suite name.
class Commands : public FreshProcess {};

bool FileExists(const std::string &path)
{
    // Needs a host path: a device path such as ram: has to go through HostPath first.
    return std::filesystem::exists(path);
}

// Every row of the table on show has all its cells, and the list draws them.
void ExpectCompleteTable(const char *path)
{
    // The ASSERTs in this function return from it alone, so the calling step still goes on to
    // choose Quit and the run can end after a failure.
    EXPECT_EQ(WindowTitle, std::string("Tickerlens - ") + path);
    ASSERT_GT(TableInfo.rows, 1) << path;
    ASSERT_GE(TableInfo.columns, 2) << path;
    // The index is row by row: with 3 columns, row 2 column 1 is cells[2 * 3 + 1], so cells[7]. A
    // position past textLength marks a cell that its row lacks, while textLength itself still
    // counts as present.
    for (LONG row = 0; row < TableInfo.rows; row++)
        for (LONG column = 0; column < TableInfo.columns; column++)
            EXPECT_LE(TableInfo.cells[row * TableInfo.columns + column], TableInfo.textLength)
                << path << ": row " << row << " lacks cell " << column;
    // The title row is drawn apart and is no entry, so a table of 5 rows has 4 entries and the
    // last position is 3.
    ASSERT_EQ(static_cast<LONG>(Get(QuoteList, MUIA_NList_Entries)), TableInfo.rows - 1);
    CONST_STRPTR texts[64] = {};
    EXPECT_EQ(NList_DisplayRow(QuoteList, MUIV_NList_Redraw_Title, texts, 64), TableInfo.columns);
    for (LONG position = 0; position < TableInfo.rows - 1; position++) {
        ASSERT_EQ(NList_DisplayRow(QuoteList, position, texts, 64), TableInfo.columns) << "position " << position;
        // The second bound keeps the reading inside texts, which has 64 slots whatever the table's
        // width.
        for (LONG column = 0; column < TableInfo.columns && column < 64; column++)
            EXPECT_NE(texts[column], nullptr) << "position " << position << " column " << column;
    }
}

// One help table: its menu item's label, the key that chooses it together with the command
// qualifier, and the path that the window title must end in.
struct HelpCase {
    const char *label;
    char commandKey;
    const char *path;
};

const HelpCase HelpCases[] = {
    {"Stock Exchange Help", 'L', "PROGDIR:data/stockmarkets.csv"},
    {"Yahoo Tag Help", 'P', "PROGDIR:data/yahootags.csv"},
};

TEST_F(Commands, HelpTablesShowWholeByMenuAndByCommandKey)
{
    for (const HelpCase &help : HelpCases) {
        SCOPED_TRACE(help.label);
        for (bool byKey : {false, true}) {
            SCOPED_TRACE(byKey ? "command key" : "menu");
            // The loops run main four times in one test, two tables by two ways. The fixture sets
            // up once per test, so each pass has to reset the platform itself.
            Platform_Reset();
            // The input that a step queues is worked off before the next step runs. That is why a
            // command is chosen at the end of one step and its effect checked at the start of the
            // following one.
            Outcome run = RunMain({
                [&] {
                    if (byKey)
                        Input_Key(MainWindow, help.commandKey, INPUTQUAL_COMMAND);
                    else
                        ChooseMenu(help.label);
                },
                [&] {
                    ExpectCompleteTable(help.path);
                    ChooseMenu("Quit");
                },
            });
            // Fewer steps would mean that main ended early and the checks in the remaining steps
            // never ran, which no other expectation would show.
            EXPECT_EQ(run.stepsRun, 2u);
            EXPECT_EQ(run.exitCode, 0);
        }
    }
}

TEST_F(Commands, AboutShowsItsRequesterOverTheMainWindow)
{
    // The text is compared whole, with the newlines at its end and the leading \033c, which is
    // MUI's text code for centring.
    const char expected[] = "\033cTickerlens\n\nversion 0.1 (2/15/14)\n\nConnects to Yahoo and downloads market quotes\n\n\n";
    Outcome run = RunMain({
        [] { ChooseMenu("About..."); },
        [&] {
            const PlatformRequest *request = Platform_LastRequest();
            EXPECT_EQ(request->count, 1);
            EXPECT_STREQ(request->title, "About Tickerlens");
            EXPECT_STREQ(request->gadgets, "*OK");
            EXPECT_STREQ(request->text, expected);
            Input_Key(MainWindow, '?', INPUTQUAL_COMMAND);
        },
        [] {
            // The count runs on through the whole run, so 2 proves that the key brought up a
            // requester of its own and that this is not the menu's record read again.
            EXPECT_EQ(Platform_LastRequest()->count, 2) << "by its command key";
            EXPECT_NE(Get(MainWindow, MUIA_Window_Open), 0u);
            ChooseMenu("Quit");
        },
    });
    EXPECT_EQ(run.stepsRun, 3u);
}

// The toolkit's About windows among the application's windows.
std::vector<struct Object *> AboutMuiWindows()
{
    // Reads App's children afresh at each call, so it belongs inside a step, while the application
    // exists. The result is empty until the window has been made.
    std::vector<struct Object *> found;
    for (LONG i = 0; i < Platform_ChildCount(App); i++)
        if (std::string(Platform_ClassName(Platform_Child(App, i))) == MUIC_Aboutmui)
            found.push_back(Platform_Child(App, i));
    return found;
}

TEST_F(Commands, AboutMuiIsMadeOnceAndOpenedEachTime)
{
    struct Object *first = nullptr;
    Outcome run = RunMain({
        [] { ChooseMenu("About MUI..."); },
        [&] {
            std::vector<struct Object *> windows = AboutMuiWindows();
            ASSERT_EQ(windows.size(), 1u);
            first = windows[0];
            EXPECT_NE(Get(first, MUIA_Window_Open), 0u);
            // Closing only changes the attribute; the object remains a child of App. The next step
            // relies on this when it expects the same pointer and no second window.
            SetAttrs(first, MUIA_Window_Open, FALSE); // the user closed it
            ChooseMenu("About MUI...");
        },
        [&] {
            EXPECT_EQ(AboutMuiWindows(), std::vector<struct Object *>{first}) << "the same window again";
            EXPECT_NE(Get(first, MUIA_Window_Open), 0u);
            EXPECT_EQ(Platform_BeepCount(), 0);
            ChooseMenu("Quit");
        },
    });
    EXPECT_EQ(run.stepsRun, 3u);
    EXPECT_EQ(run.exitCode, 0);
    // Checked after main has returned: a window that had not been added to App would survive the
    // application's disposal and be counted here.
    EXPECT_EQ(Platform_LiveObjects(), 0) << "it went with the application";
}

TEST_F(Commands, AboutMuiBeepsWhenItCannotBeMadeAndTriesAgain)
{
    // Set before the run so that the first try fails. The second step lifts it before choosing the
    // item again, which shows that a failure is not remembered.
    Platform_FailClass(MUIC_Aboutmui, TRUE);
    Outcome run = RunMain({
        [] { ChooseMenu("About MUI..."); },
        [] {
            EXPECT_EQ(Platform_BeepCount(), 1);
            EXPECT_TRUE(AboutMuiWindows().empty());
            Platform_FailClass(MUIC_Aboutmui, FALSE);
            ChooseMenu("About MUI...");
        },
        [] {
            // Beeps add up over the run, so a count still at 1 means that the second try gave
            // none.
            EXPECT_EQ(Platform_BeepCount(), 1) << "made this time";
            ASSERT_EQ(AboutMuiWindows().size(), 1u);
            EXPECT_NE(Get(AboutMuiWindows()[0], MUIA_Window_Open), 0u);
            ChooseMenu("Quit");
        },
    });
    EXPECT_EQ(run.stepsRun, 3u);
}

TEST_F(Commands, PreferencesOpensTheSettingsWindow)
{
    Outcome run = RunMain({
        [] { ChooseMenu("Preferences..."); },
        [] {
            EXPECT_NE(Get(SettingsWindow, MUIA_Window_Open), 0u);
            EXPECT_NE(Get(MainWindow, MUIA_Window_Open), 0u);
            ChooseMenu("Quit");
        },
    });
    EXPECT_EQ(run.stepsRun, 2u);
}

// Deleting takes the file away and nothing else: the table on show stays.
TEST_F(Commands, DeleteQuoteFileRemovesOnlyTheFile)
{
    // Not named again, yet needed: it answers the Get Quote click of the first step, and it must
    // live until the run is over.
    QuoteServer server;
    std::string quoteFile = HostPath(QuoteFilePath);
    Outcome run = RunMain({
        [] { Input_Click(GetQuoteButton); },
        [&] {
            // Without this the check after the deletion would also pass if no file had ever been
            // written.
            ASSERT_TRUE(FileExists(quoteFile));
            EXPECT_STREQ(WindowTitle, "Tickerlens - ram:stockquote.csv");
            ChooseMenu("Delete 'stockquote.csv'");
        },
        [&] {
            EXPECT_FALSE(FileExists(quoteFile));
            EXPECT_STREQ(WindowTitle, "Tickerlens - ram:stockquote.csv");
            EXPECT_EQ(Get(QuoteList, MUIA_NList_Entries), 1u);
            ChooseMenu("Delete 'stockquote.csv'");
        },
        [&] {
            EXPECT_FALSE(FileExists(quoteFile)) << "a missing file is no error";
            EXPECT_STREQ(WindowTitle, "Tickerlens - ram:stockquote.csv");
            EXPECT_EQ(Get(QuoteList, MUIA_NList_Entries), 1u);
            ChooseMenu("Quit");
        },
    });
    EXPECT_EQ(run.stepsRun, 4u);
    // Neither deletion may print a message, not even the second one, which finds no file.
    EXPECT_EQ(run.output, "");
}

// The headless view, with a count of the configuration windows it was asked for.
class ConfigWindowCounter : public platform::ForwardingView {
public:
    explicit ConfigWindowCounter(platform::View *wrapped) : ForwardingView(wrapped) {}
    void OpenConfigWindow(struct Object *app) override
    {
        // Keeps the application it was called with, not just a number, so that the test can check
        // both how often and for which object. The call is then passed on to the wrapped view.
        opened.push_back(app);
        next->OpenConfigWindow(app);
    }
    std::vector<struct Object *> opened;
};

TEST_F(Commands, MuiSettingsOpensTheToolkitsConfigurationWindow)
{
    // The view in use is taken before SetView replaces it; wrapping it afterwards would make the
    // counter forward to itself.
    ConfigWindowCounter counter(platform::CurrentView());
    platform::SetView(&counter);
    struct Object *app = nullptr;
    Outcome run = RunMain({
        [] { ChooseMenu("MUI..."); },
        [&] {
            app = App;
            ChooseMenu("Quit");
        },
    });
    // The counter lives on this function's stack, so the platform must let go of it before the
    // test returns. It stands ahead of the ASSERT, which can return early.
    platform::SetView(nullptr);
    EXPECT_EQ(run.stepsRun, 2u);
    ASSERT_EQ(counter.opened.size(), 1u);
    // Main has ended by now, so both pointers are only compared as addresses and must not be used
    // as objects.
    EXPECT_EQ(counter.opened[0], app);
}

TEST_F(Commands, GetQuoteByClickAndByKeySendsTheFieldsAndShowsTheAnswer)
{
    QuoteServer server;
    Outcome run = RunMain({
        [] {
            Input_TypeText(SymbolField, "goog+csco.F+bp");
            Input_TypeText(TagField, "xnsd1t1cl1");
            Input_Click(GetQuoteButton);
        },
        [&] {
            // Comparing the whole list also proves that one click sends exactly one request, with
            // the plus signs and the dot as they were typed.
            EXPECT_EQ(server.Requests(), (std::vector<std::string>{"s=goog+csco.F+bp&f=xnsd1t1cl1"}));
            EXPECT_STREQ(WindowTitle, "Tickerlens - ram:stockquote.csv");
            CONST_STRPTR texts[4] = {};
            ASSERT_EQ(NList_DisplayRow(QuoteList, 0, texts, 4), 3);
            EXPECT_STREQ(texts[0], "GOOG");
            // A key works the button only while no text field has the input focus: Escape leaves the field.
            Input_Key(MainWindow, INPUTKEY_ESCAPE, 0);
            Input_Key(MainWindow, 'g', 0);
        },
        [&] {
            EXPECT_EQ(server.Requests().size(), 2u);
            ChooseMenu("Quit");
        },
    });
    EXPECT_EQ(run.stepsRun, 3u);
    EXPECT_EQ(run.output, "");
}

struct ClearCase {
    const char *name;
    // Points to the handle variable and not to the object: the table below is filled before main
    // has made any object, so the handle is read only inside a step.
    struct Object *const *button;
    char key;
    struct Object *const *cleared;
    struct Object *const *kept;
};

const ClearCase ClearCases[] = {
    {"ClearSymbols", &ClearSymbolsButton, 's', &SymbolField, &TagField},
    {"ClearTags", &ClearTagsButton, 't', &TagField, &SymbolField},
};

TEST_F(Commands, ClearButtonsEmptyOnlyTheirOwnFieldByClickAndByKey)
{
    for (const ClearCase &clear : ClearCases) {
        SCOPED_TRACE(clear.name);
        Platform_Reset();
        // All four fields get text, so that an empty one can only come from the clear button.
        auto fill = [] {
            Input_TypeText(SymbolField, "goog");
            Input_TypeText(TagField, "sl1");
            Input_TypeText(DefaultSymbolField, "bp");
            Input_TypeText(DefaultTagField, "nd1");
        };
        auto expectCleared = [&] {
            EXPECT_EQ(FieldText(*clear.cleared), "");
            // The kept field's text differs between the two cases, "sl1" or "goog", so it is only
            // required not to be empty.
            EXPECT_NE(FieldText(*clear.kept), "");
            // Counts on Input_TypeText replacing a field's text: after the second fill this must
            // still read "bp" and not "bpbp".
            EXPECT_EQ(FieldText(DefaultSymbolField), "bp");
            EXPECT_EQ(FieldText(DefaultTagField), "nd1");
        };
        Outcome run = RunMain({
            [&] {
                fill();
                Input_Click(*clear.button);
            },
            [&] {
                expectCleared();
                // The click has emptied one field, so it is filled again; otherwise the check
                // after the key would pass without the key doing anything.
                fill();
                Input_Key(MainWindow, INPUTKEY_ESCAPE, 0); // out of the field, so that the key works the button
                Input_Key(MainWindow, clear.key, 0);
            },
            [&] {
                expectCleared();
                ChooseMenu("Quit");
            },
        });
        EXPECT_EQ(run.stepsRun, 3u);
    }
}

// Every move of the list's cursor reaches the entry view, which then lists that row.
TEST_F(Commands, EntryViewFollowsTheCursor)
{
    auto expectRow = [](LONG position) {
        // Row 0 of the index is the title row, so list position 3 is row 4; with 5 columns its
        // column 2 is cells[4 * 5 + 2], so cells[22].
        LONG row = position + 1;
        // The entry list turns the row on its side: one entry for each column of the table, with
        // the cell's text as the second of two texts.
        ASSERT_EQ(static_cast<LONG>(Get(EntryList, MUIA_NList_Entries)), TableInfo.columns) << "position " << position;
        for (LONG column = 0; column < TableInfo.columns; column++) {
            CONST_STRPTR texts[2] = {};
            ASSERT_EQ(NList_DisplayRow(EntryList, column, texts, 2), 2);
            LONG cell = TableInfo.cells[row * TableInfo.columns + column];
            // A missing cell has a position past the end of the text, so it must be compared with
            // an empty string and never read.
            const char *expected = cell > TableInfo.textLength ? "" : TableInfo.text + cell;
            EXPECT_STREQ(texts[1], expected) << "position " << position << " column " << column;
        }
    };
    Outcome run = RunMain({
        [] { ChooseMenu("Stock Exchange Help"); },
        [] {
            Input_ListActivate(QuoteList, 0);
            Input_ListDoubleClick(QuoteList, 0);
        },
        [&] {
            EXPECT_TRUE(EntryViewShown());
            expectRow(0);
            // Only the cursor moves here, without a double click, which would hide the view
            // instead of refilling it.
            Input_ListActivate(QuoteList, 3);
        },
        [&] {
            expectRow(3);
            Input_ListActivate(QuoteList, 1);
        },
        [&] {
            expectRow(1);
            EXPECT_EQ(Get(QuoteList, MUIA_NList_Entries), static_cast<IPTR>(TableInfo.rows - 1)) << "the table stays";
            Input_Key(MainWindow, INPUTKEY_RETURN, 0);
        },
        [] {
            EXPECT_FALSE(EntryViewShown()) << "Return on the list hides it";
            Input_Key(MainWindow, INPUTKEY_RETURN, 0);
        },
        [&] {
            EXPECT_TRUE(EntryViewShown()) << "and shows it again";
            // Hiding the view leaves the list's cursor where it was, so the view comes back with
            // the row at position 1.
            expectRow(1);
            ChooseMenu("Quit");
        },
    });
    EXPECT_EQ(run.stepsRun, 7u);
}

// Escape is the list's control character; the headless Input_Key hands Escape
// to no control character yet (it only leaves a text field), so this waits
// for that to change in the platform.
TEST_F(Commands, EscapeHidesTheEntryView)
{
    Outcome run = RunMain({
        [] { ChooseMenu("Stock Exchange Help"); },
        [] { Input_ListDoubleClick(QuoteList, 2); },
        [] {
            ASSERT_TRUE(EntryViewShown());
            Input_Key(MainWindow, INPUTKEY_ESCAPE, 0);
        },
        [] {
            EXPECT_FALSE(EntryViewShown());
            Input_Key(MainWindow, INPUTKEY_ESCAPE, 0);
        },
        [] {
            EXPECT_FALSE(EntryViewShown()) << "a second Escape leaves it hidden";
            ChooseMenu("Quit");
        },
    });
    EXPECT_EQ(run.stepsRun, 5u);
}

// Project > Keys... asks the view in use for the list of its keys for the main window.
TEST_F(Commands, KeysItemAsksTheViewForItsKeyList)
{
    struct KeyListAsked : platform::ForwardingView {
        using ForwardingView::ForwardingView;
        // Records the window and does not forward the call, unlike ConfigWindowCounter, so the
        // wrapped view is not asked to show anything.
        void ShowKeys(struct Object *window) override { windows.push_back(window); }
        std::vector<struct Object *> windows;
    } view(platform::CurrentView());
    platform::SetView(&view);
    Outcome run = RunMain({
        [] { ChooseMenu("Keys..."); },
        [&] {
            EXPECT_EQ(view.windows, std::vector<struct Object *>{MainWindow});
            ChooseMenu("Quit");
        },
    });
    // As with the counter above, the local view must be taken out of use before it goes out of
    // scope.
    platform::SetView(nullptr);
    EXPECT_EQ(run.stepsRun, 2u);
}

} // namespace
