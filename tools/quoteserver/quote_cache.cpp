// The cache: Entries maps a symbol (with a chart's range after a space, which
// no symbol holds) to its Pending quote, which is either
// under way (done false) or finished at a known time. LiveQuotes takes what
// is fresh or under way, starts a transfer for the rest, and waits on
// Finished until every quote it wants is done. An answer that never came
// (no connection) is not kept, so the next request tries again.
#include "quote_cache.h"

#include "quotes_model.h"
#include "upstream.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

namespace quoteserver {
namespace {

typedef std::chrono::steady_clock Clock;

// Beyond this many symbols the stale ones are swept out, then finished ones.
const size_t MaxEntries = 4096;

struct Pending {
    bool done = false;
    ChartQuote quote;
    Clock::time_point finished;
};

std::mutex Lock;
std::condition_variable Finished;
std::map<std::string, std::shared_ptr<Pending>> Entries;
int CacheSeconds = 15;
int WaitSeconds = 40;

bool Fresh(const Pending &pending, Clock::time_point now)
{
    return !pending.done || now - pending.finished < std::chrono::seconds(CacheSeconds);
}

void Sweep(Clock::time_point now)
{
    for (auto it = Entries.begin(); it != Entries.end();)
        it = Fresh(*it->second, now) ? std::next(it) : Entries.erase(it);
    for (auto it = Entries.begin(); it != Entries.end() && Entries.size() >= MaxEntries;)
        it = it->second->done ? Entries.erase(it) : std::next(it);
}

} // namespace

void SetCacheLimits(int keepSeconds, int waitSeconds)
{
    std::lock_guard<std::mutex> guard(Lock);
    CacheSeconds = keepSeconds;
    WaitSeconds = waitSeconds;
}

std::vector<ChartQuote> LiveQuotes(const std::vector<std::string> &symbols, const ChartRange *range)
{
    std::vector<std::shared_ptr<Pending>> wanted;
    std::vector<std::pair<std::string, std::shared_ptr<Pending>>> starting;
    {
        std::lock_guard<std::mutex> guard(Lock);
        Clock::time_point now = Clock::now();
        for (const std::string &symbol : symbols) {
            std::string key = UpperCase(symbol) + (range ? std::string(" ") + range->name : "");
            auto found = Entries.find(key);
            if (found == Entries.end() || !Fresh(*found->second, now)) {
                if (Entries.size() >= MaxEntries)
                    Sweep(now);
                auto pending = std::make_shared<Pending>();
                starting.emplace_back(key, pending);
                found = Entries.insert_or_assign(key, pending).first;
            }
            wanted.push_back(found->second);
        }
    }
    for (auto &[key, pending] : starting)
        FetchSymbol(key.substr(0, key.find(' ')), range, [key, pending](const ChartQuote &quote) {
            std::lock_guard<std::mutex> guard(Lock);
            pending->quote = quote;
            pending->done = true;
            pending->finished = Clock::now();
            auto found = Entries.find(key);
            if (found != Entries.end() && found->second == pending && (CacheSeconds == 0 || quote.unreachable))
                Entries.erase(found);
            Finished.notify_all();
        });

    std::vector<ChartQuote> quotes;
    std::unique_lock<std::mutex> guard(Lock);
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(WaitSeconds);
    for (const std::shared_ptr<Pending> &pending : wanted) {
        if (Finished.wait_until(guard, deadline, [&pending] { return pending->done; })) {
            quotes.push_back(pending->quote);
        } else {
            quotes.emplace_back();
            quotes.back().failure = "upstream too slow for this answer";
        }
    }
    return quotes;
}

} // namespace quoteserver
