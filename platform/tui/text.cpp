// Texts on the terminal: decoding (UTF-8 where the bytes form it, as the
// desktop view reads them, and every other byte above 127 as Latin-1),
// and the few drawing calls everything else uses:
// Put (a text cut to a width), Fill, Frame, and the looks of the screen's
// parts with colours on or off.
#include "tuiview.h"

#include <libraries/mui.h>

#include <curses.h>

#include <algorithm>
#include <cwchar>

namespace platform::tui {

namespace {

// A character that cannot be shown (a control character) takes one cell as this.
const wchar_t Unshowable = L'?';

enum Pair : short { PairMenu = 1, PairField, PairFieldActive, PairButton, PairActive, PairFrame,
                    PairStatus, PairError, PairBox, PairChosen, PairBusy, PairChart, PairRise, PairFall };

bool ColoursOn = false;

unsigned Pen(short pair, unsigned attr) { return ColoursOn ? (COLOR_PAIR(pair) | attr) : attr; }

} // namespace

IPTR Attr(struct Object *object, ULONG attribute)
{
    IPTR value = 0;
    if (object)
        GetAttr(attribute, object, &value);
    return value;
}

CONST_STRPTR TextAttr(struct Object *object, ULONG attribute)
{
    return reinterpret_cast<CONST_STRPTR>(Attr(object, attribute));
}

// UTF-8 where the bytes form it; any other byte above 127 as Latin-1, one
// character per byte. Reads at most `limit` bytes, never past a NUL.
std::wstring Decode(const char *text, size_t limit)
{
    std::wstring out;
    if (!text)
        return out;
    const unsigned char *at = reinterpret_cast<const unsigned char *>(text);
    size_t i = 0;
    while (i < limit && at[i]) {
        unsigned c = at[i];
        int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        unsigned code = more == 0 ? c : more == 1 ? (c & 0x1F) : more == 2 ? (c & 0x0F) : (c & 0x07);
        bool good = more >= 0 && i + static_cast<size_t>(more) < limit;
        for (int k = 1; good && k <= more; ++k) {
            if ((at[i + k] & 0xC0) != 0x80)
                good = false;
            else
                code = (code << 6) | (at[i + k] & 0x3F);
        }
        // Overlong forms and surrogates are no UTF-8 either.
        static const unsigned Least[] = {0, 0x80, 0x800, 0x10000};
        if (good && (code < Least[more] || (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF))
            good = false;
        if (!good) {
            out += static_cast<wchar_t>(c);
            ++i;
            continue;
        }
        out += static_cast<wchar_t>(code);
        i += static_cast<size_t>(more) + 1;
    }
    return out;
}

std::wstring FromUtf8(const char *text) { return Decode(text, static_cast<size_t>(-1)); }

std::string ToUtf8(const std::wstring &text)
{
    std::string out;
    for (wchar_t wc : text) {
        unsigned c = static_cast<unsigned>(wc);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

static int CellWidth(wchar_t c)
{
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return 1; // shown as Unshowable
    int w = wcwidth(c);
    return w < 0 ? 1 : w;
}

int TextWidth(const std::wstring &text)
{
    int width = 0;
    for (wchar_t c : text)
        width += CellWidth(c);
    return width;
}

// Walks back from the cursor, so a long text costs no more than the room.
size_t StartShowing(const std::wstring &text, size_t cursor, int room)
{
    size_t start = std::min(cursor, text.size());
    int width = 0;
    while (start > 0 && width + CellWidth(text[start - 1]) < room)
        width += CellWidth(text[--start]);
    return start;
}

int Put(int y, int x, int width, const std::wstring &text, unsigned attr)
{
    if (width <= 0 || y < 0 || y >= LINES)
        return 0;
    int used = 0;
    for (wchar_t c : text) {
        if (c < 0x20 || (c >= 0x7F && c < 0xA0))
            c = Unshowable;
        int w = CellWidth(c);
        if (w == 0)
            continue; // a combining mark: left out rather than stacked on a neighbour
        if (used + w > width || x + used + w > COLS)
            break;
        wchar_t one[2] = {c, 0};
        cchar_t cell;
        setcchar(&cell, one, attr, static_cast<short>(PAIR_NUMBER(attr)), nullptr);
        mvadd_wch(y, x + used, &cell);
        used += w;
    }
    return used;
}

void Fill(int y, int x, int width, unsigned attr)
{
    if (y < 0 || y >= LINES)
        return;
    for (int i = 0; i < width && x + i < COLS; ++i) {
        if (x + i < 0)
            continue;
        cchar_t cell;
        wchar_t blank[2] = {L' ', 0};
        setcchar(&cell, blank, attr, static_cast<short>(PAIR_NUMBER(attr)), nullptr);
        mvadd_wch(y, x + i, &cell);
    }
}

// Lines are drawn with Unicode's box characters, as the screen is UTF-8.
void Frame(const Rect &r, unsigned attr)
{
    if (r.w < 2 || r.h < 2)
        return;
    std::wstring across(static_cast<size_t>(r.w - 2), L'\x2500');
    Put(r.y, r.x, r.w, L"\x250c" + across + L"\x2510", attr);
    Put(r.y + r.h - 1, r.x, r.w, L"\x2514" + across + L"\x2518", attr);
    for (int y = r.y + 1; y < r.y + r.h - 1; ++y) {
        Put(y, r.x, 1, L"\x2502", attr);
        Put(y, r.x + r.w - 1, 1, L"\x2502", attr);
    }
}

void Rule(int y, int x, int w, unsigned attr)
{
    if (w >= 2)
        Put(y, x, w, L"\x251c" + std::wstring(static_cast<size_t>(w - 2), L'\x2500') + L"\x2524", attr);
}

void SetUpLooks(bool colours)
{
    ColoursOn = colours && has_colors();
    if (!ColoursOn)
        return;
    init_pair(PairMenu, COLOR_BLACK, COLOR_CYAN);
    init_pair(PairChosen, COLOR_WHITE, COLOR_BLUE);
    init_pair(PairField, COLOR_BLACK, COLOR_WHITE);
    init_pair(PairFieldActive, COLOR_BLACK, COLOR_YELLOW);
    init_pair(PairButton, COLOR_BLACK, COLOR_WHITE);
    init_pair(PairActive, COLOR_WHITE, COLOR_BLUE);
    init_pair(PairFrame, COLOR_CYAN, -1);
    init_pair(PairStatus, COLOR_BLACK, COLOR_CYAN);
    init_pair(PairError, COLOR_WHITE, COLOR_RED);
    init_pair(PairBox, -1, -1);
    init_pair(PairBusy, COLOR_BLACK, COLOR_YELLOW);
    init_pair(PairChart, COLOR_GREEN, -1);
    init_pair(PairRise, COLOR_GREEN, -1);
    init_pair(PairFall, COLOR_RED, -1);
}

// Without colours, attributes alone tell the parts apart.
static unsigned Mono(unsigned attr) { return ColoursOn ? A_NORMAL : attr; }

// Titles keep the terminal's own colours, with or without colours on.
static unsigned Emphasized(const present::Emphasis &emphasis)
{
    return (emphasis.bold ? A_BOLD : 0) | (emphasis.underline ? A_UNDERLINE : 0) | (emphasis.reverse ? A_REVERSE : 0);
}

unsigned Style(Look look)
{
    switch (look) {
    case Look::Plain: return A_NORMAL;
    case Look::MenuBar: return Pen(PairMenu, Mono(A_REVERSE));
    case Look::MenuItem: return Pen(PairMenu, A_NORMAL);
    case Look::MenuChosen: return Pen(PairChosen, Mono(A_REVERSE) | A_BOLD);
    case Look::Title: return Emphasized(present::WindowTitleEmphasis);
    case Look::Field: return Pen(PairField, Mono(A_UNDERLINE));
    case Look::FieldActive: return Pen(PairFieldActive, Mono(A_UNDERLINE | A_BOLD));
    case Look::Button: return Pen(PairButton, A_NORMAL);
    case Look::ButtonActive: return Pen(PairActive, Mono(A_REVERSE) | A_BOLD);
    case Look::ListTitle: return Emphasized(present::ListTitleEmphasis);
    case Look::ListRow: return A_NORMAL;
    case Look::ListActive: return Pen(PairActive, Mono(A_REVERSE) | A_BOLD);
    case Look::Frame: return Pen(PairFrame, A_NORMAL);
    case Look::FrameActive: return Pen(PairFrame, A_BOLD);
    case Look::Status: return Pen(PairStatus, Mono(A_REVERSE));
    case Look::StatusError: return Pen(PairError, Mono(A_REVERSE) | A_BOLD);
    case Look::StatusBusy: return Pen(PairBusy, Mono(A_REVERSE) | A_BOLD);
    case Look::Box: return Pen(PairBox, A_NORMAL);
    case Look::Chart: return Pen(PairChart, A_BOLD);
    // Without colours the sign alone tells a rise from a fall.
    case Look::ListRise: return Pen(PairRise, A_NORMAL);
    case Look::ListFall: return Pen(PairFall, A_NORMAL);
    }
    return A_NORMAL;
}

} // namespace platform::tui
