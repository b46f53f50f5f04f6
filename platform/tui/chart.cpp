// A chart in the terminal: the closes as a line of braille dots (U+2800 to
// U+28FF, two dots across and four down in each cell) in a box, the
// previous close dashed, the price labels to the right of the box, the time
// labels under it, the high's and the low's values beside their dots. Where
// the parts go is the presentation layer's (present::ChartBarX ...), in
// dots; the view turns dots into cells. Start at DrawChart.
#include "tuiview.h"

#include <mui/Chart_mcc.h>

#include <curses.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace platform::tui {

namespace {

const int DotsAcross = 2, DotsDown = 4;

// The bit of each dot of a braille cell, by its row and column in the cell.
const unsigned char DotBits[DotsDown][DotsAcross] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

struct Canvas {
    int w = 0, h = 0; // in cells
    std::vector<unsigned char> cells;

    Canvas(int width, int height) : w(width), h(height), cells(static_cast<size_t>(width * height), 0) {}
    void Dot(int x, int y)
    {
        if (x < 0 || y < 0 || x >= w * DotsAcross || y >= h * DotsDown)
            return;
        cells[static_cast<size_t>(y / DotsDown * w + x / DotsAcross)] |= DotBits[y % DotsDown][x % DotsAcross];
    }
    // Every dot on the way from one point to the next (Bresenham's line).
    void Line(int x0, int y0, int x1, int y1)
    {
        int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, error = dx + dy;
        for (;;) {
            Dot(x0, y0);
            if (x0 == x1 && y0 == y1)
                return;
            int twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                x0 += sx;
            }
            if (twice <= dx) {
                error += dx;
                y0 += sy;
            }
        }
    }
};

int Round(double value) { return static_cast<int>(std::lround(value)); }

void DrawPriceLabels(const Rect &inner, const present::ChartPlot &plot, const ChartLabels &labels, int x, int width)
{
    for (LONG i = 0; i < labels.priceTicks; i++) {
        int row = Round(present::ChartPriceY(plot, labels, labels.price[i].at)) / DotsDown;
        Put(inner.y + row, inner.x + inner.w, 1, L"\u2524", Style(Look::Frame)); // a tick on the box's right side
        Put(inner.y + row, x, width, FromUtf8(labels.price[i].text), Style(Look::Plain));
    }
}

void DrawTimeLabels(const Rect &inner, const present::ChartPlot &plot, const ChartLabels &labels, LONG bars, int y)
{
    std::vector<double> centres, widths;
    std::vector<std::wstring> texts;
    for (LONG i = 0; i < labels.timeTicks; i++) {
        texts.push_back(FromUtf8(labels.time[i].text));
        centres.push_back(present::ChartBarX(plot, bars, labels.time[i].at) / DotsAcross);
        widths.push_back(TextWidth(texts.back()));
    }
    std::vector<present::PlacedLabel> placed = present::PlaceLabels(centres, widths, 1, 0, inner.w + 1);
    for (size_t i = 0; i < texts.size(); i++) {
        Put(y - 1, inner.x + Round(centres[i]), 1, L"\u252C", Style(Look::Frame)); // a tick on the box's bottom
        if (placed[i].shown)
            Put(y, inner.x + Round(placed[i].start), TextWidth(texts[i]), texts[i], Style(Look::Plain));
    }
}

// The value beside its dot: a row above (the high) or below (the low) when
// there is one, kept inside the box.
void DrawMark(const Rect &inner, int dotX, int dotY, const char *text, bool above)
{
    std::wstring value = FromUtf8(text);
    int width = TextWidth(value);
    int row = dotY / DotsDown + (above ? -1 : 1);
    row = std::clamp(row, 0, inner.h - 1);
    int column = std::clamp(dotX / DotsAcross - width / 2, 0, std::max(inner.w - width, 0));
    Put(inner.y + row, inner.x + column, std::min(width, inner.w), value, Style(Look::Plain) | A_BOLD);
}

void DrawCanvas(const Rect &inner, const Canvas &canvas, unsigned look)
{
    for (int row = 0; row < canvas.h; row++)
        for (int column = 0; column < canvas.w; column++)
            if (unsigned char bits = canvas.cells[static_cast<size_t>(row * canvas.w + column)])
                Put(inner.y + row, inner.x + column, 1, std::wstring(1, static_cast<wchar_t>(0x2800 + bits)), look);
}

} // namespace

void DrawChart(struct Object *chart, const Rect &r)
{
    const ChartSeries *series = reinterpret_cast<const ChartSeries *>(Attr(chart, MUIA_Chart_Series));
    const ChartLabels *labels = reinterpret_cast<const ChartLabels *>(Attr(chart, MUIA_Chart_Labels));
    LONG bars = series && series->bars ? series->count : 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        Fill(y, r.x, r.w, Style(Look::Plain));
    if (bars == 0 || !labels || r.w < 12 || r.h < 5) {
        std::wstring empty = FromUtf8(TextAttr(chart, MUIA_Chart_Empty));
        Put(r.y + r.h / 2, r.x + std::max((r.w - TextWidth(empty)) / 2, 0), r.w, empty, Style(Look::Plain));
        return;
    }
    int labelWidth = 1;
    for (LONG i = 0; i < labels->priceTicks; i++)
        labelWidth = std::max(labelWidth, TextWidth(FromUtf8(labels->price[i].text)));
    labelWidth = std::min(labelWidth, r.w / 3);
    Rect box = {r.y, r.x, r.h - 1, r.w - labelWidth - 1};
    Frame(box, Style(Look::Frame));
    Rect inner = {box.y + 1, box.x + 1, box.h - 2, box.w - 2};
    Canvas canvas(inner.w, inner.h);
    present::ChartPlot plot;
    plot.width = inner.w * DotsAcross - 1;
    plot.height = inner.h * DotsDown - 1;

    std::vector<int> xs(static_cast<size_t>(bars)), ys(static_cast<size_t>(bars));
    for (LONG i = 0; i < bars; i++) {
        xs[i] = Round(present::ChartBarX(plot, bars, i));
        ys[i] = Round(present::ChartPriceY(plot, *labels, series->bars[i].close));
        if (i == 0)
            canvas.Dot(xs[0], ys[0]);
        else
            canvas.Line(xs[i - 1], ys[i - 1], xs[i], ys[i]);
    }
    Canvas dashes(inner.w, inner.h);
    if (labels->hasPreviousClose) {
        int y = Round(present::ChartPriceY(plot, *labels, labels->previousClose));
        for (int x = 0; x <= Round(plot.width); x++)
            if (x / DotsAcross % 2 == 0)
                dashes.Dot(x, y);
    }
    DrawCanvas(inner, dashes, Style(Look::Plain) | A_DIM);
    DrawCanvas(inner, canvas, Style(Look::Chart));
    DrawPriceLabels(inner, plot, *labels, box.x + box.w, labelWidth + 1);
    DrawTimeLabels(inner, plot, *labels, bars, r.y + r.h - 1);
    if (labels->hasPreviousClose) {
        int row = Round(present::ChartPriceY(plot, *labels, labels->previousClose)) / DotsDown;
        std::wstring text = FromUtf8(labels->previousCloseText);
        Put(inner.y + row, inner.x + 1, std::min(TextWidth(text), inner.w - 1), text, Style(Look::Plain) | A_DIM);
    }
    if (labels->highBar >= 0 && labels->highBar < bars)
        DrawMark(inner, xs[labels->highBar], ys[labels->highBar], labels->highText, true);
    if (labels->lowBar >= 0 && labels->lowBar < bars)
        DrawMark(inner, xs[labels->lowBar], ys[labels->lowBar], labels->lowText, false);
}

} // namespace platform::tui
