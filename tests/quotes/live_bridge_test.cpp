// quoteserver --source chart against a stand-in chart endpoint: rows in
// request order whatever order the answers come in, a row and one log line
// for each kind of failure, parallel transfers capped at eight, the wait of
// one answer, certificates checked, the cache and shared transfers, 502 when
// the endpoint cannot be reached (and only then), transfers nobody waits for
// dropped, texts with bad characters, symbols that cannot leave the chart's path,
// the headers sent, the settings from the environment, and option values
// that are refused.
#include "bridge_fixture.h"
#include "chart_answers.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <cstdlib>
#include <future>
#include <sstream>

namespace {

class LiveBridge : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        upstream.Set("CSCO", {200, chart_answers::Equity});
        upstream.Set("EURUSD=X", {200, chart_answers::Currency});
        upstream.Set("BP.L", {200, chart_answers::NoPreviousClose});
        upstream.Set("^GDAXI", {200, chart_answers::NullFields});
    }
};

std::string ChartTargetOf(const char *escapedSymbol)
{
    return std::string("/v8/finance/chart/") + escapedSymbol + "?interval=1d&range=1d";
}

// The lines of a log, sorted: transfers end in any order.
std::vector<std::string> SortedLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST_F(LiveBridge, RowsFollowTheRequestOrderWhateverOrderAnswersArriveIn)
{
    upstream.Set("CSCO", {200, chart_answers::Equity, 400});
    upstream.Set("BP.L", {200, chart_answers::NoPreviousClose, 200});
    auto bridge = Bridge();
    HttpAnswer answer = HttpGet(bridge->port, "/d/quotes.csv?s=csco+eurusd=x+nope+bp.L+%5Egdaxi&f=sl1c1");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.contentType, "text/csv");
    EXPECT_EQ(answer.body, "Symbol,Last Trade (Price Only),Change\n"
                           "\"CSCO\",78.34,+0.53\n"
                           "\"EURUSD=X\",1.1723,+0.0014\n"
                           "\"NOPE\",N/A,N/A\n"
                           "\"BP.L\",431.15,+2.65\n"
                           "\"^GDAXI\",24288.40,+88.90\n");
    std::vector<std::string> targets = upstream.Targets();
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (std::vector<std::string>{ChartTargetOf("%5EGDAXI"), ChartTargetOf("BP.L"),
                                                 ChartTargetOf("CSCO"), ChartTargetOf("EURUSD%3DX"),
                                                 ChartTargetOf("NOPE")}));
    EXPECT_EQ(bridge->Stop(), 0);
    EXPECT_EQ(bridge->Errors(), "quoteserver: NOPE: upstream answered 404\n");
}

// Past the upstream cap: a body whose length says so at once, and a packed
// one that passes the cap as it is unpacked. Neither is packed by the
// server on its way, which could take longer than the time limit.
const std::string Big = std::string(5 * 1024 * 1024, ' ') + chart_answers::Equity;

ChartReply Sent(ChartReply reply, const char *encoding)
{
    reply.contentType = "application/octet-stream";
    reply.encoding = encoding;
    return reply;
}

TEST_F(LiveBridge, EveryKindOfFailureKeepsItsRowAndIsLoggedOnce)
{
    struct Failure {
        const char *symbol;
        ChartReply reply;
        const char *logged;
    } failures[] = {
        {"GONE", {404, chart_answers::NotFound}, "upstream answered 404"},
        {"BUSY", {429, "Too Many Requests\n"}, "upstream answered 429"},
        {"BROKEN", {200, "{\"chart\":{\"result\":[{\"meta\":"}, "upstream answer is not chart JSON"},
        {"NULLPRICE", {200, R"({"chart":{"result":[{"meta":{"regularMarketPrice":null}}]}})"},
         "upstream answer has no price"},
        {"SLOW", {200, chart_answers::Equity, 4000}, "upstream timed out"},
        {"HUGE", Sent({200, Big}, ""), "upstream answer over 1 MiB"},
        {"PACKED", Sent({200, Gzip(Big)}, "gzip"), "upstream answer over 1 MiB"},
        {"MOVED", {302, "", 0, "/v8/finance/chart/CSCO?interval=1d&range=1d"}, "upstream answered 302"},
    };
    std::string symbols = "csco", rows = "\"CSCO\",78.34,\"Cisco Systems, Inc.\"\n", logged;
    for (const Failure &failure : failures) {
        upstream.Set(failure.symbol, failure.reply);
        symbols += std::string("+") + failure.symbol;
        rows += "\"" + std::string(failure.symbol) + "\",N/A,N/A\n";
        logged += "quoteserver: " + std::string(failure.symbol) + ": " + failure.logged + "\n";
    }
    // The limit leaves HUGE time to send the 1 MiB it is refused at, on a loaded machine too.
    auto bridge = Bridge({"--upstream-timeout", "1", "--no-title"});
    auto started = std::chrono::steady_clock::now();
    HttpAnswer answer = HttpGet(bridge->port, "/d/quotes.csv?s=" + symbols + "&f=sl1n", 10000);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, rows);
    EXPECT_LT(seconds, 3.0) << "the stall is cut at the one-second limit";
    EXPECT_EQ(upstream.Asked("CSCO"), 1) << "the redirect is not followed";

    // Asked again at once: every failure is known, none is asked or logged again.
    EXPECT_EQ(HttpGet(bridge->port, "/d/quotes.csv?s=" + symbols + "&f=sl1n", 10000).body, rows);
    EXPECT_EQ(bridge->Stop(), 0);
    for (const Failure &failure : failures)
        EXPECT_EQ(upstream.Asked(failure.symbol), 1) << failure.symbol;
    EXPECT_EQ(SortedLines(bridge->Errors()), SortedLines(logged));
}

TEST_F(LiveBridge, TwentySlowSymbolsCostAFewRoundTripsWithEightAtOnce)
{
    std::string symbols;
    for (int i = 1; i <= 20; i++) {
        std::string symbol = "S" + std::to_string(i);
        upstream.Set(symbol, {200, chart_answers::Equity, 200});
        symbols += (i > 1 ? "+" : "") + symbol;
    }
    auto bridge = Bridge({"--no-title"});
    auto started = std::chrono::steady_clock::now();
    HttpAnswer answer = HttpGet(bridge->port, "/d/quotes.csv?s=" + symbols + "&f=s");
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(std::count(answer.body.begin(), answer.body.end(), '\n'), 20);
    EXPECT_EQ(upstream.MostAtOnce(), 8);
    // One after the other they would take 4 s; eight at a time, three rounds of 0.2 s.
    // The bound leaves room for a loaded machine: the eight at once above is the proof.
    EXPECT_LT(seconds, 2.0);
    printf("20 symbols at 200 ms each: %.3f s, at most %d at once\n", seconds, upstream.MostAtOnce());
}

// Symbols beyond the eight at a time wait their turn, but the answer comes
// within four upstream limits: what is not there by then is N/A. Five
// rounds of eight that each run into the limit would take five of them.
TEST_F(LiveBridge, AnAnswerWaitsAtMostFourUpstreamLimits)
{
    const int limitMs = 800;
    std::string symbols;
    for (int i = 1; i <= 40; i++) {
        std::string symbol = "W" + std::to_string(i);
        upstream.Set(symbol, {200, chart_answers::Equity, 1500});
        symbols += (i > 1 ? "+" : "") + symbol;
    }
    auto bridge = Bridge({"--upstream-timeout-ms", std::to_string(limitMs), "--no-title"});
    auto started = std::chrono::steady_clock::now();
    HttpAnswer answer = HttpGet(bridge->port, "/d/quotes.csv?s=" + symbols + "&f=sl1", 20000);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(std::count(answer.body.begin(), answer.body.end(), '\n'), 40);
    EXPECT_EQ(answer.body.rfind("\"W40\",N/A\n"), answer.body.size() - strlen("\"W40\",N/A\n"));
    EXPECT_LT(seconds, 5 * limitMs / 1000.0 - 0.2);
    EXPECT_GT(seconds, 4 * limitMs / 1000.0 - 0.1);
}

// Transfers belong to the requests that wait for them: once the one request
// for 200 slow symbols has given up (its wait limit passed, or its client
// went away), their queued transfers are dropped and the running ones
// stopped, so a request for a symbol that answers at once is not kept
// waiting behind them. A transfer that was dropped is neither logged nor
// still under way when the service stops.
TEST_F(LiveBridge, TransfersNobodyWaitsForAnyMoreAreDroppedAndStopped)
{
    const int limitMs = 500; // of one transfer; a request waits for four
    struct Case {
        const char *name;
        int clientMs; // how long the first client waits for its answer
        bool answered;
    } cases[] = {
        {"the wait limit passes", 20000, true},
        {"the client goes away", limitMs, false},
    };
    for (const Case &c : cases) {
        ChartUpstream slow;
        slow.Set("CSCO", {200, chart_answers::Equity});
        std::string symbols;
        for (int i = 1; i <= 200; i++) {
            slow.Set("T" + std::to_string(i), {200, chart_answers::Equity, 3 * limitMs});
            symbols += (i > 1 ? "+T" : "T") + std::to_string(i);
        }
        QuoteServerProcess bridge({"--source", "chart", "--upstream", slow.Base(), "--upstream-timeout-ms",
                                   std::to_string(limitMs), "--no-title"});
        ASSERT_GT(bridge.port, 0) << c.name;
        HttpAnswer first = HttpGet(bridge.port, "/d/quotes.csv?s=" + symbols + "&f=sl1", c.clientMs);
        EXPECT_EQ(first.status, c.answered ? 200 : -1) << c.name;
        if (c.answered) {
            EXPECT_EQ(std::count(first.body.begin(), first.body.end(), '\n'), 200) << c.name;
        }

        auto started = std::chrono::steady_clock::now();
        HttpAnswer next = HttpGet(bridge.port, "/d/quotes.csv?s=csco&f=sl1");
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_EQ(next.body, "\"CSCO\",78.34\n") << c.name;
        // Behind the dropped transfers it would wait for the first one's limit
        // (four transfer limits: 2 s) or for rounds of eight slow symbols (12.5 s).
        EXPECT_LT(seconds, 1.0) << c.name;
        printf("%s: the next symbol answered in %.3f s\n", c.name, seconds);

        EXPECT_EQ(bridge.Stop(), 0) << c.name;
        std::string log = bridge.Errors();
        EXPECT_EQ(log.find("stopping"), std::string::npos) << c.name << ": transfers were still queued:\n" << log;
        // Only those that ran into their own limit, eight a transfer limit while the first request waited.
        EXPECT_LE(std::count(log.begin(), log.end(), '\n'), 8 * 5) << c.name << "\n" << log;
    }
}

// A time-out after connecting is the symbol's own failure, whether the
// answer never comes on a connection used before or its body drips: the
// symbol's N/A row in a 200 answer, one log line, and the failure kept like
// an answer, so that asking again does not ask the source again.
TEST_F(LiveBridge, ATimeOutAfterConnectingIsTheSymbolsFailureAndIsKept)
{
    ChartReply dripping(200, chart_answers::Equity);
    dripping.dripMilliseconds = 50;
    struct Case {
        const char *name;
        ChartReply reply;
    } cases[] = {
        {"no answer on a reused connection", {200, chart_answers::Equity, 3000}},
        {"a dripping body", dripping},
    };
    for (const Case &c : cases) {
        // CSCO's transfer opens the connection that LATE's uses again, and
        // must end within the same short limit; on a loaded machine it may
        // not (its failure is then kept), so a slow start begins afresh.
        std::unique_ptr<ChartUpstream> source;
        std::unique_ptr<QuoteServerProcess> bridge;
        std::string opened;
        for (int attempt = 0; attempt < 3 && opened != "\"CSCO\",78.34\n"; attempt++) {
            if (bridge)
                bridge->Stop();
            source = std::make_unique<ChartUpstream>();
            source->Set("CSCO", {200, chart_answers::Equity});
            source->Set("LATE", c.reply);
            bridge = std::make_unique<QuoteServerProcess>(std::vector<std::string>{
                "--source", "chart", "--upstream", source->Base(), "--upstream-timeout-ms", "700", "--no-title"});
            ASSERT_GT(bridge->port, 0) << c.name;
            opened = HttpGet(bridge->port, "/d/quotes.csv?s=csco&f=sl1").body;
        }
        ASSERT_EQ(opened, "\"CSCO\",78.34\n") << c.name;
        for (int time = 0; time < 2; time++) {
            HttpAnswer answer = HttpGet(bridge->port, "/d/quotes.csv?s=late&f=sl1");
            EXPECT_EQ(answer.status, 200) << c.name;
            EXPECT_EQ(answer.body, "\"LATE\",N/A\n") << c.name;
        }
        EXPECT_EQ(source->Asked("LATE"), 1) << c.name;
        EXPECT_EQ(source->Connections(), 1) << c.name << ": the second transfer came on the first one's connection";
        EXPECT_EQ(bridge->Stop(), 0) << c.name;
        EXPECT_EQ(bridge->Errors(), "quoteserver: LATE: upstream timed out\n") << c.name;
    }
}

// The source's texts cannot bring control characters or bytes that are not
// UTF-8 into the answer, and such a text costs the quote none of its other
// fields.
TEST_F(LiveBridge, BadCharactersInTheSourcesTextsAreReplaced)
{
    auto named = [](const std::string &name) {
        std::string body = chart_answers::Equity;
        const std::string field = "\"longName\":\"Cisco Systems, Inc.\"";
        return body.replace(body.find(field), field.size(), "\"longName\":\"" + name + "\"");
    };
    upstream.Set("CONTROLS", {200, named("Cisco\\u0085 Sys\xc2\x9ftems\\u001b[2J\x7f")});
    upstream.Set("LATIN1", {200, named("Caf\xe9 Syst\xe8mes")});
    auto bridge = Bridge({"--no-title"});
    HttpAnswer answer = HttpGet(bridge->port, "/d/quotes.csv?s=controls+latin1&f=snl1c1");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "\"CONTROLS\",\"Cisco? Sys?tems?[2J?\",78.34,+0.53\n"
                           "\"LATIN1\",\"Caf\xef\xbf\xbd Syst\xef\xbf\xbdmes\",78.34,+0.53\n");
    EXPECT_EQ(bridge->Stop(), 0);
    EXPECT_EQ(bridge->Errors(), "");
}

// Certificates are checked: a server with one of its own making is not
// asked, and counts as not reached.
TEST_F(LiveBridge, AnUpstreamWithAnUntrustedCertificateIsNotAsked)
{
    char pattern[] = "/tmp/quoteserver-tls-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string folder = pattern, cert = folder + "/cert.pem", key = folder + "/key.pem";
    std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                       "-addext subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + cert + " 2>/dev/null";
    ASSERT_EQ(system(make.c_str()), 0);
    httplib::SSLServer tls(cert.c_str(), key.c_str());
    std::atomic<int> asked{0};
    tls.Get(".*", [&asked](const httplib::Request &, httplib::Response &response) {
        asked++;
        response.set_content(chart_answers::Equity, "application/json");
    });
    int port = tls.bind_to_any_port("127.0.0.1");
    std::thread serving([&tls] { tls.listen_after_bind(); });
    for (int ticks = 0; ticks < 500 && !tls.is_running(); ticks++)
        usleep(10000);

    QuoteServerProcess bridge({"--source", "chart", "--upstream", "https://127.0.0.1:" + std::to_string(port)});
    ASSERT_GT(bridge.port, 0);
    HttpAnswer answer = HttpGet(bridge.port, "/d/quotes.csv?s=csco&f=sl1");
    EXPECT_EQ(answer.status, 502);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(bridge.Stop(), 0);
    EXPECT_NE(bridge.Errors().find("quoteserver: CSCO: upstream unreachable: SSL certificate problem"),
              std::string::npos)
        << bridge.Errors();
    tls.stop();
    serving.join();
    std::filesystem::remove_all(folder);
}

struct CacheCase {
    const char *name;
    std::vector<std::string> arguments;
    int asked; // upstream requests per symbol for two requests in a row
};

TEST_F(LiveBridge, CacheAnswersRepeatsWithinItsWindow)
{
    const CacheCase cases[] = {
        {"default window", {}, 1},
        {"window turned off", {"--cache-seconds", "0"}, 2},
    };
    for (const CacheCase &c : cases) {
        ChartUpstream fresh;
        fresh.Set("CSCO", {200, chart_answers::Equity});
        fresh.Set("BP.L", {200, chart_answers::NoPreviousClose});
        std::vector<std::string> arguments = {"--source", "chart", "--upstream", fresh.Base()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        QuoteServerProcess bridge(arguments);
        ASSERT_GT(bridge.port, 0) << c.name;
        std::string first = HttpGet(bridge.port, "/d/quotes.csv?s=csco+bp.L&f=sl1").body;
        EXPECT_EQ(HttpGet(bridge.port, "/d/quotes.csv?s=CSCO+BP.L&f=sl1").body, first) << c.name;
        EXPECT_EQ(fresh.Asked("CSCO"), c.asked) << c.name;
        EXPECT_EQ(fresh.Asked("BP.L"), c.asked) << c.name;
    }
}

TEST_F(LiveBridge, RequestsForASymbolUnderWayShareItsTransfer)
{
    upstream.Set("CSCO", {200, chart_answers::Equity, 500});
    auto bridge = Bridge({"--cache-seconds", "0", "--no-title"});
    int port = bridge->port;
    auto ask = [port] { return HttpGet(port, "/d/quotes.csv?s=csco+CSCO&f=sl1").body; };
    std::future<std::string> first = std::async(std::launch::async, ask);
    std::future<std::string> second = std::async(std::launch::async, ask);
    const char both[] = "\"CSCO\",78.34\n\"CSCO\",78.34\n";
    EXPECT_EQ(first.get(), both);
    EXPECT_EQ(second.get(), both);
    EXPECT_EQ(upstream.Asked("CSCO"), 1);
}

TEST_F(LiveBridge, AnUnreachableUpstreamAnswers502)
{
    RefusingPort closed;
    QuoteServerProcess bridge({"--source", "chart", "--upstream", "http://" + closed.HostAndPort()});
    ASSERT_GT(bridge.port, 0);
    HttpAnswer answer = HttpGet(bridge.port, "/d/quotes.csv?s=csco+bp.L&f=sl1");
    EXPECT_EQ(answer.status, 502);
    EXPECT_EQ(answer.body, "quoteserver: the live quote source cannot be reached\n");
    EXPECT_EQ(bridge.Stop(), 0);
    EXPECT_NE(bridge.Errors().find("quoteserver: CSCO: upstream unreachable: "), std::string::npos)
        << bridge.Errors();
}

// Each symbol arrives percent-encoded as one path segment: it can neither
// climb out of the chart's path nor add a query or a fragment.
TEST_F(LiveBridge, HostileSymbolsStayInsideTheChartPath)
{
    struct Hostile {
        const char *sent;    // in the request to the bridge
        const char *segment; // as the upstream sees it
    } hostiles[] = {
        {"..%2Fx", "..%2FX"}, {"..", "%2E%2E"},   {".", "%2E"},         {"a%3Fb", "A%3FB"},
        {"a%23b", "A%23B"},   {"a%2Fb", "A%2FB"}, {"%25x", "%25X"},     {"a%26b", "A%26B"},
        {"x%0Ay", "X%0AY"},   {"%5C..", "%5C.."}, {"a%3Db", "A%3DB"},
    };
    std::string symbols, expected;
    for (const Hostile &hostile : hostiles)
        symbols += (symbols.empty() ? "" : "+") + std::string(hostile.sent);
    auto bridge = Bridge({"--no-title"});
    HttpAnswer answer = HttpGet(bridge->port, "/d/quotes.csv?s=" + symbols + "&f=sx");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(std::count(answer.body.begin(), answer.body.end(), '\n'), (long)std::size(hostiles)) << answer.body;
    std::vector<std::string> targets = upstream.Targets();
    std::sort(targets.begin(), targets.end());
    std::vector<std::string> wanted;
    for (const Hostile &hostile : hostiles)
        wanted.push_back(ChartTargetOf(hostile.segment));
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(targets, wanted);

    // The log keeps one line per symbol, whatever bytes the symbol holds.
    EXPECT_EQ(bridge->Stop(), 0);
    std::vector<std::string> logged = SortedLines(bridge->Errors());
    EXPECT_EQ(logged.size(), std::size(hostiles)) << bridge->Errors();
    for (const std::string &line : logged)
        EXPECT_EQ(line.rfind("quoteserver: ", 0), 0u) << line;
    EXPECT_NE(std::find(logged.begin(), logged.end(), "quoteserver: X?Y: upstream answered 404"), logged.end());
}

struct HeaderCase {
    const char *name;
    std::vector<std::string> arguments;
    const char *variable; // TICKERLENS_USER_AGENT, or nullptr
    const char *userAgent; // sent; a prefix for the default
};

TEST_F(LiveBridge, SendsItsUserAgentAndAsksForJson)
{
    const HeaderCase cases[] = {
        {"default", {}, nullptr, "Mozilla/5.0 ("},
        {"option", {"--user-agent", "Tickerlens-test/1"}, nullptr, "Tickerlens-test/1"},
        {"environment", {}, "Tickerlens-env/2", "Tickerlens-env/2"},
        {"option over environment", {"--user-agent", "Tickerlens-test/1"}, "Tickerlens-env/2", "Tickerlens-test/1"},
    };
    for (const HeaderCase &c : cases) {
        if (c.variable)
            setenv("TICKERLENS_USER_AGENT", c.variable, 1);
        else
            unsetenv("TICKERLENS_USER_AGENT");
        auto bridge = Bridge(c.arguments);
        EXPECT_EQ(HttpGet(bridge->port, "/d/quotes.csv?s=csco&f=s").status, 200) << c.name;
        EXPECT_EQ(upstream.Header("User-Agent").rfind(c.userAgent, 0), 0u)
            << c.name << ": " << upstream.Header("User-Agent");
        EXPECT_EQ(upstream.Header("Accept"), "application/json") << c.name;
    }
    unsetenv("TICKERLENS_USER_AGENT");
}

TEST_F(LiveBridge, UpstreamMayComeFromTheEnvironment)
{
    setenv("TICKERLENS_UPSTREAM", upstream.Base().c_str(), 1);
    QuoteServerProcess bridge({"--source", "chart"});
    ASSERT_GT(bridge.port, 0);
    EXPECT_NE(bridge.Output().find("live quotes from " + upstream.Base()), std::string::npos) << bridge.Output();
    EXPECT_EQ(HttpGet(bridge.port, "/d/quotes.csv?s=csco&f=l1").body, "Last Trade (Price Only)\n78.34\n");
    unsetenv("TICKERLENS_UPSTREAM");
}

TEST_F(LiveBridge, RefusesUpstreamsAndValuesItCannotUseSafely)
{
    const std::vector<std::string> refused[] = {
        {"--upstream", "ftp://127.0.0.1/"},
        {"--upstream", "file:///etc/passwd"},
        {"--upstream", "127.0.0.1:8080"},
        {"--upstream", "http://"},
        {"--upstream", "http://127.0.0.1/base?x=1"},
        {"--upstream", "http://127.0.0.1/base#x"},
        {"--upstream", "http://user:secret@127.0.0.1/"},
        {"--user-agent", "a\r\nX-Injected: 1"},
        {"--user-agent", ""},
        {"--source", "live"},
        {"--upstream-timeout", "0"},
        {"--upstream-timeout-ms", "0"},
        {"--request-ms", "5s"},
        {"--cache-seconds", "-1"},
        {"--cache-seconds", "15s"},
        {"--max-connections", "0"},
        {"--port", "65536"},
        {"--socket", "/tmp/quoteserver-never.sock"}, // beside the --port that every start here has
        {"--idle-exit", "-1"},
        {"--upstream"},
        {"--frobnicate"},
    };
    for (const std::vector<std::string> &arguments : refused) {
        QuoteServerProcess bridge(arguments);
        EXPECT_EQ(bridge.port, 0) << arguments[0];
        EXPECT_EQ(bridge.Stop(), 2) << arguments[0] << " " << (arguments.size() > 1 ? arguments[1] : "");
        EXPECT_EQ(bridge.Errors().rfind("quoteserver: ", 0), 0u) << bridge.Errors();
    }
    setenv("TICKERLENS_UPSTREAM", "gopher://127.0.0.1/", 1);
    QuoteServerProcess fromEnvironment({"--source", "chart"});
    EXPECT_EQ(fromEnvironment.Stop(), 2);
    EXPECT_EQ(fromEnvironment.Errors(), "quoteserver: bad URL in TICKERLENS_UPSTREAM: gopher://127.0.0.1/\n");
    unsetenv("TICKERLENS_UPSTREAM");
}

} // namespace
