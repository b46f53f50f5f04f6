// What the quote tests share: a fixture with fresh runtime folders and the
// small object tree FetchQuotes works on, an HTTP server (cpp-httplib) in a
// thread on a loopback port, a raw socket server for answers that break off
// or stall, and the real quoteserver program started on a free port.
// Start at QuoteTest; the servers below it are used by its tests.
#pragma once

#include <exec/types.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

// Fresh XDG folders and HOME, no proxy from the environment, the tree built.
class QuoteTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static void SetFields(const char *symbols, const char *tags);
    static std::string QuoteFileBytes(bool *exists = nullptr); // the quote file as stored
    static bool QuoteFileExists();
    // Shows a table of our own first, so a later ShowTable would be seen.
    void ShowOtherTable();
    // What the list shows: the title row, then each entry, cells joined by "|".
    static std::vector<std::string> ShownRows();
    static std::string Title();

    std::string folder; // this test's own folder
};

// cpp-httplib on 127.0.0.1 at a port the system picks. Every request's line is
// kept; the answer to /d/quotes.csv is what the test set.
class HttpServer {
public:
    HttpServer();
    ~HttpServer();
    void Answer(int status, const std::string &body, const std::string &location = "");
    std::vector<std::string> RequestLines(); // "GET /d/quotes.csv?s=..&f=.. HTTP/1.1"
    std::string HostAndPort() const { return "127.0.0.1:" + std::to_string(port); }
    int port = 0;

private:
    std::unique_ptr<httplib::Server> server;
    std::thread serving;
    std::mutex lock;
    std::vector<std::string> lines;
    int status = 200;
    std::string body, location;
};

// One connection at a time on 127.0.0.1: reads the request head, sends
// `reply`, then closes at once or holds the connection open until the client
// hangs up, the server is destroyed or 20 s have passed.
class RawServer {
public:
    enum Then { Close, Stall };
    RawServer(const std::string &reply, Then then);
    ~RawServer();
    std::string HostAndPort() const { return "127.0.0.1:" + std::to_string(port); }
    // Waits for the stall to end: true when the client closed the connection
    // before the server gave up on it.
    bool ClientHungUp();
    int port = 0;

private:
    void Serve();
    enum StallEnd { Stalling, HungUp, GaveUp };
    std::atomic<int> stallEnd{Stalling};
    int listener = -1;
    std::string reply;
    Then then;
    std::atomic<bool> stopping{false};
    std::thread serving;
};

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

// The real quoteserver program on a free port, stopped with a signal.
class QuoteServerProcess {
public:
    explicit QuoteServerProcess(const std::vector<std::string> &arguments = {});
    ~QuoteServerProcess();
    int Stop(int signal = 15); // SIGTERM; the exit status (-1 when it had to be killed)
    std::string HostAndPort() const { return "127.0.0.1:" + std::to_string(port); }
    int port = 0;

private:
    int pid = -1;
};

// A GET through cpp-httplib's client: status, content type, body.
struct HttpAnswer {
    int status = -1;
    std::string contentType, body;
};
HttpAnswer HttpGet(int port, const std::string &target);
