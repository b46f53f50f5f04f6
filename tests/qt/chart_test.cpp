// The chart on the desktop: what PaintChart draws, caught by a paint engine
// that records every call (the line of closes stays inside the plot, every
// price label and the high, the low and the previous close are written, the
// previous close is a dashed line across the plot), the same chart painted
// into pixels by its widget (the line's colour only inside the plot), the
// pointer naming the nearest bar, and the range button marked by the model.
#include "fixture.h"

#include "chart.h"
#include "qtview.h"
#include "widgets.h"

#include <mui/Chart_mcc.h>
#include <quotes/chart_data.h>

#include <QApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QTest>
#include <QTextItem>

#include <cmath>
#include <vector>

namespace {

// Filled by RecordingEngine through a reference, so a Recorded must be declared before the device
// that writes to it. The texts are kept in the order they were painted.
struct Recorded {
    std::vector<std::vector<QPointF>> polylines; // with the pen's colour
    // One colour for each entry of polylines, at the same index; drawPolygon adds to both
    // together.
    std::vector<QColor> polylineColours;
    // Split by pen style alone: Qt::DashLine goes to dashed, every other style, dotted ones too,
    // to solid.
    std::vector<QLineF> dashed, solid;
    std::vector<QString> texts;
};

// Records what QPainter asks of it; draws nothing.
class RecordingEngine : public QPaintEngine {
public:
    // AllFeatures tells QPainter that nothing needs emulating, so the calls arrive here as they
    // were made instead of being broken down first.
    explicit RecordingEngine(Recorded &into) : QPaintEngine(AllFeatures), out(into) {}
    // False here would leave the painter inactive and nothing would be recorded.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }
    // QPainter reports only what changed. The pen in the state counts only with DirtyPen set, so
    // it is kept for the drawing calls, which do not carry one.
    void updateState(const QPaintEngineState &changed) override
    {
        if (changed.state() & DirtyPen)
            pen = changed.pen();
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    // Open lines arrive in PolylineMode; the other modes are closed or filled shapes and would
    // spoil the count of polylines.
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        if (mode != PolylineMode)
            return;
        out.polylines.emplace_back(points, points + count);
        out.polylineColours.push_back(pen.color());
    }
    void drawLines(const QLineF *lines, int count) override
    {
        for (int i = 0; i < count; i++)
            (pen.style() == Qt::DashLine ? out.dashed : out.solid).push_back(lines[i]);
    }
    // Keeps the text without position or font. The tests compare whole strings, so a label painted
    // in two pieces would not be found.
    void drawTextItem(const QPointF &, const QTextItem &item) override { out.texts.push_back(item.text()); }
    void drawPath(const QPainterPath &) override {} // the marks' dots

private:
    Recorded &out;
    QPen pen;
};

// A paint device with a size but no pixels: QPainter asks it for an engine and for its metrics,
// and everything drawn ends up in the Recorded passed in.
class RecordingDevice : public QPaintDevice {
public:
    RecordingDevice(int w, int h, Recorded &into) : wide(w), high(h), engine(into) {}
    // Qt declares this const yet wants an engine it can change. The same engine is returned each
    // time, so the pen it remembers stays in step with the painter.
    QPaintEngine *paintEngine() const override { return const_cast<RecordingEngine *>(&engine); }

protected:
    int metric(PaintDeviceMetric which) const override
    {
        switch (which) {
        case PdmWidth: return wide;
        case PdmHeight: return high;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        // Qt divides this value by devicePixelRatioFScale(), so returning the scale itself means a
        // ratio of 1. A plain 1 would be read as a ratio close to zero.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        case PdmDepth: return 32;
        case PdmNumColors: return 0x7fffffff;
        default: return 0;
        }
    }

private:
    int wide, high;
    RecordingEngine engine;
};

// A day of five-minute bars that rises, dips and recovers, its labels made
// by the program's own MakeChartLabels.
struct DayChart {
    std::vector<ChartBar> bars;
    ChartLabels labels;
};

// Builds count bars from 9:30 (minute 570) on. The sine makes the dip: of 79 bars the lowest is
// bar 41, 78.0 - 0.593 + 0.41 = 77.817, just above the previous close of 77.81. The labels come
// last because they are worked out from the finished bars.
DayChart MakeDay(LONG count)
{
    DayChart day;
    for (LONG i = 0; i < count; i++)
        day.bars.push_back({20441, 570 + 5 * i, 78.0 + 0.6 * std::sin(i / 9.0) + 0.01 * i});
    MakeChartLabels(day.bars, true, 77.81, 2, day.labels);
    return day;
}

class QtChart : public QtTest {
protected:
    void SetUp() override
    {
        QtTest::SetUp();
        // The chart's widget alone on the screen, where the pointer tests move over it.
        SetAttrs(MainWindow, MUIA_Window_Open, FALSE);
        // Belongs to no window, so the fixture has to dispose of it. The text is the one expected
        // when there are no bars.
        chart = MUI_NewObject(MUIC_Chart, MUIA_Chart_Empty, "No trades in this range");
        // A fatal failure in SetUp keeps the test body from running with a null chart.
        ASSERT_NE(chart, nullptr);
    }
    void TearDown() override
    {
        // Goes before the base class takes down what its SetUp brought up, the reverse of the
        // order of creation.
        MUI_DisposeObject(chart);
        QtTest::TearDown();
    }
    // The series is a local that points into the bars of day, and one test passes a temporary day,
    // so the chart must not need these pointers after the call.
    void Show(const DayChart &day)
    {
        ChartSeries series = {LONG(day.bars.size()), day.bars.data()};
        SetAttrs(chart, MUIA_Chart_Series, &series, MUIA_Chart_Labels, &day.labels);
    }
    // Null when the chart has no widget or one of another class, which is why the tests assert on
    // it before use.
    platform::qt::ChartWidget *Widget() { return dynamic_cast<platform::qt::ChartWidget *>(W(chart)); }

    struct Object *chart = nullptr;
};

TEST_F(QtChart, PaintsTheLineInsideThePlotWithItsLabelsAndADashedPreviousClose)
{
    DayChart day = MakeDay(79);
    Show(day);
    Recorded drawn;
    RecordingDevice device(640, 320, drawn);
    QFont font = QApplication::font();
    {
        // The inner block ends the painter, and with it the painting, before the recording is
        // read.
        QPainter painter(&device);
        platform::qt::PaintChart(painter, QRectF(0, 0, 640, 320), chart, QApplication::palette(), font, -1);
    }
    // Must get the same rectangle and font as PaintChart above, or the expected plot would not be
    // the painted one.
    platform::present::ChartPlot plot = platform::qt::ChartPlotArea(QRectF(0, 0, 640, 320), chart, font);
    // Widened by a hundredth on each side, so that rounding cannot push a point on the edge
    // outside.
    QRectF inside(plot.left - 0.01, plot.top - 0.01, plot.width + 0.02, plot.height + 0.02);

    ASSERT_EQ(drawn.polylines.size(), 1u);
    EXPECT_EQ(drawn.polylineColours[0], QApplication::palette().color(QPalette::Highlight)) << "the desktop's palette";
    // One point for each bar: none is left out or merged.
    ASSERT_EQ(drawn.polylines[0].size(), day.bars.size());
    for (const QPointF &point : drawn.polylines[0])
        EXPECT_TRUE(inside.contains(point)) << point.x() << "," << point.y();
    EXPECT_NEAR(drawn.polylines[0].front().x(), plot.left, 1e-6);
    EXPECT_NEAR(drawn.polylines[0].back().x(), plot.left + plot.width, 1e-6);

    auto written = [&](const char *text) {
        return std::count(drawn.texts.begin(), drawn.texts.end(), QString::fromUtf8(text)) > 0;
    };
    for (LONG i = 0; i < day.labels.priceTicks; i++)
        EXPECT_TRUE(written(day.labels.price[i].text)) << day.labels.price[i].text;
    EXPECT_TRUE(written(day.labels.time[0].text)) << "the first time label";
    EXPECT_TRUE(written(day.labels.highText));
    EXPECT_TRUE(written(day.labels.lowText));
    EXPECT_TRUE(written("Prev. close 77.81"));

    ASSERT_EQ(drawn.dashed.size(), 1u);
    // The expected height comes from the price scale in the labels, so the line has to agree with
    // the price labels beside it.
    double y = platform::present::ChartPriceY(plot, day.labels, 77.81);
    EXPECT_NEAR(drawn.dashed[0].y1(), y, 1e-6);
    EXPECT_NEAR(drawn.dashed[0].y2(), y, 1e-6);
    // The sign is dropped because the line may be drawn from either end.
    EXPECT_NEAR(std::fabs(drawn.dashed[0].dx()), plot.width, 1e-6) << "across the plot";
}

TEST_F(QtChart, TheWidgetPaintsTheLineInTheHighlightColourOnlyInsideThePlot)
{
    Show(MakeDay(390));
    platform::qt::ChartWidget *widget = Widget();
    ASSERT_NE(widget, nullptr) << "the chart gets a widget of its own";
    widget->resize(640, 320);
    QImage image(widget->size(), QImage::Format_ARGB32);
    // Pixels that are never painted stay without colour and cannot count as part of the line.
    image.fill(Qt::transparent);
    widget->render(&image);
    platform::present::ChartPlot plot = platform::qt::ChartPlotArea(QRectF(widget->rect()), chart, widget->font());
    // Rounded outwards and widened by 4 pixels, leaving room for the pen's width and the soft
    // edges of the line.
    QRect inside = QRectF(plot.left, plot.top, plot.width, plot.height).toAlignedRect().adjusted(-4, -4, 4, 4);
    // The line is antialiased: a pixel of it has the highlight's hue, where
    // the grid, the frame and the texts are grey.
    QColor line = widget->palette().color(QPalette::Highlight);
    // With a grey highlight the hue would mean nothing and the pixel test below could not tell the
    // line from the grid.
    ASSERT_GT(line.hsvSaturation(), 60) << "a palette whose highlight has a colour";
    auto ofLine = [&](QColor pixel) {
        return pixel.hsvSaturation() > 60 && std::abs(pixel.hsvHue() - line.hsvHue()) < 20;
    };
    int onLine = 0, outside = 0;
    for (int y = 0; y < image.height(); y++)
        for (int x = 0; x < image.width(); x++)
            if (ofLine(image.pixelColor(x, y)))
                (inside.contains(x, y) ? onLine : outside)++;
    EXPECT_GT(onLine, 300) << "the line is drawn";
    EXPECT_EQ(outside, 0);
    image.save(QString::fromStdString(TestOutputDir() + "/chart.png"));

    // Without bars the plot says so.
    SetAttrs(chart, MUIA_Chart_Series, nullptr);
    Recorded drawn;
    RecordingDevice device(640, 320, drawn);
    QPainter painter(&device);
    platform::qt::PaintChart(painter, QRectF(0, 0, 640, 320), chart, QApplication::palette(), widget->font(), -1);
    // This painter lives to the end of the test, so it is ended by hand before the recording is
    // read.
    painter.end();
    EXPECT_TRUE(drawn.polylines.empty());
    // Compares the whole list, so a price or time label left over from the earlier series would
    // fail too.
    EXPECT_EQ(drawn.texts, std::vector<QString>{QStringLiteral("No trades in this range")});
}

TEST_F(QtChart, ThePointerNamesTheNearestBar)
{
    DayChart day = MakeDay(79);
    Show(day);
    platform::qt::ChartWidget *widget = Widget();
    ASSERT_NE(widget, nullptr);
    widget->resize(640, 320);
    widget->show();
    Settle();
    platform::present::ChartPlot plot = platform::qt::ChartPlotArea(QRectF(widget->rect()), chart, widget->font());
    // Bars run from edge to edge, so 79 of them in at most 640 pixels are about 8 apart or less.
    // One pixel more, cut to a whole number, lands at most 1 pixel right of bar 40, nearer to it
    // than to bar 41.
    double x = platform::present::ChartBarX(plot, 79, 40) + 1;
    QTest::mouseMove(widget, QPoint(int(x), int(plot.top + plot.height / 2)));
    EXPECT_EQ(widget->Pointed(), 40);

    Recorded drawn;
    RecordingDevice device(640, 320, drawn);
    QPainter painter(&device);
    platform::qt::PaintChart(painter, QRectF(widget->rect()), chart, widget->palette(), widget->font(),
                             widget->Pointed());
    painter.end();
    char line[64];
    DoMethod(chart, MUIM_Chart_BarText, 40, line, sizeof line);
    // Bar 40 is at minute 570 + 5 * 40 = 770, which is 12:50pm. The first 19 characters are the
    // date, the time and a space; the close after them is checked as part of the whole line below.
    EXPECT_EQ(QString::fromUtf8(line).left(19), QStringLiteral("12/19/2025 12:50pm "));
    EXPECT_NE(std::find(drawn.texts.begin(), drawn.texts.end(), QString::fromUtf8(line)), drawn.texts.end())
        << "the date, time and close of the bar are written";

    // Still inside the widget but in its corner, outside the plot, so the bar named before must be
    // dropped.
    QTest::mouseMove(widget, QPoint(2, 2));
    EXPECT_EQ(widget->Pointed(), -1) << "outside the plot";
}

TEST_F(QtChart, AButtonMarkedByTheModelIsDrawnMarked)
{
    OpenMain();
    struct Object *button = GetQuoteButton;
    auto *widget = dynamic_cast<platform::qt::KeyButton *>(W(button));
    ASSERT_NE(widget, nullptr);
    widget->resize(120, 30);
    QImage plain(widget->size(), QImage::Format_ARGB32), marked(widget->size(), QImage::Format_ARGB32);
    widget->render(&plain);
    // Set without notification, so only the look changes and nothing tied to the button's
    // selection is triggered.
    DoMethod(button, MUIM_NoNotifySet, MUIA_Selected, TRUE);
    widget->render(&marked);
    EXPECT_NE(plain, marked);
    DoMethod(button, MUIM_NoNotifySet, MUIA_Selected, FALSE);
}

} // namespace
