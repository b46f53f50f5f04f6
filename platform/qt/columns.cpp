// The list's column widths, from the title and the rows on screen only, each
// cell measured as it is shown (its look's text, bold where it is bold) on a
// bounded prefix (cells.h), so a table of any length or
// width costs one screen. A new table sizes every column in one pass and may
// widen its window; rows and columns scrolled into view widen the columns
// they need (never narrow one, nor one the user sized by hand).
#include "widgets.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>
#include <optional>

namespace platform::qt {

namespace {

const int NarrowestColumn = 24;

// The widest a column may be so that all of them together take no more than
// `room`, but never less than WidestColumn; no bound when they fit as measured.
int ColumnCap(const std::vector<int> &widths, int room)
{
    auto total = [&](int cap) {
        long long sum = 0;
        for (int width : widths)
            sum += std::min(width, cap);
        return sum;
    };
    int widest = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
    if (total(widest) <= room)
        return widest;
    int low = ListView::WidestColumn;
    if (low >= widest || total(low) >= room)
        return low;
    int high = widest; // total(low) < room < total(high)
    while (high - low > 1) {
        int middle = low + (high - low) / 2;
        (total(middle) <= room ? low : high) = middle;
    }
    return low;
}

} // namespace

void ListView::WatchColumnEdges()
{
    // A drag on a column's edge makes that width the user's.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int) {
        if (!sizingColumns && column >= 0 && size_t(column) < handSized.size() &&
            (QGuiApplication::mouseButtons() & Qt::LeftButton))
            handSized[size_t(column)] = true;
    });
}

std::vector<int> ListView::MeasureColumns(int from, int to)
{
    int rowHeight = verticalHeader()->defaultSectionSize();
    int first = rowAt(0) < 0 ? 0 : rowAt(0);
    int onScreen = viewport()->height() / (rowHeight > 0 ? rowHeight : 1) + 1;
    int last = std::min(listModel->rowCount(), first + onScreen);
    QFontMetrics cellMetrics(font());
    QFontMetrics titleMetrics(horizontalHeader()->font());
    CellMeasure cellWidth(cellMetrics), titleWidth(titleMetrics);
    // A cell with bold stretches, or a changed one (painted bold), is measured
    // in bold; the font is loaded only for one.
    std::optional<QFontMetrics> boldMetrics;
    std::optional<CellMeasure> boldWidth;
    auto width = [&](const CellText &cell) {
        if (!cell.bold && !cell.look.changed)
            return cellWidth.Width(cell.text);
        if (!boldMetrics) {
            QFont bold = font();
            bold.setBold(true);
            boldMetrics.emplace(bold);
            boldWidth.emplace(*boldMetrics);
        }
        return boldWidth->Width(cell.text);
    };
    std::vector<int> widths(size_t(to - from), NarrowestColumn);
    for (int c = from; c < to; c++)
        widths[size_t(c - from)] =
            std::max(widths[size_t(c - from)], titleWidth.Width(listModel->Cell(-1, c).text) + CellPadding);
    for (int r = first; r < last; r++) {
        const std::vector<CellText> &cells = listModel->Row(r);
        for (int c = from; c < to && size_t(c) < cells.size(); c++)
            widths[size_t(c - from)] = std::max(widths[size_t(c - from)], width(cells[size_t(c)]) + CellPadding);
    }
    return widths;
}

int ListView::ColumnRoom() const
{
    // The vertical scroll bar that a new table will need takes its width from the columns.
    int across = viewport()->width();
    int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    if (!verticalScrollBar()->isVisible() && listModel->rowCount() > viewport()->height() / rowHeight)
        across -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return across;
}

void ListView::WidenWindowFor(long long total)
{
    auto *window = dynamic_cast<WindowWidget *>(this->window());
    int across = ColumnRoom();
    if (window && !window->UserSized() && total > across)
        window->Widen(int(std::min<long long>(total - across, window->WidestWidth())));
}

void ListView::SetWidths(int from, const std::vector<int> &widths)
{
    // While the header does not paint, a resize does not recount the place of every
    // column after it, which made sizing many columns cost their number squared.
    QHeaderView *header = horizontalHeader();
    bool painting = header->updatesEnabled();
    header->setUpdatesEnabled(false);
    sizingColumns = true;
    for (size_t i = 0; i < widths.size(); i++) {
        setColumnWidth(from + int(i), widths[i]);
        fitted[size_t(from) + i] = widths[i];
    }
    sizingColumns = false;
    header->setUpdatesEnabled(painting);
}

void ListView::FitColumns()
{
    fitPending = false;
    bool widen = widenPending;
    widenPending = false;
    int columns = listModel->columnCount();
    if (columns == 0)
        return;
    if (widen || fitted.size() != size_t(columns)) { // a new table: nothing of the last one holds
        fitted.assign(size_t(columns), 0);
        handSized.assign(size_t(columns), false);
    }
    std::vector<int> widths = MeasureColumns(0, columns);
    auto *window = dynamic_cast<WindowWidget *>(this->window());
    bool widening = widen && window && !window->UserSized();
    int cap = ColumnCap(widths, ColumnRoom() + (widening ? RoomToWiden() : 0));
    long long total = 0;
    for (int &width : widths) {
        width = std::min(width, cap);
        total += width;
    }
    columnCap = std::max(cap, int(WidestColumn)); // what a column may grow to later
    SetWidths(0, widths);
    if (widening)
        WidenWindowFor(total);
}

void ListView::GrowColumns()
{
    growPending = false;
    int columns = listModel->columnCount();
    if (columns == 0 || fitPending || fitted.size() != size_t(columns))
        return;
    int from = std::max(0, columnAt(0));
    int to = columnAt(viewport()->width() - 1);
    to = to < 0 ? columns : to + 1;
    std::vector<int> widths = MeasureColumns(from, to);
    // Only the run of columns that grows is set again.
    int start = -1, end = -1;
    for (int c = from; c < to; c++) {
        int &width = widths[size_t(c - from)];
        width = std::min(width, columnCap);
        if (width > fitted[size_t(c)] && width > columnWidth(c) && !handSized[size_t(c)]) {
            start = start < 0 ? c : start;
            end = c + 1;
        } else {
            width = columnWidth(c); // as it is, in the run set again
        }
    }
    if (start < 0)
        return;
    SetWidths(start, std::vector<int>(widths.begin() + (start - from), widths.begin() + (end - from)));
    long long total = 0;
    for (int width : fitted)
        total += width;
    WidenWindowFor(total);
}

void ListView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (growPending)
        return;
    growPending = true; // once the scrolling is drawn, as one step however far it went
    QMetaObject::invokeMethod(this, [this] { GrowColumns(); }, Qt::QueuedConnection);
}

int ListView::RoomToWiden() const
{
    auto *window = dynamic_cast<WindowWidget *>(this->window());
    return window ? std::max(0, window->WidestWidth() - window->frameGeometry().width()) : 0;
}

} // namespace platform::qt
