// How the list shows a cell of any length: the model keeps a bounded prefix
// of each cell's text as the presentation layer says it is shown (tidy or as
// sent), columns are sized on a shorter prefix still, and painting lays out
// only as many characters as the column can show, ending in "…" when the
// text goes on, with the look's bold stretches, alignment and tint. A cell
// or title that does not fit shows its text, up to the kept length, in a
// tooltip.
#pragma once

#include <exec/types.h>
#include <platform/present.h>

#include <QFontMetrics>
#include <QHeaderView>
#include <QPalette>
#include <QString>
#include <QStyledItemDelegate>

#include <memory>
#include <vector>

namespace platform::qt {

const int CellKeepBytes = int(present::CellLookBytes); // of a cell's text: kept for painting and the tooltip
const int CellMeasureChars = 256; // of the kept text: measured to size a column

// What painting needs of a cell's look (a wide table keeps many cells).
struct PaintedLook {
    present::Align align = present::Align::Left;
    present::Tint tint = present::Tint::None;
    bool changed = false;
    bool found = false; // holds what the find line looks for
};

struct CellText {
    QString text;     // the first CellKeepBytes bytes at most, cut at a character's start
    bool cut = false; // the cell goes on beyond them
    PaintedLook look; // how it is shown, decided when its text was read
    // The look's bold stretches in characters of `text` (start, length); null
    // for none, as for most cells.
    std::unique_ptr<const std::vector<std::pair<int, int>>> bold;
};

// The cell as its look shows it (which reads no further into the cell's text
// than CellKeepBytes + 1 bytes).
CellText ShownCell(const present::CellLook &look);
// Green and red that read on the palette's base, light or dark.
QColor TintColour(present::Tint tint, const QPalette &palette);
// The width of a text's first CellMeasureChars characters. Printable ASCII is
// summed from the font's advances, learnt once per character: a wide table
// measures hundreds of thousands of cells.
class CellMeasure {
public:
    explicit CellMeasure(const QFontMetrics &fontMetrics);
    int Width(const QString &text);

private:
    const QFontMetrics &metrics;
    QFontMetricsF exact;  // whole pixels per character would add up short
    qreal advances[128];  // negative: not learnt yet
};
// The text as it fits `width`: whole when it does, else a prefix ending in "…".
// `elided` tells which. Lays out no more characters than `width` can hold.
QString FittedText(const QFontMetrics &metrics, const CellText &cell, int width, bool *elided);
// A tooltip with the kept text, wrapped, ending in "…" when the cell goes on.
QString CellTip(const CellText &cell);

class ListModel;

// Paints a list cell from its kept text, fitted to the column, and the bar
// that the format asks for at the column's right edge; shows the tooltip of a
// cell that does not fit.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(ListModel *listModel, QObject *parent) : QStyledItemDelegate(parent), model(listModel) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    // The cell's text as painted with `item` (its style option, filled in for the cell).
    QString Fitted(const QStyleOptionViewItem &item, const QModelIndex &index, bool *elided) const;
    ListModel *model;
};

// The title row: each title fitted to its column like a cell, and shown whole
// in a tooltip when it does not fit.
class TitleHeader : public QHeaderView {
public:
    TitleHeader(ListModel *listModel, QWidget *parent) : QHeaderView(Qt::Horizontal, parent), model(listModel) {}

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override;
    bool viewportEvent(QEvent *event) override;
    // As the style sizes a section, in the header's own font: QHeaderView
    // measures in bold, for a highlighted title, which loads a second font
    // before the first paint; the line is as high, and the columns are
    // fitted to the titles in this font anyway (columns.cpp).
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    QString Fitted(int logicalIndex, bool *elided) const;
    ListModel *model;
};

} // namespace platform::qt
