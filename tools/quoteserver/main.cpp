// quoteserver: a local stand-in for the quote service, for trying the viewer
// and for its tests. Serves GET /d/quotes.csv?s=SYMBOLS&f=TAGS with simulated
// quotes (quotes_model.cpp); every other path is 404. main reads the command
// line, binds, prints the address it listens on, and serves from a thread
// while the main thread waits for SIGINT or SIGTERM to stop it.
#include "quotes_model.h"

#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <unistd.h>
#include <string>
#include <thread>

namespace {

const int DefaultPort = 8642;

const char Usage[] =
    "usage: tickerlens-quoteserver [--port N] [--bind ADDR] [--no-title]\n"
    "\n"
    "A local quote service. It answers GET /d/quotes.csv?s=SYMBOLS&f=TAGS with one\n"
    "CSV line per symbol (symbols joined by +) and one field per tag code, in the\n"
    "order asked. The quotes are SIMULATED: made up, the same for a symbol all day,\n"
    "and consistent with each other, but no real market data.\n"
    "\n"
    "  --port N     port to listen on (default 8642; 0 picks a free one)\n"
    "  --bind ADDR  address to listen on (default 127.0.0.1)\n"
    "  --no-title   leave out the first row that names the fields\n"
    "  --help       this text; --version: the program's name and version\n"
    "\n"
    "Lines end with \"\\n\". Texts are quoted, numbers bare, N/A marks an unknown\n"
    "value. The address in use is printed once the server listens.\n";

struct Options {
    int port = DefaultPort;
    std::string bind = "127.0.0.1";
    bool title = true;
};

bool ParsePort(const char *text, int &port)
{
    char *end = nullptr;
    long value = strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 65535)
        return false;
    port = (int)value;
    return true;
}

// 0: go on; otherwise the exit code.
int ParseOptions(int argc, char **argv, Options &options)
{
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            fputs(Usage, stdout);
            return -1;
        }
        if (arg == "--version") {
            printf("tickerlens-quoteserver %s\n", TICKERLENS_VERSION);
            return -1;
        }
        if (arg == "--no-title") {
            options.title = false;
        } else if (arg == "--port" && i + 1 < argc) {
            if (!ParsePort(argv[++i], options.port)) {
                fprintf(stderr, "quoteserver: bad port %s\n", argv[i]);
                return 2;
            }
        } else if (arg == "--bind" && i + 1 < argc) {
            options.bind = argv[++i];
        } else {
            fprintf(stderr, "quoteserver: unknown argument %s; %.*s", arg.c_str(), (int)strcspn(Usage, "\n") + 1, Usage);
            return 2;
        }
    }
    return 0;
}

// The value of `key` in the request's own query. Read from the raw target, not
// from the parsed parameters: those turn "+" into a space and cut a value at a
// second "=", as in EURUSD=X.
std::string QueryValue(const httplib::Request &request, const std::string &key)
{
    size_t start = request.target.find('?');
    if (start == std::string::npos)
        return std::string();
    std::string query = request.target.substr(start + 1);
    size_t pos = 0;
    while (pos <= query.size()) {
        size_t end = query.find('&', pos);
        if (end == std::string::npos)
            end = query.size();
        std::string pair = query.substr(pos, end - pos);
        size_t equals = pair.find('=');
        if (equals != std::string::npos && pair.substr(0, equals) == key)
            return httplib::detail::decode_url(pair.substr(equals + 1), false);
        pos = end + 1;
    }
    return std::string();
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    int parsed = ParseOptions(argc, argv, options);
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

    httplib::Server server;
    bool title = options.title;
    server.Get("/d/quotes.csv", [title](const httplib::Request &request, httplib::Response &response) {
        std::string symbols = QueryValue(request, "s");
        std::string tags = QueryValue(request, "f");
        response.set_content(quoteserver::QuoteAnswer(symbols, tags, quoteserver::Today(), title), "text/csv");
    });

    int port = options.port;
    if (port == 0) {
        port = server.bind_to_any_port(options.bind);
        if (port <= 0) {
            fprintf(stderr, "quoteserver: cannot listen on %s\n", options.bind.c_str());
            return 1;
        }
    } else if (!server.bind_to_port(options.bind, port)) {
        fprintf(stderr, "quoteserver: cannot listen on %s:%d\n", options.bind.c_str(), port);
        return 1;
    }
    bool ipv6 = options.bind.find(':') != std::string::npos;
    printf("quoteserver: listening on http://%s%s%s:%d/ (simulated quotes)\n", ipv6 ? "[" : "",
           options.bind.c_str(), ipv6 ? "]" : "", port);
    fflush(stdout);

    // Should serving end by itself, the signal wakes the main thread all the same.
    std::thread serving([&server] {
        server.listen_after_bind();
        kill(getpid(), SIGTERM);
    });
    int received = 0;
    sigwait(&stopSignals, &received);
    server.stop();
    serving.join();
    return 0;
}
