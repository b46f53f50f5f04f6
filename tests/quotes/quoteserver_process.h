// The real quoteserver program for tests: started on a free loopback port
// (or where its arguments say) with the test's arguments, its standard error
// kept in a file the test can read, stopped with a signal. HttpGet asks it
// (or any loopback server) for one target, HttpGetUnix one on a Unix socket.
#pragma once

#include <string>
#include <vector>

class QuoteServerProcess {
public:
    // Runs quoteserver --port 0 --bind 127.0.0.1 ARGUMENTS... (without `tcp`:
    // quoteserver ARGUMENTS...); port stays 0 and socketPath empty when it
    // did not come to listen (then Stop gives its exit status).
    explicit QuoteServerProcess(const std::vector<std::string> &arguments = {}, bool tcp = true);
    ~QuoteServerProcess();
    int Stop(int signal = 15); // SIGTERM; the exit status (-1 when it had to be killed)
    std::string Errors() const; // what it wrote to standard error so far
    std::string Output() const { return output; } // its first line on standard output
    std::string HostAndPort() const { return "127.0.0.1:" + std::to_string(port); }
    int port = 0;
    std::string socketPath; // where it listens when that is a Unix socket

private:
    int pid = -1;
    std::string errorFile, output;
};

// A GET through cpp-httplib's client: status, content type, body (status -1
// when no answer came within `timeoutMs`).
struct HttpAnswer {
    int status = -1;
    std::string contentType, body;
};
HttpAnswer HttpGet(int port, const std::string &target, int timeoutMs = 5000);
HttpAnswer HttpGetUnix(const std::string &socketPath, const std::string &target, int timeoutMs = 5000);
