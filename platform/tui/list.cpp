// The list in its frame: the title row, then as many entries as fit, the
// active one highlighted, and the position on the frame's lower edge. The
// display hook is asked only for the title and the rows on screen, and each
// cell is read only as far as its look reads (present::CellLookBytes), so a
// table of a million rows or with a huge cell costs no more than a
// screenful. Each cell shows as its look says (tidy or as sent, at the left
// or the right, bold stretches, rises and falls in colour). Columns are as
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

// Stretches of a cell's characters: start, length.
typedef std::vector<std::pair<size_t, size_t>> Spans;

// The cells of one row that can be on screen: columns from..from + cells.size() - 1.
struct Row {
    LONG from = 0;
    std::vector<std::wstring> cells;
    std::vector<present::CellLook> looks; // how each cell is shown, decided while its text is read
    std::vector<Spans> bold;              // each look's bold stretches, in characters of its cell
    const std::wstring &At(LONG column) const { return cells[static_cast<size_t>(column - from)]; }
    const present::CellLook &LookAt(LONG column) const { return looks[static_cast<size_t>(column - from)]; }
    const Spans &BoldAt(LONG column) const { return bold[static_cast<size_t>(column - from)]; }
};

// The look's bold stretches (bytes of its text) in characters of `shown`.
Spans BoldCharacters(const present::CellLook &look, const std::wstring &shown)
{
    Spans spans;
    for (const present::TextSpan &span : look.bold) {
        size_t start = Decode(look.text.substr(0, span.start).c_str(), CellReadMax).size();
        size_t length = Decode(look.text.substr(span.start, span.length).c_str(), CellReadMax).size();
        if (start < shown.size())
            spans.push_back({start, std::min(length, shown.size() - start)});
    }
    return spans;
}

// Only the columns from `from` up to `to` are read: those that can be on screen.
// `texts` is the hook's room for every column, kept from row to row. What
// is shown, and measured, is each cell's text as its look reads.
bool ReadRow(struct Object *list, LONG position, LONG columns, LONG from, LONG to, const present::TableLook &table,
             std::vector<CONST_STRPTR> &texts, Row &row)
{
    texts.assign(static_cast<size_t>(columns), nullptr);
    LONG got = NList_DisplayRow(list, position, texts.data(), columns);
    if (got < 0)
        return false;
    row.from = from;
    size_t shown = static_cast<size_t>(std::max<LONG>(std::min(to, columns) - from, 0));
    row.cells.assign(shown, std::wstring());
    row.looks.assign(shown, present::CellLook());
    row.bold.assign(shown, Spans());
    for (LONG c = from; c < to && c < columns && c < got; ++c) {
        size_t at = static_cast<size_t>(c - from);
        present::CellLook look =
            present::LookOfCell(list, position == MUIV_NList_Redraw_Title ? -1 : position, c, texts[c], table);
        row.cells[at] = Decode(look.text.c_str(), CellReadMax);
        row.bold[at] = BoldCharacters(look, row.cells[at]);
        look.text = std::string(); // kept once, in the cell
        look.bold = std::vector<present::TextSpan>();
        row.looks[at] = std::move(look);
    }
    return true;
}

// What one draw of a list shows: the rows on screen and their column widths.
struct Screenful {
    Rect in;                    // inside the frame
    LONG entries = 0, columns = 1, activeRow = -1;
    LONG lastColumn = 0;        // columns firstColumn..lastColumn - 1 can be on screen
    bool hasTitle = false, titled = false;
    Row title;
    std::vector<Row> rows;
    std::vector<int> widths;
    int lastNatural = 0; // the last column's width before it was stretched to the edge
    std::vector<present::ColumnLook> looks;
    present::TableLook table;
};

// Keeps the active entry in sight (when it is to be followed) and the first row and column in range.
void Follow(Peer &peer, const Screenful &shown)
{
    int rowsShown = peer.rowsShown;
    if (peer.follow && shown.activeRow >= 0) {
        if (shown.activeRow < peer.first)
            peer.first = shown.activeRow;
        else if (shown.activeRow >= peer.first + rowsShown)
            peer.first = shown.activeRow - rowsShown + 1;
    }
    peer.first = std::clamp<LONG>(peer.first, 0, std::max<LONG>(shown.entries - rowsShown, 0));
    peer.firstColumn = std::clamp<LONG>(peer.firstColumn, 0, shown.columns - 1);
}

void ReadScreenful(Peer &peer, Screenful &shown)
{
    struct Object *list = peer.object;
    // Every column takes a cell and a separator at least: no more than this many fit.
    shown.lastColumn = std::min<LONG>(shown.columns, peer.firstColumn + shown.in.w / 2 + 1);
    std::vector<CONST_STRPTR> texts;
    shown.titled = shown.hasTitle && ReadRow(list, MUIV_NList_Redraw_Title, shown.columns, peer.firstColumn,
                                             shown.lastColumn, shown.table, texts, shown.title);
    for (LONG i = 0; i < peer.rowsShown && peer.first + i < shown.entries; ++i) {
        Row row;
        if (!ReadRow(list, peer.first + i, shown.columns, peer.firstColumn, shown.lastColumn, shown.table, texts,
                     row))
            break;
        shown.rows.push_back(std::move(row));
    }
}

// Columns as wide as their widest text on screen; only a table too wide for
// the screen has its columns capped, and the last column then takes what is
// left up to the edge, as on the desktop.
void MeasureColumns(const Peer &peer, Screenful &shown)
{
    shown.widths.assign(static_cast<size_t>(shown.columns), 1);
    int natural = 0;
    for (LONG c = peer.firstColumn; c < shown.lastColumn; ++c) {
        int w = shown.titled ? TextWidth(shown.title.At(c)) : 1;
        for (const Row &row : shown.rows)
            w = std::max(w, TextWidth(row.At(c)));
        shown.widths[c] = std::max(w, 1);
        natural += shown.widths[c] + (c + 1 < shown.columns ? 1 : 0);
    }
    if (natural > shown.in.w)
        for (LONG c = peer.firstColumn; c < shown.lastColumn; ++c)
            shown.widths[c] = std::min(shown.widths[c], ColumnMax);
    shown.lastNatural = shown.widths[shown.columns - 1];
    if (shown.lastColumn == shown.columns) {
        int used = 0;
        for (LONG c = peer.firstColumn; c + 1 < shown.columns; ++c)
            used += shown.widths[c] + 1;
        shown.widths[shown.columns - 1] = std::max(shown.widths[shown.columns - 1], shown.in.w - used);
    }
}

// The find line: its label, then its text with the cursor in it, scrolled to keep the cursor in sight.
void DrawFindLine(TuiView &view, const Rect &r)
{
    const std::wstring label = L"Find: ";
    Fill(r.y, r.x, r.w, Style(Look::FieldActive));
    Put(r.y, r.x, r.w, label, Style(Look::FieldActive) | A_BOLD);
    int room = std::max(r.w - TextWidth(label) - 1, 1);
    const std::wstring &text = view.find.text;
    size_t from = StartShowing(text, view.find.cursor, room);
    int x = r.x + TextWidth(label);
    Put(r.y, x, room, text.substr(from), Style(Look::FieldActive));
    PlaceCursor(r.y, x + TextWidth(text.substr(from, view.find.cursor - from)));
}

// A cell's text from column x within `room`, its bold stretches in bold.
void PutCell(int y, int x, int room, const std::wstring &text, const Spans &bold, unsigned attr)
{
    size_t at = 0;
    auto put = [&](size_t end, unsigned with) {
        if (end > at && room > 0) {
            int used = Put(y, x, room, text.substr(at, end - at), with);
            x += used;
            room -= used;
        }
        at = end;
    };
    for (const auto &[start, length] : bold) {
        put(start, attr);
        put(start + length, attr | A_BOLD);
    }
    put(text.size(), attr);
}

// One row across the list, each cell as the presentation layer says it is
// shown; `tinted` when its rises and falls may show their colour (not the
// cursor's row, whose own colours they would fight).
void DrawRow(const Peer &peer, const Screenful &shown, int y, const Row &row, unsigned look, bool tinted)
{
    const Rect &in = shown.in;
    Fill(y, in.x, in.w, look);
    int x = in.x;
    for (LONG c = peer.firstColumn; c < shown.lastColumn && x < in.x + in.w; ++c) {
        int room = std::min(shown.widths[c], in.x + in.w - x);
        const std::wstring &text = row.At(c);
        const present::CellLook &cell = row.LookAt(c);
        // The last column, stretched to the edge, aligns within its own width:
        // a number stays under its title.
        int aligned = c + 1 == shown.columns ? std::min(room, shown.lastNatural) : room;
        int inset = cell.align == present::Align::Right    ? std::max(aligned - TextWidth(text), 0)
                    : cell.align == present::Align::Centre ? std::max((aligned - TextWidth(text)) / 2, 0)
                                                           : 0;
        unsigned attr = !tinted || cell.tint == present::Tint::None ? look
                        : cell.tint == present::Tint::Green        ? Style(Look::ListRise)
                                                                   : Style(Look::ListFall);
        // A changed cell in reverse video until the next refresh, so that the change catches the eye.
        // One that holds what the find line looks for underlined.
        attr = (cell.changed ? attr ^ A_REVERSE : attr) | (cell.found ? A_UNDERLINE | A_BOLD : 0);
        PutCell(y, x + inset, room - inset, text, row.BoldAt(c), attr);
        x += shown.widths[c];
        if (c + 1 < shown.columns && x < in.x + in.w) {
            Put(y, x, 1, shown.looks[c].bar ? L"\x2502" : L" ", look);
            x += 1;
        }
    }
}

// The position on the lower edge of the frame.
void DrawPosition(const Peer &peer, const Screenful &shown, bool active)
{
    const Rect &r = peer.rect;
    wchar_t where[64];
    if (shown.entries == 0)
        swprintf(where, 64, L" empty ");
    else if (shown.activeRow >= 0)
        swprintf(where, 64, L" %ld/%ld ", static_cast<long>(shown.activeRow + 1), static_cast<long>(shown.entries));
    else
        swprintf(where, 64, L" %ld-%ld of %ld ", static_cast<long>(peer.first + 1),
                 static_cast<long>(std::min<LONG>(peer.first + peer.rowsShown, shown.entries)),
                 static_cast<long>(shown.entries));
    std::wstring text = where;
    if (peer.firstColumn > 0)
        text = L" <" + std::to_wstring(peer.firstColumn) + L" cols" + text;
    int width = TextWidth(text);
    if (width + 2 < r.w)
        Put(r.y + r.h - 1, r.x + r.w - 1 - width, width, text, Style(active ? Look::FrameActive : Look::Frame));
}

} // namespace

void DrawList(TuiView &view, Peer &peer, bool active)
{
    struct Object *list = peer.object;
    const Rect &r = peer.rect;
    Frame(r, Style(active ? Look::FrameActive : Look::Frame));
    Screenful shown;
    shown.in = {r.y + 1, r.x + 1, std::max(r.h - 2, 0), std::max(r.w - 2, 0)};
    bool finding = view.find.open && view.find.list == list && shown.in.h > 1;
    if (finding)
        shown.in.h--; // the find line takes the list's last row
    if (shown.in.h <= 0 || shown.in.w <= 0)
        return;
    shown.entries = static_cast<LONG>(Attr(list, MUIA_NList_Entries));
    shown.columns = std::max<LONG>(static_cast<LONG>(Attr(list, MUIA_NList_Columns)), 1);
    shown.activeRow = static_cast<LONG>(static_cast<SIPTR>(Attr(list, MUIA_NList_Active)));
    shown.hasTitle = Attr(list, MUIA_NList_Title) != 0;
    peer.rowsShown = std::max(shown.in.h - (shown.hasTitle ? 1 : 0), 1);
    shown.table = view.TableLook();
    Follow(peer, shown);
    if (peer.first != peer.reportedFirst) { // scrolled: the model keeps where (a refresh puts it back)
        peer.reportedFirst = peer.first;
        InputFrom own(&view);
        Input_ListScroll(list, peer.first);
    }
    ReadScreenful(peer, shown);
    MeasureColumns(peer, shown);
    shown.looks = present::ColumnLooks(list, shown.columns);
    int y = shown.in.y;
    if (shown.hasTitle) {
        if (shown.titled)
            DrawRow(peer, shown, y, shown.title, Style(Look::ListTitle), false);
        ++y;
    }
    for (size_t i = 0; i < shown.rows.size(); ++i) {
        LONG position = peer.first + static_cast<LONG>(i);
        bool cursor = position == shown.activeRow;
        DrawRow(peer, shown, y + static_cast<int>(i), shown.rows[i], Style(cursor ? Look::ListActive : Look::ListRow),
                !cursor);
    }
    DrawPosition(peer, shown, active);
    if (finding)
        DrawFindLine(view, {shown.in.y + shown.in.h, shown.in.x, 1, shown.in.w});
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

} // namespace platform::tui
