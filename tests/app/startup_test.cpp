// Start-up and shutdown of the real program: a first start with nothing
// stored, the start-up failures with their messages, exit codes and the order
// in which the libraries are closed, and the ways out of the main loop (Quit,
// the toolkit's quit identifier, the close gadget) with identifiers that the
// loop ignores.
#include "run.h"

#include <mui/NList_mcc.h>
#include <platform/testing.h>

#include "state/state.h"

namespace {

// Runs the program's real main through RunMain, hands it a list of steps that are carried out from
// inside its main loop, and checks the returned Outcome against the platform layer's records.
// Conditions such as a missing library or a failing class are arranged before RunMain, because
// main meets them during start-up. The library log is compared as one string, so the order counts:
// a start that opened the three libraries closes them in opening order, while a start that failed
// on a library closes the opened ones in reverse.
const char FullLibraryLog[] = "open:intuition.library,open:graphics.library,open:muimaster.library,"
                              "close:intuition.library,close:graphics.library,close:muimaster.library";

class Startup : public FreshProcess {};

TEST_F(Startup, FirstStartShowsEmptyFieldsAndNoFile)
{
    // The widget and title checks sit inside the step because they need the running program: once
    // RunMain is back, no object is alive, as the last check of this test shows.
    Outcome run = RunMain({
        [] {
            EXPECT_STREQ(WindowTitle, "Tickerlens - No file loaded");
            EXPECT_NE(Get(MainWindow, MUIA_Window_Open), 0u);
            EXPECT_EQ(Get(SettingsWindow, MUIA_Window_Open), 0u);
            EXPECT_EQ(Get(QuoteList, MUIA_NList_Entries), 0u);
            for (struct Object *field : {SymbolField, TagField, DefaultSymbolField, DefaultTagField})
                EXPECT_EQ(FieldText(field), "");
            ChooseMenu("Quit");
        },
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.stepsRun, 1u);
    EXPECT_EQ(run.extraWaits, 0) << "Quit ends the loop without a further wait";
    EXPECT_EQ(run.output, "");
    EXPECT_STREQ(Platform_LibraryLog(), FullLibraryLog);
    EXPECT_EQ(Platform_OpenLibraryCount(), 0);
    EXPECT_EQ(Platform_LiveObjects(), 0);
}

// One start that must fail. The arrange member is a plain function pointer, so the lambdas in the
// table cannot capture anything; output is compared whole, its newline included.
struct FailureCase {
    const char *name;
    void (*arrange)(void);
    const char *output;
    const char *libraryLog;
};

// The two "too old" cases lie one below the versions that OldestAcceptedLibrariesStart accepts: 18
// against 19 and 38 against 39. After a library fails, the later ones are not tried, so
// GraphicsMissing has no muimaster entry at all. The last two cases fail only after the three
// libraries are open, which is why they expect the full log.
const FailureCase FailureCases[] = {
    {"ToolkitMissing", [] { Platform_WithholdLibrary("muimaster.library", TRUE); }, "MUI Library error...\n",
     "open:intuition.library,open:graphics.library,fail:muimaster.library,"
     "close:graphics.library,close:intuition.library"},
    {"ToolkitTooOld", [] { Platform_SetLibraryVersion("muimaster.library", 18); }, "MUI Library error...\n",
     "open:intuition.library,open:graphics.library,fail:muimaster.library,"
     "close:graphics.library,close:intuition.library"},
    {"GraphicsMissing", [] { Platform_WithholdLibrary("graphics.library", TRUE); }, "MUI Library error...\n",
     "open:intuition.library,fail:graphics.library,close:intuition.library"},
    {"IntuitionTooOld", [] { Platform_SetLibraryVersion("intuition.library", 38); }, "MUI Library error...\n",
     "fail:intuition.library"},
    {"TreeCannotBeBuilt", [] { Platform_FailClass("BetterString.mcc", TRUE); }, "MUI Application error...\n",
     FullLibraryLog},
    {"ApplicationCannotBeBuilt", [] { Platform_FailClass("Application.mui", TRUE); }, "MUI Application error...\n",
     FullLibraryLog},
};

// Shown in test names and failure messages in place of the case's bytes.
void PrintTo(const FailureCase &c, std::ostream *out) { *out << c.name; }

class StartupFailure : public FreshProcess, public ::testing::WithParamInterface<FailureCase> {};

// A start that cannot be had says so in one line and is reported to the caller as a failure.
TEST_P(StartupFailure, PrintsItsMessageClosesWhatOpenedAndReturnsOne)
{
    GetParam().arrange();
    // The step list is empty because main has to return before its loop; the zero step count below
    // confirms it.
    Outcome run = RunMain({});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, GetParam().output);
    EXPECT_STREQ(Platform_LibraryLog(), GetParam().libraryLog);
    EXPECT_EQ(Platform_OpenLibraryCount(), 0);
    EXPECT_EQ(run.stepsRun, 0u) << "no main loop";
    EXPECT_EQ(run.extraWaits, 0);
    EXPECT_EQ(Platform_LiveObjects(), 0) << "no window was left behind";
}

// The name becomes part of the test's name, so it must be unique in the table and made of letters,
// digits or underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Cases, StartupFailure, ::testing::ValuesIn(FailureCases),
                         [](const ::testing::TestParamInfo<FailureCase> &caseInfo) { return caseInfo.param.name; });

TEST_F(Startup, OldestAcceptedLibrariesStart)
{
    Platform_SetLibraryVersion("intuition.library", 39);
    Platform_SetLibraryVersion("muimaster.library", 19);
    // Version 0 still starts, so graphics.library has to be present but needs no minimum version.
    Platform_SetLibraryVersion("graphics.library", 0);
    Outcome run = RunMain({[] { ChooseMenu("Quit"); }});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "");
    EXPECT_STREQ(Platform_LibraryLog(), FullLibraryLog);
}

// The gadget's notification runs the shutdown from inside the loop; main runs it again.
TEST_F(Startup, CloseGadgetEndsTheProgramCleanly)
{
    Outcome run = RunMain({[] { Input_CloseRequest(MainWindow); }});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.stepsRun, 1u);
    EXPECT_EQ(run.extraWaits, 0);
    EXPECT_FALSE(Running);
    EXPECT_STREQ(Platform_LibraryLog(), FullLibraryLog);
    EXPECT_EQ(Platform_LiveObjects(), 0);
}

TEST_F(Startup, ToolkitQuitIdentifierEndsTheLoopLikeQuit)
{
    // The step only queues the identifier; the loop receives it from its next request for input
    // and has to leave without waiting again.
    Outcome run = RunMain({[] { DoMethod(App, MUIM_Application_ReturnID, MUIV_Application_ReturnID_Quit); }});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.stepsRun, 1u);
    EXPECT_EQ(run.extraWaits, 0);
    EXPECT_STREQ(Platform_LibraryLog(), FullLibraryLog);
}

TEST_F(Startup, IdentifiersWithoutAnActionAreIgnored)
{
    // 0 is also what the loop gets when no identifier waits, and -2 is the neighbour of the
    // toolkit's quit identifier, -1.
    const LONG ignored[] = {0, CMD_MENU_PROJECT, CMD_MENU_SETTINGS, 1, 12, 43, 50, -2, 100000};
    std::vector<Step> steps;
    // Each step checks first and sends its identifier last, so the checks see the effect of the
    // step before: the first one sees the untouched start, the one sending 12 sees what 1 did. The
    // identifier is captured by value because the steps run after this for loop has ended.
    for (LONG identifier : ignored)
        steps.push_back([identifier] {
            EXPECT_STREQ(WindowTitle, NoFileTitle);
            EXPECT_NE(Get(MainWindow, MUIA_Window_Open), 0u);
            EXPECT_EQ(Get(SettingsWindow, MUIA_Window_Open), 0u);
            EXPECT_EQ(Platform_LastRequest()->count, 0);
            EXPECT_EQ(Platform_BeepCount(), 0);
            DoMethod(App, MUIM_Application_ReturnID, identifier);
        });
    steps.push_back([] { ChooseMenu("Quit"); });
    Outcome run = RunMain(steps);
    // Nine identifiers and the final Quit make ten steps; had one of the identifiers ended the
    // loop, the count would be lower.
    EXPECT_EQ(run.stepsRun, steps.size()) << "the loop went on after each of them";
    EXPECT_EQ(run.exitCode, 0);
}

// Two runs in one process: the second starts afresh.
TEST_F(Startup, ASecondRunStartsAfresh)
{
    Outcome first = RunMain({
        [] { ChooseMenu("Stock Exchange Help"); },
        [] { Input_CloseRequest(MainWindow); },
    });
    EXPECT_EQ(first.exitCode, 0);
    Platform_Reset();
    Outcome run = RunMain({
        [] {
            // A run ended by the close gadget leaves Running false, so the second main must set it
            // again before its loop starts.
            EXPECT_TRUE(Running);
            EXPECT_STREQ(WindowTitle, NoFileTitle);
            EXPECT_EQ(Get(QuoteList, MUIA_NList_Entries), 0u);
            ChooseMenu("Quit");
        },
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.stepsRun, 1u);
}

} // namespace
