// Where a chart's parts go, as both views place them: bars spread evenly
// from the plot's left edge to its right one, prices between the labels'
// bottom and top (and never outside the plot), the bar nearest a point, and
// a row of labels placed without touching, kept inside their row.
#include <platform/present.h>

#include <gtest/gtest.h>

#include <cstring>

namespace present = platform::present;

namespace {

present::ChartPlot Plot(double left, double top, double width, double height)
{
    present::ChartPlot plot;
    plot.left = left;
    plot.top = top;
    plot.width = width;
    plot.height = height;
    return plot;
}

TEST(ChartPlot, BarsSpreadAcrossThePlotAndPricesBetweenBottomAndTop)
{
    present::ChartPlot plot = Plot(10, 20, 300, 100);
    EXPECT_DOUBLE_EQ(present::ChartBarX(plot, 79, 0), 10);
    EXPECT_DOUBLE_EQ(present::ChartBarX(plot, 79, 78), 310);
    EXPECT_DOUBLE_EQ(present::ChartBarX(plot, 79, 39), 160);
    EXPECT_DOUBLE_EQ(present::ChartBarX(plot, 1, 0), 160) << "one bar stands in the middle";

    ChartLabels labels;
    memset(&labels, 0, sizeof labels);
    labels.bottom = 17.0;
    labels.top = 17.5;
    EXPECT_DOUBLE_EQ(present::ChartPriceY(plot, labels, 17.5), 20);
    EXPECT_DOUBLE_EQ(present::ChartPriceY(plot, labels, 17.0), 120);
    EXPECT_DOUBLE_EQ(present::ChartPriceY(plot, labels, 17.25), 70);
    EXPECT_DOUBLE_EQ(present::ChartPriceY(plot, labels, 99), 20) << "never above the plot";
    EXPECT_DOUBLE_EQ(present::ChartPriceY(plot, labels, -5), 120) << "never below it";
    labels.top = labels.bottom;
    EXPECT_DOUBLE_EQ(present::ChartPriceY(plot, labels, 17.0), 70) << "no span: the middle";
}

TEST(ChartPlot, ThePointNamesTheNearestBar)
{
    present::ChartPlot plot = Plot(10, 0, 300, 100);
    struct {
        double x;
        LONG bar;
    } cases[] = {{10, 0}, {11.9, 0}, {12, 1}, {160, 39}, {309, 78}, {-50, 0}, {900, 78}};
    for (const auto &c : cases)
        EXPECT_EQ(present::ChartNearestBar(plot, 79, c.x), c.bar) << c.x;
    EXPECT_EQ(present::ChartNearestBar(plot, 0, 50), -1);
    EXPECT_EQ(present::ChartNearestBar(plot, 1, 50), 0);
}

TEST(ChartPlot, LabelsThatWouldTouchAreLeftOut)
{
    // Five labels of width 4 whose centres are 3 apart: every other one fits.
    std::vector<present::PlacedLabel> placed =
        present::PlaceLabels({2, 5, 8, 11, 14}, {4, 4, 4, 4, 4}, 1, 0, 16);
    ASSERT_EQ(placed.size(), 5u);
    EXPECT_TRUE(placed[0].shown);
    EXPECT_FALSE(placed[1].shown);
    EXPECT_TRUE(placed[2].shown);
    EXPECT_FALSE(placed[3].shown);
    EXPECT_TRUE(placed[4].shown);
    EXPECT_DOUBLE_EQ(placed[0].start, 0);
    EXPECT_DOUBLE_EQ(placed[4].start, 12) << "the last keeps inside the row";

    placed = present::PlaceLabels({0, 30}, {6, 6}, 1, 0, 31);
    EXPECT_DOUBLE_EQ(placed[0].start, 0) << "a label at the left edge moves right";
    EXPECT_DOUBLE_EQ(placed[1].start, 25) << "one at the right edge moves left";
    EXPECT_FALSE(present::PlaceLabels({5}, {20}, 1, 0, 10)[0].shown) << "wider than the row";
}

} // namespace
