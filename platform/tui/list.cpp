// The list in its frame: the title row, then as many entries as fit, the
// active one highlighted, and the position on the frame's lower edge. The
// display hook is asked only for the title and the rows on screen, and each
// cell is read only as far as its column can show, so a table of a million
// rows or with a huge cell costs no more than a screenful. Columns are as
// wide as their widest text among those rows (capped); a cell's bytes are
// UTF-8 where they form it, as the desktop view reads them, and Latin-1
// otherwise. Left and Right scroll by whole columns.
#include "tuiview.h"

#include <mui/NList_mcc.h>
#include <platform/inspect.h>

#include <curses.h>

#include <algorithm>
#include <cstring>

namespace platform::tui {

namespace {

const int ColumnMax = 40;         // one long cell must not push the others off screen
const size_t CellReadMax = 256;   // bytes of a cell read for the screen

// The cells of one row that can be on screen: columns from..from + cells.size() - 1.
struct Row {
    LONG from = 0;
    std::vector<std::wstring> cells;
    const std::wstring &At(LONG column) const { return cells[static_cast<size_t>(column - from)]; }
};

// Only the columns from `from` up to `to` are read: those that can be on screen.
// `texts` is the hook's room for every column, kept from row to row.
bool ReadRow(struct Object *list, LONG position, LONG columns, LONG from, LONG to, std::vector<CONST_STRPTR> &texts,
             Row &row)
{
    texts.assign(static_cast<size_t>(columns), nullptr);
    LONG got = NList_DisplayRow(list, position, texts.data(), columns);
    if (got < 0)
        return false;
    row.from = from;
    row.cells.assign(static_cast<size_t>(std::max<LONG>(std::min(to, columns) - from, 0)), std::wstring());
    for (LONG c = from; c < to && c < columns; ++c)
        if (c < got)
            row.cells[static_cast<size_t>(c - from)] = Decode(texts[c], CellReadMax);
    return true;
}

std::vector<bool> Bars(struct Object *list, LONG columns)
{
    std::vector<bool> bars(static_cast<size_t>(columns), false);
    std::string format = TextAttr(list, MUIA_NList_Format) ? TextAttr(list, MUIA_NList_Format) : "";
    size_t start = 0;
    for (LONG c = 0; c < columns && start <= format.size(); ++c) {
        size_t end = format.find(',', start);
        std::string item = format.substr(start, end == std::string::npos ? std::string::npos : end - start);
        for (char &ch : item)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        bars[c] = item.find("BAR") != std::string::npos;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return bars;
}

} // namespace

void DrawList(TuiView &view, Peer &peer, bool active)
{
    struct Object *list = peer.object;
    const Rect &r = peer.rect;
    Frame(r, Style(active ? Look::FrameActive : Look::Frame));
    Rect in = {r.y + 1, r.x + 1, std::max(r.h - 2, 0), std::max(r.w - 2, 0)};
    if (in.h <= 0 || in.w <= 0)
        return;
    LONG entries = static_cast<LONG>(Attr(list, MUIA_NList_Entries));
    LONG columns = std::max<LONG>(static_cast<LONG>(Attr(list, MUIA_NList_Columns)), 1);
    LONG activeRow = static_cast<LONG>(static_cast<SIPTR>(Attr(list, MUIA_NList_Active)));
    bool hasTitle = Attr(list, MUIA_NList_Title) != 0;
    int rowsShown = std::max(in.h - (hasTitle ? 1 : 0), 1);
    peer.rowsShown = rowsShown;
    if (peer.follow && activeRow >= 0) {
        if (activeRow < peer.first)
            peer.first = activeRow;
        else if (activeRow >= peer.first + rowsShown)
            peer.first = activeRow - rowsShown + 1;
    }
    peer.first = std::clamp<LONG>(peer.first, 0, std::max<LONG>(entries - rowsShown, 0));
    peer.firstColumn = std::clamp<LONG>(peer.firstColumn, 0, columns - 1);

    // Every column takes a cell and a separator at least: no more than this many fit.
    LONG lastColumn = std::min<LONG>(columns, peer.firstColumn + in.w / 2 + 1);
    std::vector<CONST_STRPTR> texts;
    Row title;
    bool titled = hasTitle && ReadRow(list, MUIV_NList_Redraw_Title, columns, peer.firstColumn, lastColumn, texts, title);
    std::vector<Row> rows;
    for (LONG i = 0; i < rowsShown && peer.first + i < entries; ++i) {
        Row row;
        if (!ReadRow(list, peer.first + i, columns, peer.firstColumn, lastColumn, texts, row))
            break;
        rows.push_back(std::move(row));
    }
    std::vector<int> widths(static_cast<size_t>(columns), 1);
    int natural = 0;
    for (LONG c = peer.firstColumn; c < lastColumn; ++c) {
        int w = titled ? TextWidth(title.At(c)) : 1;
        for (const Row &row : rows)
            w = std::max(w, TextWidth(row.At(c)));
        widths[c] = std::max(w, 1);
        natural += widths[c] + (c + 1 < columns ? 1 : 0);
    }
    // Only a table too wide for the screen has its columns capped; the last
    // column then takes what is left up to the edge, as on the desktop.
    if (natural > in.w)
        for (LONG c = peer.firstColumn; c < lastColumn; ++c)
            widths[c] = std::min(widths[c], ColumnMax);
    if (lastColumn == columns) {
        int used = 0;
        for (LONG c = peer.firstColumn; c + 1 < columns; ++c)
            used += widths[c] + 1;
        widths[columns - 1] = std::max(widths[columns - 1], in.w - used);
    }
    std::vector<bool> bars = Bars(list, columns);

    auto drawRow = [&](int y, const Row &row, unsigned look) {
        Fill(y, in.x, in.w, look);
        int x = in.x;
        for (LONG c = peer.firstColumn; c < lastColumn && x < in.x + in.w; ++c) {
            int room = std::min(widths[c], in.x + in.w - x);
            Put(y, x, room, row.At(c), look);
            x += widths[c];
            if (c + 1 < columns && x < in.x + in.w) {
                Put(y, x, 1, bars[c] ? L"\x2502" : L" ", look);
                x += 1;
            }
        }
    };
    int y = in.y;
    if (hasTitle) {
        if (titled)
            drawRow(y, title, Style(Look::ListTitle));
        ++y;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        LONG position = peer.first + static_cast<LONG>(i);
        drawRow(y + static_cast<int>(i), rows[i], Style(position == activeRow ? Look::ListActive : Look::ListRow));
    }
    // The position on the lower edge of the frame.
    wchar_t where[64];
    if (entries == 0)
        swprintf(where, 64, L" empty ");
    else if (activeRow >= 0)
        swprintf(where, 64, L" %ld/%ld ", static_cast<long>(activeRow + 1), static_cast<long>(entries));
    else
        swprintf(where, 64, L" %ld-%ld of %ld ", static_cast<long>(peer.first + 1),
                 static_cast<long>(std::min<LONG>(peer.first + rowsShown, entries)), static_cast<long>(entries));
    std::wstring text = where;
    if (peer.firstColumn > 0)
        text = L" <" + std::to_wstring(peer.firstColumn) + L" cols" + text;
    int width = TextWidth(text);
    if (width + 2 < r.w)
        Put(r.y + r.h - 1, r.x + r.w - 1 - width, width, text, Style(active ? Look::FrameActive : Look::Frame));
    (void)view;
}

LONG ListRowAt(TuiView &, Peer &peer, int y)
{
    const Rect &r = peer.rect;
    bool hasTitle = Attr(peer.object, MUIA_NList_Title) != 0;
    int top = r.y + 1 + (hasTitle ? 1 : 0);
    if (y < top || y >= r.y + r.h - 1)
        return -1;
    LONG position = peer.first + (y - top);
    return position < static_cast<LONG>(Attr(peer.object, MUIA_NList_Entries)) ? position : -1;
}

LONG ListMove(TuiView &view, struct Object *list, int key)
{
    Peer &peer = view.PeerOf(list);
    LONG entries = static_cast<LONG>(Attr(list, MUIA_NList_Entries));
    LONG active = static_cast<LONG>(static_cast<SIPTR>(Attr(list, MUIA_NList_Active)));
    LONG page = std::max(peer.rowsShown - 1, 1);
    if (entries <= 0)
        return MUIV_NList_Active_Off;
    LONG next = active;
    switch (key) {
    case KEY_UP: next = active < 0 ? 0 : active - 1; break;
    case KEY_DOWN: next = active < 0 ? 0 : active + 1; break;
    case KEY_PPAGE: next = active < 0 ? 0 : active - page; break;
    case KEY_NPAGE: next = active < 0 ? std::min(page, entries - 1) : active + page; break;
    case KEY_HOME: next = 0; break;
    case KEY_END: next = entries - 1; break;
    default: break;
    }
    return std::clamp<LONG>(next, 0, entries - 1);
}

} // namespace platform::tui
