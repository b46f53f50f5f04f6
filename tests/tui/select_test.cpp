// Which view opening muimaster.library brings up: the desktop view where a
// display answers, else the terminal view where standard input and output
// are a terminal, TICKERLENS_VIEW forcing one, TICKERLENS_HEADLESS=1 keeping
// the headless one, and "MUI Library error..." when none can be had. Each
// case runs view_probe in a child, in a pseudo-terminal or on pipes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

struct SelectCase {
    const char *name;
    bool terminal;                      // run in a pseudo-terminal, else on a pipe
    std::vector<std::string> settings;  // NAME=value, after the display variables are removed
    const char *said;                   // what the probe says
    bool needsDesktop = false;          // only where the desktop view is linked in
};


std::vector<std::string> Environment(const std::vector<std::string> &settings, const std::string &runtime)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; e++) {
        std::string entry = *e;
        bool drop = false;
        for (const char *name : {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "TICKERLENS_HEADLESS=",
                                 "TICKERLENS_VIEW=", "XDG_RUNTIME_DIR=", "TERM="})
            drop = drop || entry.rfind(name, 0) == 0;
        if (!drop)
            env.push_back(entry);
    }
    env.push_back("TERM=xterm-256color");
    env.push_back("XDG_RUNTIME_DIR=" + runtime);
    env.insert(env.end(), settings.begin(), settings.end());
    return env;
}

std::string RunProbe(const SelectCase &c, int *status)
{
    char runtime[] = "/tmp/tickerlens-tui-probe-XXXXXX";
    if (!mkdtemp(runtime))
        return "";
    std::vector<std::string> env = Environment(c.settings, runtime);
    // A setting given by the case replaces one of the same name.
    for (const std::string &setting : c.settings) {
        std::string name = setting.substr(0, setting.find('=') + 1);
        for (auto it = env.begin(); it != env.end();)
            it = (it->rfind(name, 0) == 0 && *it != setting) ? env.erase(it) : it + 1;
    }
    std::vector<char *> envp;
    for (std::string &entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string probe = VIEW_PROBE_PATH;
    char *argv[] = {const_cast<char *>("timeout"), const_cast<char *>("60"), probe.data(), nullptr};

    int reader = -1;
    pid_t pid = -1;
    if (c.terminal) {
        struct winsize size = {};
        size.ws_row = 24;
        size.ws_col = 80;
        pid = forkpty(&reader, nullptr, nullptr, &size);
        if (pid == 0) {
            execvpe("timeout", argv, envp.data());
            _exit(127);
        }
    } else {
        int fds[2];
        if (pipe(fds) != 0)
            return "";
        pid = fork();
        if (pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            int null = open("/dev/null", O_RDONLY);
            dup2(null, STDIN_FILENO);
            close(fds[0]);
            execvpe("timeout", argv, envp.data());
            _exit(127);
        }
        close(fds[1]);
        reader = fds[0];
    }
    std::string output;
    char buffer[4096];
    for (ssize_t got; reader >= 0 && (got = read(reader, buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<size_t>(got));
    if (reader >= 0)
        close(reader);
    waitpid(pid, status, 0);
    std::error_code ignored;
    std::filesystem::remove_all(runtime, ignored);
    return output;
}

const SelectCase Cases[] = {
    {"NoTerminalNoDisplay", false, {}, "MUI Library error..."},
    {"TerminalWithoutDisplay", true, {}, "view: terminal"},
    {"DumbTerminalIsNone", true, {"TERM=dumb"}, "MUI Library error..."},
    {"DumbTerminalIsNamedInTheHint", true, {"TERM=dumb"}, "TERM=dumb names no terminal"},
    {"UnknownViewIsNamedInTheHint", false, {"TICKERLENS_VIEW=hologram"}, "TICKERLENS_VIEW=hologram names no view"},
    {"HeadlessAsked", false, {"TICKERLENS_VIEW=headless"}, "view: headless"},
    {"HeadlessSwitchInATerminal", true, {"TICKERLENS_HEADLESS=1"}, "view: headless"},
    {"TerminalAskedWithoutOne", false, {"TICKERLENS_VIEW=terminal"}, "MUI Library error..."},
    {"TerminalAskedInOne", true, {"TICKERLENS_VIEW=terminal"}, "view: terminal"},
    {"UnknownViewAsked", true, {"TICKERLENS_VIEW=hologram"}, "MUI Library error..."},
    {"DesktopAskedWithoutDisplay", true, {"TICKERLENS_VIEW=desktop"}, "MUI Library error..."},
    {"DesktopWhereADisplayAnswers", true, {"QT_QPA_PLATFORM=offscreen"}, "view: desktop", true},
    {"TerminalAskedOverADisplay", true, {"QT_QPA_PLATFORM=offscreen", "TICKERLENS_VIEW=terminal"}, "view: terminal",
     true},
};

TEST(ViewSelection, EachSettingBringsUpItsView)
{
    for (const SelectCase &c : Cases) {
#ifndef PROBE_WITH_QT
        if (c.needsDesktop)
            continue;
#endif
        int status = -1;
        std::string output = RunProbe(c, &status);
        ASSERT_TRUE(WIFEXITED(status)) << c.name << ": the probe died (status " << status << ")";
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.name;
        EXPECT_NE(output.find(c.said), std::string::npos) << c.name << ": said \"" << output << "\"";
    }
}

} // namespace
