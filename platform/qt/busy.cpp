// The desktop view of a busy application and of its console line. While the
// application sleeps it shows the busy pointer, and an input gate (an event
// filter on the whole program) keeps the user's input from the widgets: it is
// dropped, as the model drops it, except the keys that cancel in the key map
// (Escape, Ctrl+W), which go on to the model as the break signal; a close
// gadget still reaches the model through its window. Pump lets Qt repaint and follow resizes between two
// steps of a long operation. The console line is the status bar at the
// bottom of the application's first window.
#include "widgets.h"

#include <libraries/mui.h>
#include <platform/input.h>
#include <platform/inspect.h>

#include <QApplication>
#include <QKeyEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStatusBar>
#include <QStyleOption>
#include <QToolTip>

namespace platform::qt {

namespace {

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

class InputGate : public QObject {
public:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept(); // taken: no menu shortcut fires
            return true;
        }
        // Input for a window of the system's goes on to its widgets, and is stopped there.
        if (!IsUserInput(event->type()) || (receiver->isWindowType() && event->type() != QEvent::Shortcut))
            return false;
        // The key map knows the keys that cancel while the application sleeps;
        // the model turns them into the break signal.
        auto *key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent *>(event) : nullptr;
        if (key && receiver->isWidgetType()) {
            auto *window = dynamic_cast<WindowWidget *>(static_cast<QWidget *>(receiver)->window());
            LONG code = 0;
            ULONG qualifiers = 0;
            InputFrom own(CurrentQtView());
            if (window && window->object && PlatformKey(key, code, qualifiers))
                present::HandToModel(present::RouteKey(window->object, code, qualifiers));
        }
        return true;
    }
};

InputGate *Gate = nullptr;

void SetBusy(bool busy)
{
    if (busy == (Gate != nullptr))
        return;
    if (busy) {
        Gate = new InputGate;
        QCoreApplication::instance()->installEventFilter(Gate);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QCoreApplication::instance()->removeEventFilter(Gate);
        delete Gate;
        Gate = nullptr;
        QApplication::restoreOverrideCursor();
    }
}

// The console line, cut with an ellipsis where the window is too narrow for
// it (a line cut in a word or number reads as another one), whole in its tip.
class ConsoleLine : public QStatusBar {
protected:
    void paintEvent(QPaintEvent *event) override
    {
        QString line = currentMessage();
        if (line.isEmpty()) {
            QStatusBar::paintEvent(event);
            return;
        }
        QPainter painter(this);
        QStyleOption option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter, this);
        painter.setPen(palette().windowText().color());
        QRect room = Room();
        painter.drawText(room, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(line, Qt::ElideRight, room.width()));
    }
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip)
            return QStatusBar::event(event);
        QString line = currentMessage();
        if (fontMetrics().horizontalAdvance(line) > Room().width())
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), line, this);
        else
            QToolTip::hideText();
        return true;
    }

private:
    // Where the status bar puts its message (the bar holds no widgets, nor a size grip).
    QRect Room() const { return QRect(6, 0, width() - 18, height()); }
};

QStatusBar *ConsoleBar(struct Object *app)
{
    auto *window = dynamic_cast<WindowWidget *>(BuiltWidgetOf(Platform_Child(app, 0)));
    if (!window)
        return nullptr;
    auto *bar = dynamic_cast<ConsoleLine *>(window->statusBar());
    if (!bar) { // the window's own bar goes
        bar = new ConsoleLine;
        window->setStatusBar(bar);
    }
    return bar;
}

void ShowConsole(struct Object *app, CONST_STRPTR text)
{
    QStatusBar *bar = ConsoleBar(app);
    if (!bar)
        return;
    if (text && *text)
        bar->showMessage(QString::fromUtf8(text));
    else
        bar->clearMessage();
}

} // namespace

void ShowNote(QWidget *window, const QString &note)
{
    auto *main = dynamic_cast<WindowWidget *>(window);
    struct Object *app = main && main->object ? Platform_Parent(main->object) : nullptr;
    if (!app)
        return;
    // The note goes where the console line shows: the application's first window.
    if (!note.isEmpty()) {
        if (QStatusBar *bar = ConsoleBar(app))
            bar->showMessage(note);
        return;
    }
    ShowConsole(app, reinterpret_cast<CONST_STRPTR>(Attr(app, MUIA_Application_Console)));
}

void AttachConsole(struct Object *app)
{
    if (QStatusBar *bar = ConsoleBar(app))
        bar->setSizeGripEnabled(false);
    ShowConsole(app, reinterpret_cast<CONST_STRPTR>(Attr(app, MUIA_Application_Console)));
    if (Attr(app, MUIA_Application_Sleep))
        SetBusy(true);
}

void ChangedApplication(struct Object *app, ULONG attribute, IPTR value)
{
    if (attribute == MUIA_Application_Sleep)
        SetBusy(value != 0);
    else if (attribute == MUIA_Application_Console)
        ShowConsole(app, reinterpret_cast<CONST_STRPTR>(value));
}

void QtView::Pump()
{
    SyncLists();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace platform::qt
