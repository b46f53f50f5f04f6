// Cells of any length: the bounded prefix the list model keeps, the measure
// that sizes a column, the text fitted to a column with "…", the tooltip,
// and the delegate that paints a cell from them. A 20 MB cell costs no more
// here than a cell of CellKeepBytes.
#include "cells.h"

#include "widgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace platform::qt {

namespace {

const QChar Ellipsis(0x2026);

// A prefix of `text` with at most `count` characters, never half a surrogate pair.
QString Prefix(const QString &text, qsizetype count)
{
    if (text.size() <= count)
        return text;
    if (count > 0 && text[count - 1].isHighSurrogate())
        --count;
    return text.left(count);
}

} // namespace

CellText ShownCell(const present::CellLook &look)
{
    CellText cell;
    cell.text = QString::fromStdString(look.text);
    cell.cut = look.cut;
    if (!look.bold.empty()) {
        auto bold = std::make_unique<std::vector<std::pair<int, int>>>();
        for (const present::TextSpan &span : look.bold) {
            int start = int(QString::fromUtf8(look.text.data(), qsizetype(span.start)).size());
            int length = int(QString::fromUtf8(look.text.data() + span.start, qsizetype(span.length)).size());
            bold->push_back({start, length});
        }
        cell.bold = std::move(bold);
    }
    cell.look = {look.align, look.tint, look.changed, look.found};
    return cell;
}

QColor TintColour(present::Tint tint, const QPalette &palette)
{
    bool dark = palette.color(QPalette::Base).lightness() < 128;
    if (tint == present::Tint::Green)
        return dark ? QColor(0x6c, 0xd6, 0x6c) : QColor(0x1a, 0x7f, 0x37);
    if (tint == present::Tint::Red)
        return dark ? QColor(0xff, 0x7b, 0x72) : QColor(0xc6, 0x28, 0x28);
    return palette.color(QPalette::Text);
}

CellMeasure::CellMeasure(const QFontMetrics &fontMetrics) : metrics(fontMetrics), exact(fontMetrics)
{
    std::fill(std::begin(advances), std::end(advances), -1.0);
}

int CellMeasure::Width(const QString &text)
{
    qsizetype count = std::min<qsizetype>(text.size(), CellMeasureChars);
    qreal width = 0;
    for (qsizetype i = 0; i < count; i++) {
        char16_t code = text[i].unicode();
        if (code < 0x20 || code > 0x7e) // shaping matters outside plain ASCII: the font's own measure
            return metrics.horizontalAdvance(Prefix(text, CellMeasureChars));
        if (advances[code] < 0)
            advances[code] = exact.horizontalAdvance(QChar(code));
        width += advances[code];
    }
    return int(std::ceil(width));
}

QString FittedText(const QFontMetrics &metrics, const CellText &cell, int width, bool *elided)
{
    if (width < 1)
        width = 1;
    // No glyph of the font is taken to be narrower than a third of the average:
    // more characters than this cannot be needed to fill the width.
    int narrowest = std::max(1, metrics.averageCharWidth() / 3);
    qsizetype most = qsizetype(width / narrowest) + 2;
    QString shown = Prefix(cell.text, most);
    bool cut = cell.cut || shown.size() < cell.text.size();
    QString fitted = metrics.elidedText(shown, Qt::ElideRight, width);
    if (cut && fitted == shown) // what is laid out fits, but the cell goes on
        fitted = metrics.elidedText(shown + Ellipsis, Qt::ElideRight, width);
    if (elided)
        *elided = cut || fitted != shown;
    return fitted;
}

QString CellTip(const CellText &cell)
{
    // Rich text, so that the tooltip wraps a long line instead of leaving the screen.
    QString text = cell.text.toHtmlEscaped();
    if (cell.cut)
        text += Ellipsis;
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text + QStringLiteral("</p>");
}

namespace {

// Where the style puts a cell's text, less the margin it keeps on either side.
QRect TextArea(const QStyleOptionViewItem &item)
{
    const QWidget *widget = item.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    return area.adjusted(margin, 0, -margin, 0);
}

QFont BoldOf(QFont font)
{
    font.setBold(true);
    return font;
}

// A cell with bold stretches or a tint: the style draws the item without its
// text, then the text is laid out with its formats, aligned in `area`.
void PaintLookedText(QPainter *painter, const QStyleOptionViewItem &item, const CellText &cell,
                     const QString &fitted, const QRect &area)
{
    bool selected = item.state & QStyle::State_Selected;
    QTextLayout layout(fitted, item.font);
    QList<QTextLayout::FormatRange> formats;
    static const std::vector<std::pair<int, int>> none;
    for (const auto &[start, length] : cell.bold ? *cell.bold : none) {
        if (start >= fitted.size())
            continue;
        QTextLayout::FormatRange range;
        range.start = start;
        range.length = std::min<int>(length, int(fitted.size()) - start);
        range.format.setFontWeight(QFont::Bold);
        formats << range;
    }
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e6);
    layout.endLayout();
    if (!line.isValid())
        return;
    qreal width = line.naturalTextWidth();
    qreal x = cell.look.align == present::Align::Right    ? area.right() + 1 - width
              : cell.look.align == present::Align::Centre ? area.left() + (area.width() - width) / 2
                                                          : area.left();
    painter->save();
    painter->setClipRect(area);
    painter->setPen(selected ? item.palette.color(QPalette::HighlightedText)
                    : cell.look.tint != present::Tint::None ? TintColour(cell.look.tint, item.palette)
                                                            : item.palette.color(QPalette::Text));
    layout.draw(painter, QPointF(std::max<qreal>(x, area.left()), area.top() + (area.height() - line.height()) / 2));
    painter->restore();
}

// A right-aligned cell that runs past the list's right edge is painted
// against the edge: cut there, its end lost, a number reads as another.
void KeepEndInSight(QStyleOptionViewItem &item, const CellText &cell)
{
    auto *list = dynamic_cast<const ListView *>(item.widget);
    int edge = list ? list->viewport()->width() - 1 : item.rect.right();
    if (cell.look.align == present::Align::Right && item.rect.right() > edge && item.rect.left() < edge)
        item.rect.setRight(edge);
}

} // namespace

QString CellDelegate::Fitted(const QStyleOptionViewItem &item, const QModelIndex &index, bool *elided) const
{
    const CellText &cell = model->Cell(index.row(), index.column());
    // Bold stretches are measured in bold, so what is fitted also fits painted.
    if (cell.bold)
        return FittedText(QFontMetrics(BoldOf(item.font)), cell, TextArea(item).width(), elided);
    return FittedText(item.fontMetrics, cell, TextArea(item).width(), elided);
}

void CellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const CellText &cell = model->Cell(index.row(), index.column());
    if (cell.look.changed) { // bold until the next refresh, so that the change catches the eye
        item.font.setBold(true);
        item.fontMetrics = QFontMetrics(item.font);
    }
    if (cell.look.found) { // a match of the find line: underlined on a tint of the theme's highlight
        item.font.setUnderline(true);
        QColor tint = item.palette.color(QPalette::Highlight);
        tint.setAlpha(70);
        item.backgroundBrush = tint;
    }
    const QWidget *widget = option.widget;
    auto *list = dynamic_cast<const ListView *>(widget);
    KeepEndInSight(item, cell);
    item.text = Fitted(item, index, nullptr);
    item.displayAlignment = AlignmentOf(cell.look.align) | Qt::AlignVCenter;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // A stretched last column aligns its cells within the width it was fitted
    // to, so that a number stays under its title rather than at the far edge.
    int fittedWidth = list ? list->FittedWidth(index.column()) : 0;
    bool stretched = cell.look.align != present::Align::Left && fittedWidth > 0 && fittedWidth < item.rect.width();
    if (!cell.bold && cell.look.tint == present::Tint::None && !stretched) {
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    } else {
        QString fitted = item.text;
        QRect area = TextArea(item);
        if (stretched)
            area.setRight(std::min(area.right(), item.rect.left() + fittedWidth - 1 - (item.rect.right() - area.right())));
        item.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
        PaintLookedText(painter, item, cell, fitted, area);
    }
    if (!model->HasBar(index.column()) || index.column() + 1 >= model->columnCount())
        return;
    painter->save();
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->restore();
}

QSize CellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Asked when the user double-clicks a column's edge: the measured prefix, not the whole text.
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const CellText &cell = model->Cell(index.row(), index.column());
    QFontMetrics metrics = cell.bold || cell.look.changed ? QFontMetrics(BoldOf(item.font)) : item.fontMetrics;
    int width = CellMeasure(metrics).Width(cell.text);
    return QSize(width + ListView::CellPadding, item.fontMetrics.height());
}

bool CellDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                             const QModelIndex &index)
{
    if (!event || !view || event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    KeepEndInSight(item, model->Cell(index.row(), index.column()));
    bool elided = false;
    Fitted(item, index, &elided);
    if (elided)
        QToolTip::showText(event->globalPos(), CellTip(model->Cell(index.row(), index.column())), view->viewport(),
                           option.rect);
    else
        QToolTip::hideText();
    return true;
}

QString TitleHeader::Fitted(int logicalIndex, bool *elided) const
{
    // The style keeps this margin on either side of a title.
    int margins = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    return FittedText(fontMetrics(), model->Cell(-1, logicalIndex), sectionSize(logicalIndex) - margins, elided);
}

void TitleHeader::initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    option->text = Fitted(logicalIndex, nullptr);
}

QSize TitleHeader::sectionSizeFromContents(int logicalIndex) const
{
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.section = logicalIndex;
    option.text = model->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString();
    option.fontMetrics = fontMetrics();
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
}

bool TitleHeader::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QHeaderView::viewportEvent(event);
    auto *help = static_cast<QHelpEvent *>(event);
    int column = logicalIndexAt(help->pos());
    bool elided = false;
    if (column >= 0)
        Fitted(column, &elided);
    if (elided)
        QToolTip::showText(help->globalPos(), CellTip(model->Cell(-1, column)), viewport());
    else
        QToolTip::hideText();
    return true;
}

} // namespace platform::qt
