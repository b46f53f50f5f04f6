// The desktop view of a chart object (Chart.mcc): a widget that paints the
// model's series and labels with QPainter in the desktop's palette, and
// shows the date, time and close of the bar nearest the pointer. PaintChart
// is the painting itself, for the widget, the tests and the benchmark alike.
#pragma once

#include <exec/types.h>
#include <platform/present.h>

#include <QWidget>

class QPainter;

namespace platform::qt {

// The plot inside `area`: room left for the price labels on the right, the
// time labels below and the high's label above.
present::ChartPlot ChartPlotArea(const QRectF &area, struct Object *chart, const QFont &font);

// Paints `chart` over `area`; `pointed` is the bar the pointer is nearest (-1: none).
void PaintChart(QPainter &painter, const QRectF &area, struct Object *chart, const QPalette &palette,
                const QFont &font, LONG pointed);

class ChartWidget : public QWidget {
public:
    explicit ChartWidget(struct Object *object);
    struct Object *object;
    QSize sizeHint() const override { return QSize(640, 320); }
    QSize minimumSizeHint() const override { return QSize(240, 120); }
    // The bar nearest the pointer, or -1.
    LONG Pointed() const { return pointed; }
    // The model changed the series or the labels: what the pointer names is read anew.
    void Refresh();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    LONG pointed = -1;
};

} // namespace platform::qt
