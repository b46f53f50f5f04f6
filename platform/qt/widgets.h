// The widgets of the desktop view, one class per kind of object that needs
// more than a stock Qt widget: windows, groups, key buttons, text fields and
// the list. Each knows its model object and reports the user's doing through
// platform/input.h, as the view's own input (InputFrom); the model's answer
// comes back through QtView::Changed, without what the widget asked for itself.
#pragma once

#include "cells.h"
#include "qtview.h"

#include <QAbstractTableModel>
#include <QFrame>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTableView>

#include <vector>

namespace platform::qt {

class WindowWidget : public QMainWindow {
public:
    WindowWidget(struct Object *object, ULONG windowId);
    struct Object *object;
    ULONG windowId;

    // The size the view gives the window (on opening, when widening it); any
    // other size is the user's, and the view keeps it.
    void NoteOwnSize() { ownSize = size(); }
    void SetUserSized(bool user) { userSized = user; }
    bool UserSized() const;
    // The widest the window may become on its screen, its frame included.
    int WidestWidth() const;
    // Wider by `extra` pixels, up to WidestWidth, unless the user gave it its size.
    void Widen(int extra);

protected:
    void closeEvent(QCloseEvent *event) override; // asks the model; never closes by itself

private:
    QSize ownSize;
    bool userSized = false;
};

// A group: a frame when the tree asks for one, a focus ring while it is the active object.
class GroupBox : public QFrame {
public:
    explicit GroupBox(struct Object *object);
    struct Object *object;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

// A button of the Text class: centred text with the highlighted character
// underlined; press and release go to the model, which decides about the click.
class KeyButton : public QPushButton {
public:
    explicit KeyButton(struct Object *object);
    void SetLabel(const QString &mnemonicText, Qt::Alignment align);
    QString Label() const { return label; }
    struct Object *object;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString label; // with "&" before the underlined character
    Qt::Alignment align = Qt::AlignCenter;
};

// BetterString: edits go to the model as whole texts.
class TextField : public QLineEdit {
public:
    explicit TextField(struct Object *object);
    struct Object *object;

protected:
    void focusInEvent(QFocusEvent *event) override;
};

// The list's model: rows are the list object's entries, cells come from its
// display hook, asked only for the rows Qt draws, and kept per row (a bounded
// prefix of each cell, cells.h) until the list changes. Changes reported by
// the object model are batched: Sync() applies them at once (one reset, or
// one insertion at the bottom).
class ListModel : public QAbstractTableModel {
public:
    ListModel(struct Object *list, QObject *parent);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void Note(ListChange change, LONG position, LONG count);
    void NoteLayout() { needReset = true; } // format or title changed
    bool Pending() const { return needReset || needRedraw || appended > 0; }
    enum class Synced { Nothing, Reset, Appended, Redrawn };
    Synced Sync();
    const std::vector<CellText> &Row(int row) const;
    const CellText &Cell(int row, int column) const; // row -1: the title row
    bool HasTitle() const { return hasTitle; }
    bool HasBar(int column) const;
    // The configuration window's table settings; shown from the next Sync.
    void SetTableLook(const present::TableLook &look);

private:
    struct Object *list;
    int rows = 0;
    int columns = 0;
    bool needReset = true;
    bool needRedraw = false;
    LONG appended = 0;
    bool hasTitle = false;
    std::vector<CellText> titles;
    std::vector<bool> bars;
    present::TableLook tableLook;
    mutable std::unordered_map<int, std::vector<CellText>> cache;
};

class FindBar;

class ListView : public QTableView {
public:
    explicit ListView(struct Object *list);
    struct Object *list;
    ListModel *Model() const { return listModel; }
    // The find line under the table (find.cpp), made with the listview that holds the table.
    FindBar *findBar = nullptr;
    // Brings the view up to date with the object model (rows, then the active entry).
    void Sync();
    // The model's active entry: shown without reporting it back.
    void ShowActive(LONG position);
    // The model's first entry shown (MUIA_NList_First): scrolled there once the rows are in.
    void ShowFirst(LONG first);
    void CopyActiveRow();
    // Moves the cursor for a movement key by the presentation layer's rule, from the row Qt shows
    // (keys typed ahead of the model see where the ones before them went); the move is reported.
    void MoveCursor(LONG key);
    // Sizes the columns on the rows on screen; after a new table also widens the window (columns.cpp).
    void FitColumns();
    static constexpr int CellPadding = 14;   // beside a cell's text
    static constexpr int WidestColumn = 480; // one long cell must not push the others off screen
    QSize sizeHint() const override;
    // Rows are chosen whole: following the cursor never scrolls sideways.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;            // what comes into view may widen columns

public:
    // The width the view gave the column (0: none yet); a last column may be
    // stretched wider, and its cells then align within this width.
    int FittedWidth(int column) const
    {
        return column >= 0 && size_t(column) < fitted.size() && !handSized[size_t(column)] ? fitted[size_t(column)] : 0;
    }

private:
    void Apply(LONG position);
    // Column sizing (columns.cpp).
    void WatchColumnEdges();
    std::vector<int> MeasureColumns(int from, int to); // wanted widths of columns [from, to)
    void SetWidths(int from, const std::vector<int> &widths);
    void GrowColumns();                   // the columns on screen that their cells on screen need wider
    int ColumnRoom() const;               // the viewport's width the columns may fill
    int RoomToWiden() const;              // how much wider the window can become on its screen
    void WidenWindowFor(long long total); // unless the user sized it
    ListModel *listModel;
    bool updating = false;
    bool fitPending = true;
    bool widenPending = false;
    bool growPending = false;
    bool sizingColumns = false;
    std::vector<int> fitted;     // each column's width as the view last set it
    std::vector<bool> handSized; // columns the user sized by dragging an edge
    int columnCap = WidestColumn;  // the widest a column may grow to for this table
    bool activePending = false;
    LONG pendingActive = -1;
    bool firstPending = false;
    LONG pendingFirst = 0;
    void ApplyFirst(LONG first);
};

// The find line under a table (find.cpp): hidden until Ctrl+F or "/"; while
// its field has the focus it has the keys. What it finds becomes the list's
// active row; what needs saying goes on the status line.
class FindBar : public QFrame {
public:
    explicit FindBar(ListView *list);
    ListView *list;
    QLineEdit *edit;
    void Open();
    void Close();             // the row found stays active
    void Step(int step);      // 0: from the active row on, as typed; 1 the next; -1 the one before
    bool HasKeys() const;     // its field has the focus
};
// The find line whose field `widget` is, or null.
FindBar *FindBarOf(QWidget *widget);
// The key list of a window (F1, Project > Keys...), a modal dialog over it (find.cpp).
void RunKeyList(QWidget *parent, struct Object *window);
// A word of the view's own on the status line in place of the console line
// until the next key, or the console line again when `note` is empty (busy.cpp).
void ShowNote(QWidget *window, const QString &note);

// The rows of one form (the form plan's FormRows) get the same column
// widths, kept so while their contents change.
void AlignFormRows(QWidget *group, const std::vector<QWidget *> &rows);

} // namespace platform::qt
