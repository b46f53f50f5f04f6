// Sockets on 127.0.0.1 at a port the system picks, for the tests' own
// servers and for a port that refuses every connection.
#pragma once

#include <string>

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
