// Cells of any length: the model keeps a bounded prefix (never reading past
// it, never splitting a character), a cell is fitted to its column with "…"
// when it does not fit, and such a cell, or title, shows its text in a
// tooltip while one that fits shows none.
#include "fixture.h"

#include "cells.h"
#include "widgets.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using platform::qt::CellKeepBytes;
using platform::qt::CellText;

const QChar Ellipsis(0x2026);

// A cell as the list keeps it, tidy or as sent.
CellText Kept(CONST_STRPTR text, bool tidy = false)
{
    platform::present::TableLook look;
    look.tidy = tidy;
    return platform::qt::ShownCell(platform::present::LookOfText(text, look, false));
}

struct KeepCase {
    const char *name;
    std::string text;
    qsizetype keptChars;
    bool cut;
};

void PrintTo(const KeepCase &c, std::ostream *out)
{
    *out << c.name;
}

const KeepCase KeepCases[] = {
    {"ShortCellWhole", "GOOG", 4, false},
    {"EmptyCell", "", 0, false},
    {"ExactlyTheKeptLength", std::string(size_t(CellKeepBytes), 'x'), CellKeepBytes, false},
    {"OneByteMore", std::string(size_t(CellKeepBytes) + 1, 'x'), CellKeepBytes, true},
    // "é" is two bytes; the second would be the first byte past the kept length.
    {"CharacterAcrossTheCut", std::string(size_t(CellKeepBytes) - 1, 'x') + "\xC3\xA9" + "tail", CellKeepBytes - 1,
     true},
    {"MegabyteCell", std::string(1u << 20, 'y'), CellKeepBytes, true},
};

class KeptCells : public ::testing::TestWithParam<KeepCase> {};

TEST_P(KeptCells, KeepABoundedPrefixCutAtACharacter)
{
    const KeepCase &c = GetParam();
    CellText cell = Kept(c.text.c_str());
    EXPECT_EQ(cell.text.size(), c.keptChars) << c.name;
    EXPECT_EQ(cell.cut, c.cut) << c.name;
    EXPECT_FALSE(cell.text.contains(QChar::ReplacementCharacter)) << c.name << ": a character was split";
    EXPECT_EQ(cell.text.toUtf8(), QByteArray::fromStdString(c.text.substr(0, size_t(cell.text.toUtf8().size()))));
}

INSTANTIATE_TEST_SUITE_P(Texts, KeptCells, ::testing::ValuesIn(KeepCases),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

TEST(KeptCell, ReadsNoFurtherThanOneBytePastTheKeptLength)
{
    // No terminating NUL: AddressSanitizer stops any read past the buffer.
    size_t size = size_t(CellKeepBytes) + 1;
    std::unique_ptr<char[]> text(new char[size]);
    std::memset(text.get(), 'z', size);
    for (bool tidy : {false, true}) {
        CellText cell = Kept(text.get(), tidy);
        EXPECT_TRUE(cell.cut);
        EXPECT_EQ(cell.text.size(), CellKeepBytes);
        EXPECT_TRUE(Kept(nullptr, tidy).text.isEmpty());
    }
}

struct FitCase {
    const char *name;
    QString text;
    bool cut;
    int width; // in average characters
    bool elided;
};

void PrintTo(const FitCase &c, std::ostream *out)
{
    *out << c.name;
}

const FitCase FitCases[] = {
    {"FitsWhole", QStringLiteral("Apple Inc."), false, 40, false},
    {"TooWide", QString(200, QLatin1Char('w')), false, 20, true},
    {"FitsButTheCellGoesOn", QStringLiteral("Apple"), true, 40, true},
    {"LongTextNarrowColumn", QString(CellKeepBytes, QLatin1Char('i')), true, 5, true},
    {"NoRoomAtAll", QStringLiteral("Apple"), false, 0, true},
};

class FittedCells : public QtTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FittedCells, FitTheColumnAndEndInAnEllipsisWhenCut)
{
    const FitCase &c = GetParam();
    QFontMetrics metrics(QApplication::font());
    int width = c.width * metrics.averageCharWidth();
    bool elided = !c.elided;
    QString fitted = platform::qt::FittedText(metrics, CellText{c.text, c.cut, {}, {}}, width, &elided);
    EXPECT_EQ(elided, c.elided) << c.name;
    if (!c.elided) {
        EXPECT_EQ(fitted, c.text) << c.name;
        return;
    }
    EXPECT_TRUE(fitted.endsWith(Ellipsis) || fitted.isEmpty()) << c.name << ": " << fitted.toStdString();
    if (width > 0) {
        EXPECT_LE(metrics.horizontalAdvance(fitted), width) << c.name;
    }
    // No more is laid out than the width can hold: the prefix stays short.
    EXPECT_LE(fitted.size(), 3 * (width / std::max(1, metrics.averageCharWidth()) + 2) + 1) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Widths, FittedCells, ::testing::ValuesIn(FitCases),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

TEST(CellTip, ShowsPlainTextAndMarksACutCell)
{
    QString tip = platform::qt::CellTip(CellText{QStringLiteral("<b>R&D</b>"), false, {}, {}});
    EXPECT_TRUE(tip.contains(QStringLiteral("&lt;b&gt;R&amp;D&lt;/b&gt;"))) << tip.toStdString();
    EXPECT_FALSE(tip.contains(Ellipsis));
    EXPECT_TRUE(platform::qt::CellTip(CellText{QStringLiteral("more"), true, {}, {}}).contains(QStringLiteral("more") + Ellipsis));
}

platform::qt::ListView *View(QWidget *widget)
{
    return dynamic_cast<platform::qt::ListView *>(widget);
}

// The tooltip Qt would show for a pointer resting at `at` in `target`, or empty.
QString TipAt(QWidget *target, QPoint at)
{
    QToolTip::hideText();
    QHelpEvent event(QEvent::ToolTip, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return text;
}

struct TipCase {
    const char *name;
    LONG row;          // table row; 0 the title row
    std::string text;  // empty: the table's own short text
    const char *shown; // what the tooltip must hold (null: no tooltip)
    bool cut;          // the tooltip ends in "…"
    size_t filler = 0; // this many "q" follow the text, added when the case runs
};

void PrintTo(const TipCase &c, std::ostream *out)
{
    *out << c.name;
}

const std::string Sentence = "The change since the previous close and the same in percent in one text, " +
                             std::string(40, 'x') + " and then some more words to be sure it does not fit";

const TipCase TipCases[] = {
    {"ShortCellHasNone", 1, "", nullptr, false},
    {"LongCellShowsItsWholeText", 2, Sentence, "and then some more words to be sure it does not fit", false},
    // Made in each process of the test program, its 5 MiB would cost each some time.
    {"HugeCellShowsItsKeptPrefix", 1, "Start ", "Start qqq", true, 5u << 20},
    {"ShortTitleHasNone", 0, "", nullptr, false},
    {"LongTitleShowsItsWholeText", 0, Sentence, "and then some more words to be sure it does not fit", false},
};

class QtCellTips : public QtTest, public ::testing::WithParamInterface<TipCase> {};

TEST_P(QtCellTips, ShowTheTextOfACellThatDoesNotFit)
{
    const TipCase &c = GetParam();
    OpenMain();
    if (!c.text.empty())
        SetCellText(c.row, 1, c.text + std::string(c.filler, 'q'));
    LoadTable(6, 3);
    Settle();
    auto *view = View(W(QuoteList));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0) << c.name << ": one cell pushed the others off screen";
    QString tip;
    if (c.row == 0) {
        QHeaderView *header = view->horizontalHeader();
        QPoint at(header->sectionViewportPosition(1) + 5, header->height() / 2);
        tip = TipAt(header->viewport(), at);
    } else {
        tip = TipAt(view->viewport(), view->visualRect(view->model()->index(int(c.row) - 1, 1)).center());
    }
    if (!c.shown) {
        EXPECT_TRUE(tip.isEmpty()) << c.name << ": " << tip.toStdString();
        return;
    }
    EXPECT_TRUE(tip.contains(QString::fromUtf8(c.shown))) << c.name << ": " << tip.left(200).toStdString();
    EXPECT_EQ(tip.contains(Ellipsis), c.cut) << c.name;
    EXPECT_LT(tip.size(), CellKeepBytes + 200) << c.name << ": the tooltip is bounded";
}

INSTANTIATE_TEST_SUITE_P(Cells, QtCellTips, ::testing::ValuesIn(TipCases),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
