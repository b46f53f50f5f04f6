// quoteserver: the local quote service the program asks for quotes. It
// serves GET /d/quotes.csv?s=SYMBOLS&f=TAGS and GET /d/chart.csv?s=SYMBOL&r=RANGE
// with simulated quotes and bars or, with --source chart, with live ones from
// a public chart endpoint (upstream.cpp); every other path is 404. main reads the options, binds, prints the address
// it listens on, and serves from a thread while the main thread waits for
// SIGINT or SIGTERM to stop it.
#include "connection.h"
#include "options.h"
#include "quote_cache.h"
#include "service.h"
#include "upstream.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

// A request waits for its transfers up to this many upstream time-outs.
const int AnswerTimeouts = 4;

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
    int port = server.Bind(options.bind, options.port);
    if (port == 0)
        return 1;
    bool live = options.source == quoteserver::Source::Chart;
    if (live) {
        // Many symbols take turns at the transfers; the answer must come
        // while the program still waits (two minutes by default).
        quoteserver::SetCacheLimits(options.cacheSeconds, AnswerTimeouts * options.upstreamTimeoutMs);
        if (!quoteserver::StartUpstream({options.upstream, options.userAgent, options.upstreamTimeoutMs}))
            return 1;
    }
    bool ipv6 = options.bind.find(':') != std::string::npos;
    printf("quoteserver: listening on http://%s%s%s:%d/ (%s%s)\n", ipv6 ? "[" : "", options.bind.c_str(),
           ipv6 ? "]" : "", port, live ? "live quotes from " : "simulated quotes",
           live ? options.upstream.c_str() : "");
    fflush(stdout);

    // Should serving end by itself, the signal wakes the main thread all the same.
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
    server.stop();
    serving.join();
    return 0;
}
