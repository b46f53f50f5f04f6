// The terminal view on an in-memory screen: a pseudo-terminal of a given
// size, ncurses started on its other end (newterm), the real application's
// object tree built and wired under the view. Keys are written into the
// terminal as a person's keyboard would send them; the screen is read back
// with ncurses' own calls. TuiScreen is the fixture; it also gives every test
// fresh settings folders (FreshProcess).
#pragma once

#include "harness.h"

#include "tuiview.h"

#include <exec/types.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TuiScreen : public FreshProcess {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the terminal (rows x columns) and the view; BuildApp builds the program's tree.
    void StartTerminal(int rows, int columns);
    void BuildApp();
    void StopTerminal();

    // Sends bytes as typed, lets the view and the model take them, and returns
    // the identifiers the application handed out meanwhile.
    std::vector<LONG> Send(const std::string &bytes);
    // The bytes the terminal sends for a key of its description ("kcub1": Left).
    std::string Key(const char *capability);
    // Sends each step in turn: bytes as typed, or "@capability" for a key
    // (Key); the identifiers handed out over all of them.
    std::vector<LONG> Steps(const std::vector<std::string> &steps);
    // Draws and reads row `y` of the screen (trailing blanks taken off), or all rows.
    std::wstring Row(int y);
    std::wstring Screen();
    // Row `y` as last drawn, without drawing.
    std::wstring Shown(int y);
    // The first row holding `text`, or -1; the column of its first cell in `column`.
    int Find(const std::wstring &text, int *column = nullptr);
    // The model's answers to queued input: identifiers until none is left.
    std::vector<LONG> Apply();

    // The bytes the program sent to the terminal since the last call (the last
    // 64 KiB of them), once they hold `awaited` (or after two seconds).
    std::string TerminalOutput(const std::string &awaited = "");

    platform::tui::TuiView *view = nullptr;
    int master = -1;
    int screenRows = 0, screenColumns = 0;

private:
    int Unread(); // bytes the terminal holds that ncurses has not read
    int slave = -1;
    FILE *out = nullptr, *in = nullptr;
    std::thread drain;
    std::atomic<bool> stop{false};
    std::mutex outputLock;
    std::string output; // what the drain read, for TerminalOutput
};

// A table file in the run's folder: `text` as it stands; returns its host path.
std::string WriteTable(const std::string &name, const std::string &text);
