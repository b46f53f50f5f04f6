// The quote service on Unix sockets: one of its own (--socket), made private,
// replacing only a stale socket of its own and refusing every other place
// with one line; and one that systemd passes (socket activation, here
// through systemd-socket-activate while the test holds the socket as the
// socket unit would), which it serves, gives back when idle without shutting
// it down, and serves again when started for the next connection.
#include "harness.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

const uid_t Nobody = 65534;
const char Target[] = "/d/quotes.csv?s=goog&f=s";
const char Answer[] = "Symbol\n\"GOOG\"\n";

class SocketService : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quoteserver-socket-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        path = folder + "/quotes.sock";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string folder, path;
};

// A Unix socket bound at `where`, listening or not (-1 when it cannot be).
int UnixSocket(const std::string &where, bool listening)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof address.sun_path, "%s", where.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0 && (bind(fd, (sockaddr *)&address, sizeof address) != 0 || (listening && listen(fd, 16) != 0))) {
        close(fd);
        fd = -1;
    }
    return fd;
}

mode_t ModeOf(const std::string &where)
{
    struct stat status {};
    return lstat(where.c_str(), &status) == 0 ? status.st_mode : 0;
}

TEST_F(SocketService, ServesAPrivateSocketOfItsOwnAndRemovesIt)
{
    std::string made = folder + "/made/quotes.sock";
    QuoteServerProcess service({"--socket", made}, false);
    ASSERT_EQ(service.socketPath, made) << service.Output() << service.Errors();
    EXPECT_EQ(ModeOf(folder + "/made"), (mode_t)(S_IFDIR | 0700));
    EXPECT_EQ(ModeOf(made), (mode_t)(S_IFSOCK | 0600));
    HttpAnswer answer = HttpGetUnix(made, Target);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, Answer);
    EXPECT_EQ(service.Stop(), 0);
    EXPECT_EQ(ModeOf(made), 0u) << "the socket stays behind";
}

struct PlaceCase {
    const char *name;
    bool needsRoot;
    // Prepares the place; gives the path to serve and the fd of anything it holds.
    std::string (*prepare)(const std::string &folder, const std::string &path, int &held);
    const char *refusal; // the line after "quoteserver: " and the subject; null: it serves
    bool aboutFolder;    // the line names the folder, not the path
};

const PlaceCase PlaceCases[] = {
    {"a socket left by a service that was killed", false,
     [](const std::string &, const std::string &path, int &) {
         close(UnixSocket(path, true)); // bound and closed, never removed: nobody answers on it
         return path;
     },
     nullptr, false},
    {"a socket a service listens on", false,
     [](const std::string &, const std::string &path, int &held) {
         held = UnixSocket(path, true);
         return path;
     },
     "is in use", false},
    {"a plain file", false,
     [](const std::string &, const std::string &path, int &) {
         std::ofstream(path) << "keep me\n";
         return path;
     },
     "is not a socket", false},
    {"a link to a stale socket", false,
     [](const std::string &folder, const std::string &path, int &) {
         close(UnixSocket(folder + "/other.sock", false));
         symlink((folder + "/other.sock").c_str(), path.c_str());
         return path;
     },
     "is not a socket", false},
    {"another user's socket", true,
     [](const std::string &, const std::string &path, int &) {
         close(UnixSocket(path, false));
         chown(path.c_str(), Nobody, Nobody);
         return path;
     },
     "is another user's socket", false},
    {"a folder others may enter", false,
     [](const std::string &folder, const std::string &path, int &) {
         chmod(folder.c_str(), 0711);
         return path;
     },
     "may be entered by others: the socket needs a folder only you can enter", true},
    {"another user's folder", true,
     [](const std::string &folder, const std::string &path, int &) {
         chown(folder.c_str(), Nobody, Nobody);
         return path;
     },
     "belongs to another user: the socket needs a folder of your own", true},
    {"a path too long for a socket", false,
     [](const std::string &folder, const std::string &, int &) { return folder + "/" + std::string(110, 'p'); },
     "is too long for a socket (at most 107 bytes)", false},
};

TEST_F(SocketService, ReplacesOnlyAStaleSocketOfItsOwnAndRefusesEveryOtherPlace)
{
    for (const PlaceCase &c : PlaceCases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && geteuid() != 0)
            continue; // only root can give a file to another user
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        chmod(folder.c_str(), 0700);
        int held = -1;
        std::string where = c.prepare(folder, path, held);
        mode_t before = ModeOf(where);

        QuoteServerProcess service({"--socket", where}, false);
        if (c.refusal == nullptr) {
            ASSERT_EQ(service.socketPath, where) << service.Errors();
            EXPECT_EQ(HttpGetUnix(where, Target).body, Answer);
            EXPECT_EQ(service.Stop(), 0);
        } else {
            EXPECT_TRUE(service.socketPath.empty());
            EXPECT_EQ(service.Stop(), 1);
            EXPECT_EQ(service.Errors(),
                      "quoteserver: " + (c.aboutFolder ? folder : where) + " " + c.refusal + "\n");
            EXPECT_EQ(ModeOf(where), before) << "what was there is left as it was";
        }
        if (held >= 0)
            close(held);
    }
}

// systemd-socket-activate with the test's listening socket as descriptor 3
// (LISTEN_FDS=1): it waits for a connection, then becomes the service.
class Activation {
public:
    Activation(int listening, const std::string &log, const std::vector<std::string> &arguments)
    {
        std::vector<std::string> words = {"/bin/sh", "-c", "LISTEN_PID=$$ LISTEN_FDS=1 exec \"$@\"", "sh",
                                          "systemd-socket-activate", QUOTESERVER_PATH};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char *> argv;
        for (std::string &word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        int moved = fcntl(listening, F_DUPFD, 100); // not 3 itself, whose dup2 would keep close-on-exec
        int output = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, moved, 3);
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(moved);
        close(output);
    }
    ~Activation()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // Its exit status once it has ended within `seconds`; -1 when it did not.
    int Ended(double seconds)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        while (pid > 0 && std::chrono::steady_clock::now() < until) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            usleep(20000);
        }
        return -1;
    }
    void Stop() { kill(pid, SIGTERM); }

private:
    pid_t pid = -1;
};

std::string FileText(const std::string &file)
{
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(SocketService, UnderSocketActivationItEndsWhenIdleAndComesBackForTheNextConnection)
{
    if (system("command -v systemd-socket-activate >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "systemd-socket-activate (package systemd) is missing";
    int listening = UnixSocket(path, true); // the socket unit's part
    ASSERT_GE(listening, 0);
    std::string log = folder + "/activation.log";
    {
        Activation first(listening, log, {"--idle-exit-ms", "300"});
        HttpAnswer answer = HttpGetUnix(path, Target);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, Answer);
        EXPECT_EQ(first.Ended(10), 0) << FileText(log);
    }
    std::string said = FileText(log);
    EXPECT_NE(said.find("quoteserver: listening on unix:" + path + " (simulated quotes)\n"), std::string::npos)
        << said;
    EXPECT_NE(said.find("quoteserver: no request for 0.3 s, ending\n"), std::string::npos) << said;

    // Nothing serves now; a client connects all the same and waits, and the
    // service started for it (as systemd starts it) answers on the same socket.
    std::future<HttpAnswer> waiting = std::async(std::launch::async, [this] { return HttpGetUnix(path, Target, 10000); });
    Activation second(listening, log, {"--idle-exit", "0"});
    EXPECT_EQ(waiting.get().body, Answer);
    second.Stop();
    EXPECT_EQ(second.Ended(10), 0) << FileText(log);
    close(listening);
}

} // namespace
