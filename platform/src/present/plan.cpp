// The form plan: how a group places its children, computed from the model
// once for both views, which turn it into pixels or cells. A group stacks its
// children (a column), sets them side by side (MUIA_Group_Horiz) or in a grid
// (MUIA_Group_Columns, MUIA_Group_Rows, filled row by row or column by
// column); hidden children keep their cell and take no room; what is left
// over goes to the children that grow, by MUIA_Weight; a same-size group
// makes every child as large as the largest. Grids stacked as the only
// children of a column are the rows of one form and line their columns up.
#include "attr.h"

#include <libraries/mui.h>
#include <platform/inspect.h>
#include <platform/present.h>

#include <algorithm>

namespace platform::present {

namespace {

LONG WeightOf(struct Object *object)
{
    IPTR weight = 100;
    if (!GetAttr(MUIA_Weight, object, &weight))
        return 100;
    return static_cast<LONG>(static_cast<SIPTR>(weight));
}

// A group's arrangement and the size of its grid of cells.
struct Shape {
    Arrange arrange = Arrange::Column;
    int rows = 0, columns = 0;
    bool byRows = true; // a grid of columns fills row by row; one of rows, column by column
};

Shape ShapeOf(struct Object *group)
{
    Shape shape;
    int count = static_cast<int>(Platform_ChildCount(group));
    int columns = static_cast<int>(static_cast<LONG>(Attr(group, MUIA_Group_Columns)));
    int rows = static_cast<int>(static_cast<LONG>(Attr(group, MUIA_Group_Rows)));
    if (columns > 1) {
        shape = {Arrange::Grid, (count + columns - 1) / columns, columns, true};
    } else if (rows > 1) {
        shape = {Arrange::Grid, rows, (count + rows - 1) / rows, false};
    } else if (Attr(group, MUIA_Group_Horiz)) {
        shape = {Arrange::Row, 1, count, true};
    } else {
        shape = {Arrange::Column, count, 1, false};
    }
    return shape;
}

void CellOf(const Shape &shape, int index, int &row, int &column)
{
    if (shape.arrange == Arrange::Grid && shape.byRows) {
        row = index / shape.columns;
        column = index % shape.columns;
    } else if (shape.arrange == Arrange::Grid) {
        row = index % shape.rows;
        column = index / shape.rows;
    } else {
        row = shape.arrange == Arrange::Column ? index : 0;
        column = shape.arrange == Arrange::Row ? index : 0;
    }
}

} // namespace

int FieldChars(struct Object *field)
{
    if (ViewKindOf(field) != ViewKind::Field)
        return 0;
    struct Object *at = field;
    while (at && KindOf(at) != Kind::Window)
        at = Platform_Parent(at);
    return at && !Attr(at, MUIA_Window_Menustrip) ? DialogFieldChars : 0;
}

Growth GrowthOf(struct Object *object)
{
    Growth growth;
    switch (ViewKindOf(object)) {
    case ViewKind::Field: growth.x = true; break;
    case ViewKind::List:
    case ViewKind::Listview:
    case ViewKind::Chart: growth.x = growth.y = true; break;
    case ViewKind::Button: growth.fillX = true; break;
    case ViewKind::Group:
        for (LONG i = 0; i < Platform_ChildCount(object); ++i) {
            struct Object *child = Platform_Child(object, i);
            if (Hidden(child))
                continue;
            Growth inner = GrowthOf(child);
            growth.x = growth.x || inner.x;
            growth.y = growth.y || inner.y;
            growth.fillX = growth.fillX || inner.fillX;
        }
        break;
    default: break;
    }
    return growth;
}

std::vector<struct Object *> FormRows(struct Object *group)
{
    if (ViewKindOf(group) != ViewKind::Group || ShapeOf(group).arrange != Arrange::Column)
        return {};
    std::vector<struct Object *> rows;
    int columns = -1;
    for (LONG i = 0; i < Platform_ChildCount(group); ++i) {
        struct Object *child = Platform_Child(group, i);
        if (Hidden(child))
            continue;
        Shape shape = ViewKindOf(child) == ViewKind::Group ? ShapeOf(child) : Shape();
        if (shape.arrange != Arrange::Grid || shape.columns < 2 || (columns >= 0 && shape.columns != columns))
            return {};
        columns = shape.columns;
        rows.push_back(child);
    }
    return rows.size() >= 2 ? rows : std::vector<struct Object *>();
}

GroupPlan PlanGroup(struct Object *group)
{
    GroupPlan plan;
    Shape shape = ShapeOf(group);
    plan.arrange = shape.arrange;
    plan.rows = shape.rows;
    plan.columns = shape.columns;
    plan.sameSize = Attr(group, MUIA_Group_SameSize) != 0;
    plan.framed = Attr(group, MUIA_Frame) != MUIV_Frame_None;
    plan.growColumns.assign(static_cast<size_t>(std::max(shape.columns, 0)), false);
    plan.growRows.assign(static_cast<size_t>(std::max(shape.rows, 0)), false);
    for (LONG i = 0; i < Platform_ChildCount(group); ++i) {
        PlanChild child;
        child.object = Platform_Child(group, i);
        CellOf(shape, static_cast<int>(i), child.row, child.column);
        child.weight = WeightOf(child.object);
        child.hidden = Hidden(child.object);
        child.growth = GrowthOf(child.object);
        if (!child.hidden) {
            plan.growColumns[static_cast<size_t>(child.column)] =
                plan.growColumns[static_cast<size_t>(child.column)] || child.growth.x;
            plan.growRows[static_cast<size_t>(child.row)] =
                plan.growRows[static_cast<size_t>(child.row)] || child.growth.y;
        }
        plan.children.push_back(child);
    }
    if (plan.arrange == Arrange::Grid) {
        std::vector<struct Object *> rows = FormRows(Platform_Parent(group));
        if (std::find(rows.begin(), rows.end(), group) != rows.end())
            plan.form = rows;
    }
    return plan;
}

} // namespace platform::present
