// The chart object: it keeps copies of the series and the labels, so the
// caller's buffers may change; a set that changes nothing reaches no view;
// texts that arrive without their end are cut inside their buffers; and a
// bar's line reads as date, time and close, cut to the buffer it is given.
#include "fixture.h"
#include "recording_view.h"

#include <mui/Chart_mcc.h>

#include <cstring>
#include <vector>

using namespace fixture;

namespace {

// Each test drives one chart through SetAttrs and DoMethod, then reads back what the chart kept,
// what the headless view log recorded, or the text the chart wrote. The chart stands alone, in no
// window or application. Three sample bars feed the tests. State does not carry over from one test
// to the next, since SetUp makes a new chart after the base class has reset the layer.
class ChartObject : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        chart = MUI_NewObject(MUIC_Chart);
        ASSERT_NE(chart, nullptr);
    }
    void TearDown() override
    {
        // The chart goes before the base TearDown, which resets the layer and then expects no live
        // objects.
        MUI_DisposeObject(chart);
        PlatformTest::TearDown();
    }

    // Dereferences the attribute's pointer, so the chart must answer with a series even when it
    // holds no bars.
    const ChartSeries &Series() { return *reinterpret_cast<const ChartSeries *>(Get(chart, MUIA_Chart_Series)); }

    // Adds 0 or 1 for each logged event, whatever object it names, so a test that needs exact
    // counts clears the log first.
    size_t Reported(ULONG attribute)
    {
        size_t count = 0;
        for (const auto &event : platform::HeadlessLog().events)
            count += event.call == platform::ViewCall::Changed && event.attribute == attribute;
        return count;
    }

    struct Object *chart = nullptr;
};

// 12/19/2025 is day 20441.
std::vector<ChartBar> Bars() { return {{20441, 570, 77.95}, {20441, 575, 78.02}, {20441, 960, 78.3449}}; }

TEST_F(ChartObject, KeepsItsOwnCopyOfTheSeries)
{
    EXPECT_EQ(Series().count, 0) << "a new chart has no bars";
    std::vector<ChartBar> bars = Bars();
    ChartSeries given = {3, bars.data()};
    SetAttrs(chart, MUIA_Chart_Series, &given);
    // Both changes touch only the caller's side. A chart that had kept either pointer would now
    // show 1 as the close or as the count.
    bars[0].close = 1;
    given.count = 1;
    ASSERT_EQ(Series().count, 3);
    EXPECT_NE(Series().bars, bars.data());
    EXPECT_DOUBLE_EQ(Series().bars[0].close, 77.95) << "the caller's buffer changing does not reach the chart";

    SetAttrs(chart, MUIA_Chart_Series, nullptr);
    EXPECT_EQ(Series().count, 0) << "null empties";
}

TEST_F(ChartObject, ASetThatChangesNothingReachesNoView)
{
    std::vector<ChartBar> bars = Bars();
    ChartSeries series = {3, bars.data()};
    ChartLabels labels;
    // Fields not set below are zero instead of whatever was on the stack.
    memset(&labels, 0, sizeof labels);
    labels.priceTicks = 1;
    snprintf(labels.price[0].text, CHART_LABEL_SIZE, "78.00");
    platform::ClearHeadlessLog();
    // The second round passes the same values again, so each attribute must be reported once, not
    // twice.
    for (int i = 0; i < 2; i++)
        SetAttrs(chart, MUIA_Chart_Series, &series, MUIA_Chart_Labels, &labels, MUIA_Chart_Empty, "No trades");
    EXPECT_EQ(Reported(MUIA_Chart_Series), 1u);
    EXPECT_EQ(Reported(MUIA_Chart_Labels), 1u);
    EXPECT_EQ(Reported(MUIA_Chart_Empty), 1u);
    // The struct, its count and its pointer stay the same; only the close behind the pointer goes
    // from 78.3449 to 79. Comparing addresses would miss that.
    bars[2].close = 79;
    SetAttrs(chart, MUIA_Chart_Series, &series);
    EXPECT_EQ(Reported(MUIA_Chart_Series), 2u) << "one close changed";
}

TEST_F(ChartObject, LabelsThatRunOnAreCutInsideTheirBuffers)
{
    ChartLabels labels;
    // Leaves no text with a terminating zero; the tick counts are then set beyond both ends of
    // their range.
    memset(&labels, 'x', sizeof labels);
    labels.priceTicks = 99;
    labels.timeTicks = -3;
    SetAttrs(chart, MUIA_Chart_Labels, &labels);
    const ChartLabels *kept = reinterpret_cast<const ChartLabels *>(Get(chart, MUIA_Chart_Labels));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->priceTicks, CHART_MAX_PRICE_TICKS);
    EXPECT_EQ(kept->timeTicks, 0);
    for (const ChartTick &tick : kept->price)
        EXPECT_EQ(strlen(tick.text), CHART_LABEL_SIZE - 1u);
    EXPECT_EQ(strlen(kept->previousCloseText), CHART_LABEL_SIZE - 1u);
    SetAttrs(chart, MUIA_Chart_Labels, nullptr);
    // Unlike the series, null labels read back as 0 and not as a pointer to an empty struct.
    EXPECT_EQ(Get(chart, MUIA_Chart_Labels), 0u);
}

TEST_F(ChartObject, ABarReadsAsDateTimeAndClose)
{
    std::vector<ChartBar> bars = Bars();
    ChartSeries series = {3, bars.data()};
    SetAttrs(chart, MUIA_Chart_Series, &series);
    char line[64];
    // Minute 570 is 9 * 60 + 30, hence 9:30am. The return value is the length without the
    // terminating zero.
    EXPECT_EQ(DoMethod(chart, MUIM_Chart_BarText, 0, line, sizeof line), strlen("12/19/2025 9:30am 77.95"));
    EXPECT_STREQ(line, "12/19/2025 9:30am 77.95");
    DoMethod(chart, MUIM_Chart_BarText, 2, line, sizeof line);
    EXPECT_STREQ(line, "12/19/2025 4:00pm 78.34") << "two decimals without labels";

    ChartLabels labels;
    memset(&labels, 0, sizeof labels);
    labels.decimals = 4;
    SetAttrs(chart, MUIA_Chart_Labels, &labels);
    DoMethod(chart, MUIM_Chart_BarText, 2, line, sizeof line);
    EXPECT_STREQ(line, "12/19/2025 4:00pm 78.3449");

    const size_t full = strlen("12/19/2025 4:00pm 78.3449");
    // The text has 25 characters, so the sizes are 25, 26 and 27. Size 25 keeps 24 characters and
    // the zero, 26 fits exactly, and 27 leaves a byte over.
    for (size_t size : {full, full + 1, full + 2}) {
        char cut[64];
        memset(cut, '#', sizeof cut);
        LONG length = static_cast<LONG>(DoMethod(chart, MUIM_Chart_BarText, 2, cut, size));
        EXPECT_EQ(static_cast<size_t>(length), std::min(full, size - 1)) << size;
        EXPECT_EQ(strlen(cut), static_cast<size_t>(length)) << size;
        EXPECT_EQ(cut[size], '#') << "nothing written past the buffer, size " << size;
    }
    // Valid bars are 0 to 2. The line still holds the earlier text here, so a refused bar must
    // also empty it.
    for (LONG bar : {-1, 3})
        EXPECT_EQ(DoMethod(chart, MUIM_Chart_BarText, bar, line, sizeof line), 0u) << bar;
    EXPECT_STREQ(line, "");
}

} // namespace
