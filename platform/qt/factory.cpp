// Brings up the desktop view when muimaster.library is opened. Qt aborts the
// whole process when its platform plugin cannot start, so before a
// QApplication is made the platform is chosen as Qt would choose it, and only
// one whose display answers (choice.cpp); Qt is then told that one, so the
// two never differ. Without one the factory returns null and the open fails
// cleanly. The probe's connection is kept, and fontconfig started, while Qt
// starts. TICKERLENS_HEADLESS=1 keeps the headless view. The registrar at the
// end installs the factory in every program that links platform_qt.
#include "choice.h"
#include "qtview.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <cstdlib>
#include <string>
#include <thread>

#ifdef TICKERLENS_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace platform::qt {

namespace {

// Sets the theme's window icon once the first window is painted: looking it
// up searches the icon themes and loads image plugins, which would otherwise
// hold up that first paint.
class IconAfterFirstPaint : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !done) {
            done = true;
            QTimer::singleShot(0, this, [this] {
                QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("tickerlens")));
                QCoreApplication::instance()->removeEventFilter(this);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool done = false;
};

View *Factory()
{
    const char *headless = std::getenv("TICKERLENS_HEADLESS");
    if (headless && std::string(headless) == "1")
        return CurrentView(); // still the headless one: the factory only runs while it is
    if (!QApplication::instance()) {
        PlatformSettings settings = SettingsFromEnvironment();
#ifdef TICKERLENS_HAVE_FONTCONFIG
        // Fontconfig reads its configuration and font caches when the first
        // text is laid out; it does that here while the platform is chosen and
        // Qt waits for the display. Without any display setting no desktop is
        // likely, and the terminal view should not wait for it.
        std::thread fonts;
        if (!settings.qpaPlatform.empty() || !settings.display.empty() || !settings.waylandDisplay.empty())
            fonts = std::thread([] { FcInit(); });
#endif
        static std::string chosen; // argv below points into it for the application's life
        chosen = ChoosePlatform(settings);
        if (chosen.empty()) {
#ifdef TICKERLENS_HAVE_FONTCONFIG
            if (fonts.joinable())
                fonts.join();
#endif
            LetGoOfDisplay();
            return nullptr;
        }
        static int argc = 3;
        static char name[] = "tickerlens";
        static char option[] = "-platform";
        static char *argv[] = {name, option, chosen.data(), nullptr};
        QApplication *application = new QApplication(argc, argv); // lives as long as the process
#ifdef TICKERLENS_HAVE_FONTCONFIG
        if (fonts.joinable())
            fonts.join();
#endif
        LetGoOfDisplay();
        InstallApplicationStyle();
        application->setQuitOnLastWindowClosed(false);
        // The installed desktop entry and icon, so the desktop matches the windows to them.
        QGuiApplication::setDesktopFileName(QStringLiteral("tickerlens"));
        // A Wayland compositor shows the icon of that desktop entry; an X window carries its own.
        if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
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
