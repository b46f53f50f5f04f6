// What the quote tests share: a fixture with fresh runtime folders and the
// small object tree FetchQuotes works on, an HTTP server (cpp-httplib) in a
// thread on a loopback port, a raw socket server for answers that break off
// or stall; the real quoteserver program comes from quoteserver_process.h.
// Start at QuoteTest; the servers below it are used by its tests.
#pragma once

#include "loopback_ports.h"
#include "quoteserver_process.h"

#include <exec/types.h>
#include <platform/forwarding_view.h>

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

// `plain` packed with gzip, as an answer's body with Content-Encoding: gzip.
std::string Gzip(const std::string &plain);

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

// The status line as it stands (the application's console line).
std::string ConsoleLine();
// `line` reads "<rows> at HH:MM:SS", e.g. "3 rows at 15:24:03".
bool IsRowsLine(const std::string &line, const std::string &rows);

// cpp-httplib on 127.0.0.1 at a port the system picks, or on a Unix socket.
// Every request's line and Host header are kept; the answer to /d/quotes.csv
// (also as a proxy is asked for it: GET http://HOST/d/quotes.csv) is what the
// test set.
class HttpServer {
public:
    HttpServer();
    explicit HttpServer(const std::string &socketPath);
    ~HttpServer();
    void Answer(int status, const std::string &body, const std::string &location = "",
                const std::string &contentType = "text/csv");
    std::vector<std::string> RequestLines(); // "GET /d/quotes.csv?s=..&f=.. HTTP/1.1"
    std::vector<std::string> HostHeaders();  // each request's Host
    std::string HostAndPort() const { return "127.0.0.1:" + std::to_string(port); }
    int port = 0;

private:
    void Start(bool bound);
    std::unique_ptr<httplib::Server> server;
    std::thread serving;
    std::mutex lock;
    std::vector<std::string> lines, hosts;
    int status = 200;
    std::string body, location, contentType = "text/csv";
};

// cpp-httplib on 127.0.0.1 that answers each request with rows of its own
// symbols (Body); the request for `slowSymbols` gets one row every 20 ms.
// It keeps when each request came and when its answer had gone out.
class EchoServer {
public:
    EchoServer(const std::string &slowSymbols, int rows);
    ~EchoServer();
    static std::string Body(const std::string &symbols, int rows); // "Symbol,Row\n" then "<symbols>,<k>\n"
    struct Visit {
        std::string symbols;
        double arrived = 0, answered = 0; // seconds on the steady clock; answered 0 until then
    };
    std::vector<Visit> Visits();
    bool WaitForVisit(const std::string &symbols, double seconds);
    std::string HostAndPort() const { return "127.0.0.1:" + std::to_string(port); }
    int port = 0;

private:
    std::unique_ptr<httplib::Server> server;
    std::thread serving;
    std::mutex lock;
    std::vector<Visit> visits;
};

// One connection at a time on 127.0.0.1: reads the request head, sends
// `reply`, then closes at once, holds the connection open, trickles
// `trickle` one byte every 100 ms, or sends it one byte for each Release
// (Paced), until the client hangs up, the server is destroyed or 20 s have
// passed.
class RawServer {
public:
    enum Then { Close, Stall, Trickle, Paced };
    RawServer(const std::string &reply, Then then, const std::string &trickle = "");
    ~RawServer();
    std::string HostAndPort() const { return "127.0.0.1:" + std::to_string(port); }
    void Release() { released++; } // Paced: one more byte may go
    // Waits for the stall to end: true when the client closed the connection
    // before the server gave up on it.
    bool ClientHungUp();
    int port = 0;

private:
    void Serve();
    enum StallEnd { Stalling, HungUp, GaveUp };
    std::atomic<int> stallEnd{Stalling};
    int listener = -1;
    std::string reply, trickle;
    Then then;
    std::atomic<bool> stopping{false};
    std::atomic<size_t> released{0};
    std::thread serving;
};

// Stands in for the headless view while it lives, passing every call on, and
// records what a person would see during a download: the pumps, the busy
// state and each console line as it changed. `onPump` acts as the user does
// between two repaints (given the number of pumps so far).
class WatchingView : public platform::ForwardingView {
public:
    WatchingView();
    ~WatchingView() override;
    void Changed(struct Object *object, ULONG attribute, IPTR value) override;
    void Pump() override;

    std::function<void(int pumps)> onPump;
    int pumps = 0;
    std::vector<IPTR> sleepStates;          // each MUIA_Application_Sleep the view was told
    std::vector<std::string> consoleLines;  // each console line, in order
};

