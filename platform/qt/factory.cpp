// Brings up the desktop view when muimaster.library is opened. Qt aborts the
// whole process when its platform plugin cannot start, so before a
// QApplication is made the platform is chosen as Qt would choose it, and only
// one whose display answers (choice.cpp); Qt is then told that one, so the
// two never differ. Without one the factory returns null and the open fails
// cleanly. The probe's connection is kept, and the fonts are readied on a
// thread of their own (FontsAhead), while Qt starts. TICKERLENS_HEADLESS=1
// keeps the headless view. The registrar at the end installs the factory in
// every program that links platform_qt.
#include "choice.h"
#include "qtview.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QStandardPaths>
#include <QTimer>
#include <QtGui/qtguiglobal.h>
#if QT_CONFIG(opengl)
#include <QOpenGLContext>
#endif

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#ifdef TICKERLENS_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace platform::qt {

namespace {

// The icon the package installs beside the desktop entry (hicolor's PNGs),
// from the data folders the desktop searches: a few file tests, where the
// theme lookup reads every theme's index (some 10 ms). The theme is asked
// only when the program is not installed so.
QIcon InstalledIcon()
{
    QIcon icon;
    for (const QString &base : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        for (const char *size : {"48x48", "256x256"}) {
            QString file = base + QStringLiteral("/icons/hicolor/%1/apps/tickerlens.png").arg(QLatin1String(size));
            if (QFileInfo::exists(file))
                icon.addFile(file); // read when first drawn
        }
    return icon.isNull() ? QIcon::fromTheme(QStringLiteral("tickerlens")) : icon;
}

// Sets the window icon once the first window is painted, so that finding it
// does not hold up that first paint.
class IconAfterFirstPaint : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !done) {
            done = true;
            QTimer::singleShot(0, this, [this] {
                QApplication::setWindowIcon(InstalledIcon());
                QCoreApplication::instance()->removeEventFilter(this);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool done = false;
};

#ifdef TICKERLENS_HAVE_FONTCONFIG
// The font work of the first text laid out, begun on a thread of its own
// while the main thread starts Qt: fontconfig reads its configuration and
// caches while Qt connects to the display. Where the main thread has more
// to wait for after that (Wayland, below), the thread goes on once the
// application is made: Qt's font database lists the fonts and the
// application's font is matched once, which leaves its fallback families
// in the database for the main thread (QFontDatabase is thread-safe; the
// font engines a thread loads stay its own).
class FontsAhead {
public:
    // `further`: go on with Qt's font database once ApplicationMade says so.
    explicit FontsAhead(bool goOn) : further(goOn), thread([this] { Run(); }) {}
    void ApplicationMade()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            made = true;
        }
        changed.notify_one();
    }
    void Join() { thread.join(); }

private:
    void Run()
    {
        FcInit();
        if (!further)
            return;
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return made; });
        lock.unlock();
        QFontDatabase::families();
        QFontMetrics(QGuiApplication::font()).height();
    }

    const bool further;
    std::mutex mutex;
    std::condition_variable changed;
    bool made = false;
    std::thread thread; // last: it uses the members above
};
#endif

// On Wayland Qt brings up its EGL client buffer integration when it shows
// the first window (the decorations depend on it); asked for at once, that
// is done while the fonts are readied, not after them. Told to draw no
// decorations, Qt never brings it up, and neither does this.
void StartBufferIntegration()
{
#if QT_CONFIG(opengl)
    if (qEnvironmentVariableIntValue("QT_WAYLAND_DISABLE_WINDOWDECORATION") == 0)
        (void)QOpenGLContext::supportsThreadedOpenGL();
#endif
}

View *Factory()
{
    const char *headless = std::getenv("TICKERLENS_HEADLESS");
    if (headless && std::string(headless) == "1")
        return CurrentView(); // still the headless one: the factory only runs while it is
    if (!QApplication::instance()) {
        static std::string chosen; // argv below points into it for the application's life
        chosen = ChoosePlatform(SettingsFromEnvironment());
        if (chosen.empty()) {
            LetGoOfDisplay();
            return nullptr;
        }
        static int argc = 3;
        static char name[] = "tickerlens";
        static char option[] = "-platform";
        static char *argv[] = {name, option, chosen.data(), nullptr};
        bool wayland = QString::fromStdString(chosen).startsWith(QLatin1String("wayland"), Qt::CaseInsensitive);
#ifdef TICKERLENS_HAVE_FONTCONFIG
        // (Started before the choice it only slows the choice down: both map files.)
        FontsAhead fonts(wayland);
#endif
        QApplication *application = new QApplication(argc, argv); // lives as long as the process
#ifdef TICKERLENS_HAVE_FONTCONFIG
        fonts.ApplicationMade();
#endif
        if (wayland)
            StartBufferIntegration();
#ifdef TICKERLENS_HAVE_FONTCONFIG
        fonts.Join();
#endif
        LetGoOfDisplay();
        InstallApplicationStyle();
        application->setQuitOnLastWindowClosed(false);
        // The installed desktop entry and icon, so the desktop matches the windows to them.
        QGuiApplication::setDesktopFileName(QStringLiteral("tickerlens"));
        // A Wayland compositor shows the icon of that desktop entry; an X window carries its own.
        if (!wayland)
            application->installEventFilter(new IconAfterFirstPaint(application));
    }
    static QtView *view = nullptr;
    if (!view)
        view = new QtView();
    return view;
}

struct Registrar {
    Registrar() { SetViewFactory(&Factory); }
} registrar;

} // namespace

} // namespace platform::qt
