// The status line: what the program printed last (the application's console
// line), the busy state of a download, and Escape cancelling it at once while
// the screen goes on being drawn.
#include "screen.h"

#include <devices/timer.h>
#include <libraries/mui.h>
#include <platform/testing.h>
#include <proto/exec.h>

#include "quotes/quotes.h"
#include "state/state.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include <sys/resource.h>

namespace {

class TuiStatus : public TuiScreen {
protected:
    void SetUp() override
    {
        TuiScreen::SetUp();
        StartTerminal(30, 100);
        BuildApp();
    }
    std::wstring StatusLine() { return Row(30 - 1); }
};

TEST_F(TuiStatus, ShowsTheConsoleLineUntilItIsCleared)
{
    EXPECT_EQ(StatusLine().find(L"Error"), std::wstring::npos);
    SetAttrs(App, MUIA_Application_Console, "Error connecting...", TAG_DONE);
    EXPECT_EQ(StatusLine().find(L" Error connecting... "), 0u) << platform::tui::ToUtf8(StatusLine());
    EXPECT_NE(StatusLine().find(L"F10 Menu"), std::wstring::npos) << "the keys stay at the right";
    SetAttrs(App, MUIA_Application_Console, "", TAG_DONE);
    EXPECT_EQ(StatusLine().find(L"Error"), std::wstring::npos);
}

// A line the keys would cut takes the width: the reason and the table's age are its end.
TEST_F(TuiStatus, ALongLineTakesTheKeysRoom)
{
    const char line[] = "Error connecting... no quote service at 127.0.0.1:8642 (connection refused); "
                        "table from 15:24:03";
    SetAttrs(App, MUIA_Application_Console, line, TAG_DONE);
    EXPECT_EQ(StatusLine(), std::wstring(L" ") + platform::tui::FromUtf8(line));
}

// A line wider than the screen says where it is cut, as the desktop's does, rather than ending mid-word.
TEST_F(TuiStatus, ALineWiderThanTheScreenEndsInAnEllipsis)
{
    const char line[] = "Error connecting... no quote service at unix:/run/user/1000/tickerlens/quotes.sock "
                        "(connection refused); table from 15:24:03";
    SetAttrs(App, MUIA_Application_Console, line, TAG_DONE);
    std::wstring shown = StatusLine();
    ASSERT_EQ(shown.size(), 100u) << platform::tui::ToUtf8(shown);
    EXPECT_EQ(shown.substr(0, 99), std::wstring(L" ") + platform::tui::FromUtf8(line).substr(0, 98));
    EXPECT_EQ(shown.back(), L'\x2026') << platform::tui::ToUtf8(shown);
}

// A timer that comes due ends the wait as a key does, and the wait sleeps in
// poll() meanwhile: the thread uses next to no processor time.
TEST_F(TuiStatus, WaitSleepsUntilATimerComesDue)
{
    Platform_SetTimerSecond(1000); // 100 device seconds: 100 ms
    struct MsgPort *port = CreateMsgPort();
    auto *request = reinterpret_cast<struct timerequest *>(CreateIORequest(port, sizeof(struct timerequest)));
    ASSERT_EQ(OpenDevice(TIMERNAME, UNIT_VBLANK, &request->tr_node, 0), 0);
    request->tr_node.io_Command = TR_ADDREQUEST;
    request->tr_time = {100, 0};
    struct rusage before, after;
    getrusage(RUSAGE_THREAD, &before);
    auto start = std::chrono::steady_clock::now();
    SendIO(&request->tr_node);
    ULONG signal = 1UL << port->mp_SigBit;
    EXPECT_EQ(Wait(signal | platform::InputSignal), signal);
    getrusage(RUSAGE_THREAD, &after);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    auto micros = [](const struct rusage &r) {
        return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000000L + r.ru_utime.tv_usec + r.ru_stime.tv_usec;
    };
    EXPECT_LT(micros(after) - micros(before), 50000L) << "a wait that spun would use the whole 100 ms";
    WaitIO(&request->tr_node);
    CloseDevice(&request->tr_node);
    DeleteIORequest(&request->tr_node);
    DeleteMsgPort(port);
}

TEST_F(TuiStatus, ShowsTheShortHelpOfTheFocusedRow)
{
    EXPECT_EQ(StatusLine().find(L"Enter"), std::wstring::npos) << "nothing has the focus yet";
    Send("\t");
    EXPECT_EQ(StatusLine().find(L" Enter a stock symbol: i.e. 'goog' or multiple symbols"), 0u)
        << platform::tui::ToUtf8(StatusLine());
    Send("\t");
    EXPECT_EQ(StatusLine().find(L" Enter Yahoo Tag(s) string: i.e. 'xnsd1t1cl1'"), 0u) << platform::tui::ToUtf8(StatusLine());
    SetAttrs(App, MUIA_Application_Console, "Error connecting...", TAG_DONE);
    EXPECT_EQ(StatusLine().find(L" Error connecting... "), 0u) << "a message comes before the help";
}

TEST_F(TuiStatus, ShowsTheBusyStateWhileTheApplicationSleeps)
{
    SetAttrs(App, MUIA_Application_Sleep, TRUE, TAG_DONE);
    EXPECT_NE(StatusLine().find(L"Busy... Esc cancels"), std::wstring::npos);
    SetAttrs(App, MUIA_Application_Sleep, FALSE, TAG_DONE);
    EXPECT_EQ(StatusLine().find(L"Busy"), std::wstring::npos);
    EXPECT_NE(StatusLine().find(L"F10 Menu"), std::wstring::npos);
}

// A quote service that answers nothing until it is let go (or 20 seconds pass).
class SilentServer {
public:
    SilentServer()
    {
        service.server.Get("/d/quotes.csv", [this](const httplib::Request &, httplib::Response &response) {
            gate.Hold();
            response.set_content("Symbol\nLATE\n", "text/csv");
        });
        service.Start();
    }
    ~SilentServer()
    {
        gate.Release();
        service.Stop();
    }

private:
    AnswerGate gate;
    LocalService service;
};

TEST_F(TuiStatus, EscapeCancelsADownloadAtOnce)
{
    SilentServer server;
    // The key is on its way before the download starts: the view's pump finds it.
    ASSERT_EQ(write(master, "\033", 1), 1);
    auto start = std::chrono::steady_clock::now();
    LONG result = FetchQuotes();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(result, -1) << "a cancelled transfer is a failed one";
    EXPECT_LT(seconds, 5.0) << "cancelled at once, not at the time limit";
    EXPECT_EQ(StatusLine().find(L" Error connecting... "), 0u) << platform::tui::ToUtf8(StatusLine());
    EXPECT_EQ(StatusLine().find(L"Busy"), std::wstring::npos) << "awake again";
}

} // namespace
