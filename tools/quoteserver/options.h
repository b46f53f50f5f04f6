// The quote service's settings: what the command line and the environment
// say, with their defaults. One table in options.cpp lists every option
// (its name, its argument, its environment variable, its help text and how
// it is stored), and the usage text is printed from that same table.
#pragma once

#include <string>

namespace quoteserver {

enum class Source { Simulated, Chart };

struct Options {
    int port = 8642;
    std::string bind = "127.0.0.1";
    bool tcpGiven = false;  // --port or --bind was given
    std::string socketPath; // --socket: a Unix socket instead of TCP
    int idleExitMs = -1;    // without a request before it ends; 0 never; -1: as started

    bool title = true;
    Source source = Source::Simulated;
    std::string upstream = "https://query1.finance.yahoo.com"; // no trailing "/"
    std::string userAgent =
        "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0 Safari/537.36";
    int upstreamTimeoutMs = 10000; // one upstream transfer
    int requestMs = 5000;          // from connecting to the end of the request
    int cacheSeconds = 15;    // 0: no cache
    int maxConnections = 512; // connections served at once; more are turned away
};

// The name the program was called by ("tickerlens-quoteserver"), which
// begins each of its messages; ParseOptions sets it.
const char *ProgramName();

// Reads the environment first, then the command line, which wins. 0: go on;
// -1: done (--help or --version was asked for and answered); otherwise the
// exit code of a usage error, whose one line has gone to standard error.
int ParseOptions(int argc, char **argv, Options &options);

} // namespace quoteserver
