// The list: a QTableView over ListModel. The model asks the list object's
// display hook for a row only when Qt wants one of its cells, and keeps the
// row's texts until the list changes, so a screen costs one hook call per row
// on it whatever the table's size. Changes from the object model arrive as
// notes and are applied by Sync() in one go, never one row at a time.
#include "widgets.h"

#include <platform/input.h>
#include <platform/inspect.h>

#include <mui/NList_mcc.h>

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace platform::qt {

namespace {

QString CellText(CONST_STRPTR text)
{
    return text ? QString::fromUtf8(text) : QString();
}

const size_t RowCacheLimit = 2048; // rows kept; a screen is far fewer

// Draws the bar that the format asks for at the right edge of a column.
class BarDelegate : public QStyledItemDelegate {
public:
    BarDelegate(ListModel *listModel, QObject *parent) : QStyledItemDelegate(parent), model(listModel) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if (!model->HasBar(index.column()) || index.column() + 1 >= model->columnCount())
            return;
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }

private:
    ListModel *model;
};

} // namespace

ListModel::ListModel(struct Object *listObject, QObject *parent) : QAbstractTableModel(parent), list(listObject) {}

int ListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows;
}

int ListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columns;
}

const std::vector<QString> &ListModel::Row(int row) const
{
    auto found = cache.find(row);
    if (found != cache.end())
        return found->second;
    if (cache.size() >= RowCacheLimit)
        cache.clear();
    std::vector<CONST_STRPTR> texts(size_t(columns > 0 ? columns : 1), nullptr);
    LONG got = NList_DisplayRow(list, row, texts.data(), LONG(texts.size()));
    std::vector<QString> cells(static_cast<size_t>(columns));
    for (LONG i = 0; i < got && i < columns; i++)
        cells[size_t(i)] = CellText(texts[size_t(i)]);
    return cache.emplace(row, std::move(cells)).first->second;
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows || index.column() >= columns)
        return QVariant();
    return Row(index.row())[size_t(index.column())];
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columns)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return size_t(section) < titles.size() ? titles[size_t(section)] : QString();
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return QVariant();
}

bool ListModel::HasBar(int column) const
{
    return column >= 0 && size_t(column) < bars.size() && bars[size_t(column)];
}

void ListModel::Note(ListChange change, LONG position, LONG count)
{
    switch (change) {
    case ListChange::Inserted:
        // Appending keeps what is on show; anything else is a new list.
        if (!needReset && (position == MUIV_NList_Insert_Bottom || position == rows + appended))
            appended += count;
        else
            needReset = true;
        break;
    case ListChange::Cleared:
    case ListChange::Sorted:
        needReset = true;
        break;
    case ListChange::Redraw:
        needRedraw = true;
        break;
    }
    // Texts kept for rows that may have changed are stale now, even before Sync.
    cache.clear();
}

ListModel::Synced ListModel::Sync()
{
    LONG entries = LONG(Attr(list, MUIA_NList_Entries));
    LONG wanted = LONG(Attr(list, MUIA_NList_Columns));
    if (wanted < 1)
        wanted = 1;
    Synced result = Synced::Nothing;
    if (needReset || wanted != columns || entries < rows) {
        beginResetModel();
        rows = entries;
        columns = wanted;
        cache.clear();
        titles.assign(size_t(columns), QString());
        hasTitle = Attr(list, MUIA_NList_Title) != 0;
        if (hasTitle) {
            std::vector<CONST_STRPTR> texts(size_t(columns), nullptr);
            LONG got = NList_DisplayRow(list, MUIV_NList_Redraw_Title, texts.data(), columns);
            for (LONG i = 0; i < got && i < columns; i++)
                titles[size_t(i)] = CellText(texts[size_t(i)]);
        }
        bars.assign(size_t(columns), false);
        QByteArray format(reinterpret_cast<CONST_STRPTR>(Attr(list, MUIA_NList_Format)));
        QList<QByteArray> items = format.split(',');
        for (qsizetype i = 0; i < items.size() && i < columns; i++)
            bars[size_t(i)] = items[i].toUpper().contains("BAR");
        endResetModel();
        result = Synced::Reset;
    } else if (entries > rows) {
        beginInsertRows(QModelIndex(), rows, entries - 1);
        rows = entries;
        endInsertRows();
        result = Synced::Appended;
    }
    if (needRedraw && result != Synced::Reset) {
        cache.clear();
        if (rows > 0 && columns > 0)
            emit dataChanged(index(0, 0), index(rows - 1, columns - 1));
        emit headerDataChanged(Qt::Horizontal, 0, columns - 1);
        if (result == Synced::Nothing)
            result = Synced::Redrawn;
    }
    needReset = needRedraw = false;
    appended = 0;
    return result;
}

ListView::ListView(struct Object *listObject) : list(listObject), listModel(new ListModel(listObject, this))
{
    setModel(listModel);
    setItemDelegate(new BarDelegate(listModel, this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setFocusPolicy(Qt::ClickFocus);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Never size anything over all rows: one fixed height, columns fitted to the screen.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);

    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) {
                if (updating || !current.isValid())
                    return;
                echoes.push_back(current.row());
                Input_ListActivate(this->list, current.row());
            });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            Input_ListDoubleClick(this->list, index.row());
    });
}

void ListView::Sync()
{
    updating = true;
    ListModel::Synced synced = listModel->Sync();
    horizontalHeader()->setVisible(listModel->HasTitle());
    if (synced != ListModel::Synced::Nothing) {
        if (isVisible())
            FitColumns();
        else
            fitPending = true;
    }
    updating = false;
    if (synced == ListModel::Synced::Reset) {
        IPTR active = 0;
        GetAttr(MUIA_NList_Active, list, &active);
        Apply(LONG(SIPTR(active)));
    } else if (activePending) {
        Apply(pendingActive);
    }
}

void ListView::ShowActive(LONG position)
{
    if (!echoes.empty() && echoes.front() == position) {
        echoes.pop_front(); // the user's own move coming back
        return;
    }
    echoes.clear();
    if (listModel->Pending()) {
        activePending = true; // the row may not be in the Qt model yet
        pendingActive = position;
        return;
    }
    Apply(position);
}

void ListView::Apply(LONG position)
{
    activePending = false;
    updating = true;
    if (position < 0 || position >= listModel->rowCount()) {
        selectionModel()->clear();
    } else if (currentIndex().row() != position) {
        QModelIndex at = listModel->index(position, 0);
        selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(at);
    }
    updating = false;
}

void ListView::CopyActiveRow()
{
    QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    QStringList cells;
    for (const QString &cell : listModel->Row(current.row()))
        cells << cell;
    QApplication::clipboard()->setText(cells.join(QLatin1Char('\t')));
}

void ListView::FitColumns()
{
    fitPending = false;
    int columns = listModel->columnCount();
    if (columns == 0)
        return;
    int rowHeight = verticalHeader()->defaultSectionSize();
    int first = rowAt(0) < 0 ? 0 : rowAt(0);
    int onScreen = viewport()->height() / (rowHeight > 0 ? rowHeight : 1) + 1;
    int last = std::min(listModel->rowCount(), first + onScreen);
    QFontMetrics cellMetrics(font());
    QFontMetrics titleMetrics(horizontalHeader()->font());
    const int padding = 14;
    const int widest = 480; // one long cell must not push the others off screen
    std::vector<int> widths(size_t(columns), 24);
    for (int c = 0; c < columns; c++) {
        QString title = listModel->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        widths[size_t(c)] = std::max(widths[size_t(c)], titleMetrics.horizontalAdvance(title) + padding);
    }
    for (int r = first; r < last; r++) {
        const std::vector<QString> &cells = listModel->Row(r);
        for (int c = 0; c < columns && size_t(c) < cells.size(); c++)
            widths[size_t(c)] = std::max(widths[size_t(c)], cellMetrics.horizontalAdvance(cells[size_t(c)]) + padding);
    }
    for (int c = 0; c < columns; c++)
        setColumnWidth(c, std::min(widths[size_t(c)], widest));
}

QSize ListView::sizeHint() const
{
    const int rowsShown = 16; // a table, not a peephole, when the window first opens
    int height = horizontalHeader()->sizeHint().height() + rowsShown * verticalHeader()->defaultSectionSize();
    return QSize(560, height + 2 * frameWidth());
}

void ListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    int across = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(across);
}

void ListView::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    if (fitPending)
        FitColumns();
}

void ListView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    if (fitPending && isVisible())
        FitColumns();
}

void ListView::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
        fitPending = true;
        if (isVisible())
            FitColumns();
    }
}

void ListView::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    if (event->reason() == Qt::MouseFocusReason)
        Input_Activate(list);
}

} // namespace platform::qt
