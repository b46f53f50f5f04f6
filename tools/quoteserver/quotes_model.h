// The simulated quote service behind quoteserver: the table of tag codes and
// the CSV answer for a list of symbols. Quotes are made up, the same for one
// symbol on one day, and consistent with each other (change = last - previous
// close, the day's range holds open and last, and so on). main.cpp does the
// HTTP side; start reading at QuoteAnswer in quotes_model.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quoteserver {

// One tag code the service understands, with the name it has in the help table.
struct TagName {
    std::string code;
    std::string name;
};
std::vector<TagName> KnownTags();

// "xnsd1t1cl1" -> x, n, s, d1, t1, c, l1: a letter and the digit after it, if any.
std::vector<std::string> SplitTagCodes(const std::string &codes);
// Symbols are separated by "+" (or by the space a decoded "+" becomes).
std::vector<std::string> SplitSymbols(const std::string &symbols);
// A tag code is a letter with an optional digit; anything else answers N/A.
bool IsTagCode(const std::string &code);

// The title row: each code's name, an unknown but well-formed code itself,
// N/A for anything else, so no byte of the request is echoed unchecked.
std::string TitleRow(const std::vector<std::string> &codes);
// Symbols as the sources spell them.
std::string UpperCase(std::string text);
// The text as well-formed UTF-8: every byte that is not part of a
// well-formed character becomes U+FFFD.
std::string ValidUtf8(const std::string &text);
// A text field: quoted, a quote inside doubled, a control character (C0,
// DEL or C1) as "?", a byte that is not UTF-8 as U+FFFD.
std::string QuotedText(const std::string &text);

// Days since 1970-01-01 in UTC, the clock the simulation runs on.
long Today();

// What a symbol's chart follows of its simulated day (QuoteAnswer's figures).
struct SimulatedDay {
    long tradingDay; // the day it shows: a weekend shows Friday's
    double level;    // the symbol's price level, which the days move around
    double previousClose, open, low, high, last, volume;
    uint64_t seed;   // the symbol's, for draws of its own
};
SimulatedDay SimulateDay(const std::string &symbol, long day);
// A well-mixed 64-bit number from x, the simulation's source of draws.
uint64_t MixBits(uint64_t x);

// The answer: with `title`, a first row naming the fields; then one row per
// symbol, one field per code. Texts are quoted, numbers bare, "N/A" where the
// value is unknown; every row ends with "\n".
std::string QuoteAnswer(const std::string &symbols, const std::string &codes, long day, bool title);

} // namespace quoteserver
