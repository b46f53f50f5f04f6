// The chart endpoint's answer to a ChartQuote and a ChartQuote to CSV. The
// JSON is repaired where a text holds a bad character, then parsed by
// nlohmann-json with a depth limit; Reader takes each meta field with its
// type and range checked (a bad one fails the quote, a missing or null one
// is unknown), and ReadBars the bars of a chart the same way. Texts are
// written through QuotedText, which replaces control characters. FieldTable
// at the bottom writes each tag code's value; a code it lacks answers N/A.
#include "chart_quote.h"

#include "quotes_model.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace quoteserver {
namespace {

using nlohmann::json;

// The chart answer is about eight levels deep; far more is not an answer.
const int MaxDepth = 32;
// Names and exchanges are short; a longer text is cut to this many bytes.
const size_t MaxTextBytes = 128;
// Prices may go below zero (futures have); beyond these bounds a figure is
// not a price, a volume or a time at all.
const double MaxPrice = 1e12;
const double MaxVolume = 1e15;
const double LastTime = 253402300799.0; // 9999-12-31 23:59:59 UTC
const double MaxOffset = 18 * 3600.0;
const int MaxDecimals = 8;

// Takes fields out of JSON objects; a field present with a wrong type or out
// of range sets `bad`.
struct Reader {
    bool bad = false;

    const json *Member(const json &object, const char *key)
    {
        auto found = object.find(key);
        return found == object.end() || found->is_null() ? nullptr : &*found;
    }

    std::optional<double> Number(const json &object, const char *key, double low, double high)
    {
        const json *value = Member(object, key);
        if (value == nullptr)
            return std::nullopt;
        return Within(*value, low, high);
    }

    std::optional<double> Within(const json &value, double low, double high)
    {
        if (!value.is_number()) {
            bad = true;
            return std::nullopt;
        }
        double x = value.get<double>();
        if (!std::isfinite(x) || x < low || x > high) {
            bad = true;
            return std::nullopt;
        }
        return x;
    }

    // Cut at a character boundary so a UTF-8 name keeps whole characters.
    std::optional<std::string> Text(const json &object, const char *key)
    {
        const json *value = Member(object, key);
        if (value == nullptr)
            return std::nullopt;
        if (!value->is_string()) {
            bad = true;
            return std::nullopt;
        }
        std::string text = value->get<std::string>();
        if (text.size() > MaxTextBytes) {
            size_t cut = MaxTextBytes;
            while (cut > 0 && ((unsigned char)text[cut] & 0xc0) == 0x80)
                cut--;
            text.resize(cut);
        }
        return text;
    }

    const json *Object(const json &object, const char *key)
    {
        const json *value = Member(object, key);
        if (value != nullptr && !value->is_object()) {
            bad = true;
            return nullptr;
        }
        return value;
    }

    const json *Array(const json &object, const char *key)
    {
        const json *value = Member(object, key);
        if (value != nullptr && !value->is_array()) {
            bad = true;
            return nullptr;
        }
        return value;
    }
};

const unsigned NotHex = 0x10000;

// The four hex digits at `at` as a UTF-16 unit; NotHex when they are not that.
unsigned HexUnit(const std::string &text, size_t at)
{
    if (at + 4 > text.size())
        return NotHex;
    unsigned unit = 0;
    for (size_t i = at; i < at + 4; i++) {
        char c = text[i];
        if (!isxdigit((unsigned char)c))
            return NotHex;
        unit = unit * 16 + (unsigned)(isdigit((unsigned char)c) ? c - '0' : (tolower((unsigned char)c) - 'a' + 10));
    }
    return unit;
}

// The parser refuses a whole answer for one bad character in one of its
// texts, where only that text is at fault: bytes that are not UTF-8 become
// U+FFFD, and so does a \u escape of half a surrogate pair (a text cut
// between the two halves); a raw control character in a string becomes "?".
// Escapes are only looked for inside strings.
std::string Repaired(const std::string &body)
{
    std::string text = ValidUtf8(body), repaired;
    repaired.reserve(text.size());
    bool inString = false;
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (c == '"')
            inString = !inString;
        if (inString && (unsigned char)c < 0x20) { // JSON allows no raw control character in a string
            repaired += '?';
            continue;
        }
        if (!inString || c != '\\' || i + 1 >= text.size()) {
            repaired += c;
            continue;
        }
        unsigned unit = text[i + 1] == 'u' ? HexUnit(text, i + 2) : NotHex;
        bool high = unit >= 0xd800 && unit <= 0xdbff, low = unit >= 0xdc00 && unit <= 0xdfff;
        if (high && i + 8 <= text.size() && text.compare(i + 6, 2, "\\u") == 0) {
            unsigned next = HexUnit(text, i + 8);
            if (next >= 0xdc00 && next <= 0xdfff) {
                repaired.append(text, i, 12); // a whole pair
                i += 11;
                continue;
            }
        }
        if (high || low) {
            repaired += "\\uFFFD";
            i += 5;
            continue;
        }
        repaired.append(text, i, 2); // an escape's two characters, so an escaped quote ends no string
        i++;
    }
    return repaired;
}

ChartQuote Failed(const char *why)
{
    ChartQuote quote;
    quote.failure = why;
    return quote;
}

// indicators.quote[0] of a result, or null (`bad` set when it has the wrong shape).
const json *FirstQuote(Reader &reader, const json &result)
{
    const json *indicators = reader.Object(result, "indicators");
    const json *quotes = indicators ? reader.Array(*indicators, "quote") : nullptr;
    if (quotes == nullptr || quotes->empty())
        return nullptr;
    if (!(*quotes)[0].is_object()) {
        reader.bad = true;
        return nullptr;
    }
    return &(*quotes)[0];
}

// The day's open: the last element of indicators.quote[0].open that is not null.
std::optional<double> DayOpen(Reader &reader, const json &result)
{
    const json *quote = FirstQuote(reader, result);
    const json *opens = quote ? reader.Array(*quote, "open") : nullptr;
    std::optional<double> open;
    if (opens != nullptr)
        for (const json &value : *opens)
            if (!value.is_null())
                open = reader.Within(value, -MaxPrice, MaxPrice);
    return open;
}

// Element i of one of the quote's arrays: null when the array or the element is missing.
std::optional<double> BarFigure(Reader &reader, const json *figures, size_t i, double low, double high)
{
    if (figures == nullptr || i >= figures->size() || (*figures)[i].is_null())
        return std::nullopt;
    return reader.Within((*figures)[i], low, high);
}

// timestamp[i] goes with element i of each array of indicators.quote[0]. A
// bar without a close is one without trades and is left out; a missing open,
// high or low is the close, a missing volume 0.
bool ReadBars(Reader &reader, const json &result, std::vector<Bar> &bars)
{
    const json *times = reader.Array(result, "timestamp");
    const json *quote = FirstQuote(reader, result);
    if (reader.bad)
        return false;
    if (times == nullptr || quote == nullptr)
        return true; // a range without trades
    if (times->size() > MaxBars)
        return false;
    const json *opens = reader.Array(*quote, "open"), *highs = reader.Array(*quote, "high");
    const json *lows = reader.Array(*quote, "low"), *closes = reader.Array(*quote, "close");
    const json *volumes = reader.Array(*quote, "volume");
    for (size_t i = 0; i < times->size() && !reader.bad; i++) {
        std::optional<double> time;
        if (!(*times)[i].is_null())
            time = reader.Within((*times)[i], 0, LastTime);
        std::optional<double> close = BarFigure(reader, closes, i, -MaxPrice, MaxPrice);
        if (!time || !close)
            continue;
        Bar bar;
        bar.time = (long long)*time;
        bar.close = *close;
        bar.open = BarFigure(reader, opens, i, -MaxPrice, MaxPrice).value_or(*close);
        bar.high = BarFigure(reader, highs, i, -MaxPrice, MaxPrice).value_or(std::max(bar.open, *close));
        bar.low = BarFigure(reader, lows, i, -MaxPrice, MaxPrice).value_or(std::min(bar.open, *close));
        bar.volume = BarFigure(reader, volumes, i, 0, MaxVolume).value_or(0);
        bars.push_back(bar);
    }
    std::stable_sort(bars.begin(), bars.end(), [](const Bar &a, const Bar &b) { return a.time < b.time; });
    return !reader.bad;
}

} // namespace

ChartQuote ParseChart(const std::string &body, bool withBars)
{
    bool tooDeep = false;
    json::parser_callback_t depthLimit = [&tooDeep](int depth, json::parse_event_t, json &) {
        if (depth > MaxDepth)
            tooDeep = true;
        return depth <= MaxDepth;
    };
    json answer = json::parse(Repaired(body), depthLimit, false);
    if (answer.is_discarded() || tooDeep || !answer.is_object())
        return Failed("upstream answer is not chart JSON");

    Reader reader;
    const json *chart = reader.Object(answer, "chart");
    if (chart == nullptr || reader.bad)
        return Failed("upstream answer is not chart JSON");
    const json *results = reader.Array(*chart, "result");
    if (reader.bad)
        return Failed("upstream answer is not chart JSON");
    if (results == nullptr || results->empty()) {
        ChartQuote none = Failed("upstream has no data for it");
        none.notFound = true;
        return none;
    }
    const json &result = (*results)[0];
    const json *meta = result.is_object() ? reader.Object(result, "meta") : nullptr;
    if (meta == nullptr)
        return Failed("upstream answer is not chart JSON");

    ChartQuote quote;
    quote.name = reader.Text(*meta, "longName");
    if (!quote.name)
        quote.name = reader.Text(*meta, "shortName");
    quote.exchange = reader.Text(*meta, "fullExchangeName");
    if (!quote.exchange)
        quote.exchange = reader.Text(*meta, "exchangeName");
    quote.currency = reader.Text(*meta, "currency");
    quote.price = reader.Number(*meta, "regularMarketPrice", -MaxPrice, MaxPrice);
    quote.previousClose = reader.Number(*meta, "previousClose", -MaxPrice, MaxPrice);
    std::optional<double> chartPreviousClose = reader.Number(*meta, "chartPreviousClose", -MaxPrice, MaxPrice);
    if (!quote.previousClose)
        quote.previousClose = chartPreviousClose;
    quote.dayHigh = reader.Number(*meta, "regularMarketDayHigh", -MaxPrice, MaxPrice);
    quote.dayLow = reader.Number(*meta, "regularMarketDayLow", -MaxPrice, MaxPrice);
    quote.volume = reader.Number(*meta, "regularMarketVolume", 0, MaxVolume);
    quote.high52 = reader.Number(*meta, "fiftyTwoWeekHigh", -MaxPrice, MaxPrice);
    quote.low52 = reader.Number(*meta, "fiftyTwoWeekLow", -MaxPrice, MaxPrice);
    std::optional<double> time = reader.Number(*meta, "regularMarketTime", 0, LastTime);
    std::optional<double> offset = reader.Number(*meta, "gmtoffset", -MaxOffset, MaxOffset);
    std::optional<double> hint = reader.Number(*meta, "priceHint", 0, MaxDecimals);
    quote.open = DayOpen(reader, result);
    if (reader.bad)
        return Failed("upstream answer is not chart JSON");
    if (withBars && !ReadBars(reader, result, quote.bars))
        return Failed(reader.bad ? "upstream answer is not chart JSON" : "upstream answer has too many bars");
    if (!quote.price)
        return Failed("upstream answer has no price");

    if (time) {
        quote.tradeTime = (long long)*time;
        quote.gmtOffset = offset ? (long)*offset : 0;
    }
    if (hint)
        quote.decimals = (int)*hint;
    quote.ok = true;
    return quote;
}

namespace {

const char NotAvailable[] = "N/A";

std::string Formatted(const char *format, int decimals, double x)
{
    char text[64]; // the bounds above keep every figure far shorter
    snprintf(text, sizeof text, format, decimals, x);
    return text;
}

// Rounded first, so that a tiny negative figure reads 0.00, never -0.00.
double Rounded(double x, int decimals)
{
    double scale = std::pow(10.0, decimals);
    double rounded = std::round(x * scale) / scale;
    return rounded == 0 ? 0.0 : rounded;
}

std::string Price(double x, int decimals) { return Formatted("%.*f", decimals, Rounded(x, decimals)); }
std::string Signed(double x, int decimals) { return Formatted("%+.*f", decimals, Rounded(x, decimals)); }
std::string Percent(double part, double whole) { return Formatted("%+.*f%%", 2, Rounded(100.0 * part / whole, 2)); }

// A percentage of a close near zero can be any size: beyond this it is unknown.
const double MaxPercent = 1e9;

bool HasPercent(double part, const std::optional<double> &whole)
{
    return whole && *whole != 0 && std::fabs(100.0 * part / *whole) < MaxPercent;
}

struct Row {
    std::string symbol;
    const ChartQuote &q;

    std::string Price(const std::optional<double> &x) const { return x ? quoteserver::Price(*x, q.decimals) : NotAvailable; }
    std::string Text(const std::optional<std::string> &text) const { return text ? QuotedText(*text) : NotAvailable; }
    std::string Range(const std::optional<double> &low, const std::optional<double> &high) const
    {
        if (!low || !high)
            return NotAvailable;
        return QuotedText(Price(low) + " - " + Price(high));
    }
    // The price's change from a reference, as a figure or as a percentage.
    std::string ChangeFrom(const std::optional<double> &from) const
    {
        return from ? Signed(*q.price - *from, q.decimals) : NotAvailable;
    }
    std::string PercentFrom(const std::optional<double> &from) const
    {
        return HasPercent(*q.price - from.value_or(0), from) ? QuotedText(Percent(*q.price - *from, *from)) : NotAvailable;
    }
    std::string Change() const
    {
        if (!HasPercent(*q.price - q.previousClose.value_or(0), q.previousClose))
            return NotAvailable;
        return QuotedText(ChangeFrom(q.previousClose) + " - " + Percent(*q.price - *q.previousClose, *q.previousClose));
    }
    // The last trade in the exchange's own time: "12/21/2026" and "3:24pm".
    std::optional<std::tm> TradeClock() const
    {
        if (!q.tradeTime)
            return std::nullopt;
        time_t local = (time_t)(*q.tradeTime + q.gmtOffset);
        std::tm clock{};
        if (gmtime_r(&local, &clock) == nullptr)
            return std::nullopt;
        return clock;
    }
    std::string TradeDate() const
    {
        std::optional<std::tm> c = TradeClock();
        if (!c)
            return NotAvailable;
        char text[32];
        snprintf(text, sizeof text, "%d/%d/%d", c->tm_mon + 1, c->tm_mday, c->tm_year + 1900);
        return QuotedText(text);
    }
    std::string TradeTime() const
    {
        std::optional<std::tm> c = TradeClock();
        if (!c)
            return NotAvailable;
        char text[16];
        int hour = c->tm_hour % 12 == 0 ? 12 : c->tm_hour % 12;
        snprintf(text, sizeof text, "%d:%02d%s", hour, c->tm_min, c->tm_hour >= 12 ? "pm" : "am");
        return text;
    }
    std::string LastWithTime() const
    {
        std::string time = TradeTime();
        if (time == NotAvailable)
            return NotAvailable;
        return QuotedText(time + " - <b>" + Price(q.price) + "</b>");
    }
};

struct FieldEntry {
    const char *code;
    std::string (*value)(const Row &row);
};

// The codes the chart answer can fill; every other one answers N/A.
const FieldEntry FieldTable[] = {
    {"s", [](const Row &r) { return QuotedText(r.symbol); }},
    {"n", [](const Row &r) { return r.Text(r.q.name); }},
    {"x", [](const Row &r) { return r.Text(r.q.exchange); }},
    {"c4", [](const Row &r) { return r.Text(r.q.currency); }},
    {"l1", [](const Row &r) { return r.Price(r.q.price); }},
    {"p", [](const Row &r) { return r.Price(r.q.previousClose); }},
    {"c1", [](const Row &r) { return r.ChangeFrom(r.q.previousClose); }},
    {"p2", [](const Row &r) { return r.PercentFrom(r.q.previousClose); }},
    {"c", [](const Row &r) { return r.Change(); }},
    {"o", [](const Row &r) { return r.Price(r.q.open); }},
    {"h", [](const Row &r) { return r.Price(r.q.dayHigh); }},
    {"g", [](const Row &r) { return r.Price(r.q.dayLow); }},
    {"m", [](const Row &r) { return r.Range(r.q.dayLow, r.q.dayHigh); }},
    {"v", [](const Row &r) { return r.q.volume ? Formatted("%.*f", 0, *r.q.volume) : std::string(NotAvailable); }},
    {"k", [](const Row &r) { return r.Price(r.q.high52); }},
    {"j", [](const Row &r) { return r.Price(r.q.low52); }},
    {"w", [](const Row &r) { return r.Range(r.q.low52, r.q.high52); }},
    {"j5", [](const Row &r) { return r.ChangeFrom(r.q.low52); }},
    {"k4", [](const Row &r) { return r.ChangeFrom(r.q.high52); }},
    {"j6", [](const Row &r) { return r.PercentFrom(r.q.low52); }},
    {"k5", [](const Row &r) { return r.PercentFrom(r.q.high52); }},
    {"d1", [](const Row &r) { return r.TradeDate(); }},
    {"t1",
     [](const Row &r) {
         std::string time = r.TradeTime();
         return time == NotAvailable ? time : QuotedText(time);
     }},
    {"l", [](const Row &r) { return r.LastWithTime(); }},
};

} // namespace

std::string ChartRow(const std::string &symbol, const ChartQuote &quote, const std::vector<std::string> &codes)
{
    Row row{UpperCase(symbol), quote};
    std::string line;
    for (size_t i = 0; i < codes.size(); i++) {
        line += i ? "," : "";
        const FieldEntry *field = nullptr;
        for (const FieldEntry &entry : FieldTable)
            if (codes[i] == entry.code)
                field = &entry;
        if (field == nullptr || (!quote.ok && codes[i] != "s"))
            line += NotAvailable;
        else
            line += field->value(row);
    }
    return line + "\n";
}

} // namespace quoteserver
