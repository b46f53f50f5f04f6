// The cache: Entries maps an upstream target (the day's quote and each
// chart range of a symbol have their own) to its Pending quote, which is either
// under way (done false) or finished at a known time. FetchShared takes what
// is fresh or under way, starts a transfer for the rest, counts itself among
// the waiters of each quote not done, and waits on Finished in short slices
// so that it sees its client go. When it stops waiting, a quote whose last
// waiter it was is taken out of the cache and its transfer cancelled. A
// quote from a source that could not be reached is not kept, so the next
// request tries again; every other failure is kept like an answer.
#include "quote_cache.h"

#include "options.h"
#include "quotes_model.h"
#include "upstream.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace quoteserver {
namespace {

typedef std::chrono::steady_clock Clock;

// Beyond this many targets the stale ones are swept out, then finished ones.
const size_t MaxEntries = 4096;
// How often a waiting request looks whether its client is still there.
const std::chrono::milliseconds WaitSlice(100);

struct Pending {
    std::string key;
    bool done = false;
    ChartQuote quote;
    Clock::time_point finished;
    int waiters = 0; // requests waiting for it while not done
    TransferId transfer = 0;
};

std::mutex Lock;
std::condition_variable Finished;
std::map<std::string, std::shared_ptr<Pending>> Entries;
int CacheSeconds = 15;
int WaitMs = 40000;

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

// The label as it may appear in a log line: printable bytes only.
std::string Printable(const std::string &label)
{
    std::string shown;
    for (char c : label.substr(0, 64))
        shown += (unsigned char)c < 0x20 || (unsigned char)c >= 0x7f ? '?' : c;
    return shown;
}

ChartQuote Failed(const std::string &why, bool unreachable = false)
{
    ChartQuote quote;
    quote.failure = why;
    quote.unreachable = unreachable;
    return quote;
}

ChartQuote Interpret(const Transfer &transfer, const std::function<ChartQuote(const std::string &body)> &parse)
{
    switch (transfer.end) {
    case TransferEnd::Answered:
        if (transfer.status == 200)
            return parse(transfer.body);
        {
            ChartQuote failed = Failed("upstream answered " + std::to_string(transfer.status));
            failed.notFound = transfer.status == 404;
            return failed;
        }
    case TransferEnd::Unreachable:
        return Failed("upstream unreachable: " + transfer.detail, true);
    case TransferEnd::TimedOut:
        return Failed("upstream timed out");
    case TransferEnd::Broken:
        return Failed("upstream transfer failed: " + transfer.detail);
    case TransferEnd::TooLarge:
        return Failed("upstream answer over 1 MiB");
    case TransferEnd::Cancelled:
        return Failed("nobody waits for it");
    case TransferEnd::Stopping:
        break;
    }
    return Failed(transfer.detail.empty() ? "quote service stopping" : "upstream " + transfer.detail);
}

// Runs on the transfer thread as each transfer ends.
void Ended(const std::shared_ptr<Pending> &pending, const FetchItem &item, const Transfer &transfer)
{
    ChartQuote quote = Interpret(transfer, item.parse);
    if (!quote.ok && transfer.end != TransferEnd::Cancelled)
        fprintf(stderr, "%s: %s: %s\n", ProgramName(), Printable(item.label).c_str(), quote.failure.c_str());
    bool kept = transfer.end != TransferEnd::Unreachable && transfer.end != TransferEnd::Cancelled &&
                transfer.end != TransferEnd::Stopping;
    std::lock_guard<std::mutex> guard(Lock);
    pending->quote = quote;
    pending->done = true;
    pending->finished = Clock::now();
    auto found = Entries.find(pending->key);
    if (found != Entries.end() && found->second == pending && (CacheSeconds == 0 || !kept))
        Entries.erase(found);
    Finished.notify_all();
}

// Waits, with the lock held by `guard`, until every one of `waitingOn` is
// done, the deadline passes or the client has gone.
void WaitFor(std::unique_lock<std::mutex> &guard, const std::set<std::shared_ptr<Pending>> &waitingOn,
             const StillWanted &stillWanted)
{
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(WaitMs);
    for (const std::shared_ptr<Pending> &pending : waitingOn) {
        while (!pending->done) {
            Clock::time_point now = Clock::now();
            if (now >= deadline)
                return;
            Finished.wait_until(guard, std::min(deadline, now + WaitSlice), [&pending] { return pending->done; });
            if (pending->done || !stillWanted)
                continue;
            guard.unlock();
            bool wanted = stillWanted();
            guard.lock();
            if (!wanted)
                return;
        }
    }
}

// Counts this request out of each quote it waited for; the transfers that
// nobody waits for any more, to be cancelled once the lock is let go.
std::vector<TransferId> GiveUp(const std::set<std::shared_ptr<Pending>> &waitingOn)
{
    std::vector<TransferId> abandoned;
    for (const std::shared_ptr<Pending> &pending : waitingOn) {
        if (--pending->waiters > 0 || pending->done)
            continue;
        auto found = Entries.find(pending->key);
        if (found != Entries.end() && found->second == pending)
            Entries.erase(found);
        abandoned.push_back(pending->transfer);
    }
    return abandoned;
}

} // namespace

void SetCacheLimits(int keepSeconds, int waitMs)
{
    std::lock_guard<std::mutex> guard(Lock);
    CacheSeconds = keepSeconds;
    WaitMs = waitMs;
}

std::vector<ChartQuote> FetchShared(const std::vector<FetchItem> &items, const StillWanted &stillWanted)
{
    std::vector<std::shared_ptr<Pending>> wanted;
    std::set<std::shared_ptr<Pending>> waitingOn;
    std::vector<std::pair<const FetchItem *, std::shared_ptr<Pending>>> starting;
    std::unique_lock<std::mutex> guard(Lock);
    Clock::time_point now = Clock::now();
    for (const FetchItem &item : items) {
        auto found = Entries.find(item.target);
        if (found == Entries.end() || !Fresh(*found->second, now)) {
            if (Entries.size() >= MaxEntries)
                Sweep(now);
            auto pending = std::make_shared<Pending>();
            pending->key = item.target;
            starting.emplace_back(&item, pending);
            found = Entries.insert_or_assign(item.target, pending).first;
        }
        wanted.push_back(found->second);
        if (!found->second->done && waitingOn.insert(found->second).second)
            found->second->waiters++;
    }
    guard.unlock();
    // Started without the lock, which each transfer's end takes. This
    // request waits for them all, so none is cancelled before its id is known.
    for (auto &[item, pending] : starting) {
        FetchItem copy = *item;
        std::shared_ptr<Pending> shared = pending;
        TransferId id = FetchTarget(item->target, [shared, copy](const Transfer &transfer) {
            Ended(shared, copy, transfer);
        });
        std::lock_guard<std::mutex> setting(Lock);
        pending->transfer = id;
    }

    guard.lock();
    WaitFor(guard, waitingOn, stillWanted);
    std::vector<TransferId> abandoned = GiveUp(waitingOn);
    std::vector<ChartQuote> quotes;
    for (const std::shared_ptr<Pending> &pending : wanted)
        quotes.push_back(pending->done ? pending->quote : Failed("upstream too slow for this answer"));
    guard.unlock();
    for (TransferId id : abandoned)
        CancelTransfer(id);
    return quotes;
}

std::vector<ChartQuote> LiveQuotes(const std::vector<std::string> &symbols, const ChartRange *range,
                                   const StillWanted &stillWanted)
{
    bool withBars = range != nullptr;
    auto parse = [withBars](const std::string &body) { return ParseChart(body, withBars); };
    std::vector<FetchItem> items;
    for (const std::string &symbol : symbols) {
        std::string upper = UpperCase(symbol);
        items.push_back(FetchItem{ChartTarget(upper, range), upper, parse});
    }
    return FetchShared(items, stillWanted);
}

} // namespace quoteserver
