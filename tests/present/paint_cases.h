// One table of painted cells for both views: a quote table as a service
// sends it (PaintTable), and for each case the cell, the table settings in
// force and what must be on screen: the text, where it sits, what of it is
// bold and its colour. Included by tests/qt/paint_test.cpp (the offscreen
// platform, read back from the widget's pixels) and tests/tui/paint_test.cpp
// (the in-memory screen, read back from its characters and attributes).
#pragma once

#include <platform/present.h>

#include <ostream>
#include <string>

namespace paintcases {

// Case, then the cell of each kind, then a column of numbers with one N/A.
// The rows end in CRLF, as many services send them: no "?" may show for it.
const char PaintTable[] = "Case,Cell,Last Price\r\n"
                          "Quoted,\"NasdaqNM\",16.34\r\n"
                          "Doubled,\"Say \"\"hi\"\"\",16.34\r\n"
                          "Markup,4:00pm - <b>220.69</b>,16.34\r\n"
                          "Plain,16.34,16.34\r\n"
                          "Rise,+0.24,16.34\r\n"
                          "Fall,-0.02,16.34\r\n"
                          "Percent,+1.49%,16.34\r\n"
                          "Missing,N/A,N/A\r\n";

enum class Align { Left, Right };
enum class Tint { None, Green, Red };

struct PaintCase {
    const char *name;
    const char *row;    // the Case cell of its row
    int column;         // 1: Cell, 2: Price
    bool tidy, swapTints;
    const char *shown;  // the text on screen (UTF-8)
    Align align;
    const char *bold;   // the part shown bold, or ""
    Tint tint;
};

inline void PrintTo(const PaintCase &c, std::ostream *out) { *out << c.name; }

const PaintCase PaintCases[] = {
    {"QuotedText", "Quoted", 1, true, false, "NasdaqNM", Align::Left, "", Tint::None},
    {"DoubledQuotesInside", "Doubled", 1, true, false, "Say \"hi\"", Align::Left, "", Tint::None},
    {"BoldMarkup", "Markup", 1, true, false, "4:00pm - 220.69", Align::Left, "220.69", Tint::None},
    {"PlainNumber", "Plain", 1, true, false, "16.34", Align::Right, "", Tint::None},
    {"SignedRise", "Rise", 1, true, false, "+0.24", Align::Right, "", Tint::Green},
    {"SignedFall", "Fall", 1, true, false, "-0.02", Align::Right, "", Tint::Red},
    {"Percent", "Percent", 1, true, false, "+1.49%", Align::Right, "", Tint::Green},
    {"NotAvailableAmongTexts", "Missing", 1, true, false, "N/A", Align::Left, "", Tint::None},
    {"NotAvailableAmongNumbers", "Missing", 2, true, false, "N/A", Align::Right, "", Tint::None},
    {"LastCellOfACrlfRow", "Plain", 2, true, false, "16.34", Align::Right, "", Tint::None},
    {"RiseRedWhereSwapped", "Rise", 1, true, true, "+0.24", Align::Right, "", Tint::Red},
    {"FallGreenWhereSwapped", "Fall", 1, true, true, "-0.02", Align::Right, "", Tint::Green},
    {"AsSentQuoted", "Quoted", 1, false, false, "\"NasdaqNM\"", Align::Left, "", Tint::None},
    {"AsSentMarkup", "Markup", 1, false, false, "4:00pm - <b>220.69</b>", Align::Left, "", Tint::None},
    {"AsSentRise", "Rise", 1, false, false, "+0.24", Align::Left, "", Tint::None},
};

inline platform::present::TableLook LookOf(const PaintCase &c)
{
    platform::present::TableLook look;
    look.tidy = c.tidy;
    look.swapTints = c.swapTints;
    return look;
}

// The list entry (0 the first row after the title) of a case's row.
inline int EntryOf(const PaintCase &c)
{
    const char *rows[] = {"Quoted", "Doubled", "Markup", "Plain", "Rise", "Fall", "Percent", "Missing"};
    for (int i = 0; i < int(sizeof rows / sizeof rows[0]); i++)
        if (std::string(rows[i]) == c.row)
            return i;
    return -1;
}

} // namespace paintcases
