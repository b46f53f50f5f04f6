// ForeignListener (see foreign_listener.h). The child runs only system calls
// between fork and _exit, with its buffers on the stack: the test process
// has threads, and nothing else is safe in a child forked from one.
#include "foreign_listener.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstring>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// True means that the next read or accept will not block, not that data is there: a closed peer
// counts as readable too. A timeout and a failed poll both give false.
bool Readable(int fd, int milliseconds)
{
    pollfd waiting{fd, POLLIN, 0};
    return poll(&waiting, 1, milliseconds) > 0;
}

// One connection: the request head it sends (until a blank line, its end or
// five seconds), answered with a small table when there was one.
long ServeOne(int listener)
{
    // The result keeps two cases apart: -1 when nobody connected, 0 when someone connected but
    // sent nothing.
    if (!Readable(listener, 10000))
        return -1;
    int connection = accept(listener, nullptr, nullptr);
    if (connection < 0)
        return -1;
    char head[8192];
    long got = 0;
    // The five seconds start anew with each part that arrives.
    while (got < (long)sizeof head && Readable(connection, 5000)) {
        ssize_t part = recv(connection, head + got, sizeof head - (size_t)got, 0);
        if (part <= 0)
            break;
        got += part;
        // The search covers everything received so far, because the blank line may be split
        // between two parts.
        if (memmem(head, (size_t)got, "\r\n\r\n", 4) != nullptr)
            break;
    }
    if (got > 0) {
        // The length is counted by hand: "Foreign\n" is 8 bytes and "rows\n" is 5, 13 in all.
        const char answer[] = "HTTP/1.1 200 OK\r\nContent-Type: text/csv\r\nContent-Length: 13\r\n"
                              "Connection: close\r\n\r\nForeign\nrows\n";
        // The size less one leaves out the terminating zero. Without MSG_NOSIGNAL a client that
        // has already gone would kill the child before it reports its count.
        send(connection, answer, sizeof answer - 1, MSG_NOSIGNAL);
    }
    close(connection);
    return got;
}

bool BecomeUser(uid_t user)
{
    // The user id has to change last, since without root the groups can no longer be set. Setting
    // the real, effective and saved ids together leaves no way back. The user's number serves as
    // the group's too.
    return setgroups(0, nullptr) == 0 && setresgid(user, user, user) == 0 && setresuid(user, user, user) == 0;
}

// The parent reads two longs from the report pipe, in this order: the port once the child listens,
// then the size of the request. An exit before that closes the pipe, which the parent sees as a
// short read.
[[noreturn]] void RunChild(uid_t user, const char *socketPath, int report)
{
    long port = 0;
    int listener = -1;
    if (socketPath[0] != '\0') {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        strncpy(address.sun_path, socketPath, sizeof address.sun_path - 1);
        listener = socket(AF_UNIX, SOCK_STREAM, 0);
        // Binding comes before the change of user here, so the socket file belongs to the original
        // user; the TCP branch changes first, so its socket belongs to the new one.
        if (bind(listener, (sockaddr *)&address, sizeof address) != 0 || !BecomeUser(user))
            _exit(1);
    } else {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (!BecomeUser(user))
            _exit(1);
        listener = socket(AF_INET, SOCK_STREAM, 0);
        // The port was left at zero, so the system picks a free one and getsockname tells which.
        if (bind(listener, (sockaddr *)&address, sizeof address) != 0 ||
            getsockname(listener, (sockaddr *)&address, &length) != 0)
            _exit(1);
        port = ntohs(address.sin_port);
    }
    // Listening comes before the report, so a client may connect as soon as the parent knows the
    // port.
    if (listen(listener, 4) != 0 || write(report, &port, sizeof port) != sizeof port)
        _exit(1);
    long bytes = ServeOne(listener);
    ssize_t written = write(report, &bytes, sizeof bytes);
    _exit(written == sizeof bytes ? 0 : 1);
}

} // namespace

bool ForeignListener::CanMake()
{
    return geteuid() == 0;
}

ForeignListener::ForeignListener(uid_t user, const std::string &socketPath)
{
    int ends[2];
    if (pipe(ends) != 0)
        return;
    char path[sizeof(((sockaddr_un *)nullptr)->sun_path)] = "";
    strncpy(path, socketPath.c_str(), sizeof path - 1);
    child = fork();
    if (child == 0) {
        close(ends[0]);
        RunChild(user, path, ends[1]);
    }
    // With the parent's copy of the writing end closed, a child that dies gives end of file at
    // once instead of a ten-second wait.
    close(ends[1]);
    report = ends[0];
    long value = 0;
    if (child > 0 && Readable(report, 10000) && read(report, &value, sizeof value) == sizeof value) {
        port = (int)value;
        listening = true;
    }
}

long ForeignListener::RequestBytes()
{
    // The initial -2 means not asked yet. The pipe delivers the count only once, so the first
    // outcome, failure included, is kept for later calls.
    if (received == -2) {
        long value = -1;
        if (listening && Readable(report, 10000) && read(report, &value, sizeof value) == sizeof value)
            received = value;
        else
            received = -1;
    }
    return received;
}

ForeignListener::~ForeignListener()
{
    // The test for a positive id matters: after a failed fork the id is -1, and kill would then
    // signal every process it may reach.
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    if (report >= 0)
        close(report);
}
