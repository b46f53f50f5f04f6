// Brings up the desktop view when muimaster.library is opened. Qt aborts the
// whole process when its platform plugin cannot start, so before a
// QApplication is made we check that the display it would use answers;
// without one the factory returns null and the open fails cleanly. The
// probe's connection is kept, and fontconfig started, while Qt starts.
// TICKERLENS_HEADLESS=1 keeps the headless view. The registrar at the end
// installs the factory in every program that links platform_qt.
#include "qtview.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLibraryInfo>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#ifdef TICKERLENS_HAVE_XCB
#include <xcb/xcb.h>
#endif
#ifdef TICKERLENS_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace platform::qt {

namespace {

std::string Env(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

bool UnixSocketAnswers(const std::string &path)
{
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool answered = connect(fd, reinterpret_cast<struct sockaddr *>(&address), sizeof address) == 0;
    close(fd);
    return answered;
}

#ifdef TICKERLENS_HAVE_XCB
// The connection that found the server answering, kept until Qt has its own:
// a server left without clients in between resets itself, and Qt's connection
// would wait for that.
xcb_connection_t *Held = nullptr;
#endif

void LetGoOfServer()
{
#ifdef TICKERLENS_HAVE_XCB
    if (Held)
        xcb_disconnect(Held);
    Held = nullptr;
#endif
}

bool XServerAnswers(const std::string &display)
{
    if (display.empty())
        return false;
#ifdef TICKERLENS_HAVE_XCB
    // xcb_connect does what Qt will do: the address forms, the authorisation.
    xcb_connection_t *connection = xcb_connect(display.c_str(), nullptr);
    bool answered = connection && !xcb_connection_has_error(connection);
    if (answered && !Held)
        Held = connection;
    else if (connection)
        xcb_disconnect(connection);
    return answered;
#else
    // Local displays only (":N" or ":N.S"): their socket must take a connection.
    if (display[0] != ':')
        return false;
    std::string number = display.substr(1, display.find('.') - 1);
    return UnixSocketAnswers("/tmp/.X11-unix/X" + number);
#endif
}

bool WaylandAnswers()
{
    std::string name = Env("WAYLAND_DISPLAY");
    if (name.empty())
        return false;
    return UnixSocketAnswers(name[0] == '/' ? name : Env("XDG_RUNTIME_DIR") + "/" + name);
}

bool PluginExists(const std::string &name)
{
    QString file = QStringLiteral("libq%1.so").arg(QString::fromStdString(name));
    QStringList folders;
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    for (const QString &extra : QString::fromStdString(Env("QT_PLUGIN_PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders << extra + QStringLiteral("/platforms");
    for (const QString &folder : folders)
        if (QDir(folder).exists(file))
            return true;
    return false;
}

// Whether the platform plugin that QApplication would pick can start here.
bool PlatformCanStart()
{
    std::string chosen = Env("QT_QPA_PLATFORM");
    if (chosen.empty()) {
        if (!Env("WAYLAND_DISPLAY").empty() && PluginExists("wayland"))
            chosen = "wayland";
        else if (!Env("DISPLAY").empty())
            chosen = "xcb";
        else
            return false;
    }
    // A list ("wayland;xcb") is tried in order: one that can start is enough.
    size_t start = 0;
    while (start <= chosen.size()) {
        size_t end = chosen.find(';', start);
        std::string name = chosen.substr(start, end == std::string::npos ? std::string::npos : end - start);
        name = name.substr(0, name.find(':')); // "vnc:size=..." carries options
        if (name == "xcb" ? PluginExists(name) && XServerAnswers(Env("DISPLAY"))
            : name.rfind("wayland", 0) == 0 ? PluginExists(name) && WaylandAnswers()
                                            : !name.empty() && PluginExists(name))
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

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
    if (Env("TICKERLENS_HEADLESS") == "1")
        return CurrentView(); // still the headless one: the factory only runs while it is
    if (!QApplication::instance()) {
        if (!PlatformCanStart()) {
            LetGoOfServer();
            return nullptr;
        }
        static int argc = 1;
        static char name[] = "tickerlens";
        static char *argv[] = {name, nullptr};
#ifdef TICKERLENS_HAVE_FONTCONFIG
        // Fontconfig reads its configuration and font caches when the first
        // text is laid out; it does that here while Qt waits for the display.
        std::thread fonts([] { FcInit(); });
#endif
        QApplication *application = new QApplication(argc, argv); // lives as long as the process
#ifdef TICKERLENS_HAVE_FONTCONFIG
        fonts.join();
#endif
        LetGoOfServer();
        InstallApplicationStyle();
        application->setQuitOnLastWindowClosed(false);
        // The installed desktop entry and icon, so the desktop matches the windows to them.
        QGuiApplication::setDesktopFileName(QStringLiteral("tickerlens"));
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
