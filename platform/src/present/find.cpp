// Finding a row, as both views' find lines do: a cell holds the text when it
// contains it with ASCII letters in either case, the double quotes that
// enclose a whole cell left out; FindRow goes through the list's entries
// from a row, round the end once, reading each row's texts through the
// display hook (the model's texts, as the list shows them). The text each
// list's find line holds is kept here, so that the cells that match in the
// rows shown are marked (list.cpp). Also the tab-separated text of a row.
#include "attr.h"

#include <libraries/mui.h>
#include <mui/NList_mcc.h>
#include <platform/inspect.h>
#include <platform/present.h>

#include <cstring>
#include <map>

namespace platform::present {

namespace {

std::map<struct Object *, std::string> FindTexts; // by list, lowered; none while closed

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(const std::string &text)
{
    std::string lowered = text;
    for (char &c : lowered)
        c = Lower(c);
    return lowered;
}

// `lowered` is already in lower case. The cell's length comes first (a fast
// pass of the C library's), then one comparison a byte finds where a match may
// start: for a letter, the byte with its case bit set is the letter itself.
bool HoldsLowered(CONST_STRPTR cell, const std::string &lowered)
{
    if (!cell || lowered.empty())
        return false;
    size_t length = std::strlen(cell);
    const char *begin = cell, *end = cell + length;
    if (length >= 2 && cell[0] == '"' && cell[length - 1] == '"') {
        ++begin;
        --end;
    }
    const size_t wanted = lowered.size();
    if (static_cast<size_t>(end - begin) < wanted)
        return false;
    const unsigned char first = static_cast<unsigned char>(lowered[0]);
    const bool letter = first >= 'a' && first <= 'z';
    const unsigned char fold = letter ? 0x20 : 0;
    const char *last = end - wanted;
    for (const char *at = begin; at <= last; ++at) {
        if ((static_cast<unsigned char>(*at) | fold) != first)
            continue;
        size_t i = 1;
        while (i < wanted && Lower(at[i]) == lowered[i])
            ++i;
        if (i == wanted)
            return true;
    }
    return false;
}

} // namespace

bool CellHolds(CONST_STRPTR cell, const std::string &text) { return HoldsLowered(cell, Lowered(text)); }

FindResult FindRow(struct Object *list, const std::string &text, LONG from, int step)
{
    FindResult result;
    LONG entries = static_cast<LONG>(Attr(list, MUIA_NList_Entries));
    LONG columns = std::max<LONG>(static_cast<LONG>(Attr(list, MUIA_NList_Columns)), 1);
    if (entries <= 0 || text.empty())
        return result;
    std::string lowered = Lowered(text);
    LONG direction = step < 0 ? -1 : 1;
    LONG start = from < 0 ? (step < 0 ? entries - 1 : 0) : from + step;
    std::vector<CONST_STRPTR> texts(static_cast<size_t>(columns));
    for (LONG i = 0; i < entries; ++i) {
        LONG at = start + direction * i;
        bool wrapped = at >= entries || at < 0;
        at = ((at % entries) + entries) % entries;
        LONG got = NList_DisplayRow(list, at, texts.data(), columns);
        for (LONG c = 0; c < got && c < columns; ++c)
            if (HoldsLowered(texts[static_cast<size_t>(c)], lowered)) {
                result.position = at;
                result.wrapped = wrapped;
                return result;
            }
    }
    return result;
}

std::string FindNote(const FindResult &result, const std::string &text, int step)
{
    if (text.empty())
        return std::string();
    if (result.position < 0)
        return "No row holds \"" + text + "\"";
    if (result.wrapped)
        return step < 0 ? "Found from the bottom again" : "Found from the top again";
    return std::string();
}

void SetFindText(struct Object *list, const std::string &text)
{
    if (text.empty())
        FindTexts.erase(list);
    else
        FindTexts[list] = Lowered(text);
}

bool CellFound(struct Object *list, CONST_STRPTR text)
{
    auto found = FindTexts.find(list);
    return found != FindTexts.end() && HoldsLowered(text, found->second);
}

std::string RowText(struct Object *list, LONG position)
{
    LONG columns = std::max<LONG>(static_cast<LONG>(Attr(list, MUIA_NList_Columns)), 1);
    std::vector<CONST_STRPTR> texts(static_cast<size_t>(columns));
    LONG got = NList_DisplayRow(list, position, texts.data(), columns);
    std::string row;
    for (LONG c = 0; c < got && c < columns; ++c) {
        if (c > 0)
            row += '\t';
        row += texts[static_cast<size_t>(c)] ? texts[static_cast<size_t>(c)] : "";
    }
    return row;
}

} // namespace platform::present
