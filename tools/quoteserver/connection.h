// The HTTP server with limits that let it be left running or reachable
// beyond loopback: each connection has its own thread, up to a maximum (more
// are answered 503 at once); a request must arrive whole within its
// deadline (5 s) of connecting, however slowly or not at all its client
// sends; one request per connection, whose handler can ask whether its
// client is still there. It listens on TCP, on a Unix socket of its own or on
// a socket that systemd passed, and may end after a time without requests.
// Routing is cpp-httplib's own.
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
    ~GuardedServer() override;
    // Binds ADDR:PORT (0: a free port), or says why not on standard error.
    // A port that another listener holds is refused, never shared. The port
    // bound, or 0.
    int Bind(const std::string &address, int port);
    // Serves a socket bound already instead: one of its own (`owned`, set
    // listening here) or one that systemd passed, which stays systemd's.
    void Serve(int listening, bool owned);
    // Ends serving once no connection has been open for `milliseconds` (0: never).
    void SetIdleExit(int milliseconds);
    // Makes listen_after_bind return (at once when it is called later),
    // leaving a socket systemd passed listening for systemd.
    void End();

private:
    bool process_and_close_socket(socket_t sock) override;
    const int maxConnections;
    const int requestMs;
    std::atomic<int> connections{0};
    int idleMs = 0;
    bool ownsSocket = true;
    int passed = -1; // the socket systemd passed, closed (never shut down) at the end
};

} // namespace quoteserver
