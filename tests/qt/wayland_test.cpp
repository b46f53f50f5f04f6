// The real tickerlens on a Wayland desktop with no X server: weston's
// headless backend, started here, logs every protocol message, and
// wayland_driver (preloaded) plays the person: the main window is painted,
// Settings > Preferences..., Project > About... and About MUI... open the
// settings window, a requester and the toolkit's about window, and the main
// window is asked to close. What the program
// asked of the compositor is read back from weston's log. The main window's
// place is stored beforehand: only its size may be applied. A second run has
// an X server beside the compositor, as a Wayland session with Xwayland has.
#include "display_servers.h"

#include <platform/store.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

struct ProgramRun {
    bool started = false;  // the compositor (and the X server, when asked) came up
    int status = -1;
    std::string output;    // standard output and error of the program
    std::string log;       // weston's log
    std::string mainPlace; // the main window's stored place afterwards
};

// The main window's place as an X session left it: "x y width height user".
const char StoredPlace[] = "300 200 700 500 1";

// Stores or reads the main window's place in the program's ENVARC: under `config`.
bool MainPlace(const std::string &config, std::string &place, bool store)
{
    std::string before = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    std::map<std::string, std::string> places = {{"MAIN", place}};
    bool done = store ? platform::StoreSave("Tickerlens.windows", platform::StorePlace::EnvArc, places)
                      : platform::StoreLoad("Tickerlens.windows", platform::StorePlace::EnvArc, places);
    place = places["MAIN"];
    if (before.empty())
        unsetenv("XDG_CONFIG_HOME");
    else
        setenv("XDG_CONFIG_HOME", before.c_str(), 1);
    return done;
}

bool Have(const char *program)
{
    std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The program, bounded in time by `timeout`, in a clean environment of its own.
ProgramRun RunProgram(bool withXServer)
{
    ProgramRun run;
    DisplayServer weston, xvfb;
    if (!StartWeston(weston, true) || (withXServer && !StartXvfb(xvfb))) {
        StopDisplayServer(weston);
        return run;
    }
    run.started = true;
    char home[] = "/tmp/tickerlens-wayland-test-XXXXXX";
    std::string folder = mkdtemp(home) ? home : "/tmp";
    std::filesystem::create_directories(folder + "/runtime");
    std::filesystem::permissions(folder + "/runtime", std::filesystem::perms::owner_all);
    std::string place = StoredPlace;
    if (!MainPlace(folder + "/config", place, true))
        ADD_FAILURE() << "could not store the main window's place";
    std::vector<std::string> env;
    for (char **e = environ; *e; e++) {
        std::string entry = *e;
        for (const char *name : {"DISPLAY=", "WAYLAND_DISPLAY=", "WAYLAND_SOCKET=", "QT_QPA_PLATFORM=",
                                 "XDG_SESSION_TYPE=", "TICKERLENS_", "XDG_RUNTIME_DIR=", "XDG_CONFIG_HOME=", "HOME=",
                                 "ASAN_OPTIONS=", "LSAN_OPTIONS=", "LD_PRELOAD="})
            if (entry.rfind(name, 0) == 0)
                entry.clear();
        if (!entry.empty())
            env.push_back(entry);
    }
    env.push_back("WAYLAND_DISPLAY=" + weston.display);
    env.push_back("XDG_SESSION_TYPE=wayland");
    if (withXServer)
        env.push_back("DISPLAY=" + xvfb.display);
    env.push_back("XDG_RUNTIME_DIR=" + folder + "/runtime");
    env.push_back("XDG_CONFIG_HOME=" + folder + "/config");
    env.push_back("HOME=" + folder);
    env.push_back(std::string("LD_PRELOAD=") + DRIVER_PATH);
    // A sanitized build: the driver comes before the sanitizer's runtime.
    env.push_back("ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1");
    env.push_back(std::string("LSAN_OPTIONS=suppressions=") + LSAN_SUPPRESSIONS + ":print_suppressions=0");
    std::vector<char *> envp;
    for (std::string &entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    int ends[2];
    if (pipe(ends) == 0) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, ends[0]);
        const char *argv[] = {"timeout", "120", TICKERLENS_PATH, nullptr};
        pid_t pid = 0;
        int spawned = posix_spawnp(&pid, "timeout", &actions, nullptr, const_cast<char **>(argv), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        if (spawned == 0) {
            char block[4096];
            ssize_t got;
            while ((got = read(ends[0], block, sizeof block)) > 0)
                run.output.append(block, size_t(got));
            waitpid(pid, &run.status, 0);
        }
        close(ends[0]);
    }
    MainPlace(folder + "/config", run.mainPlace, false);
    run.log = StopDisplayServer(weston);
    StopDisplayServer(xvfb);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return run;
}

// What one client asked of the compositor's windows, from the protocol log.
struct Toplevel {
    std::string title, appId, parent; // parent: the toplevel it is transient for
    std::string surface;              // its wl_surface
};
struct Client {
    std::map<std::string, Toplevel> toplevels; // by object, "xdg_toplevel@15"
    std::vector<std::string> requests;         // "wl_surface@3.attach(wl_buffer@20, 0, 0)"
};

std::map<std::string, Client> ReadLog(const std::string &log)
{
    static const std::regex request(R"(client (0x[0-9a-f]+) rq ((\w+@\d+)\.(\w+)\((.*)\))$)");
    static const std::regex text(R"("((?:[^"\\]|\\.)*)\")");
    static const std::regex object(R"((\w+@\d+))");
    std::map<std::string, Client> clients;
    std::map<std::string, std::map<std::string, std::string>> surfaceOf; // xdg_surface -> wl_surface
    std::istringstream lines(log);
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        if (!std::regex_search(line, m, request))
            continue;
        Client &client = clients[m[1]];
        std::string target = m[3], method = m[4], args = m[5];
        client.requests.push_back(m[2]);
        std::smatch a;
        std::vector<std::string> objects;
        for (auto it = std::sregex_iterator(args.begin(), args.end(), object); it != std::sregex_iterator(); ++it)
            objects.push_back((*it)[1]);
        if (method == "get_xdg_surface" && objects.size() == 2)
            surfaceOf[m[1]][objects[0]] = objects[1];
        else if (method == "get_toplevel" && objects.size() == 1)
            client.toplevels[objects[0]].surface = surfaceOf[m[1]][target];
        else if (method == "set_title" && std::regex_search(args, a, text))
            client.toplevels[target].title = a[1];
        else if (method == "set_app_id" && std::regex_search(args, a, text))
            client.toplevels[target].appId = a[1];
        else if (method == "set_parent")
            client.toplevels[target].parent = objects.empty() ? "" : objects[0];
    }
    return clients;
}

// The client whose windows carry the program's desktop entry.
const Client *Program(const std::map<std::string, Client> &clients)
{
    for (const auto &entry : clients)
        for (const auto &toplevel : entry.second.toplevels)
            if (toplevel.second.appId == "tickerlens")
                return &entry.second;
    return nullptr;
}

std::string Named(const Client &client, const std::string &title)
{
    for (const auto &toplevel : client.toplevels)
        if (toplevel.second.title == title)
            return toplevel.first;
    return "";
}

class WaylandDesktop : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite()
    {
        if (!Have("weston") || !Have("timeout"))
            return;
        for (bool withX : {false, true})
            if (!withX || Have("Xvfb"))
                Runs()[withX] = RunProgram(withX);
    }
    static std::map<bool, ProgramRun> &Runs()
    {
        static std::map<bool, ProgramRun> runs;
        return runs;
    }
    const ProgramRun &ThisRun()
    {
        static ProgramRun none;
        auto found = Runs().find(GetParam());
        return found == Runs().end() ? none : found->second;
    }
};

#define NEED_RUN(run)                                                                                          \
    if (!(run).started)                                                                                        \
        GTEST_SKIP() << "weston (or Xvfb) is missing or did not start";

TEST_P(WaylandDesktop, WindowsAreTheCompositorsOwn)
{
    const ProgramRun &run = ThisRun();
    NEED_RUN(run);
    std::map<std::string, Client> clients = ReadLog(run.log);
    const Client *program = Program(clients);
    ASSERT_NE(program, nullptr) << "no window named its desktop entry \"tickerlens\"; the program said:\n"
                                << run.output;
    EXPECT_NE(Named(*program, "Tickerlens - No file loaded"), "") << run.output;
}

TEST_P(WaylandDesktop, FirstWindowIsPainted)
{
    const ProgramRun &run = ThisRun();
    NEED_RUN(run);
    std::map<std::string, Client> clients = ReadLog(run.log);
    const Client *program = Program(clients);
    ASSERT_NE(program, nullptr) << run.output;
    std::string main = Named(*program, "Tickerlens - No file loaded");
    ASSERT_NE(main, "");
    std::string surface = program->toplevels.at(main).surface;
    ASSERT_NE(surface, "");
    // A buffer attached to the main window's surface and committed.
    bool attached = false, committed = false;
    for (const std::string &request : program->requests) {
        if (request.rfind(surface + ".attach(wl_buffer@", 0) == 0)
            attached = true;
        else if (attached && request == surface + ".commit()")
            committed = true;
    }
    EXPECT_TRUE(attached && committed) << "nothing was drawn on " << surface;
    EXPECT_NE(run.output.find("driver: painted \"Tickerlens - No file loaded\""), std::string::npos) << run.output;
}

TEST_P(WaylandDesktop, StoredSizeIsAppliedAndTheCompositorPlaces)
{
    const ProgramRun &run = ThisRun();
    NEED_RUN(run);
    EXPECT_NE(run.output.find("driver: painted \"Tickerlens - No file loaded\" 700x500"), std::string::npos)
        << run.output;
    // Stored again on closing: the size it had, the position an X session gave it.
    EXPECT_EQ(run.mainPlace.rfind("300 200 700 500 ", 0), 0u) << run.mainPlace;
}

TEST_P(WaylandDesktop, OtherWindowsAreTransientForTheMainWindow)
{
    const ProgramRun &run = ThisRun();
    NEED_RUN(run);
    std::map<std::string, Client> clients = ReadLog(run.log);
    const Client *program = Program(clients);
    ASSERT_NE(program, nullptr) << run.output;
    std::string main = Named(*program, "Tickerlens - No file loaded");
    for (const char *title : {"Settings", "About Tickerlens", "About MUI"}) {
        std::string window = Named(*program, title);
        ASSERT_NE(window, "") << "no window \"" << title << "\"; the program said:\n" << run.output;
        EXPECT_EQ(program->toplevels.at(window).parent, main) << title;
        EXPECT_EQ(program->toplevels.at(window).appId, "tickerlens") << title;
    }
    EXPECT_EQ(program->toplevels.at(main).parent, "") << "the main window is transient for nothing";
}

TEST_P(WaylandDesktop, EndsCleanlyOnItsCloseRequest)
{
    const ProgramRun &run = ThisRun();
    NEED_RUN(run);
    EXPECT_NE(run.output.find("driver: closing"), std::string::npos) << run.output;
    ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status << "\n" << run.output;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
    // Nothing on its outputs but the driver's own lines.
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line))
        EXPECT_EQ(line.rfind("driver: ", 0), 0u) << "the program said: " << line;
}

INSTANTIATE_TEST_SUITE_P(Sessions, WaylandDesktop, ::testing::Values(false, true),
                         [](const auto &caseInfo) { return caseInfo.param ? "WithXwayland" : "WithoutXServer"; });

} // namespace
