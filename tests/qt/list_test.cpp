// The list on screen: the title row and the cells come from the display
// hook, only for rows Qt draws (also for a table of 1,000,000 rows), the Qt
// model stays consistent while rows are inserted and cleared, and the active
// entry follows clicks, keys and the object model both ways.
#include "fixture.h"

#include "widgets.h"

#include <platform/testing.h>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QScrollBar>
#include <QTest>

namespace {

IPTR Attr(struct Object *object, ULONG attribute)
{
    IPTR value = 0;
    GetAttr(attribute, object, &value);
    return value;
}

platform::qt::ListView *View(QWidget *widget)
{
    return dynamic_cast<platform::qt::ListView *>(widget);
}

int RowsOnScreen(platform::qt::ListView *view)
{
    return view->viewport()->height() / view->verticalHeader()->defaultSectionSize() + 1;
}

TEST_F(QtTest, ListShowsTheTitleRowAndTheCells)
{
    OpenMain();
    LoadTable(4, 3);
    Settle();
    auto *view = View(W(QuoteList));
    ASSERT_NE(view, nullptr);
    QAbstractItemModel *model = view->model();
    ASSERT_EQ(model->columnCount(), 3);
    ASSERT_EQ(model->rowCount(), 3) << "row 0 is the title, never an entry";
    EXPECT_FALSE(view->horizontalHeader()->isHidden());
    for (int c = 0; c < 3; c++)
        EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), QStringLiteral("Title %1").arg(c));
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("r1c0"));
    EXPECT_EQ(model->index(2, 2).data().toString(), QStringLiteral("r3c2"));
    for (int c = 0; c < 3; c++)
        EXPECT_GE(view->columnWidth(c), view->fontMetrics().horizontalAdvance(QStringLiteral("Title 0")))
            << "column " << c << " narrower than its title";
}

TEST_F(QtTest, ReloadReplacesRowsColumnsAndTitles)
{
    OpenMain();
    LoadTable(10, 5);
    Settle();
    LoadTable(3, 2);
    Settle();
    QAbstractItemModel *model = View(W(QuoteList))->model();
    EXPECT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(1, 1).data().toString(), QStringLiteral("r2c1"));
    LoadTable(1, 2);
    Settle();
    EXPECT_EQ(model->rowCount(), 0) << "a table with only a title row lists nothing";
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Title 1"));
}

TEST_F(QtTest, LargeTableAsksTheHookOnlyForRowsOnScreen)
{
    OpenMain();
    const LONG rows = 1000000;
    LoadTable(rows, 6); // the object model's own redraw happens in here
    ULONG before = NList_DisplayCalls(QuoteList);
    Settle();
    QApplication::processEvents();
    auto *view = View(W(QuoteList));
    ASSERT_EQ(view->model()->rowCount(), rows - 1);
    ULONG shown = NList_DisplayCalls(QuoteList) - before;
    int onScreen = RowsOnScreen(view);
    EXPECT_GT(shown, 0u) << "nothing was drawn";
    EXPECT_LE(shown, ULONG(onScreen + 1)) << onScreen << " rows on screen and the title";

    before = NList_DisplayCalls(QuoteList);
    view->verticalScrollBar()->setValue(rows / 2);
    QApplication::processEvents();
    QApplication::processEvents();
    ULONG scrolled = NList_DisplayCalls(QuoteList) - before;
    EXPECT_GT(scrolled, 0u);
    EXPECT_LE(scrolled, ULONG(onScreen)) << "scrolling to the middle";
    EXPECT_EQ(view->model()->index(rows / 2, 0).data().toString(), QStringLiteral("r%1c0").arg(rows / 2 + 1));
}

TEST_F(QtTest, ListModelStaysConsistentWhileRowsComeAndGo)
{
    OpenMain();
    QAbstractItemModel *model = View(W(QuoteList))->model();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    LoadTable(50, 3); // the rows, of which the list shows what is inserted below
    DoMethod(QuoteList, MUIM_NList_Clear);
    Settle();
    EXPECT_EQ(model->rowCount(), 0);
    for (LONG k = 1; k < 10; k++)
        DoMethod(QuoteList, MUIM_NList_InsertSingle, k + 1, MUIV_NList_Insert_Bottom);
    Settle();
    EXPECT_EQ(model->rowCount(), 9);
    for (LONG k = 10; k < 50; k++)
        DoMethod(QuoteList, MUIM_NList_InsertSingle, k + 1, MUIV_NList_Insert_Bottom);
    Settle();
    EXPECT_EQ(model->rowCount(), 49) << "appended in one go";
    DoMethod(QuoteList, MUIM_NList_InsertSingle, 2, MUIV_NList_Insert_Top);
    Settle();
    EXPECT_EQ(model->rowCount(), 50);
    DoMethod(QuoteList, MUIM_NList_Clear);
    Settle();
    EXPECT_EQ(model->rowCount(), 0);
    DoMethod(QuoteList, MUIM_NList_InsertSingle, 3, MUIV_NList_Insert_Bottom);
    Settle();
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("r2c1"));
}

TEST_F(QtTest, ActiveEntryFollowsClicksKeysAndTheModel)
{
    OpenMain();
    LoadTable(30, 3);
    Settle();
    auto *view = View(W(QuoteList));
    QRect second = view->visualRect(view->model()->index(1, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second.center());
    Input_Flush();
    EXPECT_EQ(LONG(SIPTR(Attr(QuoteList, MUIA_NList_Active))), 1) << "a click makes the entry active";

    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    Input_Flush();
    EXPECT_EQ(LONG(SIPTR(Attr(QuoteList, MUIA_NList_Active))), 3) << "the cursor keys move it";
    EXPECT_EQ(view->currentIndex().row(), 3);

    SetAttrs(QuoteList, MUIA_NList_Active, 20);
    EXPECT_EQ(view->currentIndex().row(), 20) << "the program's choice is shown";
    SetAttrs(QuoteList, MUIA_NList_Active, MUIV_NList_Active_Off);
    EXPECT_FALSE(view->selectionModel()->hasSelection());

    QRect fifth = view->visualRect(view->model()->index(4, 0));
    int doubleClicks = 0;
    QObject::connect(view, &QAbstractItemView::doubleClicked, [&] { doubleClicks++; });
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, fifth.center()); // QTest's double click needs one before
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, fifth.center());
    Input_Flush();
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(LONG(SIPTR(Attr(QuoteList, MUIA_NList_DoubleClick))), 4);
}

TEST_F(QtTest, CtrlCCopiesTheActiveRowAsTabSeparatedCells)
{
    OpenMain();
    LoadTable(5, 3);
    Settle();
    SetAttrs(QuoteList, MUIA_NList_Active, 2);
    auto *view = View(W(QuoteList));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("r3c0\tr3c1\tr3c2"));
}

// Marks entry 2 (the first row), column 1, as changed.
const struct EmulLibEntry MarkGate = {TRAP_LIB, 0, [](struct Hook *hook, APTR object, APTR message) {
                                          return hook->h_SubEntry(hook, object, message);
                                      }};
struct Hook FirstRowSecondColumnChanged = {
    {nullptr, nullptr}, reinterpret_cast<HOOKFUNC>(const_cast<struct EmulLibEntry *>(&MarkGate)),
    [](struct Hook *, APTR column, APTR entry) -> IPTR {
        return reinterpret_cast<IPTR>(entry) == 2 && *static_cast<LONG *>(column) == 1 ? MUIV_NList_Mark_Changed : 0;
    },
    nullptr};

// A cell the model marks as changed is painted in bold: the same cell looks
// otherwise with the mark than without it, and the others stay as they were.
TEST_F(QtTest, ChangedCellsArePaintedBold)
{
    OpenMain();
    struct Hook &marks = FirstRowSecondColumnChanged;
    auto paint = [&](int row, int column) {
        auto *view = View(W(QuoteList));
        QModelIndex index = view->model()->index(row, column);
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.rect = QRect(QPoint(0, 0), view->visualRect(index).size());
        option.font = view->font();
        option.fontMetrics = view->fontMetrics();
        QImage image(option.rect.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        view->itemDelegate()->paint(&painter, option, index);
        return image;
    };
    LoadTable(4, 3);
    Settle();
    QImage plain = paint(0, 1), other = paint(1, 1);
    SetAttrs(QuoteList, MUIA_NList_MarkHook, &marks);
    LoadTable(4, 3); // a new table reads its looks anew
    Settle();
    EXPECT_EQ(Attr(QuoteList, MUIA_NList_MarkHook), reinterpret_cast<IPTR>(&marks));
    EXPECT_NE(paint(0, 1), plain) << "the marked cell (entry 2, column 1)";
    EXPECT_EQ(paint(1, 1), other) << "an unmarked one";
    SetAttrs(QuoteList, MUIA_NList_MarkHook, nullptr);
}

// A changed cell is painted in bold, so its column is measured in bold: the
// widest text of a column, once changed, still shows whole after a refresh.
TEST_F(QtTest, AChangedCellFitsItsColumnInBold)
{
    OpenMain();
    const std::string wide = "Wide Wide Wide Wide Wide Wide Wide Wide Corporation";
    SetCellText(1, 1, wide);
    SetAttrs(QuoteList, MUIA_NList_MarkHook, &FirstRowSecondColumnChanged);
    LoadTable(4, 3);
    Settle();
    auto *view = View(W(QuoteList));
    QFont bold = view->font();
    bold.setBold(true);
    EXPECT_GE(view->columnWidth(1), QFontMetrics(bold).horizontalAdvance(QString::fromStdString(wide)));
    SetAttrs(QuoteList, MUIA_NList_MarkHook, nullptr);
}

// The first row on screen is the model's: where the user scrolls is kept
// there (MUIA_NList_First), and the program setting it scrolls the view,
// also right after a new table.
TEST_F(QtTest, FirstRowOnScreenIsTheModels)
{
    OpenMain();
    LoadTable(301, 2);
    Settle();
    auto *view = View(W(QuoteList));
    view->verticalScrollBar()->setValue(120);
    Input_Flush();
    EXPECT_EQ(LONG(Attr(QuoteList, MUIA_NList_First)), view->rowAt(0));
    EXPECT_GT(view->rowAt(0), 100);
    LoadTable(301, 2);
    SetAttrs(QuoteList, MUIA_NList_First, 40);
    Settle();
    EXPECT_EQ(view->rowAt(0), 40);
    Input_Flush();
    EXPECT_EQ(LONG(Attr(QuoteList, MUIA_NList_First)), 40);
}

} // namespace
