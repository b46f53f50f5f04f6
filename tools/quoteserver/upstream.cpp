// The upstream thread. FetchSymbol queues a Job and wakes the thread, which
// keeps up to MaxTransfers easy handles in its multi handle, starts the next
// queued job as one finishes, and turns each finished transfer into a
// ChartQuote (Finish). Only this thread touches the libcurl handles. Start at
// RunTransfers.
#include "upstream.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <thread>

namespace quoteserver {
namespace {

const long MaxConnectSeconds = 5;

struct Job {
    std::string symbol;
    const ChartRange *range = nullptr; // null: the day's quote alone
    QuoteDone done;
    CURL *easy = nullptr;
    std::string body;
    bool tooLarge = false;
    char error[CURL_ERROR_SIZE] = "";
};

UpstreamConfig Config;
CURLM *Multi = nullptr;
curl_slist *Headers = nullptr;
std::thread Worker;

std::mutex Lock; // guards Waiting and Stopping
std::deque<Job *> Waiting;
bool Stopping = false;

std::list<Job *> Active; // the worker's own

// The symbol as it may appear in a log line: printable bytes only.
std::string Printable(const std::string &symbol)
{
    std::string shown;
    for (char c : symbol.substr(0, 64))
        shown += (unsigned char)c < 0x20 || (unsigned char)c >= 0x7f ? '?' : c;
    return shown;
}

void Complete(Job *job, const ChartQuote &quote)
{
    if (!quote.ok)
        fprintf(stderr, "quoteserver: %s: %s\n", Printable(job->symbol).c_str(), quote.failure.c_str());
    job->done(quote);
    delete job;
}

ChartQuote Failure(const std::string &why, bool unreachable = false)
{
    ChartQuote quote;
    quote.failure = why;
    quote.unreachable = unreachable;
    return quote;
}

size_t Receive(char *data, size_t size, size_t count, void *user)
{
    Job *job = static_cast<Job *>(user);
    size_t bytes = size * count;
    if (job->body.size() + bytes > (size_t)MaxUpstreamBytes) {
        job->tooLarge = true;
        return 0; // less than given: libcurl ends the transfer
    }
    job->body.append(data, bytes);
    return bytes;
}

// A transfer that got no answer at all, as opposed to a bad or late one.
bool Unreachable(CURLcode code, CURL *easy)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
        return true;
    case CURLE_OPERATION_TIMEDOUT: {
        curl_off_t connected = 0;
        curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected);
        return connected == 0;
    }
    default:
        return false;
    }
}

ChartQuote Outcome(Job *job, CURLcode code)
{
    if (job->tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return Failure("upstream answer over 1 MiB");
    if (code != CURLE_OK) {
        const char *why = job->error[0] ? job->error : curl_easy_strerror(code);
        if (Unreachable(code, job->easy))
            return Failure(std::string("upstream unreachable: ") + why, true);
        if (code == CURLE_OPERATION_TIMEDOUT)
            return Failure("upstream timed out");
        return Failure(std::string("upstream transfer failed: ") + why);
    }
    long status = 0;
    curl_easy_getinfo(job->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        ChartQuote failed = Failure("upstream answered " + std::to_string(status));
        failed.notFound = status == 404;
        return failed;
    }
    return ParseChart(job->body, job->range != nullptr);
}

void Finish(Job *job, CURLcode code)
{
    ChartQuote quote = Outcome(job, code);
    curl_multi_remove_handle(Multi, job->easy);
    curl_easy_cleanup(job->easy);
    Active.remove(job);
    Complete(job, quote);
}

// Redirects are not followed (libcurl's default, set all the same), and no
// scheme but http and https is ever spoken; certificates are checked.
bool Begin(Job *job)
{
    job->easy = curl_easy_init();
    if (job->easy == nullptr)
        return false;
    std::string url = Config.base + ChartTarget(job->symbol, job->range);
    CURL *e = job->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, std::min<long>(MaxConnectSeconds, Config.timeoutSeconds));
    curl_easy_setopt(e, CURLOPT_TIMEOUT, (long)Config.timeoutSeconds);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t)MaxUpstreamBytes);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, ""); // the limit counts decoded bytes
    curl_easy_setopt(e, CURLOPT_USERAGENT, Config.userAgent.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, Headers);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Receive);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, job);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, job->error);
    curl_easy_setopt(e, CURLOPT_PRIVATE, job);
    if (curl_multi_add_handle(Multi, e) != CURLM_OK) {
        curl_easy_cleanup(e);
        job->easy = nullptr;
        return false;
    }
    Active.push_back(job);
    return true;
}

void RunTransfers()
{
    for (;;) {
        std::deque<Job *> starting;
        {
            std::lock_guard<std::mutex> guard(Lock);
            if (Stopping)
                break;
            while (Active.size() + starting.size() < (size_t)MaxTransfers && !Waiting.empty()) {
                starting.push_back(Waiting.front());
                Waiting.pop_front();
            }
        }
        for (Job *job : starting)
            if (!Begin(job))
                Complete(job, Failure("upstream transfer could not start"));

        int running = 0;
        curl_multi_perform(Multi, &running);
        int left = 0, finished = 0;
        while (CURLMsg *message = curl_multi_info_read(Multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            Job *job = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &job);
            Finish(job, message->data.result);
            finished++;
        }
        // A finished transfer frees a place: the next job starts before any wait.
        if (finished == 0)
            curl_multi_poll(Multi, nullptr, 0, 1000, nullptr);
    }
    while (!Active.empty()) {
        Job *job = Active.front();
        curl_multi_remove_handle(Multi, job->easy);
        curl_easy_cleanup(job->easy);
        Active.pop_front();
        Complete(job, Failure("quote service stopping"));
    }
}

} // namespace

std::string ChartTarget(const std::string &symbol, const ChartRange *range)
{
    std::string escaped;
    if (char *text = curl_easy_escape(nullptr, symbol.c_str(), (int)symbol.size())) {
        escaped = text;
        curl_free(text);
    }
    // "." and ".." stay as they are in an escaped text, and would then be
    // read as path steps: the request would leave the chart's path.
    if (escaped.find_first_not_of('.') == std::string::npos) {
        std::string dots;
        for (size_t i = 0; i < escaped.size(); i++)
            dots += "%2E";
        escaped = dots;
    }
    return "/v8/finance/chart/" + escaped + "?" + (range ? RangeQuery(*range) : "interval=1d&range=1d");
}

bool StartUpstream(const UpstreamConfig &config)
{
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK || (Multi = curl_multi_init()) == nullptr) {
        fprintf(stderr, "quoteserver: libcurl could not be set up\n");
        return false;
    }
    Config = config;
    Headers = curl_slist_append(nullptr, "Accept: application/json");
    Stopping = false;
    Worker = std::thread(RunTransfers);
    return true;
}

void StopUpstream()
{
    if (Multi == nullptr)
        return;
    std::deque<Job *> waiting;
    {
        std::lock_guard<std::mutex> guard(Lock);
        Stopping = true;
        waiting.swap(Waiting);
    }
    curl_multi_wakeup(Multi);
    Worker.join();
    for (Job *job : waiting)
        Complete(job, Failure("quote service stopping"));
    std::lock_guard<std::mutex> guard(Lock);
    curl_multi_cleanup(Multi);
    Multi = nullptr;
    curl_slist_free_all(Headers);
    Headers = nullptr;
    curl_global_cleanup();
}

void FetchSymbol(const std::string &symbol, const ChartRange *range, QuoteDone done)
{
    Job *job = new Job;
    job->symbol = symbol;
    job->range = range;
    job->done = std::move(done);
    {
        std::lock_guard<std::mutex> guard(Lock);
        if (!Stopping && Multi != nullptr) {
            Waiting.push_back(job);
            curl_multi_wakeup(Multi); // under the lock: StopUpstream cannot free it meanwhile
            job = nullptr;
        }
    }
    if (job != nullptr)
        Complete(job, Failure("quote service stopping"));
}

} // namespace quoteserver
