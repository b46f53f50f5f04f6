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
#include <QToolTip>

namespace platform::qt {

namespace {

const size_t RowCacheLimit = 2048; // rows kept; a screen is far fewer
const CellText NoCell;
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

const std::vector<CellText> &ListModel::Row(int row) const
{
    auto found = cache.find(row);
    if (found != cache.end())
        return found->second;
    if (cache.size() >= RowCacheLimit)
        cache.clear();
    std::vector<CONST_STRPTR> texts(size_t(columns > 0 ? columns : 1), nullptr);
    LONG got = NList_DisplayRow(list, row, texts.data(), LONG(texts.size()));
    std::vector<CellText> cells(static_cast<size_t>(columns));
    for (LONG i = 0; i < got && i < columns; i++)
        cells[size_t(i)] = ShownCell(present::LookOfCell(list, row, i, texts[size_t(i)], tableLook));
    return cache.emplace(row, std::move(cells)).first->second;
}

const CellText &ListModel::Cell(int row, int column) const
{
    if (column < 0 || column >= columns)
        return NoCell;
    if (row < 0)
        return size_t(column) < titles.size() ? titles[size_t(column)] : NoCell;
    if (row >= rows)
        return NoCell;
    const std::vector<CellText> &cells = Row(row);
    return size_t(column) < cells.size() ? cells[size_t(column)] : NoCell;
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows || index.column() >= columns)
        return QVariant();
    return Cell(index.row(), index.column()).text;
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columns)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return Cell(-1, section).text;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return QVariant();
}

void ListModel::SetTableLook(const present::TableLook &look)
{
    if (look.tidy == tableLook.tidy && look.swapTints == tableLook.swapTints)
        return;
    tableLook = look;
    NoteLayout(); // every text shown may read differently now
    cache.clear();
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
        titles.clear();
        titles.resize(size_t(columns));
        hasTitle = Attr(list, MUIA_NList_Title) != 0;
        if (hasTitle) {
            std::vector<CONST_STRPTR> texts(size_t(columns), nullptr);
            LONG got = NList_DisplayRow(list, MUIV_NList_Redraw_Title, texts.data(), columns);
            for (LONG i = 0; i < got && i < columns; i++)
                titles[size_t(i)] = ShownCell(present::LookOfCell(list, -1, i, texts[size_t(i)], tableLook));
        }
        bars.clear();
        for (const present::ColumnLook &look : present::ColumnLooks(list, columns))
            bars.push_back(look.bar);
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
    setHorizontalHeader(new TitleHeader(listModel, this));
    setModel(listModel);
    setItemDelegate(new CellDelegate(listModel, this));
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
    horizontalHeader()->setResizeContentsPrecision(0); // a double click on an edge measures the screen only
    WatchColumnEdges();

    // The view's own moves: the model does not report them back.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) {
                if (updating || !current.isValid())
                    return;
                InputFrom own(CurrentQtView());
                Input_ListActivate(this->list, current.row());
            });
    // Where the user scrolled to: the model keeps the first row shown (a refresh puts it back).
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (updating || listModel->Pending() || listModel->rowCount() == 0)
            return;
        InputFrom own(CurrentQtView());
        Input_ListScroll(this->list, std::max(rowAt(0), 0));
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        InputFrom own(CurrentQtView());
        if (index.isValid())
            Input_ListDoubleClick(this->list, index.row());
    });
}

void ListView::Sync()
{
    updating = true;
    ListModel::Synced synced = listModel->Sync();
    horizontalHeader()->setVisible(listModel->HasTitle());
    if (synced == ListModel::Synced::Reset) {
        widenPending = true; // a new table: its window may widen to show it
        fitPending = true;
    }
    // Rows added to or redrawn in the same table only widen what they need.
    if (synced != ListModel::Synced::Nothing && isVisible()) {
        if (fitPending)
            FitColumns();
        else
            GrowColumns();
    }
    updating = false;
    if (synced == ListModel::Synced::Reset) {
        IPTR active = 0;
        GetAttr(MUIA_NList_Active, list, &active);
        Apply(LONG(SIPTR(active)));
    } else if (activePending) {
        Apply(pendingActive);
    }
    if (firstPending)
        ApplyFirst(pendingFirst);
}

void ListView::ShowFirst(LONG first)
{
    if (listModel->Pending()) {
        firstPending = true;
        pendingFirst = first;
        return;
    }
    ApplyFirst(first);
}

void ListView::ApplyFirst(LONG first)
{
    firstPending = false;
    if (first < 0 || first >= listModel->rowCount() || rowAt(0) == first)
        return;
    updating = true;
    scrollTo(listModel->index(first, 0), QAbstractItemView::PositionAtTop);
    updating = false;
}

void ListView::ShowActive(LONG position)
{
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

void ListView::MoveCursor(LONG key)
{
    // A page is the rows in sight, less the one that stays in sight, as in the terminal.
    int rowHeight = std::max(verticalHeader()->defaultSectionSize(), 1);
    LONG page = std::max(viewport()->height() / rowHeight - 1, 1);
    LONG next = present::ListMoveFrom(currentIndex().row(), listModel->rowCount(), key, page);
    if (next < 0)
        return;
    QModelIndex at = listModel->index(next, std::max(currentIndex().column(), 0));
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(at);
}

void ListView::CopyActiveRow()
{
    QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    // The same text the terminal copies: the presentation layer's.
    QApplication::clipboard()->setText(QString::fromUtf8(present::RowText(list, current.row()).c_str()));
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
    else
        GrowColumns(); // for rows that came while it was hidden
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
    // Qt gives a list without a current row its first one when it takes the
    // focus, unseen and unknown to the model; the first Down would then go to
    // the second row. The current row is the model's active entry, or none.
    bool hadCurrent = currentIndex().isValid();
    QTableView::focusInEvent(event);
    if (!hadCurrent && currentIndex().isValid()) {
        updating = true;
        selectionModel()->clearCurrentIndex();
        updating = false;
    }
    InputFrom own(CurrentQtView());
    if (event->reason() == Qt::MouseFocusReason)
        Input_Activate(list);
}

} // namespace platform::qt
