// The chart ranges and the CSV of bars. RangeTable lists each range a chart
// may ask for with the endpoint's interval for it and how the simulation
// spans it; BarsAnswer writes the bars in the historical service's
// conventions (texts quoted, numbers bare).
#include "chart_bars.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace quoteserver {
namespace {

// The endpoint serves 5-minute bars for about 60 days, so each range takes
// the finest bar that it serves for it and that a chart can still show.
const ChartRange RangeTable[] = {
    {"1d", "5m", BarSpan::Minutes, 5, 1},
    {"5d", "15m", BarSpan::Minutes, 15, 5},
    {"1mo", "1d", BarSpan::Day, 0, 30},
    {"6mo", "1d", BarSpan::Day, 0, 182},
    {"1y", "1d", BarSpan::Day, 0, 365},
    {"5y", "1wk", BarSpan::Week, 0, 1826},
};

// Rounded first, so that a tiny negative figure reads 0.00, never -0.00.
void AppendPrice(std::string &line, double x, int decimals)
{
    double scale = std::pow(10.0, decimals);
    double rounded = std::round(x * scale) / scale;
    char text[64]; // prices are bounded far below this
    snprintf(text, sizeof text, ",%.*f", decimals, rounded == 0 ? 0.0 : rounded);
    line += text;
}

} // namespace

const ChartRange *FindRange(const std::string &name)
{
    for (const ChartRange &range : RangeTable)
        if (name == range.name)
            return &range;
    return nullptr;
}

const ChartRange &DefaultRange()
{
    return RangeTable[0];
}

std::string RangeQuery(const ChartRange &range)
{
    return std::string("interval=") + range.interval + "&range=" + range.name;
}

std::string BarsAnswer(const std::vector<Bar> &bars, long gmtOffset, int decimals)
{
    std::string answer = "Date,Time,Open,High,Low,Close,Volume\n";
    for (const Bar &bar : bars) {
        time_t local = (time_t)(bar.time + gmtOffset);
        std::tm c{};
        if (gmtime_r(&local, &c) == nullptr)
            continue;
        char stamp[64];
        int hour = c.tm_hour % 12 == 0 ? 12 : c.tm_hour % 12;
        snprintf(stamp, sizeof stamp, "\"%d/%d/%d\",\"%d:%02d%s\"", c.tm_mon + 1, c.tm_mday, c.tm_year + 1900, hour,
                 c.tm_min, c.tm_hour >= 12 ? "pm" : "am");
        std::string line = stamp;
        AppendPrice(line, bar.open, decimals);
        AppendPrice(line, bar.high, decimals);
        AppendPrice(line, bar.low, decimals);
        AppendPrice(line, bar.close, decimals);
        char volume[48];
        snprintf(volume, sizeof volume, ",%.0f\n", std::round(bar.volume));
        answer += line + volume;
    }
    return answer;
}

} // namespace quoteserver
