// Libraries, Wait, the beep and the requester as the program's start-up and
// main loop meet them: versions and withheld libraries with the open/close
// log, the view factory behind muimaster.library, Wait's idle handler (and its
// abort when nothing can arrive), DisplayBeep and MUI_RequestA's record.
#include "fixture.h"
#include "recording_view.h"

#include <string>

using namespace fixture;

namespace {

// Calls the exec and intuition functions directly and compares their results with what the layer
// recorded: the library log, the beep count, the last request. That record belongs to the layer
// and not to a test, so it is reset around each fixture test and again before each row of the
// library table. Two of the Wait tests take the signal mask that NewInput fills in, pass it to
// Wait, and call NewInput again to collect what arrived.
class Exec : public PlatformTest {};

TEST_F(Exec, LibrariesOpenByVersionAndEveryStepIsLogged)
{
    const struct {
        const char *name;
        // Changes the layer before the row opens its library; rows that need no change pass an
        // empty lambda.
        void (*knob)();
        const char *library;
        ULONG version;
        bool opens;
    } cases[] = {
        {"intuition 39", [] {}, "intuition.library", 39, true},
        {"graphics any", [] {}, "graphics.library", 0, true},
        {"muimaster 19", [] {}, "muimaster.library", 19, true},
        {"newer than there is", [] {}, "muimaster.library", 22, false},
        {"unknown", [] {}, "dos.library", 0, false},
        {"withheld", [] { Platform_WithholdLibrary("muimaster.library", TRUE); }, "muimaster.library", 19, false},
        {"lowered below the request", [] { Platform_SetLibraryVersion("intuition.library", 38); }, "intuition.library", 39, false},
        {"lowered to the request", [] { Platform_SetLibraryVersion("intuition.library", 39); }, "intuition.library", 39, true},
    };
    for (const auto &c : cases) {
        // Clears the log and undoes the last row's knob, so a library withheld or lowered in one
        // row does not affect the next.
        Platform_Reset();
        c.knob();
        struct Library *library = OpenLibrary(c.library, c.version);
        EXPECT_EQ(library != nullptr, c.opens) << c.name;
        // Builds the whole log for the row: one that opens leaves
        // open:intuition.library,close:intuition.library, and one that fails leaves the fail entry
        // alone.
        std::string expected = std::string(c.opens ? "open:" : "fail:") + c.library;
        if (library) {
            EXPECT_STREQ(library->lib_Name, c.library) << c.name;
            EXPECT_EQ(Platform_OpenLibraryCount(), 1) << c.name;
            CloseLibrary(library);
            expected += std::string(",close:") + c.library;
        }
        EXPECT_EQ(Platform_LibraryLog(), expected) << c.name;
        // Holds for both outcomes: a failed open must not raise the count, and a close must bring
        // it from 1 back to 0.
        EXPECT_EQ(Platform_OpenLibraryCount(), 0) << c.name;
    }
}

TEST_F(Exec, CloseOfNothingOrTwiceIsHarmless)
{
    struct Library *gfx = OpenLibrary("graphics.library", 0);
    CloseLibrary(gfx);
    // Neither this second close nor the null one may add to the log, which ends with one open and
    // one close.
    CloseLibrary(gfx);
    CloseLibrary(nullptr);
    EXPECT_STREQ(Platform_LibraryLog(), "open:graphics.library,close:graphics.library");
}

// Gives muimaster.library no view to work with, which must make its open fail.
platform::View *NoView() { return nullptr; }

TEST_F(Exec, AViewFactoryThatGivesNoViewFailsMuimaster)
{
    platform::SetViewFactory(NoView);
    EXPECT_EQ(OpenLibrary("muimaster.library", 19), nullptr);
    // Removes the factory before the second open. The log is read between the two opens, so it
    // holds just the failure.
    platform::SetViewFactory(nullptr);
    EXPECT_STREQ(Platform_LibraryLog(), "fail:muimaster.library");
    struct Library *mui = OpenLibrary("muimaster.library", 19);
    EXPECT_NE(mui, nullptr) << "without a factory the headless view serves";
    CloseLibrary(mui);
}

// Reaches FeedClose through the handler's untyped user pointer; calls counts how often Wait asked.
struct Feed {
    struct Object *window;
    int calls = 0;
};

// Supplies one close request per call, so the Wait that asked has input to return for.
void FeedClose(APTR user)
{
    Feed *feed = static_cast<Feed *>(user);
    feed->calls++;
    Input_CloseRequest(feed->window);
}

TEST_F(Exec, WaitAsksTheIdleHandlerWhenNothingIsQueued)
{
    struct Object *window = Window(Text());
    struct Object *app = App(window);
    // Turns the close request into identifier 9, which shows at the end that the handler's input
    // reached the application.
    DoMethod(window, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, app, 2, MUIM_Application_ReturnID, 9);
    Feed feed{window};
    Input_SetIdleHandler(FeedClose, &feed);
    ULONG signals = 0;
    EXPECT_EQ(DoMethod(app, MUIM_Application_NewInput, &signals), 0u);
    ASSERT_NE(signals, 0u);
    EXPECT_EQ(Wait(signals) & signals, signals);
    EXPECT_EQ(feed.calls, 1);
    EXPECT_EQ(DoMethod(app, MUIM_Application_NewInput, &signals), 9u);

    Input_Click(Text()); // queued input: Wait returns at once, the handler is not asked
    Wait(signals);
    EXPECT_EQ(feed.calls, 1);
    Input_Flush();
    MUI_DisposeObject(app);
}

TEST(ExecDeath, WaitWithNothingToComeAbortsInsteadOfHanging)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The block runs in a child process, so the abort ends only that child, and the text is
    // matched against its standard error. A handler is set here but feeds nothing; with no handler
    // at all, Wait makes the program quit instead, as the next test shows.
    EXPECT_DEATH(
        {
            Platform_Reset();
            Input_SetIdleHandler([](APTR) {}, nullptr); // a test script that feeds nothing
            Wait(1UL << 20);
        },
        "no input is queued");
}

TEST_F(Exec, HeadlessProgramWithNoInputToComeIsAskedToQuit)
{
    Object *app = MUI_NewObject(MUIC_Application, TAG_DONE);
    ULONG signals = 0;
    EXPECT_EQ(DoMethod(app, MUIM_Application_NewInput, &signals), 0u);
    ASSERT_NE(signals, 0u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Wait(signals) & signals, signals); // no idle handler: nobody scripts this run
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no input can arrive"), std::string::npos);
    // DoMethod returns an unsigned value, so the cast is needed to compare it with the negative
    // quit identifier.
    EXPECT_EQ(static_cast<LONG>(DoMethod(app, MUIM_Application_NewInput, &signals)),
              MUIV_Application_ReturnID_Quit);
    MUI_DisposeObject(app);
}

TEST_F(Exec, DisplayBeepCountsAndTellsTheView)
{
    // The fixture's reset has set the beep counter to 0; clearing the view's log makes both counts
    // start level.
    platform::ClearHeadlessLog();
    DisplayBeep(nullptr);
    DisplayBeep(nullptr);
    EXPECT_EQ(Platform_BeepCount(), 2);
    EXPECT_EQ(platform::HeadlessCount(platform::ViewCall::Beep), 2u);
    Platform_Reset();
    EXPECT_EQ(Platform_BeepCount(), 0);
}

TEST_F(Exec, RequesterRecordsWhatItShowsAndTakesTheQueuedAnswer)
{
    // The record can be read before any request was made: the title is empty and the count 0.
    EXPECT_STREQ(Platform_LastRequest()->title, "");
    EXPECT_EQ(Platform_LastRequest()->count, 0);
    // A formatter would read the percent sign in 100% sure as the start of a conversion, so this
    // text shows whether formatting is skipped when there are no arguments.
    const char text[] = "\033cTickerlens\n\n100% sure\n";
    // One answer serves two requests: the first takes the 1, the second finds none left, and both
    // are counted.
    Input_QueueRequesterAnswer(1);
    EXPECT_EQ(MUI_RequestA(nullptr, nullptr, 0, "About Tickerlens", "*OK", text, nullptr), 1);
    EXPECT_EQ(MUI_RequestA(nullptr, nullptr, 0, "Again", "*OK", text, nullptr), 0) << "no answer queued: 0";
    const PlatformRequest *shown = Platform_LastRequest();
    EXPECT_STREQ(shown->title, "Again");
    EXPECT_STREQ(shown->gadgets, "*OK");
    EXPECT_STREQ(shown->text, text) << "without arguments the text is shown as given";
    EXPECT_EQ(shown->count, 2);

    // Each argument fills one IPTR slot whatever its type; %ld reads the -5 back as signed and %%
    // prints one percent sign.
    IPTR args[] = {reinterpret_cast<IPTR>("goog"), static_cast<IPTR>(-5)};
    MUI_RequestA(nullptr, nullptr, 0, "t", "OK", "%s is %ld%%", args);
    EXPECT_STREQ(Platform_LastRequest()->text, "goog is -5%");
}

} // namespace
