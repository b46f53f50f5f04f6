// A listener held by another user's process, for the checks of whom the
// program trusts: a child process that takes on that user and listens on
// 127.0.0.1 at a free port, or on a Unix socket that it bound before it
// became that user (so the file is this user's, the listener the other's).
// It takes one connection, answers a request if one comes, and reports how
// many bytes of it arrived. Making one takes root.
#pragma once

#include <string>
#include <sys/types.h>

class ForeignListener {
public:
    static bool CanMake(); // this process may take on another user

    explicit ForeignListener(uid_t user, const std::string &socketPath = "");
    ~ForeignListener();
    std::string HostAndPort() const { return "127.0.0.1:" + std::to_string(port); }
    // The bytes of the request that came on its connection; -1 when no one
    // connected. Waits for the child, at most 10 s.
    long RequestBytes();
    int port = 0; // on TCP, once it listens
    bool listening = false;

private:
    pid_t child = -1;
    int report = -1;
    long received = -2;
};
