// The quote-like table the view benchmarks show: a title row, then rows of
// seven cells as the quote service sends them (quoted names, prices, dates).
#pragma once

#include <cstdio>
#include <string>

inline std::string QuoteRows(long rows)
{
    std::string text = "Symbol,Name,Last,Change,Date,Time,Volume\n";
    static const char *const names[] = {"\"AAPL\",\"Apple Inc.\"", "\"GOOG\",\"Alphabet Inc.\"",
                                        "\"BP.L\",\"BP p.l.c.\"", "\"CSCO\",\"Cisco Systems, Inc.\""};
    char row[160];
    for (long r = 0; r < rows; ++r) {
        int n = std::snprintf(row, sizeof row, "%s,%ld.%02ld,%+ld.%02ld,\"10/%ld/2013\",\"4:%02ldpm\",%ld\n",
                              names[r % 4], 100 + r % 900, r % 100, r % 7 - 3, r % 89, 1 + r % 28, r % 60,
                              1000000 + r * 7919 % 90000000);
        text.append(row, size_t(n));
    }
    return text;
}
