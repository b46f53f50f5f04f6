// Windows and forms fitted to what they show: a window the user has not
// sized widens for a new table up to its screen, a size the user gave it is
// kept (also across runs), rows scrolled into view widen the columns they
// need but not one the user sized, a narrow table leaves no gap at the
// right, and the two input rows end their fields at the same x.
#include "fixture.h"

#include "widgets.h"

#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

namespace {

platform::qt::ListView *View(QWidget *widget)
{
    return dynamic_cast<platform::qt::ListView *>(widget);
}

int ScreenWidth(QWidget *window)
{
    return window->screen()->availableGeometry().width();
}

// A title for each column about `width` pixels wide in the list's title font.
void WideTitles(QWidget *list, LONG columns, int width)
{
    QFontMetrics metrics(dynamic_cast<platform::qt::ListView *>(list)->horizontalHeader()->font());
    for (LONG c = 0; c < columns; c++) {
        std::string title = "Column " + std::to_string(c);
        while (metrics.horizontalAdvance(QString::fromStdString(title)) < width)
            title += " wide";
        SetCellText(0, c, title);
    }
}

struct WidenCase {
    const char *name;
    LONG columns;     // each titled a little less than a third of the screen wide
    QSize userSize;   // the size the user gives the window first (empty: none)
    bool acrossRuns;  // the window is closed and the tree built anew before the table comes
    bool allShown;    // every column fits without scrolling sideways
    bool widens;
};

void PrintTo(const WidenCase &c, std::ostream *out)
{
    *out << c.name;
}

const WidenCase WidenCases[] = {
    {"WidensToShowEveryColumn", 3, {}, false, true, true},
    {"StopsAtTheScreenEdge", 30, {}, false, false, true},
    {"KeepsTheUserSize", 3, {700, 380}, false, false, false},
    {"KeepsTheUserSizeAcrossRuns", 3, {700, 380}, true, false, false},
    {"StillWidensAfterARunTheUserDidNotSize", 3, {}, true, true, true},
};

class QtWiden : public QtTest, public ::testing::WithParamInterface<WidenCase> {};

TEST_P(QtWiden, ANewTableWidensAWindowOnlyWhenTheUserDidNotSizeIt)
{
    const WidenCase &c = GetParam();
    OpenMain();
    QWidget *window = MainWindowWidget();
    if (!c.userSize.isEmpty()) {
        window->resize(c.userSize);
        Settle();
    }
    if (c.acrossRuns) {
        NextRun();
        window = MainWindowWidget();
    }
    int before = window->width();
    WideTitles(W(QuoteList), c.columns, ScreenWidth(window) / 3 - 80);
    LoadTable(8, c.columns);
    Settle();
    auto *view = View(W(QuoteList));
    ASSERT_NE(view, nullptr);
    if (c.widens)
        EXPECT_GT(window->width(), before) << c.name;
    else
        EXPECT_EQ(window->size(), c.userSize) << c.name << ": the user's size is kept";
    EXPECT_LE(window->frameGeometry().width(), ScreenWidth(window)) << c.name;
    EXPECT_GE(window->frameGeometry().x(), window->screen()->availableGeometry().x()) << c.name;
    EXPECT_EQ(view->horizontalScrollBar()->maximum() == 0, c.allShown) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Windows, QtWiden, ::testing::ValuesIn(WidenCases),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(QtTest, RowsScrolledIntoViewWidenTheColumnsTheyNeed)
{
    OpenMain();
    const LONG rows = 300, far = 250, columns = 6;
    auto *view = View(W(QuoteList));
    QWidget *window = MainWindowWidget();
    // Wide enough that the six columns no longer fit the window as it is.
    std::string wide = "A cell far down";
    while (view->fontMetrics().horizontalAdvance(QString::fromStdString(wide)) < view->viewport()->width() - 200)
        wide += " wider";
    int wanted = view->fontMetrics().horizontalAdvance(QString::fromStdString(wide));
    SetCellText(far, 1, wide);
    LoadTable(rows, columns);
    Settle();
    int windowBefore = window->width();
    ASSERT_LT(view->columnWidth(1), wanted) << "measured on the first screen only";

    view->scrollTo(view->model()->index(int(far) - 1, 0));
    Settle();
    EXPECT_GE(view->columnWidth(1), wanted) << "the cell now on screen fits";
    EXPECT_GT(window->width(), windowBefore) << "a window the user has not sized makes room";
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);

    int grown = view->columnWidth(1);
    view->scrollToTop();
    Settle();
    EXPECT_EQ(view->columnWidth(1), grown) << "scrolling back never narrows a column";
}

TEST_F(QtTest, AColumnTheUserSizedKeepsItsWidth)
{
    OpenMain();
    const LONG far = 250;
    SetCellText(far, 1, "A cell far down that is a good deal wider than the others");
    // A table of 310 rows, of which the list shows the first 299 for now.
    LoadTable(310, 4);
    DoMethod(QuoteList, MUIM_NList_Clear);
    for (LONG k = 1; k < 300; k++)
        DoMethod(QuoteList, MUIM_NList_InsertSingle, k + 1, MUIV_NList_Insert_Bottom);
    Settle();
    auto *view = View(W(QuoteList));
    QHeaderView *header = view->horizontalHeader();
    // Drag the right edge of column 1 further right by 30 pixels.
    int edge = header->sectionViewportPosition(1) + header->sectionSize(1) - 1;
    int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    QTest::mouseMove(header->viewport(), QPoint(edge + 30, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 30, y));
    int sized = view->columnWidth(1);
    ASSERT_GT(sized, 40) << "the drag did not size the column";

    view->scrollTo(view->model()->index(int(far) - 1, 0));
    Settle();
    EXPECT_EQ(view->columnWidth(1), sized) << "the user's width is kept";
    for (LONG k = 300; k < 310; k++)
        DoMethod(QuoteList, MUIM_NList_InsertSingle, k + 1, MUIV_NList_Insert_Bottom);
    Settle();
    ASSERT_EQ(view->model()->rowCount(), 309);
    EXPECT_EQ(view->columnWidth(1), sized) << "rows added to the same table keep it too";
}

TEST_F(QtTest, NarrowTableStretchesItsLastColumnToTheEdge)
{
    OpenMain();
    MainWindowWidget()->resize(700, 400);
    LoadTable(4, 2);
    Settle();
    auto *view = View(W(QuoteList));
    QHeaderView *header = view->horizontalHeader();
    EXPECT_EQ(header->sectionViewportPosition(1) + header->sectionSize(1), view->viewport()->width());
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
}

// Where a widget's left and right edges are, in its window.
std::pair<int, int> Edges(QWidget *widget)
{
    QPoint left = widget->mapTo(widget->window(), QPoint(0, 0));
    return {left.x(), left.x() + widget->width()};
}

TEST_F(QtTest, InputFieldsBeginAndEndAtTheSameX)
{
    OpenMain();
    EXPECT_EQ(Edges(W(SymbolField)), Edges(W(TagField)));
    // A longer button text in one row moves both rows' fields alike.
    SetAttrs(ClearTagsButton, MUIA_Text_Contents, "Clear every one of the Tag(s)");
    Settle();
    EXPECT_EQ(Edges(W(SymbolField)), Edges(W(TagField))) << "after a button grew";
    EXPECT_GE(W(ClearSymbolsButton)->width(), W(ClearTagsButton)->sizeHint().width());
    MainWindowWidget()->resize(900, 500);
    Settle();
    EXPECT_EQ(Edges(W(SymbolField)), Edges(W(TagField))) << "after the window grew";
}

} // namespace
