// The HTTP server with limits that let it be left running or reachable
// beyond loopback: each connection has its own thread, up to a maximum (more
// are answered 503 at once); a request must arrive whole within its
// deadline (5 s) of connecting, however slowly or not at all its client
// sends; one request per connection, whose handler can ask whether its
// client is still there. Routing is cpp-httplib's own.
#pragma once

#include <httplib.h>

#include <atomic>
#include <string>

namespace quoteserver {

const int WriteSeconds = 5; // for the client to take each part of the answer
const size_t MaxRequestBody = 4096;

// On the thread that handles a request: false once its client has closed
// or reset the connection, so that nobody waits for the answer any more.
bool ClientStillThere();

class GuardedServer : public httplib::Server {
public:
    // A request must have arrived `requestMs` after its client connected.
    GuardedServer(int maxConnections, int requestMs);
    // Binds ADDR:PORT (0: a free port), or says why not on standard error.
    // A port that another listener holds is refused, never shared. The port
    // bound, or 0.
    int Bind(const std::string &address, int port);

private:
    bool process_and_close_socket(socket_t sock) override;
    const int maxConnections;
    const int requestMs;
    std::atomic<int> connections{0};
};

} // namespace quoteserver
