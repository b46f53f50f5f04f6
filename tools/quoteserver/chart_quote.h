// One symbol's live quote: the fields read from the chart endpoint's JSON
// answer (ParseChart) and the CSV row written from them for a list of tag
// codes (ChartRow), in the historical service's conventions; with its bars
// when a chart was asked for. A quote that could not be had keeps why, for
// the log, and its row is the symbol with N/A in every other field.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quoteserver {

// One bar of a chart: its start in Unix seconds and its figures.
struct Bar {
    long long time = 0;
    double open = 0, high = 0, low = 0, close = 0, volume = 0;
    bool operator==(const Bar &) const = default;
};

// More bars than any range of the endpoint gives (five years of days is
// about 1,300): an answer beyond this is not a chart.
const size_t MaxBars = 4096;

struct ChartQuote {
    bool ok = false;
    std::string failure;      // why not, when !ok: "upstream answered 429"
    bool unreachable = false; // no answer at all: no connection, no TLS
    bool notFound = false;    // the source knows no such symbol
    std::optional<std::string> name, exchange, currency;
    std::optional<double> price, previousClose, open, dayLow, dayHigh, volume, low52, high52;
    std::optional<long long> tradeTime; // Unix seconds
    long gmtOffset = 0;                 // seconds east of UTC, with tradeTime
    int decimals = 2;                   // of prices
    std::vector<Bar> bars;              // in time order; those without a close left out
};

// A 200 answer's body to a quote. Anything but the expected shape (not JSON,
// too deep, a field of the wrong type, a number out of range, no result, no
// price) is a failure; a missing or null field is only unknown. With
// `withBars` the bars are read too, and a bad one fails the answer as well.
ChartQuote ParseChart(const std::string &body, bool withBars = false);

// One line, ending in "\n": a field per code, in order.
std::string ChartRow(const std::string &symbol, const ChartQuote &quote, const std::vector<std::string> &codes);

} // namespace quoteserver
