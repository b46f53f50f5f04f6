// How a table cell reads at a glance, for both views: its tidy text (the
// CSV quotes around a whole cell taken off and doubled quotes inside made
// single, the carriage return a CRLF line end leaves dropped, <b>...</b>
// shown as bold), whether it reads as a number (right-aligned) and whether
// it is a rise or a fall (a sign before a digit). TidyCell is the whole rule
// for one text; LookOfText adds what the settings and the column say;
// NumberColumn samples a column's first rows. Below them the two settings
// of the configuration window, as both views store them. Only painting
// follows these: the model's texts stay as the answer held them.
#include <platform/inspect.h>
#include <platform/present.h>

#include <mui/NList_mcc.h>

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace platform::present {

namespace {

// "<b>" or "</b>" at `at`, in any case.
bool TagAt(const std::string &text, size_t at, const char *tag)
{
    size_t length = strlen(tag);
    return text.size() - at >= length && strncasecmp(text.c_str() + at, tag, length) == 0;
}

// The text without a final carriage return and, when the whole of it is
// enclosed in quotes, without them and with each doubled quote inside once.
// A cell cut short (`whole` false) has no end to see: a quote at its start
// is taken as the opening one.
std::string Unquoted(const char *text, size_t length, bool whole)
{
    if (whole && length > 0 && text[length - 1] == '\r')
        length--;
    bool enclosed = length >= 2 && text[0] == '"' && (!whole || text[length - 1] == '"');
    if (!enclosed)
        return std::string(text, length);
    std::string inner;
    size_t end = whole ? length - 1 : length;
    for (size_t at = 1; at < end; at++) {
        inner += text[at];
        if (text[at] == '"' && at + 1 < end && text[at + 1] == '"')
            at++;
    }
    return inner;
}

// Each <b> that a </b> follows: the tags go, what lies between is bold.
// Any other markup, and a <b> left open, stays as it stands.
void TakeBold(std::string &text, std::vector<TextSpan> &bold)
{
    static const char open[] = "<b>", close[] = "</b>";
    const size_t openLength = sizeof open - 1, closeLength = sizeof close - 1;
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t start = std::string::npos;
        for (size_t probe = at; probe < text.size(); probe++)
            if (TagAt(text, probe, open)) {
                start = probe;
                break;
            }
        size_t end = std::string::npos;
        for (size_t probe = start == std::string::npos ? text.size() : start + openLength; probe < text.size(); probe++)
            if (TagAt(text, probe, close)) {
                end = probe;
                break;
            }
        if (start == std::string::npos || end == std::string::npos) {
            out.append(text, at, std::string::npos);
            break;
        }
        out.append(text, at, start - at);
        size_t inside = end - start - openLength;
        bold.push_back({out.size(), inside});
        out.append(text, start + openLength, inside);
        at = end + closeLength;
    }
    text.swap(out);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// How far into `text` the look reads: CellLookBytes, back to a character's start.
size_t LookLength(CONST_STRPTR text, bool *cut)
{
    size_t length = text != nullptr ? strnlen(text, CellLookBytes + 1) : 0;
    *cut = length > CellLookBytes;
    if (!*cut)
        return length;
    length = CellLookBytes;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        length--;
    return length;
}

} // namespace

// An optional sign, digits, an optional decimal part, an optional "%".
bool ReadsAsNumber(const std::string &text)
{
    size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        at++;
    size_t digits = at;
    while (at < text.size() && IsDigit(text[at]))
        at++;
    if (at == digits)
        return false;
    if (at < text.size() && text[at] == '.') {
        size_t decimals = ++at;
        while (at < text.size() && IsDigit(text[at]))
            at++;
        if (at == decimals)
            return false;
    }
    if (at < text.size() && text[at] == '%')
        at++;
    return at == text.size();
}

bool IsNotAvailable(const std::string &text) { return text == "N/A"; }

Tone ToneOf(const std::string &text)
{
    if (text.size() < 2 || !IsDigit(text[1]))
        return Tone::None;
    return text[0] == '+' ? Tone::Rise : text[0] == '-' ? Tone::Fall : Tone::None;
}

CellLook TidyCell(CONST_STRPTR sent)
{
    CellLook look;
    size_t length = LookLength(sent, &look.cut);
    look.text = Unquoted(sent != nullptr ? sent : "", length, !look.cut);
    TakeBold(look.text, look.bold);
    look.number = ReadsAsNumber(look.text);
    look.tone = ToneOf(look.text);
    look.align = look.number ? Align::Right : Align::Left;
    return look;
}

CellLook LookOfText(CONST_STRPTR sent, const TableLook &table, bool numberColumn)
{
    CellLook look;
    if (!table.tidy) {
        size_t length = LookLength(sent, &look.cut);
        look.text.assign(sent != nullptr ? sent : "", length);
        return look;
    }
    look = TidyCell(sent);
    if (numberColumn && IsNotAvailable(look.text))
        look.align = Align::Right;
    if (look.tone != Tone::None) // a rise is green unless the market shows it red
        look.tint = (look.tone == Tone::Rise) != table.swapTints ? Tint::Green : Tint::Red;
    return look;
}

// ---- a column of numbers

namespace {

const LONG NumberColumnRows = 64; // rows sampled: the column's first

struct ColumnSample {
    struct Object *list = nullptr;
    ULONG generation = 0;
    LONG rows = 0;
    std::vector<signed char> number; // per column: -1 not known yet, 0 no, 1 yes
};

ColumnSample Sample; // the list last asked about; a screen asks about one list

bool SampleColumn(struct Object *list, LONG column, LONG rows)
{
    std::vector<CONST_STRPTR> texts(static_cast<size_t>(column + 1), nullptr);
    bool numbers = false;
    for (LONG row = 0; row < rows; row++) {
        std::fill(texts.begin(), texts.end(), nullptr);
        if (NList_DisplayRow(list, row, texts.data(), column + 1) <= column)
            continue;
        CellLook look = TidyCell(texts[static_cast<size_t>(column)]);
        if (look.number)
            numbers = true;
        else if (!look.text.empty() && !IsNotAvailable(look.text))
            return false;
    }
    return numbers;
}

} // namespace

bool NumberColumn(struct Object *list, LONG column)
{
    if (list == nullptr || column < 0)
        return false;
    IPTR entries = 0;
    GetAttr(MUIA_NList_Entries, list, &entries);
    LONG rows = std::min<LONG>(static_cast<LONG>(entries), NumberColumnRows);
    ULONG generation = NList_Generation(list);
    if (Sample.list != list || Sample.generation != generation || Sample.rows != rows)
        Sample = {list, generation, rows, {}};
    if (static_cast<size_t>(column) >= Sample.number.size())
        Sample.number.resize(static_cast<size_t>(column) + 1, -1);
    signed char &known = Sample.number[static_cast<size_t>(column)];
    if (known < 0)
        known = SampleColumn(list, column, rows) ? 1 : 0;
    return known == 1;
}

// ---- the settings

const char TableCellsLabel[] = "Table cells:";
const char TidyChoice[] = "tidy";
const char AsSentChoice[] = "as sent";
const char SwapTintsLabel[] = "Rises red, falls green";

namespace {
const char CellsKey[] = "table.cells";  // "tidy" or "as sent"
const char TintsKey[] = "table.tints";  // "rise green" or "rise red"
const char RiseRed[] = "rise red", RiseGreen[] = "rise green";
} // namespace

TableLook TableLookFrom(const std::map<std::string, std::string> &values)
{
    TableLook look;
    auto cells = values.find(CellsKey);
    if (cells != values.end())
        look.tidy = cells->second != AsSentChoice;
    auto tints = values.find(TintsKey);
    if (tints != values.end())
        look.swapTints = tints->second == RiseRed;
    return look;
}

void PutTableLook(std::map<std::string, std::string> &values, const TableLook &look)
{
    values[CellsKey] = look.tidy ? TidyChoice : AsSentChoice;
    values[TintsKey] = look.swapTints ? RiseRed : RiseGreen;
}

TableLook LoadTableLook(const std::string &baseName) { return TableLookFrom(LoadViewSettings(baseName)); }

} // namespace platform::present
