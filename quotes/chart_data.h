// Inside the quote module only: what a chart is made from. ReadChartBars
// reads the quote service's bars (GET /d/chart.csv), ReadTopLine its quote
// of the symbol, and MakeChartLabels computes the ticks and marks the chart
// object shows with them. All three take any bytes: an answer that is not
// what they expect gives FALSE or fewer bars, never more than they can hold.
#pragma once

#include <mui/Chart_mcc.h>

#include <cstddef>
#include <vector>

#define CHART_MAX_BARS 4096   // more than any range has (five years of days are about 1,300)
#define TOP_LINE_SIZE 256

// The bars in `text` ("Date,Time,Open,High,Low,Close,Volume" and a line per
// bar); `decimals` from the last close as written. FALSE when the first line
// is not that title. Lines that do not read as a bar are left out.
bool ReadChartBars(const char *text, size_t length, std::vector<ChartBar> &bars, LONG &decimals);

// The quote route's answer for the tags "snl1c1p2p" (a title row, then the
// symbol's row) as one line: "Name   17.35   +0.03 (+0.17%)", with what is
// known of it; the previous close when it is a number. FALSE without a row.
bool ReadTopLine(const char *text, size_t length, char *line, size_t size, double &previousClose,
                 bool &hasPreviousClose);

// The labels of `bars`: 4 to 6 round price ticks that span the closes (and
// the previous close), time ticks where an hour, day, week, month or year
// begins, as the bars' span wants, and the highest and lowest close.
void MakeChartLabels(const std::vector<ChartBar> &bars, bool hasPreviousClose, double previousClose, LONG decimals,
                     ChartLabels &labels);
