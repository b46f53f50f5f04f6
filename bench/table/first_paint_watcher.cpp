// The start benchmark's watcher, preloaded into the program it times (the
// real tickerlens, or the empty window beside it), which knows nothing of
// it: when the QApplication is made it watches every event, and once the
// event that painted the first window has been handled (with everything that
// paint drew, flushed to the display) the process ends with status 0, before
// any other work queued behind it.
#include <QCoreApplication>
#include <QEvent>

#include <unistd.h>

namespace {

const QEvent::Type Painted = QEvent::Type(QEvent::User + 1);

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !seen) {
            seen = true;
            // Delivered once control is back in the event loop, ahead of what is queued.
            QCoreApplication::postEvent(this, new QEvent(Painted), Qt::HighEventPriority);
        }
        return QObject::eventFilter(watched, event);
    }
    bool event(QEvent *event) override
    {
        if (event->type() == Painted)
            _exit(0);
        return QObject::event(event);
    }

private:
    bool seen = false;
};

void Watch()
{
    QCoreApplication::instance()->installEventFilter(new FirstPaint);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Watch)
