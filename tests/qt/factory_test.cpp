// Bringing the view up: with no display to be had the library open fails with
// the program's message instead of Qt aborting the process; a display that
// does not answer counts as none; TICKERLENS_HEADLESS=1 keeps the headless view.
// Each case runs open_probe in a child with its own environment.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves the declaration of this variable to the program.
extern char **environ;

namespace {

struct ProbeCase {
    const char *name;
    std::vector<std::string> settings; // NAME=value added after the display variables are removed
    const char *output;
};

struct Result {
    std::string output;
    int status = -1;
};

// Runs the probe with the given environment and returns what it wrote to standard output. If the
// pipe or the start fails, status stays -1, which does not count as a normal exit, so the test
// fails instead of passing on empty output.
Result RunProbe(const std::vector<std::string> &settings)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; e++) {
        std::string entry = *e;
        // The equals sign is part of each prefix, so a variable whose name merely starts the same
        // way is kept.
        if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
            entry.rfind("QT_QPA_PLATFORM=", 0) == 0 || entry.rfind("TICKERLENS_HEADLESS=", 0) == 0 ||
            entry.rfind("XDG_RUNTIME_DIR=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.insert(env.end(), settings.begin(), settings.end());
    char runtime[] = "/tmp/tickerlens-qt-probe-XXXXXX";
    // A new, empty runtime folder hides the sockets of the session the tests run in. mkdtemp
    // writes the final name into the array, which is used again for the removal.
    if (mkdtemp(runtime))
        env.push_back(std::string("XDG_RUNTIME_DIR=") + runtime);
    // Holds pointers into the strings of env, so env must be complete by now: another push_back
    // could move them.
    std::vector<char *> envp;
    for (std::string &entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    // `timeout` bounds a child that would hang instead of failing.
    std::string probe = OPEN_PROBE_PATH;
    std::array<const char *, 5> argv = {"timeout", "60", probe.c_str(), nullptr, nullptr};

    Result result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is captured; messages on standard error do not disturb the comparison.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, "timeout", &actions, nullptr, const_cast<char **>(argv.data()), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the writing end has to go before the loop, or read would never see the
    // end of the output.
    close(pipeFds[1]);
    if (spawned == 0) {
        char buffer[256];
        ssize_t got;
        while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0)
            result.output.append(buffer, size_t(got));
        // Waits only after reading to the end, so a child with much to write cannot get stuck on a
        // full pipe.
        waitpid(pid, &result.status, 0);
    }
    close(pipeFds[0]);
    std::error_code ignored;
    std::filesystem::remove_all(runtime, ignored);
    return result;
}

void PrintTo(const ProbeCase &c, std::ostream *out)
{
    *out << c.name;
}

class QtFactory : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(QtFactory, OpensOrFailsWithoutAborting)
{
    const ProbeCase &c = GetParam();
    Result result = RunProbe(c.settings);
    ASSERT_TRUE(WIFEXITED(result.status)) << c.name << ": the probe died (status " << result.status << ")";
    // A failed open is also expected to exit with 0, so the cases differ only in their output. A
    // child stopped by timeout gives 124 and fails here.
    EXPECT_EQ(WEXITSTATUS(result.status), 0) << c.name;
    EXPECT_EQ(result.output, c.output) << c.name;
}

// No row inherits a display from the caller; each names what it needs. HeadlessWanted offers a
// working platform as well, to show that the headless setting wins.
const ProbeCase ProbeCases[] = {
    {"NoDisplayAtAll", {}, "MUI Library error...\n"},
    {"DisplayWithNoServer", {"DISPLAY=:4711"}, "MUI Library error...\n"},
    {"RemoteDisplayWithNoServer", {"DISPLAY=127.0.0.1:4711"}, "MUI Library error...\n"},
    {"WaylandWithNoCompositor", {"WAYLAND_DISPLAY=tickerlens-nowhere"}, "MUI Library error...\n"},
    {"UnknownPlatformPlugin", {"QT_QPA_PLATFORM=tickerlens-nowhere"}, "MUI Library error...\n"},
    {"Offscreen", {"QT_QPA_PLATFORM=offscreen"}, "qt\n"},
    {"FallbackListFindsOffscreen", {"QT_QPA_PLATFORM=tickerlens-nowhere;offscreen"}, "qt\n"},
    {"HeadlessWanted", {"QT_QPA_PLATFORM=offscreen", "TICKERLENS_HEADLESS=1"}, "headless\n"},
    {"HeadlessWithoutDisplay", {"TICKERLENS_HEADLESS=1"}, "headless\n"},
};

INSTANTIATE_TEST_SUITE_P(Displays, QtFactory, ::testing::ValuesIn(ProbeCases),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
