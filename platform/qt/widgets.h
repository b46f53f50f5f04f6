// The widgets of the desktop view, one class per toolkit class that needs
// more than a stock Qt widget: windows, groups, key buttons, text fields and
// the list. Each knows its model object and reports the user's doing through
// platform/input.h; the model's answer comes back through QtView::Changed.
#pragma once

#include "qtview.h"

#include <QAbstractTableModel>
#include <QFrame>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTableView>

#include <set>
#include <vector>

namespace platform::qt {

class WindowWidget : public QMainWindow {
public:
    WindowWidget(struct Object *object, ULONG windowId);
    struct Object *object;
    ULONG windowId;
    std::set<char> commandKeys; // menu shortcuts, lower case: Ctrl+key goes to the model even in a field

protected:
    void closeEvent(QCloseEvent *event) override; // asks the model; never closes by itself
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
// display hook, asked only for the rows Qt draws, and kept per row until the
// list changes. Changes reported by the object model are batched: Sync()
// applies them at once (one reset, or one insertion at the bottom).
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
    const std::vector<QString> &Row(int row) const;
    bool HasTitle() const { return hasTitle; }
    bool HasBar(int column) const;

private:
    struct Object *list;
    int rows = 0;
    int columns = 0;
    bool needReset = true;
    bool needRedraw = false;
    LONG appended = 0;
    bool hasTitle = false;
    std::vector<QString> titles;
    std::vector<bool> bars;
    mutable std::unordered_map<int, std::vector<QString>> cache;
};

class ListView : public QTableView {
public:
    explicit ListView(struct Object *list);
    struct Object *list;
    ListModel *Model() const { return listModel; }
    // Brings the view up to date with the object model (rows, then the active entry).
    void Sync();
    // The model's active entry: shown without reporting it back.
    void ShowActive(LONG position);
    void CopyActiveRow();
    void FitColumns();
    std::deque<LONG> echoes; // positions sent with Input_ListActivate, not yet set back
    QSize sizeHint() const override;
    // Rows are chosen whole: following the cursor never scrolls sideways.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void Apply(LONG position);
    ListModel *listModel;
    bool updating = false;
    bool fitPending = true;
    bool activePending = false;
    LONG pendingActive = -1;
};

} // namespace platform::qt
