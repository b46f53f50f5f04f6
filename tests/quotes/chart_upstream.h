// A stand-in for the live chart endpoint: cpp-httplib in a thread on a
// loopback port. It answers GET /v8/finance/chart/SYMBOL with what the test
// set for SYMBOL (status, body, a delay, a body that drips), the endpoint's
// not-found answer for any other symbol, and keeps every request's raw
// target and headers, how often each symbol was asked for, how many requests
// were open at once and how many connections they came on.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct DataSink;
}

struct ChartReply {
    ChartReply(int code, std::string text, int delay = 0, std::string redirect = "")
        : status(code), body(std::move(text)), delayMilliseconds(delay), location(std::move(redirect))
    {
    }
    int status;
    std::string body;
    int delayMilliseconds;
    std::string location; // sent as Location when set
    int dripMilliseconds = 0; // above 0: the body goes out one byte at a time, this far apart
    std::string contentType = "application/json"; // a type the server does not pack itself
    std::string encoding;                          // sent as Content-Encoding when set
};

class ChartUpstream {
public:
    ChartUpstream();
    ~ChartUpstream();
    void Set(const std::string &symbol, const ChartReply &reply); // SYMBOL as the path holds it, decoded
    std::vector<std::string> Targets();                            // every request's target, as sent
    int Asked(const std::string &symbol);                          // requests for SYMBOL
    int MostAtOnce();                                              // requests open at the same time
    int AskedInAll();                                              // requests for any symbol
    int Connections();                                             // client connections the requests came on
    std::string Header(const std::string &name);                   // of the last request
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port); }
    int port = 0;

private:
    ChartReply Answer(const std::string &symbol);
    bool Drip(const std::string &body, int milliseconds, size_t &sent, httplib::DataSink &sink);
    std::unique_ptr<httplib::Server> server;
    std::thread serving;
    std::mutex lock;
    std::condition_variable stopping;
    bool stopped = false;
    std::map<std::string, ChartReply> replies;
    std::map<std::string, int> asked;
    std::vector<std::string> targets;
    std::map<std::string, std::string> lastHeaders;
    std::set<std::pair<std::string, int>> clients; // address and port of each connection
    int open = 0, mostOpen = 0;
};
