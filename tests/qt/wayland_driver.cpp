// A person at a Wayland desktop that has no input devices (weston's headless
// backend), preloaded into the real tickerlens by wayland_test: once the main
// window is painted it chooses Settings > Preferences..., once the settings
// window is painted Project > About..., once that requester is painted it
// closes it and chooses Project > About MUI..., and once that window is
// painted it asks the main window to close, as its close button does. Menu items are chosen through their actions, as a click does. Each
// step goes to standard error as one "driver: ..." line.
#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

QAction *FindAction(QWidget *window, const QString &label)
{
    for (QAction *action : window->findChildren<QAction *>())
        if (action->text().section(QLatin1Char('\t'), 0, 0) == label)
            return action;
    return nullptr;
}

void Say(const char *what, const QWidget *window)
{
    std::fprintf(stderr, "driver: %s \"%s\" %dx%d\n", what, qPrintable(window->windowTitle()), window->width(),
                 window->height());
}

class Driver : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            Painted(static_cast<QWidget *>(watched)->window());
        return QObject::eventFilter(watched, event);
    }

private:
    // Acts once the current event is over, never from inside a paint.
    void Painted(QWidget *window)
    {
        QString title = window->windowTitle();
        if (step == 0 && title.startsWith(QLatin1String("Tickerlens"))) {
            step = 1;
            main = window;
            Say("painted", window);
            Later([this] { Choose("Preferences..."); });
        } else if (step == 1 && title == QLatin1String("Settings")) {
            step = 2;
            Say("painted", window);
            SayOwner(window);
            Later([this] { Choose("About..."); });
        } else if (step == 2 && qobject_cast<QDialog *>(window)) {
            step = 3;
            Say("painted", window);
            SayOwner(window);
            Later([this, window] {
                static_cast<QDialog *>(window)->reject();
                Later([this] { Choose("About MUI..."); }); // once the requester has returned
            });
        } else if (step == 3 && title == QLatin1String("About MUI")) {
            step = 4;
            Say("painted", window);
            SayOwner(window);
            Later([this] {
                Say("closing", main);
                main->close();
            });
        }
    }

    void SayOwner(QWidget *window)
    {
        QWindow *owner = window->windowHandle() ? window->windowHandle()->transientParent() : nullptr;
        std::fprintf(stderr, "driver: \"%s\" is transient for \"%s\"\n", qPrintable(window->windowTitle()),
                     owner ? qPrintable(owner->title()) : "nothing");
    }

    void Choose(const char *label)
    {
        QAction *action = FindAction(main, QString::fromLatin1(label));
        std::fprintf(stderr, "driver: choosing %s%s\n", label, action ? "" : " (no such item)");
        if (action)
            action->trigger();
    }

    template <class F> void Later(F then) { QTimer::singleShot(0, this, then); }

    int step = 0;
    QWidget *main = nullptr;
};

void Install()
{
    QCoreApplication *application = QCoreApplication::instance();
    application->installEventFilter(new Driver);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Install)
