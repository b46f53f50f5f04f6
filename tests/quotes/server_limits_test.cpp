// The quote service's limits, as a client meets them: hundreds of idle
// connections do not hold up a request, idle and trickling clients are cut
// off, connections past the maximum are turned away at once, requests or
// answers that are too large get 413, and a port that another listener holds
// is refused rather than shared.
#include "chart_answers.h"
#include "chart_upstream.h"
#include "harness.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

typedef std::chrono::steady_clock Clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A client connection to 127.0.0.1:port that sends nothing unless told.
class Client {
public:
    explicit Client(int port)
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons((uint16_t)port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = fd >= 0 && connect(fd, (sockaddr *)&address, sizeof address) == 0;
    }
    ~Client()
    {
        if (fd >= 0)
            close(fd);
    }
    // True when the server has sent something or closed its side.
    bool Answered()
    {
        pollfd reading{fd, POLLIN, 0};
        return poll(&reading, 1, 0) > 0;
    }
    bool Send(const std::string &bytes) { return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == (ssize_t)bytes.size(); }
    // True once the server has closed its side (within `milliseconds`).
    bool ClosedWithin(int milliseconds)
    {
        Clock::time_point until = Clock::now() + std::chrono::milliseconds(milliseconds);
        char scrap[512];
        for (;;) {
            int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            pollfd reading{fd, POLLIN, 0};
            if (left <= 0 || poll(&reading, 1, left) <= 0)
                return false;
            if (recv(fd, scrap, sizeof scrap, 0) <= 0)
                return true;
        }
    }
    int fd = -1;
    bool connected = false;
};

// The request deadline is 5 s; the tests set it in milliseconds, so that a
// stop or a cut-off waits for less.
const char RequestMs[] = "1500";

// With a deadline far beyond the client's own 5 s, a request that had to
// wait for idle connections to be cut off would get no answer at all; one
// answered beside them leaves them all still open.
TEST(ServerLimits, HundredsOfIdleConnectionsDoNotHoldUpARequest)
{
    QuoteServerProcess server({"--request-ms", "60000"});
    ASSERT_GT(server.port, 0);
    std::vector<std::unique_ptr<Client>> idle;
    for (int i = 0; i < 300; i++) {
        idle.push_back(std::make_unique<Client>(server.port));
        ASSERT_TRUE(idle.back()->connected) << "connection " << i;
    }
    Clock::time_point started = Clock::now();
    HttpAnswer answer = HttpGet(server.port, "/d/quotes.csv?s=goog&f=sl1");
    double seconds = SecondsSince(started);
    EXPECT_EQ(answer.status, 200);
    size_t cut = std::count_if(idle.begin(), idle.end(), [](const std::unique_ptr<Client> &c) { return c->Answered(); });
    EXPECT_EQ(cut, 0u) << "idle connections were cut off before the request was answered";
    printf("a request beside 300 idle connections: %.3f s\n", seconds);
    idle.clear(); // a stop waits for open connections up to the deadline
    EXPECT_EQ(server.Stop(), 0);
}

TEST(ServerLimits, IdleAndTricklingClientsAreCutOffAtTheDeadline)
{
    QuoteServerProcess server({"--request-ms", RequestMs});
    ASSERT_GT(server.port, 0);
    Client idle(server.port), trickling(server.port);
    ASSERT_TRUE(idle.connected && trickling.connected);
    Clock::time_point started = Clock::now();
    // A byte every 200 ms would keep a per-read time-out happy for ever.
    std::string request = "GET /d/quotes.csv?s=goog&f=sl1 HTTP/1.1\r\nHost: x\r\n\r\n";
    bool cut = false;
    for (size_t i = 0; i < request.size() && !cut; i++) {
        trickling.Send(request.substr(i, 1));
        cut = trickling.ClosedWithin(200);
    }
    EXPECT_TRUE(cut);
    EXPECT_TRUE(idle.ClosedWithin(1000));
    double seconds = SecondsSince(started);
    EXPECT_GT(seconds, 1.2);
    EXPECT_LT(seconds, 4.0);
    EXPECT_EQ(HttpGet(server.port, "/d/quotes.csv?s=goog&f=s").status, 200) << "serving goes on";
}

TEST(ServerLimits, ConnectionsPastTheMaximumAreTurnedAwayAtOnce)
{
    QuoteServerProcess server({"--max-connections", "4"});
    ASSERT_GT(server.port, 0);
    {
        std::vector<std::unique_ptr<Client>> idle;
        for (int i = 0; i < 4; i++)
            idle.push_back(std::make_unique<Client>(server.port));
        // Until the server has taken all four, a request is still served, and
        // one of the four may be turned away meanwhile: that one comes again.
        Clock::time_point started;
        HttpAnswer answer;
        for (int tries = 0; tries < 100 && answer.status != 503; tries++) {
            for (std::unique_ptr<Client> &client : idle)
                if (client->Answered())
                    client = std::make_unique<Client>(server.port);
            started = Clock::now();
            answer = HttpGet(server.port, "/d/quotes.csv?s=goog&f=s");
            if (answer.status == 200)
                usleep(10000);
        }
        EXPECT_EQ(answer.status, 503);
        EXPECT_EQ(answer.body, "quoteserver: too many connections\n");
        EXPECT_LT(SecondsSince(started), 1.0);
    }
    // Once they have gone, a request is served again.
    int status = 0;
    for (int tries = 0; tries < 50 && status != 200; tries++) {
        status = HttpGet(server.port, "/d/quotes.csv?s=goog&f=s").status;
        if (status != 200)
            usleep(50000);
    }
    EXPECT_EQ(status, 200);
    EXPECT_EQ(server.Stop(), 0);
}

std::string Repeated(const std::string &part, int times, const char *between = "")
{
    std::string text;
    for (int i = 0; i < times; i++)
        text += (i ? between : "") + part;
    return text;
}

TEST(ServerLimits, TooMuchIsAnswered413WithOneLine)
{
    // Live names of 128 bytes, all quotes, doubled when written: 200 symbols
    // asking for 100 of them would be far over 1 MiB.
    ChartUpstream upstream;
    std::string name = Repeated("\\\"", 128);
    std::string body = std::string(R"({"chart":{"result":[{"meta":{"regularMarketPrice":1,"longName":")") + name +
                       R"("}}]}})";
    std::string symbols;
    for (int i = 0; i < 200; i++) {
        upstream.Set("N" + std::to_string(i), {200, body});
        symbols += (i ? "+N" : "N") + std::to_string(i);
    }
    struct Case {
        const char *name;
        std::vector<std::string> arguments;
        std::string target;
        const char *line;
    } cases[] = {
        {"201 symbols", {}, "/d/quotes.csv?s=" + Repeated("a", 201, "+") + "&f=s",
         "quoteserver: at most 200 symbols in one request\n"},
        {"101 tag codes", {}, "/d/quotes.csv?s=goog&f=" + Repeated("s", 101),
         "quoteserver: at most 100 tag codes in one request\n"},
        {"an answer over 1 MiB", {"--source", "chart", "--upstream", upstream.Base()},
         "/d/quotes.csv?s=" + symbols + "&f=" + Repeated("n", 100), "quoteserver: the answer would be over 1 MiB\n"},
    };
    for (const Case &c : cases) {
        QuoteServerProcess server(c.arguments);
        ASSERT_GT(server.port, 0) << c.name;
        HttpAnswer answer = HttpGet(server.port, c.target, 20000);
        EXPECT_EQ(answer.status, 413) << c.name;
        EXPECT_EQ(answer.body, c.line) << c.name;
        EXPECT_EQ(server.Stop(), 0) << c.name;
    }
    QuoteServerProcess server;
    EXPECT_EQ(HttpGet(server.port, "/d/quotes.csv?s=" + Repeated("a", 200, "+") + "&f=" + Repeated("s", 100)).status,
              200)
        << "at the caps";
}

// A listener of our own, or another quoteserver (which would share a port
// bound with SO_REUSEPORT).
TEST(ServerLimits, APortAnotherListenerHoldsIsRefused)
{
    QuoteServerProcess first;
    ASSERT_GT(first.port, 0);
    int ownPort = 0;
    int own = LoopbackSocket(ownPort, true);
    ASSERT_GE(own, 0);

    for (int port : {first.port, ownPort}) {
        QuoteServerProcess second({"--port", std::to_string(port)});
        EXPECT_EQ(second.port, 0);
        EXPECT_EQ(second.Stop(), 1);
        EXPECT_EQ(second.Errors(), "quoteserver: 127.0.0.1:" + std::to_string(port) + " is in use\n");
    }
    close(own);
    EXPECT_EQ(HttpGet(first.port, "/d/quotes.csv?s=goog&f=s").status, 200);
}

} // namespace
