// The desktop view's platform, chosen the way Qt 6 chooses it, before Qt
// starts: the candidates from the environment, each plugin looked up by the
// keys in its metadata (as Qt's plugin loader reads them: the files are not
// loaded), and the display server probed with the client library Qt itself
// uses, xcb_connect for X and wl_display_connect for a Wayland compositor.
#include "choice.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>
#include <QStaticPlugin>

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <map>
#include <set>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#ifdef TICKERLENS_HAVE_XCB
#include <xcb/xcb.h>
#endif
#ifdef TICKERLENS_HAVE_WAYLAND
#include <wayland-client.h>
#endif

namespace platform::qt {

namespace {

std::string Env(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

std::string Lower(std::string text)
{
    for (char &c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The interface every platform plugin declares in its metadata.
const char PlatformInterface[] = "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3";

void AddKeys(const QJsonObject &metaData, std::set<std::string> &keys)
{
    if (metaData.value(QStringLiteral("IID")).toString() != QLatin1String(PlatformInterface))
        return;
    const QJsonArray listed = metaData.value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray();
    for (const QJsonValue &key : listed)
        keys.insert(Lower(key.toString().toStdString()));
}

// The folders Qt looks in for a platform plugin, in its order.
QStringList PluginFolders()
{
    QStringList folders;
    std::string own = Env("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!own.empty())
        folders << QString::fromStdString(own);
    for (const QString &path : QCoreApplication::libraryPaths())
        folders << path + QStringLiteral("/platforms");
    return folders;
}

// The keys a plugin file lists, its metadata read once for each file.
const std::set<std::string> &KeysOf(const QString &path)
{
    static std::map<QString, std::set<std::string>> read;
    auto found = read.find(path);
    if (found == read.end()) {
        std::set<std::string> keys;
        AddKeys(QPluginLoader(path).metaData(), keys);
        found = read.emplace(path, std::move(keys)).first;
    }
    return found->second;
}

#if !defined(TICKERLENS_HAVE_XCB) || !defined(TICKERLENS_HAVE_WAYLAND)
// Without a client library: whether the server's socket takes a connection.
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
#endif

#ifdef TICKERLENS_HAVE_XCB
// The connection that found the server answering, kept until Qt has its own:
// a server left without clients in between resets itself, and Qt's connection
// would wait for that.
xcb_connection_t *Held = nullptr;
#endif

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

bool CompositorAnswers(const std::string &name)
{
    // A connection handed down by the compositor: Qt takes it over, so it is
    // only looked at, not used.
    std::string handed = Env("WAYLAND_SOCKET");
    if (!handed.empty()) {
        char *end = nullptr;
        long fd = std::strtol(handed.c_str(), &end, 10);
        return end && *end == '\0' && fd >= 0 && fcntl(int(fd), F_GETFD) != -1;
    }
#ifdef TICKERLENS_HAVE_WAYLAND
    // wl_display_connect finds the socket as Qt's will (by default
    // wayland-0, in XDG_RUNTIME_DIR unless the name is a path).
    struct wl_display *display = wl_display_connect(name.empty() ? nullptr : name.c_str());
    if (!display)
        return false;
    wl_display_disconnect(display);
    return true;
#else
    std::string socketName = name.empty() ? "wayland-0" : name;
    return UnixSocketAnswers(socketName[0] == '/' ? socketName : Env("XDG_RUNTIME_DIR") + "/" + socketName);
#endif
}

bool CanStart(const std::string &candidate, const PlatformSettings &settings)
{
    std::string key = Lower(PlatformKey(candidate));
    if (key.empty() || !PlatformPluginInstalled(key))
        return false;
    if (key == "xcb")
        return XServerAnswers(settings.display);
    if (key.rfind("wayland", 0) == 0)
        return CompositorAnswers(settings.waylandDisplay);
    return true; // offscreen, vnc, eglfs...: nothing to ask
}

} // namespace

std::vector<std::string> PlatformKeysIn(const QString &folder)
{
    std::set<std::string> keys;
    QDir dir(folder);
    for (const QString &file : dir.entryList(QDir::Files))
        if (QLibrary::isLibrary(file))
            keys.insert(KeysOf(dir.filePath(file)).begin(), KeysOf(dir.filePath(file)).end());
    return {keys.begin(), keys.end()};
}

PlatformSettings SettingsFromEnvironment()
{
    return {Env("QT_QPA_PLATFORM"), Env("XDG_SESSION_TYPE"), Env("DISPLAY"), Env("WAYLAND_DISPLAY")};
}

std::vector<std::string> PlatformCandidates(const PlatformSettings &settings)
{
    std::vector<std::string> candidates;
    if (!settings.qpaPlatform.empty()) {
        size_t start = 0;
        while (start <= settings.qpaPlatform.size()) {
            size_t end = settings.qpaPlatform.find(';', start);
            std::string name = settings.qpaPlatform.substr(start, end == std::string::npos ? end : end - start);
            if (!name.empty())
                candidates.push_back(name);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return candidates;
    }
    bool waylandSession = settings.sessionType == "wayland" ||
                          (settings.display.empty() && !settings.waylandDisplay.empty());
    if (waylandSession)
        candidates.push_back("wayland");
    candidates.push_back("xcb");
    return candidates;
}

std::string PlatformKey(const std::string &candidate)
{
    return candidate.substr(0, candidate.find(':'));
}

bool PlatformPluginInstalled(const std::string &key)
{
    std::string wanted = Lower(key);
    for (const QString &folder : PluginFolders()) {
        QDir dir(folder);
        QStringList files = dir.entryList(QDir::Files);
        // A name proves nothing, but a plugin is most often named after its
        // key: those are read first, and the search stops at the first that
        // lists it.
        QString named = QString::fromStdString(wanted);
        std::stable_partition(files.begin(), files.end(),
                              [&named](const QString &file) { return file.contains(named, Qt::CaseInsensitive); });
        for (const QString &file : files)
            if (QLibrary::isLibrary(file) && KeysOf(dir.filePath(file)).count(wanted))
                return true;
    }
    for (const QStaticPlugin &plugin : QPluginLoader::staticPlugins()) {
        std::set<std::string> keys;
        AddKeys(plugin.metaData(), keys);
        if (keys.count(wanted))
            return true;
    }
    return false;
}

std::string ChoosePlatform(const PlatformSettings &settings)
{
    for (const std::string &candidate : PlatformCandidates(settings))
        if (CanStart(candidate, settings))
            return candidate;
    return "";
}

void LetGoOfDisplay()
{
#ifdef TICKERLENS_HAVE_XCB
    if (Held)
        xcb_disconnect(Held);
    Held = nullptr;
#endif
}

} // namespace platform::qt
