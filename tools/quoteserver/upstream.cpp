// The upstream thread. FetchTarget queues a Job and wakes the thread, which
// keeps up to MaxTransfers easy handles in its multi handle, starts the next
// queued job as one finishes, stops the running jobs that CancelTransfer
// named, and turns each finished transfer into a Transfer (Outcome). Only
// this thread touches the libcurl handles. Start at RunTransfers.
#include "upstream.h"

#include "options.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <set>
#include <thread>

namespace quoteserver {
namespace {

const long MaxConnectMs = 5000;

struct Job {
    TransferId id = 0;
    std::string target;
    TransferDone done;
    CURL *easy = nullptr;
    std::string body;
    bool tooLarge = false;
    char error[CURL_ERROR_SIZE] = "";
};

UpstreamConfig Config;
CURLM *Multi = nullptr;
curl_slist *Headers = nullptr;
std::thread Worker;
std::atomic<TransferId> LastId{0};

std::mutex Lock; // guards Waiting, Cancelling and Stopping
std::deque<Job *> Waiting;
std::set<TransferId> Cancelling; // running jobs the worker is to stop
bool Stopping = false;

std::list<Job *> Active; // the worker's own

void Complete(Job *job, const Transfer &transfer)
{
    job->done(transfer);
    delete job;
}

Transfer Ended(TransferEnd end, const std::string &detail = "")
{
    Transfer transfer;
    transfer.end = end;
    transfer.detail = detail;
    return transfer;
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

// No connection to the source could be made at all. A time-out is never
// one: a reused connection, a slow answer and a black hole all end so.
bool Unreachable(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
        return true;
    default:
        return false;
    }
}

Transfer Outcome(Job *job, CURLcode code)
{
    if (job->tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return Ended(TransferEnd::TooLarge);
    if (code != CURLE_OK) {
        std::string detail = job->error[0] ? job->error : curl_easy_strerror(code);
        if (Unreachable(code))
            return Ended(TransferEnd::Unreachable, detail);
        return Ended(code == CURLE_OPERATION_TIMEDOUT ? TransferEnd::TimedOut : TransferEnd::Broken, detail);
    }
    Transfer transfer = Ended(TransferEnd::Answered);
    curl_easy_getinfo(job->easy, CURLINFO_RESPONSE_CODE, &transfer.status);
    transfer.body.swap(job->body);
    return transfer;
}

// Takes the job out of the multi handle and the active list, and ends it.
void Finish(Job *job, const Transfer &transfer)
{
    curl_multi_remove_handle(Multi, job->easy);
    curl_easy_cleanup(job->easy);
    Active.remove(job);
    Complete(job, transfer);
}

// Redirects are not followed (libcurl's default, set all the same), and no
// scheme but http and https is ever spoken; certificates are checked.
bool Begin(Job *job)
{
    job->easy = curl_easy_init();
    if (job->easy == nullptr)
        return false;
    std::string url = Config.base + job->target;
    CURL *e = job->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, std::min<long>(MaxConnectMs, Config.timeoutMs));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, (long)Config.timeoutMs);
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

// Stops the running jobs named in `ids` (an id not among them has ended
// already); how many it stopped.
int StopCancelled(const std::set<TransferId> &ids)
{
    int stopped = 0;
    for (auto it = Active.begin(); it != Active.end();) {
        Job *job = *it++;
        if (ids.count(job->id)) {
            Finish(job, Ended(TransferEnd::Cancelled));
            stopped++;
        }
    }
    return stopped;
}

void RunTransfers()
{
    for (;;) {
        std::deque<Job *> starting;
        std::set<TransferId> cancelled;
        {
            std::lock_guard<std::mutex> guard(Lock);
            if (Stopping)
                break;
            cancelled.swap(Cancelling);
            while (Active.size() + starting.size() < (size_t)MaxTransfers && !Waiting.empty()) {
                starting.push_back(Waiting.front());
                Waiting.pop_front();
            }
        }
        for (Job *job : starting)
            if (!Begin(job))
                Complete(job, Ended(TransferEnd::Stopping, "the transfer could not start"));
        // After the starts: a job taken from the queue above may be named already.
        int finished = StopCancelled(cancelled);

        int running = 0;
        curl_multi_perform(Multi, &running);
        int left = 0;
        while (CURLMsg *message = curl_multi_info_read(Multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            Job *job = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &job);
            Finish(job, Outcome(job, message->data.result));
            finished++;
        }
        // A transfer finished or stopped frees a place: the next job starts
        // before any wait. A wake-up sent since the top of the loop ends the
        // poll at once.
        if (finished == 0)
            curl_multi_poll(Multi, nullptr, 0, 1000, nullptr);
    }
    while (!Active.empty())
        Finish(Active.front(), Ended(TransferEnd::Stopping));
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
        fprintf(stderr, "%s: libcurl could not be set up\n", ProgramName());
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
        Cancelling.clear();
    }
    curl_multi_wakeup(Multi);
    Worker.join();
    for (Job *job : waiting)
        Complete(job, Ended(TransferEnd::Stopping));
    std::lock_guard<std::mutex> guard(Lock);
    curl_multi_cleanup(Multi);
    Multi = nullptr;
    curl_slist_free_all(Headers);
    Headers = nullptr;
    curl_global_cleanup();
}

TransferId FetchTarget(const std::string &target, TransferDone done)
{
    Job *job = new Job;
    TransferId id = job->id = ++LastId;
    job->target = target;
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
        Complete(job, Ended(TransferEnd::Stopping));
    return id;
}

void CancelTransfer(TransferId id)
{
    Job *dropped = nullptr;
    {
        std::lock_guard<std::mutex> guard(Lock);
        if (Stopping || Multi == nullptr)
            return;
        auto queued = std::find_if(Waiting.begin(), Waiting.end(), [id](const Job *job) { return job->id == id; });
        if (queued != Waiting.end()) {
            dropped = *queued;
            Waiting.erase(queued);
        } else {
            // Running, or just ended: the worker stops it if it still runs.
            Cancelling.insert(id);
            curl_multi_wakeup(Multi);
        }
    }
    if (dropped != nullptr)
        Complete(dropped, Ended(TransferEnd::Cancelled));
}

} // namespace quoteserver
