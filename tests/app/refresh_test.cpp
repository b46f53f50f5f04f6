// The automatic refresh as a user meets it, against a quote service on
// 127.0.0.1, with timer.device's second shortened so that the default
// intervals pass in milliseconds: it fetches again after the interval with
// nothing pressed and the loop asleep in between; a help table, the settings
// or configuration window, and a field in the middle of an edit hold it; a
// failure doubles the wait up to ten minutes; the rows looked at stay; the
// checkmark and the interval are kept between runs.
#include "run.h"

#include <devices/timer.h>
#include <mui/NList_mcc.h>
#include <platform/forwarding_view.h>
#include <platform/testing.h>
#include <proto/exec.h>

#include "quotes/quotes.h"
#include "state/state.h"
#include "table/table.h"

#include <chrono>
#include <functional>
#include <ctime>
#include <regex>

namespace {

// A device second lasts this many microseconds: the shortest interval, 15 s,
// takes 15 ms, well beyond a fetch from 127.0.0.1, so the loop still waits
// between two fetches and the script's steps come in between.
const ULONG ShortSecond = 1000;

// Answers /d/quotes.csv with what Answers holds for the request's number
// (the last entry for every later one) and notes when each request came.
class ChangingServer {
public:
    struct Answer {
        int status;
        std::string body;
    };

    explicit ChangingServer(std::vector<Answer> given) : answers(std::move(given))
    {
        service.server.Get("/d/quotes.csv", [this](const httplib::Request &, httplib::Response &response) {
            std::lock_guard<std::mutex> lock(mutex);
            const Answer &answer = answers[std::min(times.size(), answers.size() - 1)];
            times.push_back(std::chrono::steady_clock::now());
            response.status = answer.status;
            response.set_content(answer.body, "text/csv");
        });
        service.Start();
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return times.size();
    }
    std::vector<std::chrono::steady_clock::time_point> Times()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return times;
    }

private:
    std::vector<Answer> answers;
    std::mutex mutex;
    std::vector<std::chrono::steady_clock::time_point> times;
    LocalService service; // last: it stops before what its answers use goes
};

const char ThreeRows[] = "Symbol,Name,Price\nGOOG,Google,100.5\nCSCO,Cisco,20.1\nBP,BP,5.2\n";

std::string Rows(int count, const char *price)
{
    std::string text = "Symbol,Price\n";
    for (int i = 0; i < count; i++)
        text += "S" + std::to_string(i) + "," + price + "\n";
    return text;
}

// An event that changes nothing: the loop turns once more, as after any input.
void Nudge() { Input_Activate(MainWindow); }

// Sleeps inside a step for `seconds` of the device, on a timer of the test's
// own, then nudges the loop so that it looks at what came due meanwhile.
void SleepDeviceSeconds(ULONG seconds)
{
    struct MsgPort *port = CreateMsgPort();
    struct IORequest *request = CreateIORequest(port, sizeof(struct timerequest));
    ASSERT_EQ(OpenDevice(TIMERNAME, UNIT_VBLANK, request, 0), 0);
    request->io_Command = TR_ADDREQUEST;
    reinterpret_cast<struct timerequest *>(request)->tr_time = {seconds, 0};
    DoIO(request);
    CloseDevice(request);
    DeleteIORequest(request);
    DeleteMsgPort(port);
    Nudge();
}

std::string Console()
{
    const char *text = reinterpret_cast<const char *>(Get(App, MUIA_Application_Console));
    return text ? text : "";
}

// Seconds from now to the "HH:MM:SS" (or "HH:MM:SS tomorrow") at the end of a status line, or -1.
long SecondsTo(const std::string &line)
{
    std::smatch found;
    if (!std::regex_search(line, found, std::regex("(\\d\\d):(\\d\\d):(\\d\\d)( tomorrow)?$")))
        return -1;
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    long at = std::stol(found[1]) * 3600 + std::stol(found[2]) * 60 + std::stol(found[3]);
    long then = local.tm_hour * 3600L + local.tm_min * 60 + local.tm_sec;
    if (found[4].matched)
        return at - then + 86400;
    return ((at - then) % 86400 + 86400) % 86400;
}

// Every status line that says when the next fetch comes, with the seconds it
// names from the moment it was set, whenever that was; the loop's waits; and
// a configuration window that stays open beside the others, as the desktop's does.
struct Watching : platform::ForwardingView {
    using ForwardingView::ForwardingView;
    void Changed(struct Object *object, ULONG attribute, IPTR value) override
    {
        if (attribute == MUIA_Application_Console && value) {
            std::string line = reinterpret_cast<const char *>(value);
            if (std::regex_search(line, std::regex("[Nn]ext (try )?at \\d\\d:\\d\\d:\\d\\d( tomorrow)?$")))
                nexts.push_back({line, SecondsTo(line)});
        }
        next->Changed(object, attribute, value);
    }
    bool ConfigWindowOpen() override { return true; }
    ULONG Wait(ULONG mask) override
    {
        ++sleeps;
        return next->Wait(mask);
    }
    std::vector<long> Waits() const
    {
        std::vector<long> waits;
        for (const auto &said : nexts)
            waits.push_back(said.second);
        return waits;
    }
    std::vector<std::pair<std::string, long>> nexts;
    unsigned long sleeps = 0; // the main loop's waits for input or a signal
};

// The waits as set, within a second each (the clock may tick in between).
void ExpectWaits(const Watching &watching, const std::vector<long> &expected)
{
    std::vector<long> waits = watching.Waits();
    ASSERT_GE(waits.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++)
        EXPECT_NEAR(waits[i], expected[i], 1) << "wait " << i << ": " << watching.nexts[i].first;
}

class Refresh : public FreshProcess {
protected:
    // A first run again: no settings stored (the checkmark among them).
    void ForgetStoredSettings()
    {
        std::filesystem::remove_all(root / "config" / "tickerlens");
        std::filesystem::remove_all(root / "runtime" / "tickerlens");
    }
    void SetUp() override
    {
        FreshProcess::SetUp();
        Platform_SetTimerSecond(ShortSecond);
        platform::SetView(&watching);
    }
    void TearDown() override
    {
        platform::SetView(nullptr);
        FreshProcess::TearDown();
    }
    Watching watching{platform::CurrentView()};
};

// Refresh on, the defaults "goog"/"sl1" and the interval typed into the
// settings window, then Save: applied, the window closed, the first quote fetched.
std::vector<Step> StartFollowing(const char *interval = "15")
{
    return {
        [] { ChooseMenu("Refresh Automatically"); },
        [] { ChooseMenu("Preferences..."); },
        [=] {
            Input_TypeText(DefaultSymbolField, "goog");
            Input_TypeText(DefaultTagField, "sl1");
            Input_TypeText(RefreshIntervalField, interval);
            Input_Click(SaveButton);
        },
    };
}

// A quote with refresh off; then `hold`, a wait longer than the interval, and
// refresh turned on, which would fetch at once: the steps after it see what
// holding did, without racing the timer.
std::vector<Step> QuoteThenTurnOnHeld(std::function<void()> hold)
{
    return {
        [] {
            Input_TypeText(SymbolField, "goog");
            Input_TypeText(TagField, "sl1");
            Input_Click(GetQuoteButton);
        },
        hold,
        [] { SleepDeviceSeconds(REFRESH_SECONDS_DEFAULT + 10); },
        [] { ChooseMenu("Refresh Automatically"); },
    };
}

template <class T> std::vector<T> Then(std::vector<T> first, std::vector<T> more)
{
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

// Each step that queues nothing lets the loop sleep until the timer: it
// fetches at least once per such step, and turns once per fetch.
TEST_F(Refresh, FetchesAgainAfterTheIntervalWithTheLoopAsleepInBetween)
{
    ChangingServer server({{200, ThreeRows}});
    const size_t idleSteps = 5;
    unsigned long turnsBefore = 0;
    size_t countBefore = 0;
    std::vector<Step> steps = StartFollowing();
    steps.push_back([&] {
        turnsBefore = watching.sleeps;
        countBefore = server.Count();
    });
    for (size_t i = 0; i < idleSteps; i++)
        steps.push_back([] {});
    steps.push_back([&] {
        size_t fetched = server.Count() - countBefore;
        EXPECT_GE(fetched, idleSteps);
        // A loop that polled would wait thousands of times; this one slept in between.
        EXPECT_LE(watching.sleeps - turnsBefore, fetched + idleSteps + 2);
        std::vector<std::chrono::steady_clock::time_point> times = server.Times();
        for (size_t i = 1; i < times.size(); i++)
            EXPECT_GE(times[i] - times[i - 1], std::chrono::microseconds(15 * ShortSecond)) << "gap " << i;
        EXPECT_TRUE(std::regex_search(watching.nexts.at(0).first, std::regex("^Next at |, next at ")))
            << watching.nexts.at(0).first;
        ExpectWaits(watching, std::vector<long>(fetched, 15));
        ChooseMenu("Refresh Automatically"); // off: no more fetches
    });
    steps.push_back([&] {
        countBefore = server.Count();
        SleepDeviceSeconds(100);
    });
    steps.push_back([&] {
        EXPECT_EQ(server.Count(), countBefore) << "turned off";
        ChooseMenu("Quit");
    });
    Outcome run = RunMain(steps);
    EXPECT_EQ(run.stepsRun, steps.size());
}

// Each case holds the refresh with one step and lets it go with another; the
// refresh that came due meanwhile runs as soon as nothing holds it.
struct HoldCase {
    const char *name;
    void (*hold)(void);
    void (*release)(void);
};

const HoldCase HoldCases[] = {
    {"SettingsWindowOpen", [] { ChooseMenu("Preferences..."); }, [] { Input_Click(CancelButton); }},
    {"SymbolsEdited", [] { Input_TypeText(SymbolField, "goog+ms"); }, [] { Input_TypeText(SymbolField, "goog"); }},
    {"TagsEdited", [] { Input_TypeText(TagField, ""); }, [] { Input_TypeText(TagField, "sl1"); }},
    {"ConfigWindowOpen", [] { ChooseMenu("MUI..."); }, [] { Input_ConfigWindowClosed(App); }},
};

void PrintTo(const HoldCase &c, std::ostream *out) { *out << c.name; }

class RefreshHeld : public Refresh, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(RefreshHeld, WaitsUntilTheUserIsDone)
{
    const HoldCase &hold = GetParam();
    ChangingServer server({{200, ThreeRows}});
    std::vector<Step> steps = Then<Step>(QuoteThenTurnOnHeld(hold.hold), {
        [&] {
            EXPECT_EQ(server.Count(), 1u) << "held";
            hold.release();
        },
        [&] {
            EXPECT_GE(server.Count(), 2u) << "fetched once let go";
            ChooseMenu("Quit");
        },
    });
    Outcome run = RunMain(steps);
    EXPECT_EQ(run.stepsRun, steps.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, RefreshHeld, ::testing::ValuesIn(HoldCases),
                         [](const ::testing::TestParamInfo<HoldCase> &caseInfo) { return caseInfo.param.name; });

TEST_F(Refresh, HelpTableHoldsItUntilTheNextGoodQuote)
{
    ChangingServer server({{200, ThreeRows}});
    std::vector<Step> steps = Then<Step>(QuoteThenTurnOnHeld([] { ChooseMenu("Stock Exchange Help"); }), {
        [&] {
            EXPECT_EQ(server.Count(), 1u) << "the help table stays";
            EXPECT_NE(std::string(WindowTitle).find("stockmarkets.csv"), std::string::npos);
            EXPECT_EQ(watching.nexts.size(), 0u);
            Input_Click(GetQuoteButton);
        },
        [&] {}, // the refresh that follows the good quote
        [&] {
            EXPECT_GE(server.Count(), 3u);
            ExpectWaits(watching, {60, 60});
            ChooseMenu("Quit");
        },
    });
    Outcome run = RunMain(steps);
    EXPECT_EQ(run.stepsRun, steps.size());
}

// 15 s doubles to 30, 60, ... and stops at ten minutes; a good quote goes back to 15.
TEST_F(Refresh, FailuresDoubleTheWaitUpToTenMinutes)
{
    // Ten minutes of waits at a quarter of a millisecond a second; the last
    // answer fails for good, so the loop then waits long enough for the check.
    Platform_SetTimerSecond(250);
    const char *unreachable = "quoteserver: the live quote source cannot be reached\n";
    std::vector<ChangingServer::Answer> answers = {{200, ThreeRows}};
    std::vector<long> waits = {15, 30, 60, 120, 240, 480, 600, 600, 15};
    for (size_t i = 1; i + 1 < waits.size(); i++)
        answers.push_back({502, unreachable});
    answers.push_back({200, ThreeRows});
    ChangingServer server(Then<ChangingServer::Answer>(answers, {{502, unreachable}}));
    std::vector<Step> steps = StartFollowing();
    for (size_t i = 1; i < answers.size(); i++)
        steps.push_back([] {});
    steps.push_back([&] {
        ASSERT_GE(server.Count(), answers.size());
        ExpectWaits(watching, waits);
        for (size_t i = 1; i + 1 < waits.size(); i++)
            EXPECT_TRUE(std::regex_search(watching.nexts[i].first,
                                          std::regex("^Error connecting.*; next try at \\d\\d:\\d\\d:\\d\\d$")))
                << watching.nexts[i].first;
        EXPECT_EQ(FieldText(SymbolField), "goog");
        ChooseMenu("Quit");
    });
    Outcome run = RunMain(steps);
    EXPECT_EQ(run.stepsRun, steps.size());
}

// An interval longer than the back-off's ten minutes is never shortened by a failure.
TEST_F(Refresh, LongIntervalIsNotShortenedByAFailure)
{
    Platform_SetTimerSecond(50); // an hour in 180 ms
    ChangingServer server({{200, ThreeRows}, {503, ""}});
    std::vector<Step> steps = Then<Step>(StartFollowing("3600"), {
        [&] {},
        [&] {
            ASSERT_GE(server.Count(), 2u);
            ExpectWaits(watching, {3600, 3600});
            ChooseMenu("Quit");
        },
    });
    Outcome run = RunMain(steps);
    EXPECT_EQ(run.stepsRun, steps.size());
}

// A wait that ends on another day says so: a day's interval named only its
// time, the very time it was set.
TEST_F(Refresh, AWaitIntoTheNextDaySaysSo)
{
    ChangingServer server({{200, ThreeRows}});
    std::vector<Step> steps = Then<Step>(StartFollowing("86400"), {
        [&] {
            ASSERT_FALSE(watching.nexts.empty());
            EXPECT_TRUE(std::regex_search(watching.nexts[0].first, std::regex(", next at \\d\\d:\\d\\d:\\d\\d tomorrow$")))
                << watching.nexts[0].first;
            ExpectWaits(watching, {86400});
            ChooseMenu("Quit");
        },
    });
    Outcome run = RunMain(steps);
    EXPECT_EQ(run.stepsRun, steps.size());
}

// The active row and the first row shown stay, and the entry view follows,
// when the new table has them; a shorter table leaves them where it can.
TEST_F(Refresh, RowsLookedAtStayWhenTheNewTableHasThem)
{
    const struct {
        const char *name;
        int rowsAfter;
        LONG active, first; // after the refresh
    } cases[] = {
        {"same rows", 40, 25, 20},
        {"fewer rows", 5, MUIV_NList_Active_Off, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Platform_Reset();
        ForgetStoredSettings();
        platform::SetView(&watching);
        Platform_SetTimerSecond(ShortSecond);
        ChangingServer server({{200, Rows(40, "1")}, {200, Rows(c.rowsAfter, "2")}});
        std::vector<Step> steps = Then<Step>(QuoteThenTurnOnHeld([] {
            ASSERT_EQ(Get(QuoteList, MUIA_NList_Entries), 40u);
            SetAttrs(QuoteList, MUIA_NList_First, 20); // as a view scrolled there
            Input_ListActivate(QuoteList, 25);
            Input_ListDoubleClick(QuoteList, 25); // the entry view shows the row
        }),
                                       {
            [&] {
                // A loaded machine may let the next refresh come first; it
                // brings the same table again, which keeps the rows as well.
                EXPECT_GE(server.Count(), 2u);
                EXPECT_EQ(static_cast<LONG>(Get(QuoteList, MUIA_NList_Active)), c.active);
                EXPECT_EQ(static_cast<LONG>(Get(QuoteList, MUIA_NList_First)), c.first);
                CONST_STRPTR texts[4] = {};
                if (c.active >= 0) {
                    ASSERT_EQ(NList_DisplayRow(EntryList, 0, texts, 4), 2);
                    EXPECT_STREQ(texts[1], "S25") << "the entry view shows the same row of the new table";
                }
                ChooseMenu("Quit");
            },
        });
        Outcome run = RunMain(steps);
        EXPECT_EQ(run.stepsRun, steps.size());
    }
}

// The cells whose text changed since the table before are marked until the
// next table; only rows and columns both tables have can be; a help table has none.
TEST_F(Refresh, ChangedCellsAreMarkedUntilTheNextTable)
{
    // The check must come before the next refresh, whose table has no
    // changes: 600 ms to get there, not 60, on a loaded machine too.
    Platform_SetTimerSecond(10 * ShortSecond);
    ChangingServer server({{200, "Symbol,Price,Change\nGOOG,100.5,+1\nCSCO,20.1,-2\n"},
                           {200, "Symbol,Price,Change\nGOOG,101.0,+1\nCSCO,20.1,-1\nBP,5.2,0\n"},
                           {200, "Symbol,Price,Change\nGOOG,101.0,+1\nCSCO,20.1,-1\nBP,5.2,0\n"}});
    auto marked = [] {
        std::vector<std::string> cells;
        LONG entries = static_cast<LONG>(Get(QuoteList, MUIA_NList_Entries));
        for (LONG row = 0; row < entries; row++)
            for (LONG column = 0; column < 4; column++)
                if (NList_CellMarks(QuoteList, row, column) & MUIV_NList_Mark_Changed)
                    cells.push_back(std::to_string(row) + "," + std::to_string(column));
        return cells;
    };
    std::vector<Step> steps = Then<Step>(QuoteThenTurnOnHeld(Nudge), {
        [&] {
            ASSERT_EQ(server.Count(), 2u);
            EXPECT_EQ(marked(), (std::vector<std::string>{"0,1", "1,2"})) << "the new row BP is no change";
            ChooseMenu("Refresh Automatically"); // off, so the next table comes when asked for
        },
        [&] {
            Input_Click(GetQuoteButton);
        },
        [&] {
            EXPECT_EQ(marked(), std::vector<std::string>{}) << "nothing changed this time";
            ChooseMenu("Stock Exchange Help");
        },
        [&] {
            EXPECT_EQ(marked(), std::vector<std::string>{}) << "another file: nothing to compare";
            ChooseMenu("Quit");
        },
    });
    Outcome run = RunMain(steps);
    EXPECT_EQ(run.stepsRun, steps.size());
}

TEST_F(Refresh, CheckmarkAndIntervalAreKeptBetweenRuns)
{
    Outcome first = RunMain({
        [] { ChooseMenu("Refresh Automatically"); },
        [] { ChooseMenu("Preferences..."); },
        [] {
            Input_TypeText(RefreshIntervalField, "90");
            Input_Click(SaveButton);
        },
        [] { ChooseMenu("Quit"); },
    });
    EXPECT_EQ(first.stepsRun, 4u);
    Platform_Reset();
    platform::SetView(&watching);
    RunMain({[] {
        EXPECT_NE(Get(RefreshMenuItem, MUIA_Menuitem_Checked), 0u);
        EXPECT_EQ(FieldText(RefreshIntervalField), "90");
        EXPECT_EQ(RefreshSeconds, 90);
        ChooseMenu("Refresh Automatically");
    }, [] { ChooseMenu("Quit"); }});
    Platform_Reset();
    platform::SetView(&watching);
    RunMain({[] {
        EXPECT_EQ(Get(RefreshMenuItem, MUIA_Menuitem_Checked), 0u) << "turned off is kept too";
        ChooseMenu("Quit");
    }});
}

// Turned on long after the last quote, the refresh fetches at once; turned
// on with no quote yet, it waits for the first.
TEST_F(Refresh, TurnedOnAfterTheIntervalFetchesAtOnce)
{
    ChangingServer server({{200, ThreeRows}});
    Outcome run = RunMain(Then<Step>(QuoteThenTurnOnHeld(Nudge), {
        [&] {
            // At once: before the loop first waits. A loaded machine may let
            // the next refresh come too before this step.
            EXPECT_GE(server.Count(), 2u);
            ChooseMenu("Quit");
        },
    }));
    EXPECT_EQ(run.stepsRun, 5u);
    size_t fetched = server.Count();
    Platform_Reset();
    platform::SetView(&watching);
    ForgetStoredSettings();
    RunMain({[] { ChooseMenu("Refresh Automatically"); },
             [] {
                 EXPECT_EQ(Console(), "Refresh automatically: on, from the next quote");
                 ChooseMenu("Quit");
             }});
    EXPECT_EQ(server.Count(), fetched) << "no quote yet, nothing to refresh";
}

} // namespace
