// Made-up bars that agree with the simulated quote. Sessions walks back from
// the quote's day: its open, high, low and last are the quote's, the day
// before closes at the quote's previous close, and each earlier close is a
// step of a random walk that leans towards the symbol's price level.
// DayBars cuts one session into bars from 9:30am to 4:00pm on a path from
// its open to its close that reaches its high and its low; WeekBars joins the
// sessions of each week. Every draw is seeded by the symbol and the day it
// belongs to, so a symbol's chart is the same all day.
#include "chart_bars.h"

#include "quotes_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quoteserver {
namespace {

const int OpeningMinute = 9 * 60 + 30;
const int SessionMinutes = 390; // to 4:00pm

struct Session {
    long day;
    double open, high, low, close, volume;
};

struct Draws {
    uint64_t state;
    double Next()
    {
        state = MixBits(state);
        return (double)(state >> 11) / 9007199254740992.0;
    }
    double Normal() // Box-Muller; 1 - Next() keeps the logarithm finite
    {
        double radius = std::sqrt(-2.0 * std::log(1.0 - Next()));
        return radius * std::cos(6.283185307179586 * Next());
    }
};

Draws DrawsFor(uint64_t seed, long day, uint64_t salt)
{
    return Draws{MixBits(seed ^ ((uint64_t)day * 0x9e3779b97f4a7c15ULL) ^ salt)};
}

double Cents(double x) { return std::max(0.01, std::round(x * 100.0) / 100.0); }

bool IsTradingDay(long day)
{
    long weekday = ((day % 7) + 7 + 4) % 7; // 1970-01-01 was a Thursday; 0 is Sunday
    return weekday != 0 && weekday != 6;
}

// The symbol's daily swing, one of its stable traits.
double Volatility(uint64_t seed)
{
    Draws stable{MixBits(seed ^ 0x5bd1e995ULL)};
    return 0.008 + 0.016 * stable.Next();
}

// The day's open, high and low around the close before it and its own.
Session Around(const SimulatedDay &quote, long day, double before, double close)
{
    Draws draws = DrawsFor(quote.seed, day, 0x51ULL);
    double swing = Volatility(quote.seed);
    Session s{day, Cents(before * (1.0 + 0.3 * swing * draws.Normal())), 0, 0, close, 0};
    s.high = Cents(std::max(s.open, close) * (1.0 + 0.5 * swing * std::fabs(draws.Normal())));
    s.low = Cents(std::min(s.open, close) * (1.0 - 0.5 * swing * std::fabs(draws.Normal())));
    s.volume = std::round(quote.volume * std::exp(0.35 * draws.Normal()));
    return s;
}

// The last `count` trading days up to the quote's, oldest first.
std::vector<Session> Sessions(const SimulatedDay &quote, size_t count)
{
    std::vector<Session> newestFirst;
    double swing = Volatility(quote.seed);
    long day = quote.tradingDay;
    double close = quote.last;
    while (newestFirst.size() < count) {
        long before = day - 1;
        while (!IsTradingDay(before))
            before--;
        double closeBefore;
        if (newestFirst.empty()) {
            closeBefore = quote.previousClose;
        } else {
            Draws draws = DrawsFor(quote.seed, day, 0xc1ULL);
            double lean = 0.02 * (std::log(quote.level) - std::log(close));
            closeBefore = Cents(close * std::exp(-swing * draws.Normal() + lean));
        }
        if (newestFirst.empty())
            newestFirst.push_back({day, quote.open, quote.high, quote.low, quote.last, quote.volume});
        else
            newestFirst.push_back(Around(quote, day, closeBefore, close));
        day = before;
        close = closeBefore;
    }
    return std::vector<Session>(newestFirst.rbegin(), newestFirst.rend());
}

long long Stamp(long day, int minute)
{
    return (long long)day * 86400 + (long long)minute * 60;
}

// A path of `steps` steps from the open to the close, pinned at both ends
// (a Brownian bridge), scaled so that it fills the day's range and touches
// its high or its low.
std::vector<double> DayPath(const SimulatedDay &quote, const Session &s, int steps)
{
    Draws draws = DrawsFor(quote.seed, s.day, 0xa7ULL);
    std::vector<double> walk(steps + 1, 0.0);
    for (int k = 1; k <= steps; k++)
        walk[k] = walk[k - 1] + draws.Normal();
    double scale = s.high - s.low;
    std::vector<double> line(steps + 1), bridge(steps + 1);
    for (int k = 0; k <= steps; k++) {
        double part = (double)k / steps;
        line[k] = s.open + (s.close - s.open) * part;
        bridge[k] = walk[k] - part * walk[steps];
        if (bridge[k] > 0)
            scale = std::min(scale, (s.high - line[k]) / bridge[k]);
        else if (bridge[k] < 0)
            scale = std::min(scale, (line[k] - s.low) / -bridge[k]);
    }
    std::vector<double> path(steps + 1);
    for (int k = 0; k <= steps; k++)
        path[k] = std::clamp(std::round((line[k] + scale * bridge[k]) * 100.0) / 100.0, s.low, s.high);
    path[0] = s.open;
    path[steps] = s.close;
    return path;
}

// The session in bars of `minutes`, the last one at 4:00pm; the bars that
// hold the path's highest and lowest close reach the day's high and low.
void DayBars(const SimulatedDay &quote, const Session &s, int minutes, std::vector<Bar> &bars)
{
    int count = SessionMinutes / minutes + 1;
    std::vector<double> path = DayPath(quote, s, count);
    Draws draws = DrawsFor(quote.seed, s.day, 0x3dULL);
    size_t first = bars.size(), highest = first, lowest = first;
    double weights = 0;
    for (int k = 0; k < count; k++) {
        Bar bar;
        bar.time = Stamp(s.day, OpeningMinute + k * minutes);
        bar.open = path[k];
        bar.close = path[k + 1];
        double wick = s.open * 0.001 * std::fabs(draws.Normal());
        bar.high = std::min(s.high, Cents(std::max(bar.open, bar.close) + wick));
        bar.low = std::max(s.low, Cents(std::min(bar.open, bar.close) - wick));
        double x = 2.0 * k / (count - 1) - 1.0; // trading is busiest at the open and the close
        bar.volume = (1.0 + 2.0 * x * x) * std::exp(0.3 * draws.Normal());
        weights += bar.volume;
        bars.push_back(bar);
        if (bar.close > bars[highest].close)
            highest = bars.size() - 1;
        if (bar.close < bars[lowest].close)
            lowest = bars.size() - 1;
    }
    bars[highest].high = s.high;
    bars[lowest].low = s.low;
    for (size_t i = first; i < bars.size(); i++)
        bars[i].volume = std::round(s.volume * bars[i].volume / weights);
}

Bar SessionBar(const Session &s)
{
    return Bar{Stamp(s.day, OpeningMinute), s.open, s.high, s.low, s.close, s.volume};
}

// One bar per week (Monday to Friday), stamped at its first session.
void WeekBars(const std::vector<Session> &sessions, std::vector<Bar> &bars)
{
    long week = -1;
    for (const Session &s : sessions) {
        long monday = s.day - (((s.day % 7) + 7 + 3) % 7);
        if (monday != week) {
            bars.push_back(SessionBar(s));
            week = monday;
            continue;
        }
        Bar &bar = bars.back();
        bar.high = std::max(bar.high, s.high);
        bar.low = std::min(bar.low, s.low);
        bar.close = s.close;
        bar.volume += s.volume;
    }
}

} // namespace

std::vector<Bar> SimulatedBars(const std::string &symbol, const ChartRange &range, long day)
{
    SimulatedDay quote = SimulateDay(symbol, day);
    size_t count = (size_t)range.days;
    if (range.span != BarSpan::Minutes) {
        count = 0;
        for (long d = quote.tradingDay; d > day - range.days; d--)
            count += IsTradingDay(d) ? 1 : 0;
    }
    std::vector<Session> sessions = Sessions(quote, std::max<size_t>(count, 1));
    std::vector<Bar> bars;
    if (range.span == BarSpan::Minutes)
        for (const Session &s : sessions)
            DayBars(quote, s, range.minutes, bars);
    else if (range.span == BarSpan::Day)
        for (const Session &s : sessions)
            bars.push_back(SessionBar(s));
    else
        WeekBars(sessions, bars);
    return bars;
}

} // namespace quoteserver
