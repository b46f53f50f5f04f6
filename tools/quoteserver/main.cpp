// quoteserver: the local quote service the program asks for quotes. It
// serves GET /d/quotes.csv?s=SYMBOLS&f=TAGS and GET /d/chart.csv?s=SYMBOL&r=RANGE
// with simulated quotes and bars or, with --source chart, with live ones from
// a public chart endpoint (upstream.cpp); every other path is 404. main reads
// the options, takes its socket (Listen: the one systemd passed, a Unix
// socket of its own, or TCP), prints where it listens, and serves from a
// thread while the main thread waits for SIGINT or SIGTERM, or for serving
// to end by itself after the idle time.
#include "connection.h"
#include "options.h"
#include "private_socket.h"
#include "quote_cache.h"
#include "service.h"
#include "upstream.h"

#include <systemd/sd-daemon.h>

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// A request waits for its transfers up to this many upstream time-outs, and
// never longer than the program waits for a first byte (30 s by default),
// so that a slow source gives rows of N/A rather than a stalled download.
const int AnswerTimeouts = 4;
const int MaxAnswerWaitMs = 25000;
// Started by systemd, the service ends after this long without a request.
const int ActivatedIdleSeconds = 600;

// Each connection holds a descriptor; a shell's usual limit of 1024 would
// turn clients away below the connection limit.
void RaiseDescriptorLimit(int wanted)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < (rlim_t)wanted) {
        limit.rlim_cur = limit.rlim_max == RLIM_INFINITY || limit.rlim_max > (rlim_t)wanted ? (rlim_t)wanted
                                                                                              : limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Where a listening socket is, as the listening line says it.
std::string Where(int fd)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    char text[INET6_ADDRSTRLEN] = "";
    if (getsockname(fd, (sockaddr *)&address, &length) != 0)
        return "a socket";
    if (address.ss_family == AF_UNIX) {
        const sockaddr_un *local = (const sockaddr_un *)&address;
        return "unix:" + std::string(local->sun_path, strnlen(local->sun_path, sizeof local->sun_path));
    }
    if (address.ss_family == AF_INET6) {
        const sockaddr_in6 *v6 = (const sockaddr_in6 *)&address;
        inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        return "http://[" + std::string(text) + "]:" + std::to_string(ntohs(v6->sin6_port)) + "/";
    }
    const sockaddr_in *v4 = (const sockaddr_in *)&address;
    inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
    return "http://" + std::string(text) + ":" + std::to_string(ntohs(v4->sin_port)) + "/";
}

// The one listening socket systemd passed (socket activation): 1 when
// there is one, 0 when none, -1 after a message.
int TakePassedSocket(quoteserver::GuardedServer &server, std::string &where)
{
    int passed = sd_listen_fds(1);
    if (passed == 0)
        return 0;
    int fd = SD_LISTEN_FDS_START;
    const char *fault = nullptr;
    if (passed < 0)
        fault = "cannot take the sockets systemd passed";
    else if (passed > 1)
        fault = "takes one socket from systemd, not several";
    else if (sd_is_socket(fd, AF_UNSPEC, SOCK_STREAM, 1) <= 0)
        fault = "takes a listening stream socket from systemd";
    if (fault != nullptr) {
        fprintf(stderr, "%s: %s\n", quoteserver::ProgramName(), fault);
        return -1;
    }
    server.Serve(fd, false);
    where = Where(fd);
    return 1;
}

// Takes the socket to serve: false after a message.
bool Listen(quoteserver::GuardedServer &server, quoteserver::Options &options, std::string &where)
{
    int passed = TakePassedSocket(server, where);
    if (passed != 0) {
        if (options.idleExitMs < 0)
            options.idleExitMs = ActivatedIdleSeconds * 1000;
        return passed > 0;
    }
    if (!options.socketPath.empty()) {
        int fd = quoteserver::BindPrivateSocket(options.socketPath);
        if (fd < 0)
            return false;
        server.Serve(fd, true);
        where = "unix:" + options.socketPath;
        return true;
    }
    int port = server.Bind(options.bind, options.port);
    if (port == 0)
        return false;
    bool ipv6 = options.bind.find(':') != std::string::npos;
    where = "http://" + (ipv6 ? "[" + options.bind + "]" : options.bind) + ":" + std::to_string(port) + "/";
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    quoteserver::Options options;
    int parsed = quoteserver::ParseOptions(argc, argv, options);
    if (parsed != 0)
        return parsed < 0 ? 0 : parsed;

    // Blocked before any thread starts, so only sigwait below receives them. A
    // handler replaces an inherited "ignore" (a shell's background job has
    // SIGINT ignored), which would discard the signal before sigwait sees it.
    signal(SIGINT, [](int) {});
    signal(SIGTERM, [](int) {});
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    RaiseDescriptorLimit(2 * options.maxConnections + 64);

    quoteserver::GuardedServer server(options.maxConnections, options.requestMs);
    quoteserver::AddQuoteRoute(server, options);
    quoteserver::AddChartRoute(server, options);
    std::string where;
    if (!Listen(server, options, where))
        return 1;
    server.SetIdleExit(options.idleExitMs > 0 ? options.idleExitMs : 0);
    bool live = options.source == quoteserver::Source::Chart;
    if (live) {
        // Many symbols take turns at the transfers; the answer must come
        // while the program still waits.
        quoteserver::SetCacheLimits(options.cacheSeconds,
                                    std::min(AnswerTimeouts * options.upstreamTimeoutMs, MaxAnswerWaitMs));
        if (!quoteserver::StartUpstream({options.upstream, options.userAgent, options.upstreamTimeoutMs})) {
            quoteserver::RemovePrivateSocket();
            return 1;
        }
    }
    printf("%s: listening on %s (%s%s)\n", quoteserver::ProgramName(), where.c_str(),
           live ? "live quotes from " : "simulated quotes", live ? options.upstream.c_str() : "");
    fflush(stdout);

    // Should serving end by itself (the idle time), the signal wakes the main thread all the same.
    std::thread serving([&server] {
        server.listen_after_bind();
        kill(getpid(), SIGTERM);
    });
    int received = 0;
    sigwait(&stopSignals, &received);
    // Transfers end first, so that requests waiting on them finish and the
    // server's stop does not wait for them.
    if (live)
        quoteserver::StopUpstream();
    server.End();
    serving.join();
    quoteserver::RemovePrivateSocket();
    return 0;
}
