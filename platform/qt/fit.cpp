// Fitting windows and forms to what they show: a window that the user has
// not sized widens for a table (up to its screen), and the rows of a form
// (which groups they are is the form plan's) share their column widths so
// their fields begin and end at the same x.
#include "widgets.h"

#include <QEvent>
#include <QGridLayout>
#include <QPointer>
#include <QScreen>

#include <vector>

namespace platform::qt {

bool WindowWidget::UserSized() const
{
    if (userSized)
        return true;
    // The layout may have grown the window to its minimum: that is not the user's doing.
    return ownSize.isValid() && size() != ownSize && size() != ownSize.expandedTo(minimumSize());
}

int WindowWidget::WidestWidth() const
{
    QScreen *shownOn = screen();
    return shownOn ? shownOn->availableGeometry().width() : frameGeometry().width();
}

void WindowWidget::Widen(int extra)
{
    if (extra <= 0 || UserSized())
        return;
    int frame = frameGeometry().width() - width();
    int wanted = std::min(width() + extra, WidestWidth() - frame);
    if (wanted <= width())
        return;
    // Moved left as far as needed to stay on the screen.
    if (QScreen *shownOn = screen()) {
        QRect room = shownOn->availableGeometry();
        int right = x() + wanted + frame;
        if (right > room.x() + room.width())
            move(std::max(room.x(), room.x() + room.width() - wanted - frame), y());
    }
    resize(wanted, height());
    NoteOwnSize();
}

namespace {

// Watches the rows for layout changes (a font, a text) and evens their columns out again.
class ColumnAligner : public QObject {
public:
    ColumnAligner(QWidget *owner, const std::vector<QWidget *> &rowWidgets) : QObject(owner)
    {
        for (QWidget *row : rowWidgets) {
            rows.push_back(row);
            row->installEventFilter(this);
        }
        Align();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            Align();
        return QObject::eventFilter(watched, event);
    }

private:
    static QGridLayout *Grid(QWidget *row) { return row ? qobject_cast<QGridLayout *>(row->layout()) : nullptr; }

    void Align()
    {
        std::vector<int> widths;
        for (QWidget *row : rows)
            if (QGridLayout *grid = Grid(row))
                for (int c = 0; c < grid->columnCount(); c++)
                    for (int r = 0; r < grid->rowCount(); r++)
                        if (QLayoutItem *item = grid->itemAtPosition(r, c)) {
                            if (widths.size() <= size_t(c))
                                widths.resize(size_t(c) + 1, 0);
                            if (!item->isEmpty())
                                widths[size_t(c)] = std::max(widths[size_t(c)], item->sizeHint().width());
                        }
        // Setting a width that is already set asks for no new layout, so this ends.
        for (QWidget *row : rows)
            if (QGridLayout *grid = Grid(row))
                for (int c = 0; c < grid->columnCount() && size_t(c) < widths.size(); c++)
                    if (grid->columnMinimumWidth(c) != widths[size_t(c)])
                        grid->setColumnMinimumWidth(c, widths[size_t(c)]);
    }

    std::vector<QPointer<QWidget>> rows;
};

} // namespace

void AlignFormRows(QWidget *group, const std::vector<QWidget *> &rows)
{
    if (rows.size() >= 2)
        new ColumnAligner(group, rows);
}

} // namespace platform::qt
