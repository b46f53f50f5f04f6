// Where a chart's parts go, for both views alike: the bars spread evenly
// from the plot's left edge to its right one in their order (so nights and
// weekends take no room), the prices from the labels' bottom at the plot's
// lower edge to their top at its upper one, the bar nearest to a point, and
// which of a row of labels fit without touching. A view gives the plot in
// its own units (pixels, braille dots, cells) and draws what it gets.
#include <platform/present.h>

#include <algorithm>
#include <cmath>

namespace platform::present {

double ChartBarX(const ChartPlot &plot, LONG bars, double bar)
{
    if (bars <= 1)
        return plot.left + plot.width / 2;
    return plot.left + bar * plot.width / static_cast<double>(bars - 1);
}

double ChartPriceY(const ChartPlot &plot, const ChartLabels &labels, double price)
{
    double span = labels.top - labels.bottom;
    if (!(span > 0))
        return plot.top + plot.height / 2;
    double part = (labels.top - price) / span;
    return plot.top + std::clamp(part, 0.0, 1.0) * plot.height;
}

LONG ChartNearestBar(const ChartPlot &plot, LONG bars, double x)
{
    if (bars <= 0)
        return -1;
    if (bars == 1 || plot.width <= 0)
        return 0;
    double bar = (x - plot.left) * static_cast<double>(bars - 1) / plot.width;
    return static_cast<LONG>(std::clamp(std::lround(bar), 0L, static_cast<long>(bars - 1)));
}

std::vector<PlacedLabel> PlaceLabels(const std::vector<double> &centres, const std::vector<double> &widths, double gap,
                                     double left, double right)
{
    std::vector<PlacedLabel> placed(centres.size());
    double end = left - gap; // where the last label shown ends
    for (size_t i = 0; i < centres.size() && i < widths.size(); i++) {
        double start = std::clamp(centres[i] - widths[i] / 2, left, std::max(left, right - widths[i]));
        if (start >= end + gap && start + widths[i] <= right) {
            placed[i] = {true, start};
            end = start + widths[i];
        }
    }
    return placed;
}

} // namespace platform::present
