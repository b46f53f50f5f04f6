// Layout on the terminal's grid of cells, with the desktop view's rules:
// a group stacks its children (rows, or one row with MUIA_Group_Horiz) or sets
// them in columns (MUIA_Group_Columns); fields and lists take the room that
// is left over, shared by MUIA_Weight (labels weigh 0 and never grow); in a
// MUIA_Group_SameSize row every child gets the same width. Hidden objects
// take no room. Measure gives an object's smallest size, Place hands out a
// rectangle and remembers it in the object's Peer for drawing and clicks.
#include "tuiview.h"

#include <libraries/mui.h>
#include <mui/BetterString_mcc.h>
#include <mui/NList_mcc.h>
#include <platform/inspect.h>

#include <curses.h>

#include <algorithm>
#include <cstring>

namespace platform::tui {

namespace {

const int FieldMinWidth = 10;
const int ListMinWidth = 12;
const int ListMinHeight = 4; // frame, title row, one entry, frame
const int Gap = 1;           // between the children of a row, and between columns
const int BoxMinWidth = 50;

std::vector<struct Object *> VisibleChildren(struct Object *group)
{
    std::vector<struct Object *> out;
    for (LONG i = 0; i < Platform_ChildCount(group); ++i) {
        struct Object *child = Platform_Child(group, i);
        if (child && !Hidden(child))
            out.push_back(child);
    }
    return out;
}

LONG WeightOf(struct Object *object)
{
    IPTR weight = 100;
    if (!GetAttr(MUIA_Weight, object, &weight))
        return 100;
    return static_cast<LONG>(static_cast<SIPTR>(weight));
}

// Sizes for children along one direction: their smallest sizes, then what is
// left shared among those that grow by weight; too little room shrinks all alike.
std::vector<int> Share(const std::vector<int> &mins, const std::vector<bool> &grows,
                       const std::vector<LONG> &weights, int room, const std::vector<bool> *fills = nullptr)
{
    size_t n = mins.size();
    std::vector<int> sizes(mins);
    long total = 0;
    for (int m : mins)
        total += m;
    if (n == 0)
        return sizes;
    if (total > room) {
        long given = 0;
        for (size_t i = 0; i < n; ++i) {
            sizes[i] = total > 0 ? static_cast<int>(static_cast<long>(mins[i]) * std::max(room, 0) / total) : 0;
            given += sizes[i];
        }
        for (size_t i = 0; given < room && i < n; ++i, ++given)
            sizes[i]++;
        return sizes;
    }
    long extra = room - total, weightSum = 0;
    size_t growers = 0;
    for (size_t i = 0; i < n; ++i)
        if (grows[i]) {
            weightSum += std::max<LONG>(weights[i], 0);
            ++growers;
        }
    // Nothing grows: what only fills (a button) takes the room, as the desktop's buttons do.
    std::vector<bool> takers = grows;
    if (growers == 0 && fills)
        for (size_t i = 0; i < n; ++i)
            if ((*fills)[i]) {
                takers[i] = true;
                weightSum += std::max<LONG>(weights[i], 0);
                ++growers;
            }
    if (growers == 0)
        return sizes;
    long handed = 0;
    size_t last = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!takers[i])
            continue;
        long part = weightSum > 0 ? extra * std::max<LONG>(weights[i], 0) / weightSum
                                  : extra / static_cast<long>(growers);
        sizes[i] += static_cast<int>(part);
        handed += part;
        last = i;
    }
    sizes[last] += static_cast<int>(extra - handed);
    return sizes;
}

bool IsClass(struct Object *object, const char *name)
{
    CONST_STRPTR cls = Platform_ClassName(object);
    return cls && std::strcmp(cls, name) == 0;
}

struct Grid {
    LONG columns = 1, rows = 1;
    bool byColumns = true;
};

Grid GridOf(struct Object *group, size_t count)
{
    Grid grid;
    LONG columns = static_cast<LONG>(Attr(group, MUIA_Group_Columns));
    LONG rows = static_cast<LONG>(Attr(group, MUIA_Group_Rows));
    LONG n = static_cast<LONG>(count);
    if (columns > 1) {
        grid.columns = columns;
        grid.rows = (n + columns - 1) / columns;
    } else {
        grid.byColumns = false;
        grid.rows = rows;
        grid.columns = (n + rows - 1) / rows;
    }
    return grid;
}

void CellOf(const Grid &grid, size_t index, LONG &row, LONG &column)
{
    LONG at = static_cast<LONG>(index);
    if (grid.byColumns) {
        row = at / grid.columns;
        column = at % grid.columns;
    } else {
        row = at % grid.rows;
        column = at / grid.rows;
    }
}

bool IsGrid(struct Object *group)
{
    return static_cast<LONG>(Attr(group, MUIA_Group_Columns)) > 1 || static_cast<LONG>(Attr(group, MUIA_Group_Rows)) > 1;
}

// The smallest width of each column of a grid group. Grids stacked as the
// only children of a column group are rows of one form, as on the desktop:
// they share their column widths, so their fields start and end alike.
std::vector<int> ColumnWidths(TuiView &view, struct Object *group)
{
    std::vector<struct Object *> grids{group};
    struct Object *parent = Platform_Parent(group);
    if (parent && !IsGrid(parent) && !Attr(parent, MUIA_Group_Horiz)) {
        std::vector<struct Object *> siblings = VisibleChildren(parent);
        bool form = siblings.size() > 1;
        for (struct Object *sibling : siblings)
            form = form && view.PeerOf(sibling).kind == PeerKind::Group && IsGrid(sibling) &&
                   Attr(sibling, MUIA_Group_Columns) == Attr(group, MUIA_Group_Columns);
        if (form)
            grids = siblings;
    }
    std::vector<int> widths;
    for (struct Object *grid : grids) {
        std::vector<struct Object *> children = VisibleChildren(grid);
        Grid shape = GridOf(grid, children.size());
        widths.resize(std::max(widths.size(), static_cast<size_t>(shape.columns)), 0);
        for (size_t i = 0; i < children.size(); ++i) {
            LONG r, c;
            CellOf(shape, i, r, c);
            widths[c] = std::max(widths[c], Measure(view, children[i]).w);
        }
    }
    return widths;
}

Size MeasureGroup(TuiView &view, struct Object *group)
{
    Size size;
    std::vector<struct Object *> children = VisibleChildren(group);
    std::vector<Size> sizes;
    for (struct Object *child : children)
        sizes.push_back(Measure(view, child));
    for (const Size &s : sizes) {
        size.growX = size.growX || s.growX;
        size.growY = size.growY || s.growY;
        size.fillX = size.fillX || s.fillX;
    }
    if (!children.empty() && IsGrid(group)) {
        Grid grid = GridOf(group, children.size());
        std::vector<int> widths = ColumnWidths(view, group), heights(static_cast<size_t>(grid.rows), 0);
        for (size_t i = 0; i < children.size(); ++i) {
            LONG r, c;
            CellOf(grid, i, r, c);
            heights[r] = std::max(heights[r], sizes[i].h);
        }
        for (int w : widths)
            size.w += w;
        size.w += Gap * (grid.columns - 1);
        for (int h : heights)
            size.h += h;
    } else if (Attr(group, MUIA_Group_Horiz)) {
        bool same = Attr(group, MUIA_Group_SameSize) != 0;
        int widest = 0;
        for (const Size &s : sizes) {
            size.w += s.w;
            widest = std::max(widest, s.w);
            size.h = std::max(size.h, s.h);
        }
        if (same)
            size.w = widest * static_cast<int>(sizes.size());
        if (!sizes.empty())
            size.w += Gap * static_cast<int>(sizes.size() - 1);
    } else {
        for (const Size &s : sizes) {
            size.w = std::max(size.w, s.w);
            size.h += s.h;
        }
    }
    if (Attr(group, MUIA_Frame) != MUIV_Frame_None) {
        size.w += 2;
        size.h += 2;
    }
    return size;
}

void PlaceGroup(TuiView &view, struct Object *group, Rect inner)
{
    std::vector<struct Object *> children = VisibleChildren(group);
    if (children.empty())
        return;
    std::vector<Size> sizes;
    for (struct Object *child : children)
        sizes.push_back(Measure(view, child));
    size_t n = children.size();
    if (IsGrid(group)) {
        Grid grid = GridOf(group, n);
        std::vector<int> widths = ColumnWidths(view, group), heights(static_cast<size_t>(grid.rows), 0);
        std::vector<bool> growX(widths.size(), false), growY(heights.size(), false);
        for (size_t i = 0; i < n; ++i) {
            LONG r, c;
            CellOf(grid, i, r, c);
            heights[r] = std::max(heights[r], sizes[i].h);
            growX[c] = growX[c] || sizes[i].growX;
            growY[r] = growY[r] || sizes[i].growY;
        }
        std::vector<int> ws = Share(widths, growX, std::vector<LONG>(widths.size(), 100),
                                    inner.w - Gap * (grid.columns - 1));
        std::vector<int> hs = Share(heights, growY, std::vector<LONG>(heights.size(), 100), inner.h);
        std::vector<int> xs(ws.size()), ys(hs.size());
        for (size_t c = 0, x = static_cast<size_t>(inner.x); c < ws.size(); ++c) {
            xs[c] = static_cast<int>(x);
            x += static_cast<size_t>(ws[c] + Gap);
        }
        for (size_t r = 0, y = static_cast<size_t>(inner.y); r < hs.size(); ++r) {
            ys[r] = static_cast<int>(y);
            y += static_cast<size_t>(hs[r]);
        }
        for (size_t i = 0; i < n; ++i) {
            LONG r, c;
            CellOf(grid, i, r, c);
            Place(view, children[i], {ys[r], xs[c], std::min(hs[r], sizes[i].growY ? hs[r] : sizes[i].h), ws[c]});
        }
        return;
    }
    bool horizontal = Attr(group, MUIA_Group_Horiz) != 0;
    std::vector<int> mins;
    std::vector<bool> grows, fills;
    std::vector<LONG> weights;
    for (size_t i = 0; i < n; ++i) {
        mins.push_back(horizontal ? sizes[i].w : sizes[i].h);
        grows.push_back(horizontal ? sizes[i].growX : sizes[i].growY);
        fills.push_back(horizontal && sizes[i].fillX);
        weights.push_back(WeightOf(children[i]));
    }
    int gaps = horizontal ? Gap * static_cast<int>(n - 1) : 0;
    std::vector<int> along;
    if (horizontal && Attr(group, MUIA_Group_SameSize)) {
        // All alike: the room in equal parts, the odd cells to the middle ones.
        int room = std::max(inner.w - gaps, 0);
        along.assign(n, room / static_cast<int>(n));
        int left = room - along[0] * static_cast<int>(n);
        for (size_t k = 0; left > 0; ++k, --left)
            along[(n / 2 + k) % n]++;
    } else {
        along = Share(mins, grows, weights, (horizontal ? inner.w : inner.h) - gaps, &fills);
    }
    int at = horizontal ? inner.x : inner.y;
    for (size_t i = 0; i < n; ++i) {
        Rect r;
        if (horizontal)
            r = {inner.y, at, sizes[i].growY ? inner.h : std::min(inner.h, std::max(sizes[i].h, 1)), along[i]};
        else
            r = {at, inner.x, along[i], inner.w};
        Place(view, children[i], r);
        at += along[i] + (horizontal ? Gap : 0);
    }
}

} // namespace

bool Hidden(struct Object *object)
{
    IPTR shown = TRUE;
    return GetAttr(MUIA_ShowMe, object, &shown) && !shown;
}

struct Object *ListOf(struct Object *object)
{
    if (!object)
        return nullptr;
    if (IsClass(object, MUIC_NList))
        return object;
    if (IsClass(object, MUIC_NListview))
        return reinterpret_cast<struct Object *>(Attr(object, MUIA_NListview_NList));
    return nullptr;
}

Size Measure(TuiView &view, struct Object *object)
{
    Peer &peer = view.PeerOf(object);
    Size size;
    switch (peer.kind) {
    case PeerKind::Label: {
        ParsedText parsed = ParseText(TextAttr(object, MUIA_Text_PreParse), TextAttr(object, MUIA_Text_Contents));
        size.w = TextWidth(parsed.text);
        size.h = 1;
        break;
    }
    case PeerKind::Button: {
        ParsedText parsed = ParseText(TextAttr(object, MUIA_Text_PreParse), TextAttr(object, MUIA_Text_Contents));
        size.w = TextWidth(parsed.text) + 4; // "[ " and " ]"
        size.h = 1;
        size.fillX = true;
        break;
    }
    case PeerKind::Field:
        size.w = FieldMinWidth;
        size.h = 1;
        size.growX = true;
        break;
    case PeerKind::List:
    case PeerKind::Listview:
        size.w = ListMinWidth;
        size.h = ListMinHeight;
        size.growX = size.growY = true;
        break;
    case PeerKind::Group:
        size = MeasureGroup(view, object);
        break;
    default:
        break;
    }
    return size;
}

void Place(TuiView &view, struct Object *object, const Rect &rect)
{
    Peer &peer = view.PeerOf(object);
    peer.rect = rect;
    if (peer.kind != PeerKind::Group)
        return;
    Rect inner = rect;
    if (Attr(object, MUIA_Frame) != MUIV_Frame_None)
        inner = {rect.y + 1, rect.x + 1, std::max(rect.h - 2, 0), std::max(rect.w - 2, 0)};
    PlaceGroup(view, object, inner);
}

Rect WindowRect(TuiView &view, struct Object *window, bool fullScreen)
{
    int top = 1, bottom = LINES - 1; // the menu bar above, the status line below
    if (fullScreen)
        return {top, 0, std::max(bottom - top, 0), COLS};
    Size content;
    Peer &peer = view.PeerOf(window);
    if (peer.kind == PeerKind::About) {
        for (const std::wstring &line : AboutLines(window)) {
            content.w = std::max(content.w, TextWidth(line));
            content.h++;
        }
    } else if (struct Object *root = reinterpret_cast<struct Object *>(Attr(window, MUIA_Window_RootObject))) {
        content = Measure(view, root);
    }
    std::wstring title = FromUtf8(TextAttr(window, MUIA_Window_Title));
    int w = std::max({content.w + 4, TextWidth(title) + 10, BoxMinWidth});
    int h = content.h + 2;
    w = std::min(w, std::max(COLS - 2, 4));
    h = std::min(h, std::max(bottom - top, 3));
    return {top + std::max((bottom - top - h) / 2, 0), std::max((COLS - w) / 2, 0), h, w};
}

} // namespace platform::tui
