// Layout on the terminal's grid of cells: the presentation layer's form plan
// (PlanGroup) turned into cells. A group stacks its children, sets them in a
// row or in a grid; fields and lists take the room that is left over, shared
// by weight (labels weigh 0 and never grow), buttons take it where nothing
// grows; in a same-size row every child gets the same width; the rows of a
// form share their column widths; hidden objects take no room. Measure gives
// an object's smallest size, Place hands out a rectangle and remembers it in
// the object's Peer for drawing and clicks.
#include "tuiview.h"

#include <libraries/mui.h>
#include <platform/inspect.h>

#include <curses.h>

#include <algorithm>

namespace platform::tui {

namespace {

const int FieldMinWidth = 10;
const int ListMinWidth = 12;
const int ListMinHeight = 4; // frame, title row, one entry, frame
const int ChartMinWidth = 40, ChartMinHeight = 10; // a box of braille, its price and time labels
const int Gap = 1;           // between the children of a row, and between columns
const int BoxMinWidth = 50;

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

// The smallest width of each column of a grid: of the whole form when the
// grid is one of its rows, so that its fields start and end alike.
std::vector<int> ColumnWidths(TuiView &view, const present::GroupPlan &plan, struct Object *group)
{
    std::vector<struct Object *> grids = plan.form.empty() ? std::vector<struct Object *>{group} : plan.form;
    std::vector<int> widths(static_cast<size_t>(plan.columns), 0);
    for (struct Object *grid : grids) {
        present::GroupPlan row = grid == group ? plan : present::PlanGroup(grid);
        widths.resize(std::max(widths.size(), static_cast<size_t>(row.columns)), 0);
        for (const present::PlanChild &child : row.children)
            if (!child.hidden)
                widths[child.column] = std::max(widths[child.column], Measure(view, child.object).w);
    }
    return widths;
}

std::vector<int> RowHeights(TuiView &view, const present::GroupPlan &plan)
{
    std::vector<int> heights(static_cast<size_t>(plan.rows), 0);
    for (const present::PlanChild &child : plan.children)
        if (!child.hidden)
            heights[child.row] = std::max(heights[child.row], Measure(view, child.object).h);
    return heights;
}

// The children that take room, in order.
std::vector<const present::PlanChild *> Shown(const present::GroupPlan &plan)
{
    std::vector<const present::PlanChild *> shown;
    for (const present::PlanChild &child : plan.children)
        if (!child.hidden)
            shown.push_back(&child);
    return shown;
}

Size MeasureGroup(TuiView &view, struct Object *group)
{
    present::GroupPlan plan = present::PlanGroup(group);
    Size size;
    std::vector<const present::PlanChild *> shown = Shown(plan);
    if (!shown.empty() && plan.arrange == present::Arrange::Grid) {
        for (int w : ColumnWidths(view, plan, group))
            size.w += w;
        size.w += Gap * (plan.columns - 1);
        for (int h : RowHeights(view, plan))
            size.h += h;
    } else if (plan.arrange == present::Arrange::Row) {
        int widest = 0;
        for (const present::PlanChild *child : shown) {
            Size s = Measure(view, child->object);
            size.w += s.w;
            widest = std::max(widest, s.w);
            size.h = std::max(size.h, s.h);
        }
        if (plan.sameSize)
            size.w = widest * static_cast<int>(shown.size());
        if (!shown.empty())
            size.w += Gap * static_cast<int>(shown.size() - 1);
    } else {
        for (const present::PlanChild *child : shown) {
            Size s = Measure(view, child->object);
            size.w = std::max(size.w, s.w);
            size.h += s.h;
        }
    }
    if (plan.framed) {
        size.w += 2;
        size.h += 2;
    }
    return size;
}

// Where each column or row starts, `gap` cells apart.
std::vector<int> Starts(const std::vector<int> &sizes, int from, int gap)
{
    std::vector<int> starts(sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        starts[i] = from;
        from += sizes[i] + gap;
    }
    return starts;
}

void PlaceGrid(TuiView &view, const present::GroupPlan &plan, struct Object *group, Rect inner)
{
    std::vector<int> widths = ColumnWidths(view, plan, group), heights = RowHeights(view, plan);
    std::vector<bool> growX = plan.growColumns, growY = plan.growRows;
    growX.resize(widths.size(), false);
    std::vector<int> ws =
        Share(widths, growX, std::vector<LONG>(widths.size(), 100), inner.w - Gap * (plan.columns - 1));
    std::vector<int> hs = Share(heights, growY, std::vector<LONG>(heights.size(), 100), inner.h);
    std::vector<int> xs = Starts(ws, inner.x, Gap), ys = Starts(hs, inner.y, 0);
    for (const present::PlanChild *child : Shown(plan)) {
        int h = child->growth.y ? hs[child->row] : std::min(hs[child->row], Measure(view, child->object).h);
        Place(view, child->object, {ys[child->row], xs[child->column], h, ws[child->column]});
    }
}

// A row or a column: each child's smallest size along it, the rest shared by weight.
void PlaceLine(TuiView &view, const present::GroupPlan &plan, Rect inner)
{
    std::vector<const present::PlanChild *> shown = Shown(plan);
    bool horizontal = plan.arrange == present::Arrange::Row;
    size_t n = shown.size();
    std::vector<Size> sizes;
    std::vector<int> mins;
    std::vector<bool> grows, fills;
    std::vector<LONG> weights;
    for (const present::PlanChild *child : shown) {
        sizes.push_back(Measure(view, child->object));
        mins.push_back(horizontal ? sizes.back().w : sizes.back().h);
        grows.push_back(horizontal ? child->growth.x : child->growth.y);
        fills.push_back(horizontal && child->growth.fillX);
        weights.push_back(child->weight);
    }
    int gaps = horizontal ? Gap * static_cast<int>(n - 1) : 0;
    std::vector<int> along;
    if (horizontal && plan.sameSize) {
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
            r = {inner.y, at, shown[i]->growth.y ? inner.h : std::min(inner.h, std::max(sizes[i].h, 1)), along[i]};
        else
            r = {at, inner.x, along[i], inner.w};
        Place(view, shown[i]->object, r);
        at += along[i] + (horizontal ? Gap : 0);
    }
}

} // namespace

Size Measure(TuiView &view, struct Object *object)
{
    Peer &peer = view.PeerOf(object);
    Size size;
    switch (peer.kind) {
    case present::ViewKind::Label:
        size.w = TextWidth(FromUtf8(present::TextOf(object).text.c_str()));
        size.h = 1;
        break;
    case present::ViewKind::Button:
        size.w = TextWidth(FromUtf8(present::TextOf(object).text.c_str())) + 4; // "[ " and " ]"
        size.h = 1;
        break;
    case present::ViewKind::Field:
        // The brackets around it, and a cell for the cursor after its last character.
        size.w = std::max(FieldMinWidth, present::FieldChars(object) + 3);
        size.h = 1;
        break;
    case present::ViewKind::List:
    case present::ViewKind::Listview:
        size.w = ListMinWidth;
        size.h = ListMinHeight;
        break;
    case present::ViewKind::Chart:
        size.w = ChartMinWidth;
        size.h = ChartMinHeight;
        break;
    case present::ViewKind::Group: size = MeasureGroup(view, object); break;
    default: break;
    }
    present::Growth growth = present::GrowthOf(object);
    size.growX = growth.x;
    size.growY = growth.y;
    size.fillX = growth.fillX;
    return size;
}

void Place(TuiView &view, struct Object *object, const Rect &rect)
{
    Peer &peer = view.PeerOf(object);
    peer.rect = rect;
    if (peer.kind != present::ViewKind::Group)
        return;
    Rect inner = rect;
    present::GroupPlan plan = present::PlanGroup(object);
    if (plan.framed)
        inner = {rect.y + 1, rect.x + 1, std::max(rect.h - 2, 0), std::max(rect.w - 2, 0)};
    if (Shown(plan).empty())
        return;
    if (plan.arrange == present::Arrange::Grid)
        PlaceGrid(view, plan, object, inner);
    else
        PlaceLine(view, plan, inner);
}

Rect WindowRect(TuiView &view, struct Object *window, bool fullScreen)
{
    int top = 1, bottom = LINES - 1; // the menu bar above, the status line below
    if (fullScreen)
        return {top, 0, std::max(bottom - top, 0), COLS};
    Size content;
    Peer &peer = view.PeerOf(window);
    if (peer.kind == present::ViewKind::About) {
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
    if (content.growX && content.growY) { // a picture (a chart) takes the room there is, in a box still
        w = std::max(w, COLS - 8);
        h = std::max(h, bottom - top - 2);
    }
    w = std::min(w, std::max(COLS - 2, 4));
    h = std::min(h, std::max(bottom - top, 3));
    return {top + std::max((bottom - top - h) / 2, 0), std::max((COLS - w) / 2, 0), h, w};
}

} // namespace platform::tui
