// A chart's data from the quote service's answers, and its labels. The CSV
// is split by SplitLine (texts may be quoted, a doubled quote inside one is
// one quote); ReadChartBars and ReadTopLine read the fields they need.
// MakeChartLabels picks a round price step (PriceTicks) and a time unit for
// the span of the bars (TimeTicks). Start at ReadChartBars.
#include "chart_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#define MAX_FIELDS 8

// One line's fields from `at` up to its line end; `at` moves past it.
static int SplitLine(const char *&at, const char *end, std::string fields[MAX_FIELDS])
{
    int count = 0;
    std::string field;
    bool quoted = false;
    for (; at < end; at++) {
        char c = *at;
        if (c == '"') {
            if (quoted && at + 1 < end && at[1] == '"')
                field += *++at;
            else
                quoted = !quoted;
        } else if (!quoted && (c == ',' || c == '\n')) {
            if (count < MAX_FIELDS)
                fields[count++].swap(field);
            field.clear();
            if (c == '\n') {
                at++;
                return count;
            }
        } else if (c != '\r' || quoted) {
            field += c;
        }
    }
    if (count < MAX_FIELDS)
        fields[count++].swap(field);
    return count;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
static LONG DaysFromCivil(long year, long month, long day)
{
    year -= month <= 2;
    long era = (year >= 0 ? year : year - 399) / 400;
    long yoe = year - era * 400;
    long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return (LONG)(era * 146097 + doe - 719468);
}

// "12/19/2025" to days since 1970.
static bool ReadDate(const std::string &text, LONG &days)
{
    int month = 0, day = 0, year = 0, used = 0;
    if (sscanf(text.c_str(), "%2d/%2d/%4d%n", &month, &day, &year, &used) != 3 || used != (int)text.size() ||
        month < 1 || month > 12 || day < 1 || day > 31 || year < 1900)
        return false;
    days = DaysFromCivil(year, month, day);
    return true;
}

// "3:25pm" to minutes since midnight.
static bool ReadTime(const std::string &text, LONG &minute)
{
    int hour = 0, minutes = 0, used = 0;
    char half[3] = "";
    if (sscanf(text.c_str(), "%2d:%2d%2[apm]%n", &hour, &minutes, half, &used) != 3 || used != (int)text.size() ||
        hour < 1 || hour > 12 || minutes < 0 || minutes > 59 || (strcmp(half, "am") != 0 && strcmp(half, "pm") != 0))
        return false;
    minute = (hour % 12 + (half[0] == 'p' ? 12 : 0)) * 60 + minutes;
    return true;
}

// A price as the service writes it: digits, a sign, a decimal point.
static bool ReadPrice(const std::string &text, double &price)
{
    if (text.empty() || text.size() > 40 || text.find_first_not_of("+-.0123456789eE") != std::string::npos)
        return false;
    char *end = nullptr;
    price = strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(price) && std::fabs(price) < 1e12;
}

bool ReadChartBars(const char *text, size_t length, std::vector<ChartBar> &bars, LONG &decimals)
{
    bars.clear();
    decimals = 2;
    const char *at = text, *end = text + length;
    std::string fields[MAX_FIELDS];
    if (SplitLine(at, end, fields) != 7 || fields[0] != "Date" || fields[1] != "Time" || fields[5] != "Close")
        return false;
    while (at < end && bars.size() < CHART_MAX_BARS) {
        ChartBar bar{};
        if (SplitLine(at, end, fields) != 7 || !ReadDate(fields[0], bar.day) || !ReadTime(fields[1], bar.minute) ||
            !ReadPrice(fields[5], bar.close))
            continue;
        // Bars come in time order; one that does not is not a bar of this chart.
        if (!bars.empty() && (bar.day < bars.back().day || (bar.day == bars.back().day && bar.minute <= bars.back().minute)))
            continue;
        bars.push_back(bar);
        size_t point = fields[5].find('.');
        decimals = point == std::string::npos ? 0 : (LONG)std::min<size_t>(fields[5].size() - point - 1, 8);
    }
    return true;
}

// Control bytes would be read as the toolkit's text escapes.
static void AppendShown(std::string &line, const std::string &text)
{
    for (char c : text)
        line += (unsigned char)c < 0x20 || c == 0x7f ? '?' : c;
}

bool ReadTopLine(const char *text, size_t length, char *line, size_t size, double &previousClose,
                 bool &hasPreviousClose)
{
    const char *at = text, *end = text + length;
    std::string fields[MAX_FIELDS];
    hasPreviousClose = false;
    if (size == 0 || SplitLine(at, end, fields) < 1 || at >= end || SplitLine(at, end, fields) != 6)
        return false;
    auto known = [](const std::string &field) { return !field.empty() && field != "N/A"; };
    std::string shown;
    AppendShown(shown, known(fields[1]) ? fields[1] : fields[0]);
    if (known(fields[2]))
        AppendShown(shown += "   ", fields[2]);
    if (known(fields[3]))
        AppendShown(shown += "   ", fields[3]);
    if (known(fields[4]))
        AppendShown(shown += known(fields[3]) ? " (" : "   (", fields[4] + ")");
    hasPreviousClose = ReadPrice(fields[5], previousClose);
    snprintf(line, size, "%s", shown.c_str());
    return true;
}

// ---- labels

static void PriceText(char *text, double price, LONG decimals)
{
    double shown = std::fabs(price) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : price; // never "-0.00"
    snprintf(text, CHART_LABEL_SIZE, "%.*f", (int)decimals, shown);
}

// The largest round step (1, 2, 2.5 or 5 times a power of ten) that puts 4
// to 6 ticks on [low, high], with the decimals its ticks need.
static double PriceStep(double low, double high, LONG &decimals)
{
    static const double multiples[] = {5, 2.5, 2, 1};
    int top = (int)std::floor(std::log10(high - low)) + 1;
    for (int exponent = top; exponent >= top - 3; exponent--)
        for (double multiple : multiples) {
            double step = multiple * std::pow(10.0, exponent);
            double first = std::floor(low / step + 1e-9), last = std::ceil(high / step - 1e-9);
            double count = last - first + 1;
            if (count >= 4 && count <= 6) {
                decimals = std::max(0, -exponent + (multiple == 2.5 ? 1 : 0));
                return step;
            }
        }
    decimals = std::max(0, 2 - top);
    return (high - low) / 4;
}

static void PriceTicks(double low, double high, ChartLabels &labels)
{
    if (high - low < 1e-9 * std::max(1.0, std::fabs(high))) {
        double widen = std::max(std::fabs(high) * 0.01, 0.01);
        low -= widen;
        high += widen;
    }
    LONG decimals = 2;
    double step = PriceStep(low, high, decimals);
    double first = std::floor(low / step + 1e-9);
    labels.priceTicks = 0;
    for (double k = first; labels.priceTicks < CHART_MAX_PRICE_TICKS; k++) {
        ChartTick &tick = labels.price[labels.priceTicks++];
        tick.at = k * step;
        PriceText(tick.text, tick.at, decimals);
        if (tick.at >= high - 1e-9 * step)
            break;
    }
    labels.bottom = labels.price[0].at;
    labels.top = labels.price[labels.priceTicks - 1].at;
}

enum TimeUnit { UNIT_HOUR, UNIT_DAY, UNIT_WEEK, UNIT_MONTH, UNIT_YEAR };

static std::tm Civil(const ChartBar &bar)
{
    time_t stamp = (time_t)bar.day * 86400 + (time_t)bar.minute * 60;
    std::tm c{};
    gmtime_r(&stamp, &c);
    return c;
}

// Which hour, day, week (from Monday), month or year a bar falls in.
static long PeriodOf(const ChartBar &bar, TimeUnit unit)
{
    std::tm c = Civil(bar);
    switch (unit) {
    case UNIT_HOUR: return (long)bar.day * 24 + bar.minute / 60;
    case UNIT_DAY: return bar.day;
    case UNIT_WEEK: return (bar.day + 3) / 7; // 1970-01-01 was a Thursday
    case UNIT_MONTH: return (long)c.tm_year * 12 + c.tm_mon;
    default: return c.tm_year;
    }
}

static void TimeText(char *text, const ChartBar &bar, TimeUnit unit)
{
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm c = Civil(bar);
    int hour = c.tm_hour % 12 == 0 ? 12 : c.tm_hour % 12;
    if (unit == UNIT_HOUR)
        snprintf(text, CHART_LABEL_SIZE, "%d%s", hour, c.tm_hour >= 12 ? "pm" : "am");
    else if (unit == UNIT_DAY || unit == UNIT_WEEK)
        snprintf(text, CHART_LABEL_SIZE, "%d/%d", c.tm_mon + 1, c.tm_mday);
    else if (unit == UNIT_MONTH && c.tm_mon != 0)
        snprintf(text, CHART_LABEL_SIZE, "%s", months[c.tm_mon]);
    else
        snprintf(text, CHART_LABEL_SIZE, "%d", c.tm_year + 1900); // a year, or the January that begins one
}

// A tick at each bar that begins a new period; the first bar too when it
// begins its day, or its hour in a day of hours. Thinned to fit.
static void TimeTicks(const std::vector<ChartBar> &bars, ChartLabels &labels)
{
    LONG span = bars.back().day - bars.front().day;
    TimeUnit unit = span == 0 ? UNIT_HOUR : span <= 10 ? UNIT_DAY : span <= 62 ? UNIT_WEEK
                    : span <= 550 ? UNIT_MONTH : UNIT_YEAR;
    std::vector<size_t> starts;
    for (size_t i = 0; i < bars.size(); i++)
        if (i > 0 ? PeriodOf(bars[i], unit) != PeriodOf(bars[i - 1], unit)
                  : unit == UNIT_DAY || (unit == UNIT_HOUR && bars[0].minute % 60 == 0))
            starts.push_back(i);
    size_t every = (starts.size() + CHART_MAX_TIME_TICKS - 1) / CHART_MAX_TIME_TICKS;
    labels.timeTicks = 0;
    for (size_t k = 0; k < starts.size(); k += std::max<size_t>(every, 1)) {
        ChartTick &tick = labels.time[labels.timeTicks++];
        tick.at = (double)starts[k];
        TimeText(tick.text, bars[starts[k]], unit);
    }
}

void MakeChartLabels(const std::vector<ChartBar> &bars, bool hasPreviousClose, double previousClose, LONG decimals,
                     ChartLabels &labels)
{
    memset(&labels, 0, sizeof labels);
    labels.decimals = decimals;
    labels.highBar = labels.lowBar = -1;
    labels.hasPreviousClose = hasPreviousClose;
    if (hasPreviousClose) {
        labels.previousClose = previousClose;
        char price[CHART_LABEL_SIZE];
        PriceText(price, previousClose, decimals);
        snprintf(labels.previousCloseText, CHART_LABEL_SIZE, "Prev. close %.19s", price);
    }
    if (bars.empty()) {
        labels.bottom = 0;
        labels.top = 1;
        return;
    }
    size_t high = 0, low = 0;
    for (size_t i = 1; i < bars.size(); i++) {
        if (bars[i].close > bars[high].close)
            high = i;
        if (bars[i].close < bars[low].close)
            low = i;
    }
    labels.highBar = (LONG)high;
    labels.lowBar = (LONG)low;
    PriceText(labels.highText, bars[high].close, decimals);
    PriceText(labels.lowText, bars[low].close, decimals);
    double top = bars[high].close, bottom = bars[low].close;
    if (hasPreviousClose) {
        top = std::max(top, previousClose);
        bottom = std::min(bottom, previousClose);
    }
    PriceTicks(bottom, top, labels);
    TimeTicks(bars, labels);
}
