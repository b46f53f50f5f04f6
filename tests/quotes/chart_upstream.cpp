// ChartUpstream (see chart_upstream.h). Delays and drips wait on a condition
// that the destructor signals, so a stalled answer never holds up a test's end.
#include "chart_upstream.h"

#include "chart_answers.h"

#include <httplib.h>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// cpp-httplib listens with a queue of five: eight transfers connecting at
// once would see some of their connections dropped and retried a second later.
class WideServer : public httplib::Server {
public:
    void WidenQueue() { ::listen(svr_sock_, 64); }
};

} // namespace

ChartUpstream::ChartUpstream() : server(new WideServer)
{
    // A delayed answer keeps its thread for the whole delay, even once its
    // client has given up: a test that abandons round after round of slow
    // transfers must never find the pool full when its next request comes.
    server->new_task_queue = [] { return new httplib::ThreadPool(256); };
    server->set_tcp_nodelay(true);
    server->set_pre_routing_handler([this](const httplib::Request &request, httplib::Response &) {
        std::lock_guard<std::mutex> guard(lock);
        targets.push_back(request.target);
        clients.insert({request.remote_addr, request.remote_port});
        lastHeaders.clear();
        for (const auto &[name, value] : request.headers)
            lastHeaders[name] = value;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server->Get(R"(/v8/finance/chart/([^/]*))", [this](const httplib::Request &request, httplib::Response &response) {
        ChartReply reply = Answer(request.matches[1]);
        response.status = reply.status;
        if (!reply.location.empty())
            response.set_header("Location", reply.location);
        if (!reply.encoding.empty())
            response.set_header("Content-Encoding", reply.encoding);
        if (reply.dripMilliseconds <= 0)
            return response.set_content(reply.body, reply.contentType.c_str());
        auto sent = std::make_shared<size_t>(0);
        response.set_chunked_content_provider(
            "application/json", [this, reply, sent](size_t, httplib::DataSink &sink) {
                return Drip(reply.body, reply.dripMilliseconds, *sent, sink);
            });
    });
    port = server->bind_to_any_port("127.0.0.1");
    static_cast<WideServer *>(server.get())->WidenQueue();
    serving = std::thread([this] { server->listen_after_bind(); });
    for (int ticks = 0; ticks < 500 && !server->is_running(); ticks++)
        usleep(10000);
}

ChartUpstream::~ChartUpstream()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        stopped = true;
    }
    stopping.notify_all();
    server->stop();
    serving.join();
}

ChartReply ChartUpstream::Answer(const std::string &symbol)
{
    std::unique_lock<std::mutex> guard(lock);
    asked[symbol]++;
    mostOpen = std::max(mostOpen, ++open);
    auto found = replies.find(symbol);
    ChartReply reply = found != replies.end() ? found->second : ChartReply{404, chart_answers::NotFound, 0, ""};
    stopping.wait_for(guard, std::chrono::milliseconds(reply.delayMilliseconds), [this] { return stopped; });
    open--;
    return reply;
}

// One byte of the body after each pause; false (the connection ends) once
// the client has gone or the server stops.
bool ChartUpstream::Drip(const std::string &body, int milliseconds, size_t &sent, httplib::DataSink &sink)
{
    {
        std::unique_lock<std::mutex> guard(lock);
        if (stopping.wait_for(guard, std::chrono::milliseconds(milliseconds), [this] { return stopped; }))
            return false;
    }
    if (sent >= body.size()) {
        sink.done();
        return true;
    }
    if (!sink.write(body.data() + sent, 1))
        return false;
    sent++;
    return true;
}

void ChartUpstream::Set(const std::string &symbol, const ChartReply &reply)
{
    std::lock_guard<std::mutex> guard(lock);
    replies.insert_or_assign(symbol, reply);
}

std::vector<std::string> ChartUpstream::Targets()
{
    std::lock_guard<std::mutex> guard(lock);
    return targets;
}

int ChartUpstream::Asked(const std::string &symbol)
{
    std::lock_guard<std::mutex> guard(lock);
    return asked[symbol];
}

int ChartUpstream::AskedInAll()
{
    std::lock_guard<std::mutex> guard(lock);
    int all = 0;
    for (const auto &[symbol, times] : asked)
        all += times;
    return all;
}

int ChartUpstream::Connections()
{
    std::lock_guard<std::mutex> guard(lock);
    return (int)clients.size();
}

int ChartUpstream::MostAtOnce()
{
    std::lock_guard<std::mutex> guard(lock);
    return mostOpen;
}

std::string ChartUpstream::Header(const std::string &name)
{
    std::lock_guard<std::mutex> guard(lock);
    return lastHeaders[name];
}
