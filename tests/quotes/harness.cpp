// The shared pieces of the quote tests (see harness.h): the fixture with its
// object tree and the three kinds of loopback server. Every wait here is
// bounded, so a broken server fails a test instead of hanging it.
#include "harness.h"
#include "quote_tree.h"

#include <app/app.h>
#include <libraries/mui.h>
#include <mui/BetterString_mcc.h>
#include <mui/NList_mcc.h>
#include <platform/inspect.h>
#include <platform/testing.h>
#include <platform/volumes.h>
#include <state/state.h>
#include <table/table.h>
#include <ui/ui.h>

#include <httplib.h>

#include <zlib.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

// ---- the fixture

void QuoteTest::SetUp()
{
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/quotes-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    setenv("XDG_RUNTIME_DIR", (folder + "/run").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("HOME", folder.c_str(), 1);
    // Settings from the caller's shell, or left by an earlier test in the same process, would
    // otherwise steer the fetch; TearDown does not clear them.
    for (const char *variable : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "TICKERLENS_QUOTE_HOST",
                                 "TICKERLENS_QUOTE_TIMEOUT", "TICKERLENS_QUOTE_MAX_SECONDS",
                                 "TICKERLENS_QUOTE_MAX_BYTES"})
        unsetenv(variable);
    // The star exempts every host from proxies.
    setenv("no_proxy", "*", 1);

    BuildQuoteTree(); // the program's own tree: the two fields FetchQuotes reads and the table it shows
    ASSERT_NE(App, nullptr);
}

void QuoteTest::TearDown()
{
    if (App != nullptr)
        MUI_DisposeObject(App);
    // SetUp judges its success by this pointer, so a disposed tree must not be left in it.
    App = nullptr;
    ForgetHandles();
    Platform_Reset();
    // With an error code the removal cannot throw, so a failed cleanup does not end the test.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void QuoteTest::SetFields(const char *symbols, const char *tags)
{
    SetAttrs(SymbolField, MUIA_String_Contents, symbols);
    SetAttrs(TagField, MUIA_String_Contents, tags);
}

std::string QuoteTest::QuoteFileBytes(bool *exists)
{
    // The file is read through its place on the host, in binary, so the comparison sees exactly
    // what was stored. A missing file gives an empty string; callers who care pass the flag.
    std::ifstream file(platform::MapPath("ram:stockquote.csv"), std::ios::binary);
    if (exists != nullptr)
        *exists = file.is_open();
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

bool QuoteTest::QuoteFileExists()
{
    bool exists = false;
    QuoteFileBytes(&exists);
    return exists;
}

void QuoteTest::ShowOtherTable()
{
    std::string path = folder + "/other.csv";
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before the table is loaded from it.
    std::ofstream(path) << "Other,Table\nx,y\n";
    ShowTable(path.c_str());
    // A failed assertion here leaves only this helper, not the test that called it.
    ASSERT_EQ(Title(), "Tickerlens - " + path);
}

std::vector<std::string> QuoteTest::ShownRows() { return QuoteRows(); }

std::string QuoteTest::Title()
{
    IPTR title = 0;
    GetAttr(MUIA_Window_Title, MainWindow, &title);
    return title ? reinterpret_cast<const char *>(title) : "(none)";
}

std::string ConsoleLine()
{
    IPTR line = 0;
    GetAttr(MUIA_Application_Console, App, &line);
    return line ? reinterpret_cast<const char *>(line) : "(null)";
}

// Checks the shape of the line, since the time itself cannot be predicted. For rows "3 rows" the
// start "3 rows at " has 10 characters, so the line must have 18. Digits are not checked for
// range: 99:99:99 would pass.
bool IsRowsLine(const std::string &line, const std::string &rows)
{
    const std::string start = rows + " at ";
    if (line.size() != start.size() + 8 || line.compare(0, start.size(), start) != 0)
        return false;
    const char *clock = line.c_str() + start.size();
    for (int i = 0; i < 8; i++)
        if (i == 2 || i == 5 ? clock[i] != ':' : (clock[i] < '0' || clock[i] > '9'))
            return false;
    return true;
}

// ---- packed bodies

std::string Gzip(const std::string &plain)
{
    z_stream stream{};
    // 15 is the largest window, and adding 16 makes zlib write a gzip header and trailer instead
    // of its own.
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // Room for the worst case lets a single deflate call finish the stream; the string is cut to
    // the real length afterwards.
    std::string packed(deflateBound(&stream, plain.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.data()));
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = reinterpret_cast<Bytef *>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

// ---- cpp-httplib

HttpServer::HttpServer() : server(new httplib::Server)
{
    port = server->bind_to_any_port("127.0.0.1");
    Start(port > 0);
}

HttpServer::HttpServer(const std::string &socketPath) : server(new httplib::Server)
{
    // For a Unix socket the library takes the host argument as the path, and the 80 opens no
    // network port.
    server->set_address_family(AF_UNIX);
    Start(server->bind_to_port(socketPath.c_str(), 80));
}

void HttpServer::Start(bool bound)
{
    // Kept before routing, so the line is there by the time the client has its answer.
    server->set_pre_routing_handler([this](const httplib::Request &request, httplib::Response &) {
        // Handlers run on the server's threads while the test reads these lists, hence the lock.
        std::lock_guard<std::mutex> guard(lock);
        lines.push_back(request.method + " " + request.target + " " + request.version);
        hosts.push_back(request.get_header_value("Host"));
        // Unhandled passes the request on to the routes, so one for a path without a route is
        // recorded too before it is turned down.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // The answer is read at each request and not when the route is set, so a test can call Answer
    // between two fetches on one server.
    auto answer = [this](const httplib::Request &, httplib::Response &response) {
        std::lock_guard<std::mutex> guard(lock);
        response.status = status;
        if (!location.empty())
            response.set_header("Location", location);
        response.set_content(body, contentType);
    };
    server->Get("/d/quotes.csv", answer);
    // A client that goes through a proxy sends the whole URL as its target; this route lets the
    // server stand in for that proxy.
    server->Get(R"(http://[^/]+/d/quotes\.csv)", answer);
    // When binding failed no thread is started, which is why the destructor asks whether there is
    // one to join.
    if (!bound)
        return;
    serving = std::thread([this] { server->listen_after_bind(); });
    // stop() before the loop runs would be lost, and the join would wait forever.
    for (int ticks = 0; ticks < 500 && !server->is_running(); ticks++)
        usleep(10000);
}

HttpServer::~HttpServer()
{
    // The listening loop returns only after stop, so joining first would never end.
    server->stop();
    if (serving.joinable())
        serving.join();
}

void HttpServer::Answer(int newStatus, const std::string &newBody, const std::string &newLocation,
                        const std::string &newContentType)
{
    std::lock_guard<std::mutex> guard(lock);
    status = newStatus;
    body = newBody;
    location = newLocation;
    contentType = newContentType;
}

std::vector<std::string> HttpServer::RequestLines()
{
    // The caller gets a copy made under the lock, so later requests do not change what it is
    // looking at.
    std::lock_guard<std::mutex> guard(lock);
    return lines;
}

std::vector<std::string> HttpServer::HostHeaders()
{
    std::lock_guard<std::mutex> guard(lock);
    return hosts;
}

// ---- rows of one's own symbols

static double SteadySeconds()
{
    // The steady clock ignores changes to the system time; only differences between two values
    // mean anything.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Each row repeats the symbols asked for, so mixed-up answers can be told apart. For "a" and 2
// rows: "Symbol,Row\na,1\na,2\n".
std::string EchoServer::Body(const std::string &symbols, int rows)
{
    std::string body = "Symbol,Row\n";
    for (int k = 1; k <= rows; k++)
        body += symbols + "," + std::to_string(k) + "\n";
    return body;
}

EchoServer::EchoServer(const std::string &slowSymbols, int rows) : server(new httplib::Server)
{
    server->Get("/d/quotes.csv", [this, slowSymbols, rows](const httplib::Request &request,
                                                           httplib::Response &response) {
        std::string symbols = request.get_param_value("s");
        size_t visit = 0;
        {
            std::lock_guard<std::mutex> guard(lock);
            // The visit is listed on arrival with 0 as its answered time, so a test can see a
            // request that is still being served.
            visits.push_back({symbols, SteadySeconds(), 0});
            // The index is kept and not a reference, because another request may grow the vector
            // and move its elements.
            visit = visits.size() - 1;
        }
        // The library asks for the content after this handler has returned, so the body has to be
        // owned by the callbacks.
        auto body = std::make_shared<std::string>(Body(symbols, rows));
        bool slow = symbols == slowSymbols;
        response.set_content_provider(
            body->size(), "text/csv",
            [body, slow](size_t offset, size_t, httplib::DataSink &sink) {
                // Each call sends one line, from the offset up to and including the next newline.
                // The slow symbols wait 20 ms per line, so 50 rows and the heading take at least
                // 51 * 20 ms, a little over a second.
                size_t end = body->find('\n', offset);
                end = end == std::string::npos ? body->size() : end + 1;
                if (slow)
                    usleep(20000);
                return sink.write(body->data() + offset, end - offset);
            },
            [this, visit](bool) {
                // This runs when the library lets go of the content, whether or not the transfer
                // succeeded, so the time marks the end of the answer and not its success.
                std::lock_guard<std::mutex> guard(lock);
                visits[visit].answered = SteadySeconds();
            });
    });
    port = server->bind_to_any_port("127.0.0.1");
    serving = std::thread([this] { server->listen_after_bind(); });
    for (int ticks = 0; ticks < 500 && !server->is_running(); ticks++)
        usleep(10000);
}

EchoServer::~EchoServer()
{
    server->stop();
    serving.join();
}

std::vector<EchoServer::Visit> EchoServer::Visits()
{
    std::lock_guard<std::mutex> guard(lock);
    return visits;
}

bool EchoServer::WaitForVisit(const std::string &symbols, double seconds)
{
    // Looks every 10 ms at a fresh copy of the visits, so the lock is not held while sleeping. A
    // limit of zero gives false without looking.
    for (double end = SteadySeconds() + seconds; SteadySeconds() < end; usleep(10000))
        for (const Visit &visit : Visits())
            if (visit.symbols == symbols)
                return true;
    return false;
}

// ---- the view that watches

WatchingView::WatchingView() : ForwardingView(platform::CurrentView()) { platform::SetView(this); }

// This restores the view found at construction, so nested watchers have to go in reverse order.
WatchingView::~WatchingView() { platform::SetView(next); }

// Console text is copied at once, since the value is only a pointer to the caller's string.
void WatchingView::Changed(struct Object *object, ULONG attribute, IPTR value)
{
    if (attribute == MUIA_Application_Sleep)
        sleepStates.push_back(value);
    else if (attribute == MUIA_Application_Console)
        consoleLines.push_back(value ? reinterpret_cast<const char *>(value) : "(null)");
    next->Changed(object, attribute, value);
}

void WatchingView::Pump()
{
    pumps++;
    next->Pump();
    // The hook runs after the real view has pumped and may act on the program in the middle of a
    // fetch.
    if (onPump)
        onPump(pumps);
}

// ---- raw sockets

RawServer::RawServer(const std::string &answer, Then after, const std::string &slowTail)
    : reply(answer), trickle(slowTail), then(after)
{
    // The socket exists before the thread starts, so a client that connects early waits in the
    // queue.
    listener = LoopbackSocket(port, true);
    serving = std::thread([this] { Serve(); });
}

RawServer::~RawServer()
{
    // The thread polls the listener until it sees the flag, so the socket may be closed only after
    // the join.
    stopping = true;
    serving.join();
    if (listener >= 0)
        close(listener);
}

// Ticks of 100 ms: at most 30 s for anything, 20 s for a stall, and a stop
// is seen within a tick.
void RawServer::Serve()
{
    const int tick = 100, maxTicks = 300, stallTicks = 200;
    for (int ticks = 0; !stopping && ticks < maxTicks && listener >= 0; ticks++) {
        pollfd waiting{listener, POLLIN, 0};
        if (poll(&waiting, 1, tick) <= 0)
            continue;
        int connection = accept(listener, nullptr, nullptr);
        if (connection < 0)
            continue;
        std::string head;
        char buffer[4096];
        // The request head gets at most 50 ticks, 5 s; the reply goes out after that even if the
        // head never became complete.
        for (int t = 0; !stopping && t < 50 && head.find("\r\n\r\n") == std::string::npos; t++) {
            pollfd reading{connection, POLLIN, 0};
            if (poll(&reading, 1, tick) <= 0)
                continue;
            ssize_t got = recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            head.append(buffer, (size_t)got);
        }
        if (!reply.empty())
            send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
        bool trickling = then == Trickle || then == Paced;
        // Sends the tail one byte per round. stallEnd is never set back, so only the first
        // connection to reach an outcome is trickled or stalled.
        for (size_t at = 0; trickling && stallEnd == Stalling && at < trickle.size(); at++) {
            pollfd reading{connection, POLLIN, 0};
            // Readable with nothing to receive means that the client closed; bytes it still sends
            // are read and thrown away.
            auto hungUp = [&](int milliseconds) {
                return poll(&reading, 1, milliseconds) > 0 && recv(connection, buffer, sizeof buffer, 0) <= 0;
            };
            bool gone = false;
            // A paced byte is held until the test has released more than its index, so byte 0
            // needs a count of 1. The wait is 2000 steps of 10 ms, 20 s, after which the byte goes
            // out anyway.
            for (int t = 0; then == Paced && released <= at && !stopping && !gone && t < stallTicks * 10; t++)
                gone = hungUp(tick / 10);
            // For a trickle the check for a hang-up is also the pause between bytes, one tick
            // each. A failed send counts as a hang-up too.
            if (gone || (then == Trickle && hungUp(tick)) || send(connection, trickle.data() + at, 1, MSG_NOSIGNAL) != 1)
                stallEnd = HungUp;
            else if (stopping || (int)at >= stallTicks)
                stallEnd = GaveUp;
        }
        if (trickling && stallEnd == Stalling)
            stallEnd = GaveUp; // all of it went out
        // The connection stays open and silent until the client closes it, the test ends or 20 s
        // have passed.
        for (int t = 0; then == Stall && stallEnd == Stalling; t++) {
            pollfd reading{connection, POLLIN, 0};
            if (poll(&reading, 1, tick) > 0 && recv(connection, buffer, sizeof buffer, 0) <= 0)
                stallEnd = HungUp;
            else if (stopping || t >= stallTicks)
                stallEnd = GaveUp;
        }
        shutdown(connection, SHUT_RDWR);
        close(connection);
    }
}

bool RawServer::ClientHungUp()
{
    // Waits up to 30 s, longer than the stall can last. A server that merely closes never leaves
    // Stalling, so asking it would use up the whole wait and give false.
    for (int ticks = 0; ticks < 300 && stallEnd == Stalling; ticks++) // the stall itself ends within 20 s
        usleep(100000);
    return stallEnd == HungUp;
}

