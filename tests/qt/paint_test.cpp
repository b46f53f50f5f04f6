// The shared table of painted cells (paint_cases.h) on the offscreen
// platform: the program's own window shows a quote table, and each case's
// cell is read back from the list's pixels (where its ink sits in the cell,
// its colour, how wide it is against the plain and the bold font); the
// configuration window sets the table look and keeps it; the display hook
// and a copied row hold the answer's texts with tidy cells on and off.
#include "fixture.h"

#include "paint_cases.h"
#include "widgets.h"

#include <state/state.h>
#include <table/table.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include <fstream>

namespace {

using paintcases::PaintCase;

// The program's own tree, showing the table of cases.
class QtPaint : public QtTest {
protected:
    void SetUp() override
    {
        QtTest::SetUp();
        OpenMain();
        std::string path = home + "/cases.csv";
        std::ofstream(path, std::ios::binary) << paintcases::PaintTable;
        ShowTable(path.c_str());
        SetAttrs(QuoteList, MUIA_NList_Active, MUIV_NList_Active_Off); // no row highlighted
        Settle();
    }
    platform::qt::ListView *List() { return dynamic_cast<platform::qt::ListView *>(W(QuoteList)); }
    void Look(const platform::present::TableLook &look)
    {
        List()->Model()->SetTableLook(look);
        Settle();
    }
};

// The pixels of a cell that differ from its background: where they lie and
// their mean colour.
struct Ink {
    int left = 1 << 30, right = -1, count = 0;
    double red = 0, green = 0, blue = 0;
};

Ink InkIn(const QImage &image, const QRect &cell)
{
    Ink ink;
    QColor background = image.pixelColor(cell.left() + 1, cell.top() + 1);
    for (int y = cell.top() + 1; y < cell.bottom(); y++)
        for (int x = cell.left() + 1; x < cell.right() - 1; x++) {
            QColor c = image.pixelColor(x, y);
            int distance = std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                           std::abs(c.blue() - background.blue());
            if (distance < 120)
                continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.count++;
            ink.red += c.red();
            ink.green += c.green();
            ink.blue += c.blue();
        }
    if (ink.count > 0)
        ink.red /= ink.count, ink.green /= ink.count, ink.blue /= ink.count;
    return ink;
}

class QtPaintCase : public QtPaint, public ::testing::WithParamInterface<PaintCase> {};

TEST_P(QtPaintCase, ShowsTheCellAsTheCaseSays)
{
    const PaintCase &c = GetParam();
    Look(paintcases::LookOf(c));
    platform::qt::ListView *view = List();
    QModelIndex index = view->model()->index(paintcases::EntryOf(c), c.column);
    ASSERT_TRUE(index.isValid());
    EXPECT_EQ(index.data().toString().toStdString(), c.shown);

    QImage image = view->viewport()->grab().toImage();
    image.save(QString::fromStdString(TestOutputDir() + "/paint-" + c.name + ".png"));
    QRect cell = view->visualRect(index);
    // A last column stretched to the edge aligns within the width it was fitted to.
    if (view->FittedWidth(c.column) > 0)
        cell.setWidth(std::min(cell.width(), view->FittedWidth(c.column)));
    cell = QRect(cell.topLeft() * image.devicePixelRatio(), cell.size() * image.devicePixelRatio());
    Ink ink = InkIn(image, cell);
    ASSERT_GT(ink.count, 0) << "nothing painted in the cell";
    int before = ink.left - cell.left(), after = cell.right() - ink.right;
    if (c.align == paintcases::Align::Right)
        EXPECT_LT(after, before) << "not at the right: " << before << " before, " << after << " after";
    else
        EXPECT_LT(before, after) << "not at the left: " << before << " before, " << after << " after";

    double greenOverRed = ink.green - ink.red;
    if (c.tint == paintcases::Tint::Green)
        EXPECT_GT(greenOverRed, 40) << ink.red << "," << ink.green << "," << ink.blue;
    else if (c.tint == paintcases::Tint::Red)
        EXPECT_LT(greenOverRed, -40) << ink.red << "," << ink.green << "," << ink.blue;
    else
        EXPECT_LT(std::abs(greenOverRed), 40) << ink.red << "," << ink.green << "," << ink.blue;

    // Bold shows in the ink's width: nearer the width with the bold part in bold.
    QFontMetrics plain(view->font());
    QFont boldFont = view->font();
    boldFont.setBold(true);
    QFontMetrics bold(boldFont);
    QString shown = QString::fromUtf8(c.shown), boldPart = QString::fromUtf8(c.bold);
    QString rest = shown.left(shown.size() - boldPart.size());
    double plainWidth = plain.horizontalAdvance(shown) * image.devicePixelRatio();
    double boldWidth = (plain.horizontalAdvance(rest) + bold.horizontalAdvance(boldPart)) * image.devicePixelRatio();
    double inkWidth = ink.right - ink.left + 1;
    if (!boldPart.isEmpty()) {
        ASSERT_GT(boldWidth, plainWidth + 2) << "the fonts do not tell bold apart";
        EXPECT_LT(std::abs(inkWidth - boldWidth), std::abs(inkWidth - plainWidth)) << inkWidth;
    } else {
        EXPECT_LT(std::abs(inkWidth - plainWidth), 4) << inkWidth << " against " << plainWidth;
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, QtPaintCase, ::testing::ValuesIn(paintcases::PaintCases),
                         [](const ::testing::TestParamInfo<PaintCase> &caseInfo) { return std::string(caseInfo.param.name); });

// On a dark theme the rise and the fall take lighter pens than on a light
// one, so that both read against the base they are painted on.
TEST_F(QtPaint, TintsReadOnALightAndADarkTheme)
{
    platform::qt::ListView *view = List();
    struct Theme {
        const char *name;
        QColor base, text;
    } themes[] = {{"light", QColor(0xff, 0xff, 0xff), QColor(0x10, 0x10, 0x10)},
                  {"dark", QColor(0x1e, 0x1e, 0x1e), QColor(0xe8, 0xe8, 0xe8)}};
    for (const Theme &theme : themes) {
        SCOPED_TRACE(theme.name);
        QPalette palette = view->palette();
        palette.setColor(QPalette::Base, theme.base);
        palette.setColor(QPalette::Text, theme.text);
        view->setPalette(palette);
        Settle();
        QImage image = view->viewport()->grab().toImage();
        for (int entry : {4, 5}) { // Rise, Fall
            QRect cell = view->visualRect(view->model()->index(entry, 1));
            cell = QRect(cell.topLeft() * image.devicePixelRatio(), cell.size() * image.devicePixelRatio());
            Ink ink = InkIn(image, cell);
            ASSERT_GT(ink.count, 0);
            double inkLight = (ink.red + ink.green + ink.blue) / 3, baseLight = theme.base.lightness();
            EXPECT_GT(std::abs(inkLight - baseLight), 70) << "ink " << inkLight << " on base " << baseLight;
        }
    }
}

// A number in a column that runs past the list's right edge is painted
// whole against that edge, not cut there into another number ("622.8" of
// "622.89", as the entry view beside the table showed it).
TEST_F(QtTest, ANumberPastTheListsEdgeShowsWholeAtTheEdge)
{
    OpenMain();
    SetCellText(0, 1, "Last Trade (Price Only), a title far wider than its numbers");
    SetCellText(1, 1, "622.89");
    SetCellText(2, 1, "8.04");
    LoadTable(3, 2);
    SetAttrs(QuoteList, MUIA_NList_Active, MUIV_NList_Active_Off); // no row highlighted
    Settle();
    auto *view = dynamic_cast<platform::qt::ListView *>(W(QuoteList));
    ASSERT_NE(view, nullptr);
    int across = view->viewport()->width();
    view->setColumnWidth(0, across - 120); // column 1 starts 120 pixels before the edge
    Settle();
    ASSERT_GT(view->columnViewportPosition(1) + view->columnWidth(1), across) << "column 1 runs past the edge";

    QImage image = view->viewport()->grab().toImage();
    QRect cell = view->visualRect(view->model()->index(0, 1)).intersected(view->viewport()->rect());
    cell = QRect(cell.topLeft() * image.devicePixelRatio(), cell.size() * image.devicePixelRatio());
    Ink ink = InkIn(image, cell);
    ASSERT_GT(ink.count, 0) << "nothing of the number in sight";
    double whole = view->fontMetrics().horizontalAdvance(QStringLiteral("622.89")) * image.devicePixelRatio();
    EXPECT_LT(std::abs(ink.right - ink.left + 1 - whole), 4) << "ink " << ink.right - ink.left + 1 << " of " << whole;
    EXPECT_LT(ink.right, cell.right() - 1) << "cut at the edge";
}

// The hook's texts and a copied row are the answer's, however cells are shown.
TEST_F(QtPaint, HookAndCopiedRowKeepTheAnswersTexts)
{
    const int markup = 2;
    for (bool tidy : {true, false}) {
        SCOPED_TRACE(tidy ? "tidy" : "as sent");
        platform::present::TableLook look;
        look.tidy = tidy;
        Look(look);
        CONST_STRPTR texts[3] = {};
        ASSERT_EQ(NList_DisplayRow(QuoteList, markup, texts, 3), 3);
        EXPECT_STREQ(texts[1], "4:00pm - <b>220.69</b>");
        EXPECT_STREQ(texts[2], "16.34\r");
        QApplication::clipboard()->clear();
        List()->setCurrentIndex(List()->model()->index(markup, 1));
        List()->CopyActiveRow();
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "Markup\t4:00pm - <b>220.69</b>\t16.34\r");
    }
}

// The configuration window's two settings: Use shows them at once and
// stores them with the view's other settings.
TEST_F(QtPaint, ConfigurationWindowSetsTheTableLook)
{
    platform::qt::ListView *view = List();
    QModelIndex quoted = view->model()->index(0, 1);
    ASSERT_EQ(quoted.data().toString(), QStringLiteral("NasdaqNM")) << "tidy by default";
    DoMethod(App, MUIM_Application_OpenConfigWindow, 0);
    Settle();
    QDialog *dialog = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QStringLiteral("configWindow"))
            dialog = qobject_cast<QDialog *>(top);
    ASSERT_NE(dialog, nullptr);
    auto *cells = dialog->findChild<QComboBox *>(QStringLiteral("table.cells"));
    auto *tints = dialog->findChild<QCheckBox *>(QStringLiteral("table.tints"));
    ASSERT_NE(cells, nullptr);
    ASSERT_NE(tints, nullptr);
    EXPECT_EQ(cells->currentText(), QStringLiteral("tidy"));
    cells->setCurrentIndex(cells->findText(QStringLiteral("as sent")));
    tints->setChecked(true);
    QPushButton *use = nullptr;
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("&Use"))
            use = button;
    ASSERT_NE(use, nullptr);
    QTest::mouseClick(use, Qt::LeftButton);
    Settle();
    EXPECT_EQ(view->model()->index(0, 1).data().toString(), QStringLiteral("\"NasdaqNM\""));
    platform::present::TableLook stored = platform::qt::StoredTableLook(QStringLiteral("Tickerlens"));
    EXPECT_FALSE(stored.tidy);
    EXPECT_TRUE(stored.swapTints);
}

} // namespace
