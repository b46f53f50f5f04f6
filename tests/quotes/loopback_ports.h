// Sockets on 127.0.0.1 at a port the system picks, for the tests' own
// servers, for a port that refuses every connection and for one that lets
// connections wait unanswered.
#pragma once

#include <string>
#include <vector>

// Bound (and listening, when asked) on 127.0.0.1; its descriptor and port,
// or -1.
int LoopbackSocket(int &port, bool listening);

// A port on 127.0.0.1 that is bound but never listens: connections are refused.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    std::string HostAndPort() const { return "127.0.0.1:" + std::to_string(port); }
    int port = 0;

private:
    int socket = -1;
};

// A port on 127.0.0.1 whose listener never accepts and whose queue is full:
// the system drops each new connection's first packet, so a connection is
// neither made nor refused until the client gives up.
class SilentPort {
public:
    SilentPort();
    ~SilentPort();
    std::string HostAndPort() const { return "127.0.0.1:" + std::to_string(port); }
    int port = 0;
    bool full = false; // a connection was seen left waiting

private:
    int listener = -1;
    std::vector<int> fillers;
};
