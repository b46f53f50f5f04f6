// Display servers of a test's or a benchmark's own, so that two runs never
// share one: Xvfb on a display number it picks itself (-displayfd), and
// weston's headless backend (no X server, no outputs to look at, no input
// devices) on a socket in a runtime folder made for it, ready once it says so
// through NOTIFY_SOCKET. Each is stopped, and its folder removed, by
// StopDisplayServer, which gives back weston's log.
#pragma once

#include <string>
#include <sys/types.h>

struct DisplayServer {
    pid_t pid = -1;
    std::string display;    // DISPLAY for Xvfb (":N"); WAYLAND_DISPLAY for weston (the socket's path)
    std::string runtimeDir; // weston's XDG_RUNTIME_DIR, made for it (0700)
    std::string log;        // weston's log in runtimeDir, with every protocol message when asked
};

// False (and nothing left running) when the server is missing or did not
// become ready within `seconds`.
bool StartXvfb(DisplayServer &server, int seconds = 20);
bool StartWeston(DisplayServer &server, bool logProtocol, int seconds = 20);
// Stops the server and returns what weston logged (nothing for Xvfb).
std::string StopDisplayServer(DisplayServer &server);
