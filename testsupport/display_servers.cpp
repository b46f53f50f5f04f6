// Starting and stopping Xvfb and headless weston for tests and benchmarks.
// Both are children of this process with their output thrown away; each is
// waited for through a descriptor it writes to once it takes clients.
#include "display_servers.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Forks and runs argv with output to /dev/null, adding `settings` (NAME=value)
// to the environment and keeping `keep` open; -1 when it cannot.
pid_t Spawn(const std::vector<std::string> &argv, const std::vector<std::string> &settings, int keep)
{
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    for (int fd = 3; fd < 256; fd++)
        if (fd != keep)
            close(fd);
    for (const std::string &setting : settings)
        putenv(strdup(setting.c_str()));
    std::vector<char *> args;
    for (const std::string &word : argv)
        args.push_back(const_cast<char *>(word.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// Reads what the server writes once it is ready, or "" after `seconds`.
std::string ReadWhenReady(int fd, int seconds)
{
    struct pollfd ready = {fd, POLLIN, 0};
    char text[256] = {};
    if (poll(&ready, 1, seconds * 1000) != 1)
        return "";
    ssize_t got = read(fd, text, sizeof text - 1);
    return got > 0 ? std::string(text, size_t(got)) : "";
}

} // namespace

bool StartXvfb(DisplayServer &server, int seconds)
{
    server = DisplayServer();
    int ends[2];
    if (pipe(ends) != 0)
        return false;
    // -noreset: a desktop's server stays up between its clients; this one
    // would otherwise rebuild itself (its keymap too) after each one left.
    server.pid = Spawn({"Xvfb", "-displayfd", std::to_string(ends[1]), "-screen", "0", "1280x1024x24", "-nolisten",
                        "tcp", "-noreset"},
                       {}, ends[1]);
    close(ends[1]);
    std::string number = server.pid > 0 ? ReadWhenReady(ends[0], seconds) : "";
    close(ends[0]);
    if (number.empty() || std::atoi(number.c_str()) < 0) {
        StopDisplayServer(server);
        return false;
    }
    char display[16];
    std::snprintf(display, sizeof display, ":%d", std::atoi(number.c_str()));
    server.display = display;
    return true;
}

bool StartWeston(DisplayServer &server, bool logProtocol, int seconds)
{
    server = DisplayServer();
    char folder[] = "/tmp/tickerlens-weston-XXXXXX";
    if (!mkdtemp(folder))
        return false;
    server.runtimeDir = folder;
    server.display = server.runtimeDir + "/wayland-tickerlens";
    server.log = server.runtimeDir + "/weston.log";
    // weston's systemd-notify module says READY=1 on this socket once clients may come.
    std::string notifyPath = server.runtimeDir + "/notify";
    int notify = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", notifyPath.c_str());
    if (notify < 0 || bind(notify, reinterpret_cast<struct sockaddr *>(&address), sizeof address) != 0) {
        if (notify >= 0)
            close(notify);
        StopDisplayServer(server);
        return false;
    }
    std::vector<std::string> argv = {"weston", "--backend=headless-backend.so", "--socket=wayland-tickerlens",
                                     "--idle-time=0", "--no-config", "--modules=systemd-notify.so",
                                     "--log=" + server.log};
    if (logProtocol)
        argv.push_back("--logger-scopes=log,proto");
    server.pid = Spawn(argv, {"XDG_RUNTIME_DIR=" + server.runtimeDir, "NOTIFY_SOCKET=" + notifyPath, "DISPLAY=",
                              "WAYLAND_DISPLAY=", "WAYLAND_SOCKET="},
                       -1);
    std::string said = server.pid > 0 ? ReadWhenReady(notify, seconds) : "";
    close(notify);
    if (said.find("READY=1") == std::string::npos) {
        StopDisplayServer(server);
        return false;
    }
    return true;
}

std::string StopDisplayServer(DisplayServer &server)
{
    if (server.pid > 0) {
        kill(server.pid, SIGTERM);
        while (waitpid(server.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    std::string log;
    if (FILE *file = server.log.empty() ? nullptr : std::fopen(server.log.c_str(), "r")) {
        char block[65536];
        size_t got;
        while ((got = std::fread(block, 1, sizeof block, file)) > 0)
            log.append(block, got);
        std::fclose(file);
    }
    if (!server.runtimeDir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(server.runtimeDir, ignored);
    }
    server = DisplayServer();
    return log;
}
