// Painting a chart with QPainter: the price grid and its labels on the
// right, the time ticks below, the dashed previous close, the line of the
// closes, the high and the low with their values, and the bar under the
// pointer with its date, time and close. Colours come from the palette
// (base, text, mid, highlight), so the chart follows the desktop's theme.
// Where the parts go is the presentation layer's (present::ChartBarX ...).
// Start at PaintChart.
#include "chart.h"

#include "qtview.h"

#include <mui/Chart_mcc.h>

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <vector>

namespace platform::qt {

namespace {

const double Gap = 6;       // between the plot and its labels
const double MarkRadius = 3; // the dots of the high, the low and the pointer

// What one paint or one mouse move needs from the chart object, fetched by PartsOf. The pointers
// are borrowed: nothing is copied or freed here, so callers use them at once and fetch them again
// the next time.
struct ChartParts {
    const ChartSeries *series = nullptr;
    const ChartLabels *labels = nullptr;
    CONST_STRPTR empty = nullptr;
    LONG bars = 0;
};

ChartParts PartsOf(struct Object *chart)
{
    ChartParts parts;
    parts.series = reinterpret_cast<const ChartSeries *>(Attr(chart, MUIA_Chart_Series));
    parts.labels = reinterpret_cast<const ChartLabels *>(Attr(chart, MUIA_Chart_Labels));
    parts.empty = reinterpret_cast<CONST_STRPTR>(Attr(chart, MUIA_Chart_Empty));
    // The count is taken as 0 when the series or its bar array is null, so a count above 0 also
    // vouches for both pointers. PaintChart's loop over the closes relies on this.
    parts.bars = parts.series && parts.series->bars ? parts.series->count : 0;
    return parts;
}

QRectF RectOf(const present::ChartPlot &plot)
{
    return QRectF(plot.left, plot.top, plot.width, plot.height);
}

// The colour comes in by value, so changing its alpha leaves the palette's own colour as it was.
QColor Faded(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

void DrawPriceGrid(QPainter &painter, const present::ChartPlot &plot, const ChartLabels &labels,
                   const QPalette &palette)
{
    QFontMetricsF metrics(painter.font());
    for (LONG i = 0; i < labels.priceTicks; i++) {
        double y = present::ChartPriceY(plot, labels, labels.price[i].at);
        // A pen of width 0 is cosmetic in Qt: one device pixel wide whatever the painter's scale.
        painter.setPen(QPen(Faded(palette.color(QPalette::Mid), 110), 0));
        painter.drawLine(QPointF(plot.left, y), QPointF(plot.left + plot.width, y));
        painter.setPen(palette.color(QPalette::Text));
        // The box is centred on the grid line: with a font 16 high and y at 100 it runs from 92 to
        // 108. Its width is just a generous bound; ChartPlotArea is what reserves the room for the
        // widest label.
        QRectF box(plot.left + plot.width + Gap, y - metrics.height() / 2, 1e4, metrics.height());
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(labels.price[i].text));
    }
}

void DrawTimeAxis(QPainter &painter, const present::ChartPlot &plot, const ChartLabels &labels, LONG bars,
                  const QPalette &palette)
{
    QFontMetricsF metrics(painter.font());
    double bottom = plot.top + plot.height;
    painter.setPen(QPen(palette.color(QPalette::Mid), 0));
    painter.drawLine(QPointF(plot.left, bottom), QPointF(plot.left + plot.width, bottom));
    // Two passes are needed: PlaceLabels gets the centres and widths of the whole row before it
    // says which labels are shown and where each starts.
    std::vector<double> centres, widths;
    for (LONG i = 0; i < labels.timeTicks; i++) {
        centres.push_back(present::ChartBarX(plot, bars, labels.time[i].at));
        widths.push_back(metrics.horizontalAdvance(QString::fromUtf8(labels.time[i].text)));
    }
    std::vector<present::PlacedLabel> placed = present::PlaceLabels(centres, widths, metrics.averageCharWidth(),
                                                                    plot.left, plot.left + plot.width + Gap);
    for (LONG i = 0; i < labels.timeTicks; i++) {
        painter.setPen(QPen(palette.color(QPalette::Mid), 0));
        painter.drawLine(QPointF(centres[i], bottom), QPointF(centres[i], bottom + 4));
        // The tick mark is already drawn by now, so a label left out for want of room still leaves
        // its tick on the axis.
        if (!placed[i].shown)
            continue;
        painter.setPen(palette.color(QPalette::Text));
        QRectF box(placed[i].start, bottom + 4, widths[i] + 1, metrics.height());
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(labels.time[i].text));
    }
}

void DrawPreviousClose(QPainter &painter, const present::ChartPlot &plot, const ChartLabels &labels,
                       const QPalette &palette)
{
    if (!labels.hasPreviousClose)
        return;
    double y = present::ChartPriceY(plot, labels, labels.previousClose);
    painter.setPen(QPen(Faded(palette.color(QPalette::Text), 170), 1, Qt::DashLine));
    painter.drawLine(QPointF(plot.left, y), QPointF(plot.left + plot.width, y));
    QFontMetricsF metrics(painter.font());
    painter.setPen(Faded(palette.color(QPalette::Text), 200));
    // The point given to drawText is the baseline. With y at 100 and a descent of 4 the baseline
    // is 94, and the deepest letters end at 98, two pixels above the dashes.
    painter.drawText(QPointF(plot.left + 4, y - metrics.descent() - 2), QString::fromUtf8(labels.previousCloseText));
}

// A dot on the line and its value beside it, above or below, kept inside `area`.
void DrawMark(QPainter &painter, const QRectF &area, QPointF at, const char *text, bool above,
              const QPalette &palette)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.color(QPalette::Highlight));
    painter.drawEllipse(at, MarkRadius, MarkRadius);
    // Cleared because DrawPointer, which comes later on the same painter, draws its ring without
    // setting a brush; a brush left here would fill the ring.
    painter.setBrush(Qt::NoBrush);
    QFontMetricsF metrics(painter.font());
    QString value = QString::fromUtf8(text);
    double width = metrics.horizontalAdvance(value);
    // Centred on the dot, then pushed inside: in an area from 0 to 100, a value 40 wide at x 95
    // would start at 75 and is moved to 60. The inner max keeps the upper bound from falling below
    // the lower one when the value is wider than the area, which std::clamp does not allow.
    double x = std::clamp(at.x() - width / 2, area.left(), std::max(area.left(), area.right() - width));
    // A baseline again. For a dot at 50 with a descent of 4, the value above gets 50 - 3 - 4 - 1 =
    // 42, so its deepest letters end one pixel clear of the dot.
    double y = above ? at.y() - MarkRadius - metrics.descent() - 1 : at.y() + MarkRadius + metrics.ascent() + 1;
    y = std::clamp(y, area.top() + metrics.ascent(), area.bottom() - metrics.descent());
    painter.setPen(palette.color(QPalette::Text));
    painter.drawText(QPointF(x, y), value);
}

void DrawPointer(QPainter &painter, const QRectF &area, const present::ChartPlot &plot, struct Object *chart,
                 QPointF at, LONG bar, const QPalette &palette)
{
    painter.setPen(QPen(palette.color(QPalette::Mid), 0, Qt::DotLine));
    painter.drawLine(QPointF(at.x(), plot.top), QPointF(at.x(), plot.top + plot.height));
    painter.setPen(QPen(palette.color(QPalette::Highlight), 1.5));
    painter.drawEllipse(at, MarkRadius + 1, MarkRadius + 1);
    char line[64];
    DoMethod(chart, MUIM_Chart_BarText, bar, line, sizeof line);
    QFontMetricsF metrics(painter.font());
    QString text = QString::fromUtf8(line);
    // The box stays at the plot's left whichever bar is pointed at, in the strip ChartPlotArea
    // leaves above the plot. It is filled after the marks are drawn, so it covers the high's value
    // where they meet.
    QRectF box(plot.left, area.top() + 1, metrics.horizontalAdvance(text) + 8, metrics.height() + 2);
    painter.fillRect(box, palette.color(QPalette::ToolTipBase));
    painter.setPen(palette.color(QPalette::ToolTipText));
    painter.drawText(box, Qt::AlignCenter, text);
}

} // namespace

// Painting and the pointer's hit test both take their geometry from here, so they agree only while
// they pass the same area and font.
present::ChartPlot ChartPlotArea(const QRectF &area, struct Object *chart, const QFont &font)
{
    QFontMetricsF metrics(font);
    ChartParts parts = PartsOf(chart);
    // The least width of the label column, also used when there are no labels; wider labels
    // enlarge it.
    double labelWidth = metrics.horizontalAdvance(QStringLiteral("000.00"));
    if (parts.labels)
        for (LONG i = 0; i < parts.labels->priceTicks; i++)
            labelWidth = std::max(labelWidth, metrics.horizontalAdvance(QString::fromUtf8(parts.labels->price[i].text)));
    present::ChartPlot plot;
    plot.left = area.left() + Gap;
    plot.top = area.top() + metrics.height() + Gap;
    // In an area 640 wide with labels of 40, the plot gets 640 - 12 - 40 - 6 = 582: it ends at
    // 588, the labels run from 594 to 634, and a gap remains. The floor of 1 keeps the size
    // positive in a tiny area.
    plot.width = std::max(area.width() - 2 * Gap - labelWidth - Gap, 1.0);
    // Two text lines go, one above and one below, with two gaps and the 4 pixels of the time
    // ticks.
    plot.height = std::max(area.height() - 2 * metrics.height() - 2 * Gap - 4, 1.0);
    return plot;
}

void PaintChart(QPainter &painter, const QRectF &area, struct Object *chart, const QPalette &palette,
                const QFont &font, LONG pointed)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before any part is drawn: the helpers measure with the painter's font, which must be the
    // one ChartPlotArea is given.
    painter.setFont(font);
    painter.fillRect(area, palette.color(QPalette::Base));
    ChartParts parts = PartsOf(chart);
    if (parts.bars == 0 || !parts.labels) {
        painter.setPen(Faded(palette.color(QPalette::Text), 160));
        painter.drawText(area, Qt::AlignCenter, QString::fromUtf8(parts.empty ? parts.empty : ""));
        painter.restore();
        return;
    }
    const ChartLabels &labels = *parts.labels;
    present::ChartPlot plot = ChartPlotArea(area, chart, font);
    DrawPriceGrid(painter, plot, labels, palette);
    DrawTimeAxis(painter, plot, labels, parts.bars, palette);
    DrawPreviousClose(painter, plot, labels, palette);

    // Point i belongs to bar i, so the marks and the pointer below reuse these points and sit
    // exactly on the line.
    QPolygonF line;
    line.reserve(parts.bars);
    for (LONG i = 0; i < parts.bars; i++)
        line << QPointF(present::ChartBarX(plot, parts.bars, i), present::ChartPriceY(plot, labels, parts.series->bars[i].close));
    // The clip holds for the line alone; the values of the high and low may lie outside the plot.
    // The extra pixel on each side spares the line's soft edge.
    painter.save();
    painter.setClipRect(RectOf(plot).adjusted(-1, -1, 1, 1));
    // One device pixel, antialiased: the painter's fast road for thin lines,
    // which keeps five years of days within a few milliseconds.
    QPen pen(palette.color(QPalette::Highlight), 1);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.drawPolyline(line);
    painter.restore();

    // An index outside the series draws no mark, and the test has to come before the point is
    // looked up.
    if (labels.highBar >= 0 && labels.highBar < parts.bars)
        DrawMark(painter, area, line[labels.highBar], labels.highText, true, palette);
    if (labels.lowBar >= 0 && labels.lowBar < parts.bars)
        DrawMark(painter, area, line[labels.lowBar], labels.lowText, false, palette);
    if (pointed >= 0 && pointed < parts.bars)
        DrawPointer(painter, area, plot, chart, line[pointed], pointed, palette);
    painter.restore();
}

ChartWidget::ChartWidget(struct Object *modelObject) : object(modelObject)
{
    // Without tracking, Qt reports moves only while a button is held.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ChartWidget::Refresh()
{
    ChartParts parts = PartsOf(object);
    // With 10 bars left, index 9 stays and index 10 is dropped.
    if (pointed >= parts.bars)
        pointed = -1;
    update();
}

void ChartWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PaintChart(painter, QRectF(rect()), object, palette(), font(), pointed);
}

void ChartWidget::mouseMoveEvent(QMouseEvent *event)
{
    present::ChartPlot plot = ChartPlotArea(QRectF(rect()), object, font());
    QPointF at = event->position();
    LONG bar = -1;
    // The margin lets a pointer up to three pixels outside the plot still pick a bar.
    if (RectOf(plot).adjusted(-MarkRadius, -MarkRadius, MarkRadius, MarkRadius).contains(at))
        bar = present::ChartNearestBar(plot, PartsOf(object).bars, at.x());
    // Moves that stay nearest the same bar cost no repaint.
    if (bar != pointed) {
        pointed = bar;
        update();
    }
}

void ChartWidget::leaveEvent(QEvent *)
{
    if (pointed != -1) {
        pointed = -1;
        update();
    }
}

} // namespace platform::qt
