// The terminal is given back on every way out, crashes included: a program
// with the terminal view up (crash_probe) ends by a wild write, abort, a
// stack overflow, SIGTERM, a plain exit or (in a sanitizer build) a
// sanitizer's report, in a pseudo-terminal; afterwards
// the terminal's modes are those it started with, the last thing written
// leaves the alternate screen (or, without one, clears the screen) and what
// it printed meanwhile follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <pty.h>
#include <csignal>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char **environ;

namespace {

struct WayOut {
    const char *name;
    const char *how;
};

const WayOut WaysOut[] = {
    {"WildWrite", "wild"}, {"Abort", "abort"}, {"StackOverflow", "overflow"}, {"Terminate", "term"}, {"Exit", "exit"},
#ifdef __SANITIZE_ADDRESS__
    {"SanitizerReport", "heap"},
#endif
};

const char EnterAlternate[] = "\033[?1049h";
const char LeaveAlternate[] = "\033[?1049l";

// What a probe run in a pseudo-terminal of type `term` left there.
struct ProbeRun {
    std::string output; // every byte the probe sent to the terminal
    int status = 0;
    struct termios before = {}, after = {};
    bool readable = false; // the terminal's modes could still be read afterwards
};

ProbeRun RunProbe(const char *term, const char *how)
{
    std::vector<std::string> env = {std::string("TERM=") + term, "PATH=/usr/bin:/bin"};
    for (char **e = environ; *e; e++) {
        std::string entry = *e;
        if (entry.rfind("ASAN_OPTIONS=", 0) == 0 || entry.rfind("LSAN_OPTIONS=", 0) == 0 ||
            entry.rfind("UBSAN_OPTIONS=", 0) == 0 || entry.rfind("XDG_RUNTIME_DIR=", 0) == 0)
            env.push_back(entry);
    }
    std::vector<char *> envp;
    for (std::string &entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string probe = CRASH_PROBE_PATH;
    char *argv[] = {probe.data(), const_cast<char *>(how), nullptr};

    ProbeRun run;
    int master = -1;
    struct winsize size = {};
    size.ws_row = 24;
    size.ws_col = 80;
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0)
        return run;
    if (pid == 0) {
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    tcgetattr(master, &run.before);
    char buffer[4096];
    for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, static_cast<size_t>(got));
    waitpid(pid, &run.status, 0);
    run.readable = tcgetattr(master, &run.after) == 0;
    close(master);
    return run;
}

TEST(TerminalRestore, EveryWayOutLeavesTheTerminalAsItWas)
{
    for (const WayOut &c : WaysOut) {
        ProbeRun run = RunProbe("xterm-256color", c.how);
        const std::string &output = run.output;
        size_t entered = output.rfind(EnterAlternate);
        ASSERT_NE(entered, std::string::npos) << c.name << ": the view never took the terminal";
        size_t left = output.find(LeaveAlternate, entered);
        EXPECT_NE(left, std::string::npos) << c.name << ": the alternate screen was not left";
        EXPECT_NE(output.find("printed before the end", left), std::string::npos)
            << c.name << ": what the program printed while the screen was up is lost";
        if (run.readable) {
            EXPECT_EQ(run.after.c_lflag & (ICANON | ECHO | ISIG), run.before.c_lflag & (ICANON | ECHO | ISIG))
                << c.name;
            EXPECT_EQ(run.after.c_iflag & (IXON | ICRNL), run.before.c_iflag & (IXON | ICRNL)) << c.name;
        }
        int status = run.status;
        std::string how = c.how;
        if (how == "term") {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << c.name << ": status " << status;
        } else if (how == "exit") {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << ": status " << status;
        } else {
            EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << ": a crash reported as success";
        }
    }
}

// A terminal with no alternate screen (a VT100, the Linux console) is left
// cleared, what the program printed below, and no padding of its
// description ("$<2>") written out as text, on every way out.
TEST(TerminalRestore, ATerminalWithoutAnAlternateScreenIsLeftCleared)
{
    const char clear[] = "\033[H\033[J";
    for (const char *term : {"vt100", "linux"})
        for (const WayOut &c : WaysOut) {
            ProbeRun run = RunProbe(term, c.how);
            size_t cleared = run.output.rfind(clear);
            ASSERT_NE(cleared, std::string::npos) << term << " " << c.name << ": never cleared";
            EXPECT_NE(run.output.find("printed before the end", cleared), std::string::npos)
                << term << " " << c.name << ": the screen was cleared after what the program printed";
            EXPECT_EQ(run.output.find("$<"), std::string::npos) << term << " " << c.name << ": padding shown";
        }
}

} // namespace
