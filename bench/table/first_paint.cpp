// The watcher: an application-wide event filter notes the first paint event
// and queues the exit behind it.
#include "first_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !seen) {
            seen = true;
            // Runs once the current event, and the painting it does, is over.
            QTimer::singleShot(0, [] { _exit(0); });
        }
        return QObject::eventFilter(watched, event);
    }
    bool seen = false;
};

} // namespace

void ExitAfterFirstPaint(void)
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(new FirstPaint);
    else
        _exit(1);
}
