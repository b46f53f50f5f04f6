// The in-memory screen of screen.h: a pseudo-terminal whose output a thread
// drains (what a terminal would show is read from ncurses' own screen), and
// the real application's tree under the terminal view.
#include "screen.h"

#include <libraries/mui.h>
#include <platform/input.h>
#include <platform/view.h>
#include <proto/exec.h>

#include "app/app.h"
#include "table/table.h"
#include "state/state.h"
#include "ui/ui.h"

#include <curses.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

void TuiScreen::SetUp()
{
    FreshProcess::SetUp();
    setenv("NO_COLOR", "", 1);
}

void TuiScreen::TearDown()
{
    StopTerminal();
    FreshProcess::TearDown();
}

void TuiScreen::StartTerminal(int height, int width)
{
    screenRows = height;
    screenColumns = width;
    struct winsize size = {};
    size.ws_row = static_cast<unsigned short>(height);
    size.ws_col = static_cast<unsigned short>(width);
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    out = fdopen(dup(slave), "w");
    in = fdopen(dup(slave), "r");
    ASSERT_TRUE(out && in);
    stop = false;
    drain = std::thread([this] {
        char buffer[65536];
        while (!stop) {
            struct pollfd fd = {master, POLLIN, 0};
            if (poll(&fd, 1, 20) <= 0)
                continue;
            ssize_t got = read(master, buffer, sizeof buffer);
            if (got <= 0)
                break;
            std::lock_guard<std::mutex> lock(outputLock);
            output.append(buffer, static_cast<size_t>(got));
            if (output.size() > 65536)
                output.erase(0, output.size() - 65536);
        }
    });
    view = platform::tui::StartTuiView(out, in, "xterm-256color");
    ASSERT_NE(view, nullptr) << "ncurses did not start on the pseudo-terminal";
    platform::SetView(view);
}

std::string TuiScreen::TerminalOutput(const std::string &awaited)
{
    // The drain reads what the program wrote as soon as it is there; a loaded
    // machine may keep it from doing so for a while.
    for (int tries = 0; tries < 400; ++tries) {
        {
            std::lock_guard<std::mutex> lock(outputLock);
            if (awaited.empty() || output.find(awaited) != std::string::npos) {
                std::string taken;
                taken.swap(output);
                return taken;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::lock_guard<std::mutex> lock(outputLock);
    std::string taken;
    taken.swap(output);
    return taken;
}

void TuiScreen::BuildApp()
{
    InitTables();
    App = CreateApplication();
    ASSERT_NE(App, nullptr);
    SetupNotifications(TRUE);
    Apply();
}

void TuiScreen::StopTerminal()
{
    // The table record outlives the tree: one column again, as a new list has,
    // since the display hook fills as many slots as the table has columns.
    if (TableInfo.columns > 1) {
        std::string path = WriteTable("reset.csv", "x\n");
        ShowTable(path.c_str());
    }
    if (App) {
        SetupNotifications(FALSE);
        MUI_DisposeObject(App);
        App = nullptr;
    }
    platform::SetView(nullptr);
    platform::tui::Terminal_End();
    delete view;
    view = nullptr;
    stop = true;
    if (drain.joinable())
        drain.join();
    if (out)
        fclose(out);
    if (in)
        fclose(in);
    out = in = nullptr;
    if (slave >= 0)
        close(slave);
    if (master >= 0)
        close(master);
    slave = master = -1;
}

std::vector<LONG> TuiScreen::Apply()
{
    std::vector<LONG> ids;
    for (int rounds = 0; rounds < 1000 && App; ++rounds) {
        ULONG signals = 0;
        LONG id = static_cast<LONG>(DoMethod(App, MUIM_Application_NewInput, &signals));
        if (id != 0)
            ids.push_back(id);
        else if (!platform::InputPending())
            break;
    }
    return ids;
}

std::vector<LONG> TuiScreen::Steps(const std::vector<std::string> &steps)
{
    std::vector<LONG> ids;
    for (const std::string &step : steps) {
        std::vector<LONG> got = Send(step[0] == '@' && step.size() > 1 ? Key(step.c_str() + 1) : step);
        ids.insert(ids.end(), got.begin(), got.end());
    }
    return ids;
}

int TuiScreen::Unread()
{
    int count = 0;
    return ioctl(slave, FIONREAD, &count) == 0 ? count : 0;
}

std::vector<LONG> TuiScreen::Send(const std::string &bytes)
{
    EXPECT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // The pseudo-terminal hands the bytes of one write on together, a moment
    // later, as long as they fit its buffer (4 KiB).
    EXPECT_LT(bytes.size(), 4096u) << "a longer write could reach ncurses in parts";
    struct pollfd arrived = {slave, POLLIN, 0};
    if (!bytes.empty()) {
        EXPECT_EQ(poll(&arrived, 1, 5000), 1) << "the terminal did not pass the keys on";
    }
    std::vector<LONG> ids;
    // Each batch of keys ends where one queued input for the model: apply it,
    // go on, until neither the terminal nor ncurses holds a key.
    for (int rounds = 0; rounds < 10000; ++rounds) {
        bool handled = view->Serve(0);
        std::vector<LONG> got = Apply();
        ids.insert(ids.end(), got.begin(), got.end());
        if (!handled && got.empty() && Unread() == 0)
            break;
    }
    return ids;
}

std::string TuiScreen::Key(const char *capability)
{
    char *text = tigetstr(capability);
    if (!text || text == reinterpret_cast<char *>(-1))
        return "";
    return text;
}

std::wstring TuiScreen::Row(int y)
{
    view->Draw();
    return Shown(y);
}

std::wstring TuiScreen::Shown(int y)
{
    std::vector<wchar_t> buffer(static_cast<size_t>(COLS) + 1, 0);
    int got = mvwinnwstr(stdscr, y, 0, buffer.data(), COLS);
    std::wstring row = got > 0 ? std::wstring(buffer.data()) : std::wstring();
    while (!row.empty() && row.back() == L' ')
        row.pop_back();
    return row;
}

std::wstring TuiScreen::Screen()
{
    view->Draw();
    std::wstring all;
    for (int y = 0; y < LINES; ++y)
        all += Shown(y) + L"\n";
    return all;
}

int TuiScreen::Find(const std::wstring &text, int *column)
{
    view->Draw();
    for (int y = 0; y < LINES; ++y) {
        size_t at = Shown(y).find(text);
        if (at != std::wstring::npos) {
            if (column)
                *column = static_cast<int>(at);
            return y;
        }
    }
    return -1;
}

std::string WriteTable(const std::string &name, const std::string &text)
{
    std::string path = platform::MapPath((std::string("RAM:") + name).c_str());
    std::ofstream(path, std::ios::binary) << text;
    return path;
}
