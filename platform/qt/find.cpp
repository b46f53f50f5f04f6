// The find line under a table and the key list, on the desktop. The find
// line is a field under the table; each edit, Return and F3 (Shift:
// backwards) make the row the presentation layer finds the list's active
// one, the cells that hold the text are marked (the layer's CellLook), and
// what needs saying goes on the status line. Escape or the focus leaving it
// closes it, the row found staying active. The key list is a dialog of the
// layer's KeyListFor lines: every command key of the menu, then the key map's.
#include "widgets.h"

#include <mui/NList_mcc.h>
#include <platform/input.h>

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>

namespace platform::qt {

namespace {

// The focus leaving the field closes the line (a click into another field, Tab).
class FindEdit : public QLineEdit {
public:
    explicit FindEdit(FindBar *owner) : bar(owner) { setObjectName(QStringLiteral("findLine")); }
    FindBar *bar;

protected:
    void focusOutEvent(QFocusEvent *event) override
    {
        QLineEdit::focusOutEvent(event);
        // Greyed out with the table while it is filled again (a refresh): the
        // line stays open and takes the keys back once the table is done.
        if (!isEnabled()) {
            regain = true;
            return;
        }
        if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
            bar->Close();
    }
    void changeEvent(QEvent *event) override
    {
        QLineEdit::changeEvent(event);
        if (event->type() != QEvent::EnabledChange || !isEnabled() || !regain)
            return;
        regain = false;
        if (isVisible())
            setFocus(Qt::OtherFocusReason);
    }

private:
    bool regain = false;
};

// The list's rows drawn again: the matches marked for the new text.
void Remark(ListView *list)
{
    list->Model()->Note(ListChange::Redraw, 0, 0);
    list->Model()->Sync();
}

} // namespace

FindBar::FindBar(ListView *owner) : list(owner), edit(new FindEdit(this))
{
    setObjectName(QStringLiteral("findBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *label = new QLabel(QStringLiteral("Find:"));
    label->setBuddy(edit);
    layout->addWidget(label);
    layout->addWidget(edit, 1);
    hide();
    QObject::connect(edit, &QLineEdit::textEdited, this, [this] { Step(0); });
    list->findBar = this;
}

void FindBar::Open()
{
    show();
    edit->selectAll();
    edit->setFocus(Qt::ShortcutFocusReason);
    present::SetFindText(list->list, edit->text().toStdString());
    Remark(list);
}

void FindBar::Close()
{
    if (isHidden())
        return;
    present::SetFindText(list->list, "");
    hide();
    Remark(list);
    ShowNote(window(), QString());
    if (edit->hasFocus())
        list->setFocus(Qt::OtherFocusReason);
}

void FindBar::Step(int step)
{
    std::string text = edit->text().toStdString();
    present::SetFindText(list->list, text);
    // From the row the view shows: a key typed ahead of the program goes on
    // from where the one before it went, which the model may not know yet.
    LONG active = list->currentIndex().row();
    present::FindResult found = present::FindRow(list->list, text, active, step);
    if (found.position >= 0) {
        InputFrom own(CurrentQtView());
        Input_ListActivate(list->list, found.position);
        list->ShowActive(found.position); // the view shows it now; the model says the same
    }
    Remark(list);
    ShowNote(window(), QString::fromStdString(present::FindNote(found, text, step)));
}

bool FindBar::HasKeys() const { return isVisible() && edit->hasFocus(); }

FindBar *FindBarOf(QWidget *widget)
{
    auto *edit = dynamic_cast<FindEdit *>(widget);
    return edit ? edit->bar : nullptr;
}

void RunKeyList(QWidget *parent, struct Object *window)
{
    QDialog dialog(parent && parent->isVisible() ? parent : nullptr);
    dialog.setWindowTitle(QStringLiteral("Keys"));
    dialog.setObjectName(QStringLiteral("keyList"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *tree = new QTreeWidget;
    tree->setColumnCount(2);
    tree->setHeaderLabels({QStringLiteral("Keys"), QStringLiteral("What they do")});
    tree->setRootIsDecorated(false);
    tree->setSelectionMode(QAbstractItemView::NoSelection);
    tree->setFocusPolicy(Qt::StrongFocus);
    QTreeWidgetItem *group = nullptr;
    QString heading;
    for (const present::KeyHelp &line : present::KeyListFor(window, true)) {
        QString now = QString::fromUtf8(present::FocusHeading(line.focus));
        if (!group || now != heading) {
            group = new QTreeWidgetItem(tree, {now});
            QFont bold = group->font(0);
            bold.setBold(true);
            group->setFont(0, bold);
            group->setFirstColumnSpanned(true);
            heading = now;
        }
        new QTreeWidgetItem(group, {QString::fromUtf8(line.keys.c_str()), QString::fromUtf8(line.does.c_str())});
    }
    tree->expandAll();
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // Wide enough for every line whole, as far as the screen allows.
    auto *view = static_cast<QAbstractItemView *>(tree);
    int whole = view->sizeHintForColumn(0) + view->sizeHintForColumn(1) + 2 * tree->frameWidth() +
                tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
    QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    QMargins margins = layout->contentsMargins();
    int widest = screen ? screen->availableGeometry().width() - margins.left() - margins.right() : whole;
    tree->setMinimumSize(std::clamp(whole, 560, std::max(widest, 560)), 420);
    layout->addWidget(tree);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.exec(); // Escape closes it, as the close button does
}

} // namespace platform::qt
