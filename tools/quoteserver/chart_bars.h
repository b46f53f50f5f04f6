// The bars of a chart, GET /d/chart.csv?s=SYMBOL&r=RANGE: the ranges a
// chart may ask for (RangeTable in chart_bars.cpp, with the endpoint's
// interval for each), the CSV written from a list of bars, and the bars the
// simulation makes up for a symbol and a day (simulated_bars.cpp).
#pragma once

#include "chart_quote.h"

#include <string>
#include <vector>

namespace quoteserver {

enum class BarSpan { Minutes, Day, Week };

struct ChartRange {
    const char *name;     // as asked and as the endpoint takes it: "5d"
    const char *interval; // the endpoint's bar for it: "15m"
    BarSpan span;
    int minutes;  // Minutes: the length of one bar
    int days;     // Minutes: trading days shown; Day and Week: calendar days back
};

// The range named `name` (1d 5d 1mo 6mo 1y 5y), or null.
const ChartRange *FindRange(const std::string &name);
const ChartRange &DefaultRange(); // 1d

// The query asked of the endpoint for it: "interval=15m&range=5d".
std::string RangeQuery(const ChartRange &range);

// "Date,Time,Open,High,Low,Close,Volume", then a line per bar: its date and
// time in the exchange's own time (`gmtOffset` seconds east of UTC), prices
// with `decimals` decimals, the volume a whole number.
std::string BarsAnswer(const std::vector<Bar> &bars, long gmtOffset, int decimals);

// Made-up bars for `symbol` over `range`, as of `day` (days since 1970 in
// UTC): the same for one symbol on one day, stamped in exchange time (an
// offset of 0), the last close the simulated quote's last price.
std::vector<Bar> SimulatedBars(const std::string &symbol, const ChartRange &range, long day);

} // namespace quoteserver
