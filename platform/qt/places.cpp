// Window places: a window with an identifier comes back where the user left
// it, across runs. Kept as "x y width height user" under the identifier's four
// characters in the application's "<base>.windows" set in ENVARC:; "user" is 1
// when the user gave the window its size (a place without it counts as so).
#include "qtview.h"

#include <platform/store.h>

#include <QGuiApplication>
#include <QScreen>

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

} // namespace

bool RecallPlace(QWidget *window, const QString &baseName, ULONG windowId)
{
    if (!windowId)
        return false;
    std::map<std::string, std::string> places;
    if (!StoreLoad(SetName(baseName), StorePlace::EnvArc, places))
        return false;
    auto found = places.find(IdName(windowId));
    if (found == places.end())
        return false;
    int x = 0, y = 0, width = 0, height = 0, user = 1;
    if (std::sscanf(found->second.c_str(), "%d %d %d %d %d", &x, &y, &width, &height, &user) < 4 || width <= 0 ||
        height <= 0)
        return false;
    QRect place(x, y, width, height);
    // A place on a screen that is gone would hide the window: keep the size only.
    bool onScreen = false;
    for (QScreen *screen : QGuiApplication::screens())
        onScreen = onScreen || screen->availableGeometry().intersects(place);
    if (onScreen)
        window->setGeometry(place);
    else
        window->resize(place.size());
    return user != 0;
}

void KeepPlace(QWidget *window, const QString &baseName, ULONG windowId, bool userSized)
{
    if (!windowId)
        return;
    std::map<std::string, std::string> places;
    StoreLoad(SetName(baseName), StorePlace::EnvArc, places); // none yet is fine
    QRect place = window->geometry();
    char value[64];
    std::snprintf(value, sizeof value, "%d %d %d %d %d", place.x(), place.y(), place.width(), place.height(),
                  userSized ? 1 : 0);
    places[IdName(windowId)] = value;
    StoreSave(SetName(baseName), StorePlace::EnvArc, places);
}

} // namespace platform::qt
