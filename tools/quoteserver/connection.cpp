// GuardedServer: cpp-httplib hands every accepted socket to
// process_and_close_socket, run on a thread of ConnectionQueue (one per
// connection). There the connection is counted against the maximum, its
// request read through DeadlineStream (one deadline for the whole request,
// so a client that trickles bytes is cut off as surely as a silent one), the
// answer written, and the socket closed gently so the client reads it all.
#include "connection.h"

#include "options.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace quoteserver {
namespace {

typedef std::chrono::steady_clock Clock;

// Above the connection limit, so a burst of clients that fits the limit is never
// dropped at the door (a dropped connect is retried only a second later).
const int ListenBacklog = 1024;
const int LingerMilliseconds = 200;
// How often the accepting thread looks for an end or an idle limit, when it must.
const int IdleTickMicroseconds = 200000;

// The connection that this thread serves, while its request is handled.
thread_local int ServedSocket = -1;

int MillisecondsUntil(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : (int)left;
}

bool WaitFor(int fd, short events, int milliseconds)
{
    pollfd waiting{fd, events, 0};
    return poll(&waiting, 1, milliseconds) > 0;
}

void Address(int fd, bool peer, std::string &ip, int &port)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    int got = peer ? getpeername(fd, (sockaddr *)&address, &length) : getsockname(fd, (sockaddr *)&address, &length);
    char text[INET6_ADDRSTRLEN] = "";
    port = 0;
    if (got == 0 && address.ss_family == AF_INET) {
        auto *v4 = (sockaddr_in *)&address;
        inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        port = ntohs(v4->sin_port);
    } else if (got == 0 && address.ss_family == AF_INET6) {
        auto *v6 = (sockaddr_in6 *)&address;
        inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        port = ntohs(v6->sin6_port);
    }
    ip = text;
}

// A socket stream whose reads all end at one deadline.
class DeadlineStream : public httplib::Stream {
public:
    DeadlineStream(int socket, Clock::time_point until) : fd(socket), deadline(until) {}

    bool is_readable() const override { return at < filled || WaitFor(fd, POLLIN, MillisecondsUntil(deadline)); }
    bool is_writable() const override { return WaitFor(fd, POLLOUT, WriteSeconds * 1000); }

    ssize_t read(char *ptr, size_t size) override
    {
        if (at == filled) {
            if (!WaitFor(fd, POLLIN, MillisecondsUntil(deadline)))
                return -1;
            ssize_t got = recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                return got;
            at = 0;
            filled = (size_t)got;
        }
        size_t taken = std::min(size, filled - at);
        memcpy(ptr, buffer + at, taken);
        at += taken;
        return (ssize_t)taken;
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        size_t sent = 0;
        while (sent < size) {
            if (!WaitFor(fd, POLLOUT, WriteSeconds * 1000))
                return -1;
            ssize_t wrote = send(fd, ptr + sent, size - sent, MSG_NOSIGNAL);
            if (wrote < 0 && errno != EINTR && errno != EAGAIN)
                return -1;
            sent += wrote > 0 ? (size_t)wrote : 0;
        }
        return (ssize_t)sent;
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override { Address(fd, true, ip, port); }
    void get_local_ip_and_port(std::string &ip, int &port) const override { Address(fd, false, ip, port); }
    socket_t socket() const override { return fd; }

private:
    static const size_t BufferSize = 4096;
    int fd;
    Clock::time_point deadline;
    char buffer[BufferSize];
    size_t at = 0, filled = 0;
};

// A thread per connection. State outlives the queue: a thread that has just
// counted itself out may still be leaving when the queue is deleted. With an
// idle limit, the accepting thread's idle ticks (on_idle) call `timeUp` once
// no connection has been open for that long.
class ConnectionQueue : public httplib::TaskQueue {
public:
    ConnectionQueue(int threads, int requestMilliseconds, int idleMilliseconds, std::function<void()> idleTimeUp)
        : maxThreads(threads), requestMs(requestMilliseconds), idleLimit(std::chrono::milliseconds(idleMilliseconds)),
          timeUp(std::move(idleTimeUp))
    {
    }

    void on_idle() override
    {
        std::lock_guard<std::mutex> guard(state->lock);
        if (timeUp && idleLimit.count() > 0 && state->running == 0 && Clock::now() - state->lastEnded >= idleLimit) {
            timeUp();
            timeUp = nullptr;
        }
    }

    void enqueue(std::function<void()> fn) override
    {
        bool room = false;
        {
            std::lock_guard<std::mutex> guard(state->lock);
            room = state->running < maxThreads;
            state->running += room ? 1 : 0;
        }
        if (!room) {
            // Far past the connection limit: served on the accepting thread,
            // which stops accepting meanwhile.
            fn();
            return;
        }
        std::shared_ptr<State> shared = state;
        try {
            std::thread([shared, fn] {
                fn();
                std::lock_guard<std::mutex> guard(shared->lock);
                shared->running--;
                shared->lastEnded = Clock::now();
                shared->changed.notify_all();
            }).detach();
        } catch (const std::system_error &) {
            {
                std::lock_guard<std::mutex> guard(state->lock);
                state->running--;
            }
            fn();
        }
    }

    // Every connection ends within its deadlines; this bound is only a backstop.
    void shutdown() override
    {
        std::unique_lock<std::mutex> guard(state->lock);
        state->changed.wait_for(guard, std::chrono::milliseconds(4 * (requestMs + WriteSeconds * 1000)),
                                [this] { return state->running == 0; });
    }

private:
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        int running = 0;
        Clock::time_point lastEnded = Clock::now(); // of the last connection, or when serving began
    };
    std::shared_ptr<State> state = std::make_shared<State>();
    const int maxThreads;
    const int requestMs;
    const std::chrono::milliseconds idleLimit;
    std::function<void()> timeUp;
};

void SendAll(int fd, const std::string &bytes)
{
    size_t sent = 0;
    while (sent < bytes.size() && WaitFor(fd, POLLOUT, WriteSeconds * 1000)) {
        ssize_t wrote = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0)
            return;
        sent += (size_t)wrote;
    }
}

void SendBusy(int fd)
{
    std::string body = std::string(ProgramName()) + ": too many connections\n";
    SendAll(fd, "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
}

// Closing with unread bytes would reset the connection and could cost the
// client the end of its answer: end our side, then read what is left briefly.
void CloseGently(int fd)
{
    shutdown(fd, SHUT_WR);
    Clock::time_point until = Clock::now() + std::chrono::milliseconds(LingerMilliseconds);
    char scrap[4096];
    while (WaitFor(fd, POLLIN, MillisecondsUntil(until)) && recv(fd, scrap, sizeof scrap, 0) > 0)
        continue;
    close(fd);
}

std::string Shown(const std::string &address, int port)
{
    bool v6 = address.find(':') != std::string::npos;
    return (v6 ? "[" : "") + address + (v6 ? "]:" : ":") + std::to_string(port);
}

// EADDRINUSE from a bind of our own, before cpp-httplib binds (it says only
// that binding failed).
bool PortInUse(const std::string &address, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo *found = nullptr;
    if (getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return false;
    bool inUse = false;
    int fd = ::socket(found->ai_family, found->ai_socktype, found->ai_protocol);
    if (fd >= 0) {
        int yes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        inUse = bind(fd, found->ai_addr, found->ai_addrlen) != 0 && errno == EADDRINUSE;
        close(fd);
    }
    freeaddrinfo(found);
    return inUse;
}

} // namespace

// The request has been read whole and a client sends nothing more: the end
// of its stream or an error means it has gone.
bool ClientStillThere()
{
    if (ServedSocket < 0)
        return true;
    pollfd watching{ServedSocket, POLLRDHUP, 0};
    return poll(&watching, 1, 0) <= 0 || (watching.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0;
}

GuardedServer::GuardedServer(int limit, int requestMilliseconds) : maxConnections(limit), requestMs(requestMilliseconds)
{
    // Refused ones take a thread each for a moment, so allow some over the limit.
    int maxThreads = 2 * maxConnections + 16;
    new_task_queue = [this, maxThreads, requestMilliseconds] {
        return new ConnectionQueue(maxThreads, requestMilliseconds, idleMs, [this] {
            fprintf(stderr, "%s: no request for %g s, ending\n", ProgramName(), idleMs / 1000.0);
            End();
        });
    };
    set_payload_max_length(MaxRequestBody);
    set_write_timeout(WriteSeconds);
    // SO_REUSEADDR only: a port left in TIME_WAIT may be bound again, but a
    // port with a listener may not (SO_REUSEPORT would share it).
    set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
}

int GuardedServer::Bind(const std::string &address, int port)
{
    if (port != 0 && PortInUse(address, port)) {
        fprintf(stderr, "%s: %s is in use\n", ProgramName(), Shown(address, port).c_str());
        return 0;
    }
    int bound = port == 0 ? bind_to_any_port(address) : bind_to_port(address, port) ? port : 0;
    if (bound <= 0) {
        fprintf(stderr, "%s: cannot listen on %s\n", ProgramName(), Shown(address, port).c_str());
        return 0;
    }
    // Many clients connecting at once would overflow cpp-httplib's short queue.
    ::listen(svr_sock_, ListenBacklog);
    return bound;
}

void GuardedServer::Serve(int listening, bool owned)
{
    ownsSocket = owned;
    if (owned)
        ::listen(listening, ListenBacklog);
    else
        passed = listening;
    svr_sock_ = listening;
    if (!owned)
        set_idle_interval(0, IdleTickMicroseconds); // End() is seen at the next tick
}

void GuardedServer::SetIdleExit(int milliseconds)
{
    idleMs = milliseconds;
    if (milliseconds > 0)
        set_idle_interval(0, IdleTickMicroseconds);
}

// Shutting a listening socket down would end it for every holder: systemd
// could then not start the service again on the next connection. Our own is
// shut down as stop() does, but also before serving has begun (stop() then
// does nothing, and serving, begun a moment later, would never end): the
// loop sees no socket and ends at once.
void GuardedServer::End()
{
    socket_t listening = svr_sock_.exchange(INVALID_SOCKET);
    if (!ownsSocket || listening == INVALID_SOCKET)
        return;
    shutdown(listening, SHUT_RDWR);
    close(listening);
}

GuardedServer::~GuardedServer()
{
    if (passed >= 0)
        close(passed);
}

bool GuardedServer::process_and_close_socket(socket_t sock)
{
    // The head and the body go out in two writes; without this the body
    // would wait for the client's delayed acknowledgement.
    int yes = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    if (connections.fetch_add(1) >= maxConnections) {
        connections.fetch_sub(1);
        SendBusy(sock);
    } else {
        DeadlineStream stream(sock, Clock::now() + std::chrono::milliseconds(requestMs));
        bool closed = false;
        ServedSocket = sock;
        process_request(stream, true, closed, nullptr);
        ServedSocket = -1;
        connections.fetch_sub(1);
    }
    CloseGently(sock);
    return true;
}

} // namespace quoteserver
