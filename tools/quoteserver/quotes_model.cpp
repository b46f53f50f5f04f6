// The simulation: Simulate turns a symbol and a day into one Quote record,
// every figure derived from a few seeded draws so that the figures agree
// with each other; TagTable says, for every tag code, its name and how its
// value is written from the record. QuoteAnswer at the bottom puts rows
// together. Draws come from a hash of the symbol (stable traits such as the
// price level) and of the symbol with the day (the day's trading).
#include "quotes_model.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace quoteserver {
namespace {

// Simulate fills every field once and later code only reads the record, so all the fields of a row
// agree. Dates and the time are kept as ready text. Prices are already rounded to cents, while
// level, revenue and ebitda keep their fractions.
struct Quote {
    std::string symbol, name, exchange, currency, date, time, exDividend, payDate;
    double level; // the symbol's price level, which the days move around
    double previousClose, last, open, low, high, low52, high52;
    double bid, ask, average50, average200, target;
    double volume, averageVolume, askSize, bidSize, lastSize, shares, floatShares;
    double eps, epsThisYear, epsNextYear, epsNextQuarter, bookValue, revenue, ebitda;
    double dividend; // 0: pays none
    double shortRatio, peg;
};

// ---- draws

uint64_t Mix(uint64_t x)
{
    // Each step can be undone, so two different inputs never give the same result. Unsigned
    // overflow wraps around, which C++ defines. Changing a constant or a shift here changes every
    // draw of the simulation.
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Depends on case: Simulate and SimulateDay hash the upper-case symbol, so "msft" and "MSFT" share
// one seed and therefore the same figures.
uint64_t HashText(const std::string &text)
{
    uint64_t h = 1469598103934665603ULL;
    // Bytes are taken as unsigned: a signed char above 0x7f would be sign-extended before the xor,
    // and the hash would then differ between platforms.
    for (unsigned char c : text)
        h = (h ^ c) * 1099511628211ULL;
    return h;
}

// A sequence of numbers in [0, 1) from one seed.
struct Draws {
    // The only state. A copy of the struct repeats the same sequence from that point on, and the
    // same seed always replays the same numbers.
    uint64_t state;
    double Next()
    {
        state = Mix(state);
        // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The
        // largest possible result is (2^53 - 1) / 2^53, so 1.0 is never returned.
        return (double)(state >> 11) / 9007199254740992.0;
    }
    // Each call uses up exactly one draw, so the number and order of calls decide which value
    // every later call gets.
    double Between(double low, double high) { return low + (high - low) * Next(); }
};

double Cents(double x) { return std::round(x * 100.0) / 100.0; }
// The small allowance absorbs binary rounding: 1.15 * 100 comes out just under 115, and a bare
// floor would turn a price already in whole cents into 1.14.
double CentsDown(double x) { return std::floor(x * 100.0 + 1e-7) / 100.0; }
double CentsUp(double x) { return std::ceil(x * 100.0 - 1e-7) / 100.0; }

// ---- the calendar

struct Civil {
    int year, month, day;
};

// Days since 1970-01-01 to a date of the proleptic Gregorian calendar.
Civil CivilFromDays(long z)
{
    // Moves day 0 to 1 March of year 0. With years starting in March the leap day is the last day
    // of its year, so month lengths follow one formula. Traced for z = 0: 719468 gives era 4, doe
    // 135080, yoe 369, doy 306, mp 10, and so 1 January 1970.
    z += 719468;
    // Division in C++ truncates toward zero, so a negative z is shifted first to round the era
    // down. That keeps doe within 0 to 146096.
    long era = (z >= 0 ? z : z - 146096) / 146097;
    long doe = z - era * 146097;
    // Takes the leap days out of the day count before dividing by 365; without the corrections,
    // days near the end of a year would land in the next one.
    long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long mp = (5 * doy + 2) / 153;
    int d = (int)(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March as 0, so 0 to 9 are March to December, and 10 and 11 are January
    // and February.
    int m = (int)(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March-based year that began in the previous calendar
    // year, hence the one added for m <= 2.
    return Civil{(int)(yoe + era * 400 + (m <= 2)), m, d};
}

// Markets close at weekends: a Saturday or Sunday shows Friday's trading.
long TradingDay(long day)
{
    // Adding 7 keeps the result from going negative for days before 1970: day -1 gives (-1 + 7 +
    // 4) % 7 = 3, a Wednesday. Sunday is 0 and Saturday 6.
    long weekday = ((day % 7) + 7 + 4) % 7; // 1970-01-01 was a Thursday (4)
    if (weekday == 6)
        return day - 1;
    if (weekday == 0)
        return day - 2;
    return day;
}

std::string MonthDay(long day)
{
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    Civil c = CivilFromDays(day);
    char text[16];
    // c.month runs from 1 to 12, so the index stays inside the table. The year is left out of the
    // text.
    snprintf(text, sizeof text, "%s %d", months[c.month - 1], c.day);
    return text;
}

// ---- where a symbol trades

struct Market {
    const char *suffix;
    const char *exchange;
    const char *currency;
};

// Every suffix starts with its only "." or "=", so no entry can be the tail of another and a
// symbol matches one entry at most. A new suffix should keep to that, because Simulate does not
// stop at the first match and a later one would overwrite it.
const Market Markets[] = {
    {".L", "London", "GBp"},      {".DE", "XETRA", "EUR"},   {".F", "Frankfurt", "EUR"},
    {".PA", "Paris", "EUR"},      {".AS", "Amsterdam", "EUR"}, {".MI", "Milan", "EUR"},
    {".MC", "Madrid", "EUR"},     {".SW", "Swiss", "CHF"},   {".TO", "Toronto", "CAD"},
    {".V", "TSXV", "CAD"},        {".AX", "ASX", "AUD"},     {".HK", "HKSE", "HKD"},
    {".T", "Tokyo", "JPY"},       {".SS", "Shanghai", "CNY"}, {".NS", "NSE", "INR"},
    {".SA", "Sao Paulo", "BRL"},  {".ST", "Stockholm", "SEK"}, {".OL", "Oslo", "NOK"},
    {".CO", "Copenhagen", "DKK"}, {".KS", "KSE", "KRW"},     {"=X", "CCY", "USD"},
};


bool EndsWith(const std::string &text, const char *end)
{
    // Compares without regard to case. The text must be longer than the ending, so ".L" alone,
    // with nothing before it, does not count as a London symbol.
    std::string tail(end);
    return text.size() > tail.size() && UpperCase(text.substr(text.size() - tail.size())) == UpperCase(tail);
}

// A made-up company name from the symbol's stem, without commas or quotes.
std::string CompanyName(const std::string &symbol, uint64_t seed)
{
    static const char *const forms[] = {"Inc.", "Corporation", "Holdings", "Group", "Industries",
                                        "Systems", "Technologies", "plc", "AG", "Ltd"};
    std::string stem;
    for (char c : symbol) {
        // The stem stops at the market suffix: "vod.l" gives "Vod". Other punctuation is skipped,
        // so "^gspc" gives "Gspc" and then "Gspc Index".
        if (c == '.' || c == '=')
            break;
        if (isalnum((unsigned char)c))
            stem += stem.empty() ? (char)toupper((unsigned char)c) : (char)tolower((unsigned char)c);
    }
    if (stem.empty())
        stem = "Unnamed";
    if (symbol[0] == '^')
        return stem + " Index";
    if (EndsWith(symbol, "=X"))
        return UpperCase(stem) + " Exchange Rate";
    // The seed comes from the symbol alone, so a company keeps the same form of name on every day.
    return stem + " " + forms[seed % (sizeof forms / sizeof forms[0])];
}

Quote Simulate(const std::string &symbol, long day)
{
    // The order of the draws below is part of the result. Adding, removing or moving a call on
    // `stable` or `today` changes every later figure taken from the same sequence, for all
    // symbols.
    Quote q{};
    q.symbol = UpperCase(symbol);
    uint64_t seed = HashText(q.symbol);
    long trading = TradingDay(day);
    Draws stable{seed};
    // Seeded with the trading day rather than the day asked for, so Saturday and Sunday repeat
    // Friday's figures exactly.
    Draws today{Mix(seed ^ (uint64_t)trading * 0x9e3779b97f4a7c15ULL)};

    q.name = CompanyName(symbol, seed);
    // Default for a symbol without a known suffix. It uses other bits of the seed than a fresh
    // draw would, so it does not shift the sequences.
    q.exchange = (seed >> 8) % 2 ? "NasdaqNM" : "NYSE";
    q.currency = "USD";
    for (const Market &m : Markets)
        if (EndsWith(symbol, m.suffix)) {
            q.exchange = m.exchange;
            q.currency = m.currency;
        }
    // Comes after the suffix loop, so an index symbol gets this exchange even if it also carries a
    // market suffix.
    if (symbol[0] == '^')
        q.exchange = "SNP";

    // The price level is the symbol's; the day moves around it.
    double level = std::exp(stable.Between(std::log(5.0), std::log(800.0)));
    q.level = level;
    q.previousClose = Cents(level * today.Between(0.9, 1.1));
    q.last = Cents(q.previousClose * (1.0 + today.Between(-0.04, 0.04)));
    q.open = Cents(q.previousClose * (1.0 + today.Between(-0.01, 0.01)));
    // Starts from the lower of open and last and can only go down from there, as the high can only
    // go up, so the day's range always holds both prices.
    q.low = CentsDown(std::min(q.open, q.last) * (1.0 - today.Between(0.0, 0.015)));
    q.high = CentsUp(std::max(q.open, q.last) * (1.0 + today.Between(0.0, 0.015)));
    // Taking the minimum with the day's low keeps the 52-week range around the day's range, even
    // when the day strays far from the level. The high below works the same way.
    q.low52 = CentsDown(std::min(q.low, level * stable.Between(0.6, 0.85)));
    q.high52 = CentsUp(std::max(q.high, level * stable.Between(1.15, 1.4)));
    // At least one cent, or bid and ask would equal the last price on cheap symbols. A last of
    // 100.00 gives 0.05, so 99.95 and 100.05; a last of 8.00 gives 0.004, which rounds to 0 and is
    // raised to 0.01.
    double spread = std::max(0.01, Cents(q.last * 0.0005));
    q.bid = Cents(q.last - spread);
    q.ask = Cents(q.last + spread);
    q.average50 = Cents(level * stable.Between(0.95, 1.05));
    q.average200 = Cents(level * stable.Between(0.9, 1.1));
    q.target = Cents(level * stable.Between(0.9, 1.3));

    // Logarithmic like the price level, from a hundred thousand to thirty million shares. It is a
    // stable trait; the day's volume is 0.5 to 1.8 times this.
    q.averageVolume = std::round(std::exp(stable.Between(std::log(1e5), std::log(3e7))));
    q.volume = std::round(q.averageVolume * today.Between(0.5, 1.8));
    // Sizes are whole hundreds, here 100 to 5000.
    q.askSize = 100 * std::round(today.Between(1, 50));
    q.bidSize = 100 * std::round(today.Between(1, 50));
    q.lastSize = 100 * std::round(today.Between(1, 20));
    // Whole thousands, from 50 million to 5 billion shares. The float below is 60 to 98 percent of
    // this and so never exceeds it.
    q.shares = 1000 * std::round(std::exp(stable.Between(std::log(5e4), std::log(5e6))));
    q.floatShares = 1000 * std::round(q.shares / 1000 * stable.Between(0.6, 0.98));

    // Worked out from the level, not from the day's price, so earnings stay put while the P/E
    // ratio moves with the price. The level is at least about 5, so this cannot round to zero and
    // the ratio has a divisor.
    q.eps = Cents(level / stable.Between(8, 40));
    // The factors start at 1.0, so the estimates never fall below the figure they build on.
    q.epsThisYear = Cents(q.eps * stable.Between(1.0, 1.15));
    q.epsNextYear = Cents(q.epsThisYear * stable.Between(1.0, 1.2));
    q.epsNextQuarter = Cents(q.epsNextYear / 4);
    q.bookValue = Cents(level / stable.Between(1, 8));
    // Dividing shares times level by 1 to 6 makes the price/sales ratio come out in about that
    // range, shifted by how far the last price is from the level.
    q.revenue = q.shares * level / stable.Between(1, 6);
    q.ebitda = q.revenue * stable.Between(0.1, 0.35);
    // About six symbols in ten pay. A payer's amount is at least about 0.02 and cannot round to 0,
    // so 0 safely means no dividend. A non-payer uses one draw fewer, so the draws after this line
    // start from a different point for it.
    q.dividend = stable.Next() < 0.6 ? Cents(level * stable.Between(0.005, 0.05)) : 0;
    q.shortRatio = Cents(stable.Between(0.5, 6));
    q.peg = Cents(stable.Between(0.5, 3));

    // The date shown is that of the trading day, so a weekend request carries Friday's date.
    Civil c = CivilFromDays(trading);
    char text[32];
    snprintf(text, sizeof text, "%d/%d/%d", c.month, c.day, c.year);
    q.date = text;
    // Counts minutes from midnight, 570 to 959, so 9:30am to 3:59pm. A draw of 0.5 gives 570 + 195
    // = 765, written as 12:45pm.
    int minutes = 9 * 60 + 30 + (int)(today.Next() * 390); // between the opening and the close
    // On a 12-hour clock noon is 12, not 0, hence the special case.
    int hour = minutes / 60 % 12 == 0 ? 12 : minutes / 60 % 12;
    snprintf(text, sizeof text, "%d:%02d%s", hour, minutes % 60, minutes >= 12 * 60 ? "pm" : "am");
    q.time = text;
    // Start of the 91-day block that holds the trading day. Both dates below fall inside the
    // block, so they stay the same throughout it, with payment 15 days after the ex-dividend date.
    // Trading day 20000 is in the block from 19929 and gets days 20004 and 20019.
    long quarter = trading - trading % 91;
    q.exDividend = MonthDay(quarter + 75);
    q.payDate = MonthDay(quarter + 90);
    return q;
}

// ---- how values are written

std::string Text(const std::string &text) { return QuotedText(text); }
std::string NotAvailable() { return "N/A"; }

// The format must hold exactly one conversion for a double. Text that does not fit the buffer is
// cut short, not written past it.
std::string Number(double x, const char *format = "%.2f")
{
    char text[48];
    snprintf(text, sizeof text, format, x);
    return text;
}

std::string Whole(double x) { return Number(x, "%.0f"); }
// Rounded first, so a change of less than half a cent reads +0.00, never -0.00.
std::string Signed(double x) { return Number(Cents(x) + 0.0, "%+.2f"); }
// Adding 0.0 turns a negative zero into a positive one, so a tiny fall reads +0.00%. A whole of 0
// also gives +0.00% instead of a division by zero. The result is unquoted; callers quote it once,
// after joining it with other text if need be.
std::string Percent(double part, double whole) { return Number(whole != 0 ? Cents(100.0 * part / whole) + 0.0 : 0.0, "%+.2f%%"); }

// Large amounts the way the service wrote them: 123.45B, 67.80M.
std::string Amount(double x)
{
    // Tests the size without the sign, largest unit first. 2500000 becomes "2.50M"; below a
    // million the number is written whole.
    if (std::fabs(x) >= 1e9)
        return Number(x / 1e9, "%.2fB");
    if (std::fabs(x) >= 1e6)
        return Number(x / 1e6, "%.2fM");
    return Number(x, "%.0f");
}

std::string Range(double low, double high) { return Text(Number(low) + " - " + Number(high)); }
std::string Change(const Quote &q) { return Signed(q.last - q.previousClose); }
std::string ChangePercent(const Quote &q) { return Text(Percent(q.last - q.previousClose, q.previousClose)); }
std::string LastWithTime(const Quote &q) { return Text(q.time + " - " + Number(q.last)); }
std::string MarketCap(const Quote &q) { return Amount(q.last * q.shares); }
// A divisor of zero or less has no meaningful ratio and answers N/A.
std::string Ratio(double a, double b) { return b > 0 ? Number(a / b) : NotAvailable(); }
// The value is formatted by the caller before the test here, so building it must be harmless for a
// symbol that pays nothing.
std::string Dividend(const Quote &q, std::string value) { return q.dividend > 0 ? value : NotAvailable(); }

// A plain function pointer: table entries may be lambdas without captures or functions such as
// MarketCap, and everything they need must be in the Quote.
typedef std::string (*ValueOf)(const Quote &);

// The code must be in the form SplitTagCodes yields, a letter with at most one digit, or it can
// never be found. TitleRow writes the name without quotes, so a comma in it would shift the
// columns of the title row.
struct TagEntry {
    const char *code;
    const char *name;
    ValueOf value;
};

// Every tag code of the service: its name in the help table and its value.
// Portfolio fields stay unknown: the service keeps no portfolio.
const TagEntry TagTable[] = {
    {"a", "Ask", [](const Quote &q) { return Number(q.ask); }},
    {"a2", "Average Daily Volume", [](const Quote &q) { return Whole(q.averageVolume); }},
    {"a5", "Ask Size", [](const Quote &q) { return Whole(q.askSize); }},
    {"b", "Bid", [](const Quote &q) { return Number(q.bid); }},
    {"b2", "Ask (Real-time)", [](const Quote &q) { return Number(q.ask); }},
    {"b3", "Bid (Real-time)", [](const Quote &q) { return Number(q.bid); }},
    {"b4", "Book Value", [](const Quote &q) { return Number(q.bookValue); }},
    {"b6", "Bid Size", [](const Quote &q) { return Whole(q.bidSize); }},
    {"c", "Change & Percent Change",
     [](const Quote &q) { return Text(Change(q) + " - " + Percent(q.last - q.previousClose, q.previousClose)); }},
    {"c1", "Change", Change},
    {"c3", "Commission", [](const Quote &) { return NotAvailable(); }},
    {"c4", "Currency", [](const Quote &q) { return Text(q.currency); }},
    {"c6", "Change (Real-time)", Change},
    {"c8", "After Hours Change (Real-time)", [](const Quote &) { return NotAvailable(); }},
    {"d", "Dividend/Share", [](const Quote &q) { return Dividend(q, Number(q.dividend)); }},
    {"d1", "Last Trade Date", [](const Quote &q) { return Text(q.date); }},
    {"d2", "Trade Date", [](const Quote &) { return NotAvailable(); }},
    {"e", "Earnings/Share", [](const Quote &q) { return Number(q.eps); }},
    {"e1", "Error Indication", [](const Quote &) { return NotAvailable(); }},
    {"e7", "EPS Estimate Current Year", [](const Quote &q) { return Number(q.epsThisYear); }},
    {"e8", "EPS Estimate Next Year", [](const Quote &q) { return Number(q.epsNextYear); }},
    {"e9", "EPS Estimate Next Quarter", [](const Quote &q) { return Number(q.epsNextQuarter); }},
    {"f", "Trade Links Additional", [](const Quote &) { return NotAvailable(); }},
    {"f6", "Float Shares", [](const Quote &q) { return Whole(q.floatShares); }},
    {"g", "Day's Low", [](const Quote &q) { return Number(q.low); }},
    {"g1", "Holdings Gain Percent", [](const Quote &) { return NotAvailable(); }},
    {"g3", "Annualized Gain", [](const Quote &) { return NotAvailable(); }},
    {"g4", "Holdings Gain", [](const Quote &) { return NotAvailable(); }},
    {"g5", "Holdings Gain Percent (Real-time)", [](const Quote &) { return NotAvailable(); }},
    {"g6", "Holdings Gain (Real-time)", [](const Quote &) { return NotAvailable(); }},
    {"h", "Day's High", [](const Quote &q) { return Number(q.high); }},
    {"i", "More Info", [](const Quote &) { return NotAvailable(); }},
    {"i5", "Order Book (Real-time)", [](const Quote &) { return NotAvailable(); }},
    {"j", "52-week Low", [](const Quote &q) { return Number(q.low52); }},
    {"j1", "Market Capitalization", MarketCap},
    {"j2", "Shares Outstanding", [](const Quote &q) { return Whole(q.shares); }},
    {"j3", "Market Cap (Real-time)", MarketCap},
    {"j4", "EBITDA", [](const Quote &q) { return Amount(q.ebitda); }},
    {"j5", "Change From 52-week Low", [](const Quote &q) { return Signed(q.last - q.low52); }},
    {"j6", "Percent Change From 52-week Low", [](const Quote &q) { return Text(Percent(q.last - q.low52, q.low52)); }},
    {"k", "52-week High", [](const Quote &q) { return Number(q.high52); }},
    {"k1", "Last Trade (Real-time) With Time", LastWithTime},
    {"k2", "Change Percent (Real-time)", ChangePercent},
    {"k3", "Last Trade Size", [](const Quote &q) { return Whole(q.lastSize); }},
    {"k4", "Change From 52-week High", [](const Quote &q) { return Signed(q.last - q.high52); }},
    {"k5", "Percent Change From 52-week High", [](const Quote &q) { return Text(Percent(q.last - q.high52, q.high52)); }},
    {"l", "Last Trade (With Time)", LastWithTime},
    {"l1", "Last Trade (Price Only)", [](const Quote &q) { return Number(q.last); }},
    {"l2", "High Limit", [](const Quote &) { return NotAvailable(); }},
    {"l3", "Low Limit", [](const Quote &) { return NotAvailable(); }},
    {"m", "Day's Range", [](const Quote &q) { return Range(q.low, q.high); }},
    {"m2", "Day's Range (Real-time)", [](const Quote &q) { return Range(q.low, q.high); }},
    {"m3", "50-day Moving Average", [](const Quote &q) { return Number(q.average50); }},
    {"m4", "200-day Moving Average", [](const Quote &q) { return Number(q.average200); }},
    {"m5", "Change From 200-day Moving Average", [](const Quote &q) { return Signed(q.last - q.average200); }},
    {"m6", "Percent Change From 200-day Moving Average",
     [](const Quote &q) { return Text(Percent(q.last - q.average200, q.average200)); }},
    {"m7", "Change From 50-day Moving Average", [](const Quote &q) { return Signed(q.last - q.average50); }},
    {"m8", "Percent Change From 50-day Moving Average",
     [](const Quote &q) { return Text(Percent(q.last - q.average50, q.average50)); }},
    {"n", "Name", [](const Quote &q) { return Text(q.name); }},
    {"n4", "Notes", [](const Quote &) { return NotAvailable(); }},
    {"o", "Open", [](const Quote &q) { return Number(q.open); }},
    {"p", "Previous Close", [](const Quote &q) { return Number(q.previousClose); }},
    {"p1", "Price Paid", [](const Quote &) { return NotAvailable(); }},
    {"p2", "Change in Percent", ChangePercent},
    {"p5", "Price/Sales", [](const Quote &q) { return Ratio(q.last * q.shares, q.revenue); }},
    {"p6", "Price/Book", [](const Quote &q) { return Ratio(q.last, q.bookValue); }},
    {"q", "Ex-Dividend Date", [](const Quote &q) { return Dividend(q, Text(q.exDividend)); }},
    {"r", "P/E Ratio", [](const Quote &q) { return Ratio(q.last, q.eps); }},
    {"r1", "Dividend Pay Date", [](const Quote &q) { return Dividend(q, Text(q.payDate)); }},
    {"r2", "P/E Ratio (Real-time)", [](const Quote &q) { return Ratio(q.last, q.eps); }},
    {"r5", "PEG Ratio", [](const Quote &q) { return Number(q.peg); }},
    {"r6", "Price/EPS Estimate Current Year", [](const Quote &q) { return Ratio(q.last, q.epsThisYear); }},
    {"r7", "Price/EPS Estimate Next Year", [](const Quote &q) { return Ratio(q.last, q.epsNextYear); }},
    {"s", "Symbol", [](const Quote &q) { return Text(q.symbol); }},
    {"s1", "Shares Owned", [](const Quote &) { return NotAvailable(); }},
    {"s6", "Revenue", [](const Quote &q) { return Amount(q.revenue); }},
    {"s7", "Short Ratio", [](const Quote &q) { return Number(q.shortRatio); }},
    {"t1", "Last Trade Time", [](const Quote &q) { return Text(q.time); }},
    {"t6", "Trade Links", [](const Quote &) { return NotAvailable(); }},
    {"t7", "Ticker Trend", [](const Quote &) { return NotAvailable(); }},
    {"t8", "1 yr Target Price", [](const Quote &q) { return Number(q.target); }},
    {"v", "Volume", [](const Quote &q) { return Whole(q.volume); }},
    {"v1", "Holdings Value", [](const Quote &) { return NotAvailable(); }},
    {"v7", "Holdings Value (Real-time)", [](const Quote &) { return NotAvailable(); }},
    {"w", "52-week Range", [](const Quote &q) { return Range(q.low52, q.high52); }},
    {"w1", "Day's Value Change", [](const Quote &) { return NotAvailable(); }},
    {"w4", "Day's Value Change (Real-time)", [](const Quote &) { return NotAvailable(); }},
    {"x", "Stock Exchange", [](const Quote &q) { return Text(q.exchange); }},
    {"y", "Dividend Yield", [](const Quote &q) { return Dividend(q, Number(100.0 * q.dividend / q.last)); }},
};

// Compares exactly, so upper-case codes are unknown. The pointer refers to the static table and
// stays valid; callers must handle the null an unknown code gives.
const TagEntry *FindTag(const std::string &code)
{
    for (const TagEntry &tag : TagTable)
        if (code == tag.code)
            return &tag;
    return nullptr;
}

} // namespace

// In table order, which is therefore the order in which a caller sees the codes.
std::vector<TagName> KnownTags()
{
    std::vector<TagName> tags;
    for (const TagEntry &tag : TagTable)
        tags.push_back(TagName{tag.code, tag.name});
    return tags;
}

std::vector<std::string> SplitTagCodes(const std::string &codes)
{
    std::vector<std::string> split;
    for (size_t i = 0; i < codes.size(); i++) {
        std::string code(1, codes[i]);
        // Takes one digit at most: "a22" becomes "a2" and "2". Any other byte, a comma for
        // instance, becomes a code of its own, so it still takes up a column.
        if (isalpha((unsigned char)codes[i]) && i + 1 < codes.size() && isdigit((unsigned char)codes[i + 1]))
            code += codes[++i];
        split.push_back(code);
    }
    return split;
}

std::vector<std::string> SplitSymbols(const std::string &symbols)
{
    std::vector<std::string> split;
    std::string symbol;
    // The added "+" ends the last symbol, which would otherwise never be stored. Empty pieces are
    // dropped, so "A++B" gives two symbols; repeated symbols are kept, in order.
    for (char c : symbols + "+") {
        if (c == '+' || c == ' ') {
            if (!symbol.empty())
                split.push_back(symbol);
            symbol.clear();
        } else {
            symbol += c;
        }
    }
    return split;
}

long Today()
{
    // Whole-number division, so the day changes at midnight UTC, whatever the local time zone.
    return (long)(time(nullptr) / 86400);
}

SimulatedDay SimulateDay(const std::string &symbol, long day)
{
    Quote q = Simulate(symbol, day);
    // Filled by position in SimulatedDay's order, which differs from Quote's: there `last` comes
    // before `open`. The prices are all doubles, so a swap would compile without complaint.
    return SimulatedDay{TradingDay(day), q.level, q.previousClose, q.open, q.low, q.high, q.last, q.volume,
                        HashText(q.symbol)};
}

// Gives other files the same mixing as the draws here; Mix itself is visible only in this file.
uint64_t MixBits(uint64_t x)
{
    return Mix(x);
}

namespace {

const char Replacement[] = "\xEF\xBF\xBD"; // U+FFFD

// The length of the well-formed UTF-8 character at `at` (no overlong form,
// no surrogate, nothing past U+10FFFF) and its code point; 0 when the byte
// there starts none.
size_t CharacterAt(const std::string &text, size_t at, uint32_t &code)
{
    unsigned char first = (unsigned char)text[at];
    // 0xc0 and 0xc1 could only start overlong forms, and bytes above 0xf4 only values past the
    // last code point, so they are refused at once, as are continuation bytes.
    size_t length = first < 0x80 ? 1 : first >= 0xc2 && first <= 0xdf ? 2 : first >= 0xe0 && first <= 0xef ? 3
                                   : first >= 0xf0 && first <= 0xf4 ? 4 : 0;
    // Also refuses a character cut off by the end of the text, which keeps the loop below inside
    // the string.
    if (length == 0 || at + length > text.size())
        return 0;
    // Strips the length bits of the first byte. For C3 A9 the mask is 0x1f, leaving 3; the loop
    // then adds six bits, 3 << 6 | 0x29 = 0xE9.
    code = length == 1 ? first : first & (0x7f >> length);
    for (size_t i = 1; i < length; i++) {
        unsigned char next = (unsigned char)text[at + i];
        if ((next & 0xc0) != 0x80)
            return 0;
        code = code << 6 | (next & 0x3f);
    }
    // Smallest code point that needs each length, indexed by that length. E0 80 80 passes the
    // checks on its bytes but gives 0, below 0x800, and is refused as overlong.
    static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff)
        return 0;
    return length;
}

// Takes a code point, not a byte: the range from 0x80 to 0x9f arrives as two bytes in UTF-8, and
// those same byte values also occur inside ordinary characters.
bool IsControl(uint32_t code)
{
    return code < 0x20 || (code >= 0x7f && code <= 0x9f);
}

} // namespace

std::string ValidUtf8(const std::string &text)
{
    std::string valid;
    // Only a first estimate: a replacement takes three bytes for one, so the result can grow to
    // three times the input.
    valid.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        uint32_t code = 0;
        size_t length = CharacterAt(text, at, code);
        if (length)
            valid.append(text, at, length);
        else
            valid += Replacement;
        // After a bad byte the scan moves on by one byte only, so a good character right behind it
        // is kept. E2 82 41 gives two replacements and then "A".
        at += length ? length : 1;
    }
    return valid;
}

// A quote inside a text is doubled, so a symbol typed with one keeps the row
// intact; a line end or other control character would split or garble the
// row, and a byte that is not UTF-8 would garble what a view shows.
std::string QuotedText(const std::string &text)
{
    std::string quoted = "\"";
    for (size_t at = 0; at < text.size();) {
        uint32_t code = 0;
        size_t length = CharacterAt(text, at, code);
        // Tested first, because a refused character can leave a partial value in `code` that must
        // not be read as a quote or a control character.
        if (length == 0)
            quoted += Replacement;
        else if (code == '"')
            quoted += "\"\"";
        else if (IsControl(code))
            quoted += '?';
        else
            quoted.append(text, at, length);
        at += length ? length : 1;
    }
    return quoted + "\"";
}

std::string UpperCase(std::string text)
{
    // The cast matters: toupper has undefined behaviour for a negative char, which is what bytes
    // above 0x7f are where char is signed.
    for (char &c : text)
        c = (char)toupper((unsigned char)c);
    return text;
}

bool IsTagCode(const std::string &code)
{
    // The size is checked before the bytes are read, so an empty code is simply false.
    return (code.size() == 1 || (code.size() == 2 && isdigit((unsigned char)code[1]))) &&
           isalpha((unsigned char)code[0]);
}

std::string TitleRow(const std::vector<std::string> &codes)
{
    std::string row;
    for (size_t i = 0; i < codes.size(); i++) {
        const TagEntry *tag = FindTag(codes[i]);
        row += i ? "," : "";
        // For s, z9 and % the row is "Symbol,z9,N/A". Only a letter with an optional digit is ever
        // copied from the request, so nothing here needs quoting.
        row += tag ? std::string(tag->name) : IsTagCode(codes[i]) ? codes[i] : NotAvailable();
    }
    return row + "\n";
}

// An unknown code answers "N/A", and the title row names it by its code.
std::string QuoteAnswer(const std::string &symbols, const std::string &codes, long day, bool title)
{
    // Split once for both the title and the rows, so their columns always line up.
    std::vector<std::string> tags = SplitTagCodes(codes);
    std::string answer;
    if (title)
        answer = TitleRow(tags);
    for (const std::string &symbol : SplitSymbols(symbols)) {
        // One record per symbol serves the whole row; a symbol that appears twice gets two
        // identical rows. Without symbols the answer is just the title row, or empty.
        Quote q = Simulate(symbol, day);
        for (size_t i = 0; i < tags.size(); i++) {
            const TagEntry *tag = FindTag(tags[i]);
            if (i)
                answer += ',';
            answer += tag ? tag->value(q) : NotAvailable();
        }
        answer += "\n";
    }
    return answer;
}

} // namespace quoteserver
