// Window places: a window with an identifier comes back where the user left
// it, across runs. Kept as "x y width height user" under the identifier's four
// characters in the application's "<base>.windows" set in ENVARC:; "user" is 1
// when the user gave the window its size (a place without it counts as so).
// A Wayland compositor places the windows itself: there only the size is
// applied and stored, and the position stored by an X session is kept.
// Windows other than the main one are transient for it, so the window
// manager or compositor keeps them over it; one with no place yet opens
// centred over it.
#include "qtview.h"

#include <platform/store.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace platform::qt {

namespace {

std::string IdName(ULONG id)
{
    char name[5] = {char(id >> 24), char(id >> 16), char(id >> 8), char(id), 0};
    for (int i = 0; i < 4; i++)
        if (static_cast<unsigned char>(name[i]) < 0x20 || static_cast<unsigned char>(name[i]) > 0x7e)
            name[i] = '_';
    return name;
}

std::string SetName(const QString &baseName)
{
    return baseName.toStdString() + ".windows";
}

// Reads "x y width height user" (user defaults to 1); false when it is no place.
bool ParsePlace(const std::string &text, QRect &place, int &user)
{
    int x = 0, y = 0, width = 0, height = 0;
    user = 1;
    if (std::sscanf(text.c_str(), "%d %d %d %d %d", &x, &y, &width, &height, &user) < 4 || width <= 0 || height <= 0)
        return false;
    place = QRect(x, y, width, height);
    return true;
}

} // namespace

bool ClientPlacesWindows()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"), Qt::CaseInsensitive);
}

void SetTransientOwner(QWidget *window, QWidget *owner)
{
    window->winId(); // its native window, which carries the owner
    if (QWindow *handle = window->windowHandle())
        handle->setTransientParent(owner && owner != window ? owner->windowHandle() : nullptr);
}

bool RecallPlace(QWidget *window, const QString &baseName, ULONG windowId, bool *placed)
{
    if (placed)
        *placed = false;
    if (!windowId)
        return false;
    std::map<std::string, std::string> places;
    if (!StoreLoad(SetName(baseName), StorePlace::EnvArc, places))
        return false;
    auto found = places.find(IdName(windowId));
    if (found == places.end())
        return false;
    QRect place;
    int user = 1;
    if (!ParsePlace(found->second, place, user))
        return false;
    if (placed)
        *placed = true;
    // A place on a screen that is gone would hide the window: keep the size only.
    QScreen *on = nullptr;
    long long most = 0;
    for (QScreen *screen : QGuiApplication::screens()) {
        QRect common = screen->availableGeometry().intersected(place);
        if (!common.isEmpty() && (long long)common.width() * common.height() > most) {
            on = screen;
            most = (long long)common.width() * common.height();
        }
    }
    if (on && ClientPlacesWindows()) {
        // Partly off its screen (left on a larger one): back within it, as large as it fits.
        QRect room = on->availableGeometry();
        place.setSize(place.size().boundedTo(room.size()));
        place.moveLeft(std::clamp(place.left(), room.left(), room.right() + 1 - place.width()));
        place.moveTop(std::clamp(place.top(), room.top(), room.bottom() + 1 - place.height()));
        window->setGeometry(place);
    } else {
        window->resize(place.size());
    }
    return user != 0;
}

void CentreOver(QWidget *window, QWidget *owner)
{
    if (!owner || owner == window || !owner->isVisible() || !ClientPlacesWindows())
        return; // a compositor places a transient window itself
    if (!window->isVisible())
        window->adjustSize();
    QRect frame = window->frameGeometry();
    frame.moveCenter(owner->frameGeometry().center());
    // Kept on the owner's screen, its top left corner in sight.
    if (QScreen *screen = owner->screen()) {
        QRect room = screen->availableGeometry();
        frame.moveLeft(std::clamp(frame.left(), room.left(), std::max(room.left(), room.right() - frame.width())));
        frame.moveTop(std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() - frame.height())));
    }
    window->move(frame.topLeft());
}

void KeepPlace(QWidget *window, const QString &baseName, ULONG windowId, bool userSized)
{
    if (!windowId)
        return;
    std::map<std::string, std::string> places;
    StoreLoad(SetName(baseName), StorePlace::EnvArc, places); // none yet is fine
    QRect place = window->geometry();
    QRect stored;
    int user = 1;
    auto found = places.find(IdName(windowId));
    if (!ClientPlacesWindows()) // the position is the compositor's: keep the one an X session stored
        place.moveTopLeft(found != places.end() && ParsePlace(found->second, stored, user) ? stored.topLeft()
                                                                                          : QPoint(0, 0));
    char value[64];
    std::snprintf(value, sizeof value, "%d %d %d %d %d", place.x(), place.y(), place.width(), place.height(),
                  userSized ? 1 : 0);
    // This window's key alone, under the store's lock: another instance
    // closing its windows at the same time keeps its places too.
    StoreUpdate(SetName(baseName), StorePlace::EnvArc, {{IdName(windowId), value}});
}

} // namespace platform::qt
