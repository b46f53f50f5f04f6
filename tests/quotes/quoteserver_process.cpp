// Starts, reads and stops the quoteserver program (see
// quoteserver_process.h). Its standard output is read until the line that
// names the port it listens on; its standard error goes to a file, shown on
// the test's own standard error when the program ends badly. Every wait is
// bounded.
#include "quoteserver_process.h"

#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// Runs the server as a child process and gives the test what it needs to reach it. The constructor
// builds the argument list, sends standard output to a pipe and standard error to a temporary
// file, then reads the pipe to learn the port or socket path. Stop signals and reaps the child;
// the destructor calls it too, before removing the file. HttpGet and HttpGetUnix need no process
// object and share Get.
extern char **environ;

#ifndef QUOTESERVER_PATH
#error "QUOTESERVER_PATH names the quoteserver program"
#endif

// Reads the line it prints once it listens: "... http://127.0.0.1:PORT/ ..."
// or "... unix:PATH (...".
static int ReadListeningPort(int fd, std::string &output, std::string &socketPath)
{
    char buffer[256];
    // At most 100 rounds of 100 ms, so a silent child costs about 10 seconds; a line arriving in
    // pieces is gathered until its newline.
    for (int ticks = 0; ticks < 100 && output.find('\n') == std::string::npos; ticks++) {
        pollfd reading{fd, POLLIN, 0};
        if (poll(&reading, 1, 100) <= 0)
            continue;
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        output.append(buffer, (size_t)got);
    }
    size_t unix = output.find("listening on unix:");
    if (unix != std::string::npos) {
        size_t start = unix + strlen("listening on unix:");
        // From "listening on unix:/tmp/q.sock (" this keeps /tmp/q.sock.
        socketPath = output.substr(start, output.find(" (", start) - start);
        return 0;
    }
    size_t at = output.find("127.0.0.1:");
    return at == std::string::npos ? 0 : atoi(output.c_str() + at + strlen("127.0.0.1:"));
}

QuoteServerProcess::QuoteServerProcess(const std::vector<std::string> &arguments, bool tcp)
{
    std::vector<std::string> words = {QUOTESERVER_PATH};
    if (tcp)
        words.insert(words.end(), {"--port", "0", "--bind", "127.0.0.1"});
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    // These pointers lead into the strings of words, which must stay unchanged until the spawn.
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    char errorPattern[] = "/tmp/quoteserver-stderr-XXXXXX";
    int errors = mkstemp(errorPattern);
    if (errors < 0)
        return;
    errorFile = errorPattern;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        close(errors);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors, STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t child = -1;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        pid = child;
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end still open, a child that died before printing would give no end
    // of file, and the reader would wait out its full time.
    close(pipeEnds[1]);
    close(errors);
    if (pid > 0)
        port = ReadListeningPort(pipeEnds[0], output, socketPath);
    close(pipeEnds[0]);
}

std::string QuoteServerProcess::Errors() const
{
    std::ifstream file(errorFile);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Once the child is reaped pid is reset, so a further call returns -1 at once and the destructor
// may follow a test's own Stop.
int QuoteServerProcess::Stop(int signal)
{
    if (pid <= 0)
        return -1;
    kill(pid, signal);
    int status = 0, result = -1;
    bool ended = false;
    for (int ticks = 0; ticks < 500 && !ended; ticks++) { // up to 10 s
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            // A child ended by a signal has no exit status and counts as -1.
            result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        } else {
            usleep(20000);
        }
    }
    if (!ended) {
        // SIGKILL cannot be caught, so the wait after it needs no limit and leaves no zombie.
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    pid = -1;
    if (result != 0 && result != 1 && result != 2)
        fprintf(stderr, "quoteserver ended with %d; its standard error:\n%s\n", result, Errors().c_str());
    return result;
}

QuoteServerProcess::~QuoteServerProcess()
{
    Stop();
    if (!errorFile.empty())
        unlink(errorFile.c_str());
}

static HttpAnswer Get(httplib::Client &client, const std::string &target, int timeoutMs)
{
    // The two limits apply separately, so a call can take longer than timeoutMs.
    client.set_connection_timeout(std::chrono::milliseconds(timeoutMs));
    client.set_read_timeout(std::chrono::milliseconds(timeoutMs));
    HttpAnswer answer;
    if (auto result = client.Get(target.c_str())) {
        answer.status = result->status;
        answer.contentType = result->get_header_value("Content-Type");
        answer.body = result->body;
    }
    return answer;
}

HttpAnswer HttpGet(int port, const std::string &target, int timeoutMs)
{
    httplib::Client client("127.0.0.1", port);
    return Get(client, target, timeoutMs);
}

HttpAnswer HttpGetUnix(const std::string &socketPath, const std::string &target, int timeoutMs)
{
    httplib::Client client(socketPath);
    // With AF_UNIX the client takes its host string as a socket path.
    client.set_address_family(AF_UNIX);
    return Get(client, target, timeoutMs);
}
