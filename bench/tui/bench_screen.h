// The terminal benchmarks' in-memory screen: a pseudo-terminal whose output a
// thread throws away, with the terminal view started on its other end and
// made the view in use. Stop gives the terminal back and ends the thread.
#pragma once

#include "tuiview.h"

#include <platform/view.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include <poll.h>
#include <pty.h>
#include <unistd.h>

class BenchScreen {
public:
    // The view on a rows x columns screen, or null (a line on standard output says why).
    platform::tui::TuiView *Start(int rows, int columns)
    {
        struct winsize size = {};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(columns);
        int slave = -1;
        if (openpty(&master, &slave, nullptr, nullptr, &size) != 0)
            return nullptr;
        drain = std::thread([this] {
            char buffer[65536];
            while (!stop) {
                struct pollfd fd = {master, POLLIN, 0};
                if (poll(&fd, 1, 20) > 0 && read(master, buffer, sizeof buffer) <= 0)
                    break;
            }
        });
        platform::tui::TuiView *view =
            platform::tui::StartTuiView(fdopen(dup(slave), "w"), fdopen(dup(slave), "r"), "xterm-256color");
        close(slave);
        if (!view) {
            std::printf("no terminal view: ncurses did not start on a pseudo-terminal\n");
            return nullptr;
        }
        platform::SetView(view);
        return view;
    }
    void Stop()
    {
        platform::SetView(nullptr);
        platform::tui::Terminal_End();
        stop = true;
        if (drain.joinable())
            drain.join();
    }
    ~BenchScreen() { Stop(); }

private:
    int master = -1;
    std::atomic<bool> stop{false};
    std::thread drain;
};
