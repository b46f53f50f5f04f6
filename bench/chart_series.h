// The charts the view benchmarks draw, as the program would set them: five
// years of daily closes (about 1,300 bars) and a day of one-minute closes
// (390 bars), a seeded random walk each, with the program's own labels.
#pragma once

#include <mui/Chart_mcc.h>
#include <quotes/chart_data.h>

#include "ratio_reporter.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

struct BenchChart {
    const char *name;
    std::vector<ChartBar> bars;
    ChartLabels labels;
};

// A walk from 100 with steps of about `swing` of the price, the same in every run.
inline void WalkCloses(std::vector<ChartBar> &bars, double swing)
{
    uint64_t state = 88172645463325252ULL;
    double close = 100;
    for (ChartBar &bar : bars) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        close *= 1 + swing * ((double)(state >> 11) / 9007199254740992.0 - 0.5);
        bar.close = std::round(close * 100) / 100;
    }
}

inline BenchChart FiveYearsOfDays()
{
    BenchChart chart{"five_years_1300_days", {}, {}};
    for (long day = 18628; chart.bars.size() < 1300; day++) // from 1/1/2021, weekdays only
        if ((day + 4) % 7 != 0 && (day + 4) % 7 != 6)
            chart.bars.push_back({(LONG)day, 570, 0});
    WalkCloses(chart.bars, 0.04);
    MakeChartLabels(chart.bars, true, chart.bars[chart.bars.size() - 2].close, 2, chart.labels);
    return chart;
}

inline BenchChart ADayOfMinutes()
{
    BenchChart chart{"one_day_390_minutes", {}, {}};
    for (LONG minute = 570; minute < 960; minute++)
        chart.bars.push_back({20441, minute, 0});
    WalkCloses(chart.bars, 0.004);
    MakeChartLabels(chart.bars, true, 100.0, 2, chart.labels);
    return chart;
}

// A chart with no bars: what drawing the window costs without the line and its labels.
inline BenchChart NoBars()
{
    BenchChart chart{"no_bars", {}, {}};
    MakeChartLabels(chart.bars, false, 0, 2, chart.labels);
    return chart;
}

// A line for each chart after the first (no bars): its time, its ratio to no
// bars and to the target. The reporter keeps times in the benchmark's unit, ms.
template <size_t N>
void PrintAgainstNoBars(const RatioReporter &reporter, const BenchChart (&charts)[N], const char *what, int digits,
                        double targetMs)
{
    auto floor = reporter.seconds.find(charts[0].name);
    for (size_t i = 1; i < N; i++) {
        auto found = reporter.seconds.find(charts[i].name);
        if (found == reporter.seconds.end() || floor == reporter.seconds.end())
            continue;
        std::printf("%-22s %5zu bars: %.*f ms a %s, ratio to no bars %.2fx, to the %.0f ms target %.2f\n",
                    charts[i].name, charts[i].bars.size(), digits, found->second, what,
                    found->second / floor->second, targetMs, found->second / targetMs);
    }
}
