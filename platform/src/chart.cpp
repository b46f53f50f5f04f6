// Chart.mcc: a picture whose contents the program sets and the views paint.
// It keeps its own copies of the series and the labels, so the program's
// buffers may change after a set; a set that changes nothing fires nothing.
//   MUIA_Chart_Series  isg  const struct ChartSeries *, copied (null: no bars)
//   MUIA_Chart_Labels  isg  const struct ChartLabels *, copied (null: none)
//   MUIA_Chart_Empty   isg  text, copied
//   MUIM_Chart_BarText (LONG bar, STRPTR buffer, LONG size): one bar as a line
#include "area.h"

#include <mui/Chart_mcc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace platform {
namespace {

// The series struct refers to the storage of the vector beside it, so whatever replaces the bars
// must rebuild the series too. Setting and reading hand out addresses inside this struct, which
// stay the same as long as the object lives.
struct ChartData {
    std::vector<ChartBar> bars;
    ChartSeries series{0, nullptr}; // points into bars
    ChartLabels labels;
    bool hasLabels = false;
    std::string empty;
};

// Labels whose texts always end within their buffers.
ChartLabels Terminated(const ChartLabels &given)
{
    ChartLabels labels;
    memcpy(&labels, &given, sizeof labels); // bytes and all, so that a compare of two copies is exact
    // A negative count becomes 0 and one above the maximum is cut to it, so -1 and 0 compare as
    // equal later.
    labels.priceTicks = labels.priceTicks < 0 ? 0 : std::min<LONG>(labels.priceTicks, CHART_MAX_PRICE_TICKS);
    labels.timeTicks = labels.timeTicks < 0 ? 0 : std::min<LONG>(labels.timeTicks, CHART_MAX_TIME_TICKS);
    // Every slot is terminated, not just the counted ones. Uncounted slots also take part in the
    // byte compare in SetLabels.
    for (ChartTick &tick : labels.price)
        tick.text[CHART_LABEL_SIZE - 1] = '\0';
    for (ChartTick &tick : labels.time)
        tick.text[CHART_LABEL_SIZE - 1] = '\0';
    labels.highText[CHART_LABEL_SIZE - 1] = labels.lowText[CHART_LABEL_SIZE - 1] = '\0';
    labels.previousCloseText[CHART_LABEL_SIZE - 1] = '\0';
    return labels;
}

class ChartObject : public AreaObject {
public:
    // Zeroed bytes match what SetLabels builds for null, so setting null on a new object reports
    // no change.
    ChartObject() { memset(&data.labels, 0, sizeof data.labels); }
    const char *ClassName() const override { return MUIC_Chart; }
    Kind GetKind() const override { return Kind::Chart; }
    bool IsA(Kind kind) const override { return kind == Kind::Chart || AreaObject::IsA(kind); }
    IPTR Dispatch(Msg message) override;
    SetResult Set(ULONG attribute, IPTR &value, bool initial) override;
    bool Get(ULONG attribute, IPTR *storage) override;

    SetResult SetSeries(IPTR &value);
    SetResult SetLabels(IPTR &value);
    LONG BarText(LONG bar, char *buffer, LONG size) const;

    ChartData data;
};

// Copies the given bars, compares them with the held ones and replaces those only on a difference.
// Null, a null bar pointer and a count of 0 or less all mean an empty series.
SetResult ChartObject::SetSeries(IPTR &value)
{
    const ChartSeries *given = reinterpret_cast<const ChartSeries *>(value);
    std::vector<ChartBar> bars;
    if (given && given->bars && given->count > 0)
        bars.assign(given->bars, given->bars + given->count);
    // Sizes are compared first, so memcmp reads equal lengths; the empty test keeps it from being
    // given null pointers.
    bool same = bars.size() == data.bars.size() &&
                (bars.empty() || memcmp(bars.data(), data.bars.data(), bars.size() * sizeof(ChartBar)) == 0);
    if (!same) {
        data.bars.swap(bars);
        // The swap brought in other storage, so the pointer and count are taken again. A bar
        // pointer read from the series before this set is no longer valid.
        data.series = {static_cast<LONG>(data.bars.size()), data.bars.data()};
    }
    // The caller's value is redirected to the object's own copy, also when nothing changed.
    value = reinterpret_cast<IPTR>(&data.series);
    return same ? SetResult::Same : SetResult::Changed;
}

SetResult ChartObject::SetLabels(IPTR &value)
{
    const ChartLabels *given = reinterpret_cast<const ChartLabels *>(value);
    ChartLabels labels;
    if (given)
        labels = Terminated(*given);
    else
        memset(&labels, 0, sizeof labels);
    // Presence counts as well as content: an all-zero struct given after null is a change.
    bool same = data.hasLabels == (given != nullptr) && memcmp(&labels, &data.labels, sizeof labels) == 0;
    data.labels = labels;
    data.hasLabels = given != nullptr;
    value = data.hasLabels ? reinterpret_cast<IPTR>(&data.labels) : 0;
    return same ? SetResult::Same : SetResult::Changed;
}

SetResult ChartObject::Set(ULONG attribute, IPTR &value, bool initial)
{
    switch (attribute) {
    case MUIA_Chart_Series:
        return SetSeries(value);
    case MUIA_Chart_Labels:
        return SetLabels(value);
    case MUIA_Chart_Empty: {
        const char *text = reinterpret_cast<const char *>(value);
        std::string next = text ? text : "";
        bool same = next == data.empty;
        // Text pointers handed out earlier must not be kept across a set, even one with equal
        // text.
        data.empty.swap(next);
        value = reinterpret_cast<IPTR>(data.empty.c_str());
        return same ? SetResult::Same : SetResult::Changed;
    }
    default:
        return AreaObject::Set(attribute, value, initial);
    }
}

bool ChartObject::Get(ULONG attribute, IPTR *storage)
{
    switch (attribute) {
    // With no bars this is still a valid address, of a series with count 0, whereas absent labels
    // read as null.
    case MUIA_Chart_Series: *storage = reinterpret_cast<IPTR>(&data.series); return true;
    case MUIA_Chart_Labels: *storage = data.hasLabels ? reinterpret_cast<IPTR>(&data.labels) : 0; return true;
    case MUIA_Chart_Empty: *storage = reinterpret_cast<IPTR>(data.empty.c_str()); return true;
    default: return AreaObject::Get(attribute, storage);
    }
}

// Returns the characters written without the terminator, or 0 with an empty text for a bar out of
// range.
LONG ChartObject::BarText(LONG bar, char *buffer, LONG size) const
{
    if (buffer == nullptr || size <= 0)
        return 0;
    buffer[0] = '\0';
    if (bar < 0 || bar >= static_cast<LONG>(data.bars.size()))
        return 0;
    const ChartBar &b = data.bars[bar];
    // Day counts from 1 January 1970 and minute from midnight, read without a time zone shift: day
    // 1, minute 570 gives 120600 seconds, shown as 1/2/1970 9:30am.
    time_t stamp = static_cast<time_t>(b.day) * 86400 + static_cast<time_t>(b.minute) * 60;
    std::tm c{};
    if (gmtime_r(&stamp, &c) == nullptr)
        return 0;
    // Hour 0 and hour 12 both show as 12, and 13 shows as 1.
    int hour = c.tm_hour % 12 == 0 ? 12 : c.tm_hour % 12;
    int decimals = data.hasLabels ? std::clamp<int>(data.labels.decimals, 0, 8) : 2;
    int length = snprintf(buffer, static_cast<size_t>(size), "%d/%d/%d %d:%02d%s %.*f", c.tm_mon + 1, c.tm_mday,
                          c.tm_year + 1900, hour, c.tm_min, c.tm_hour >= 12 ? "pm" : "am", decimals, b.close);
    // snprintf reports the full length even when it cuts: a 21-character line in a buffer of 10
    // returns 9.
    return length < 0 ? 0 : std::min<LONG>(length, size - 1);
}

IPTR ChartObject::Dispatch(Msg message)
{
    if (message[0] == MUIM_Chart_BarText)
        return static_cast<IPTR>(BarText(static_cast<LONG>(message[1]), reinterpret_cast<char *>(message[2]),
                                         static_cast<LONG>(message[3])));
    return AreaObject::Dispatch(message);
}

} // namespace

Object *MakeChart() { return new ChartObject; }

} // namespace platform
