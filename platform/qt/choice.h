// Which Qt platform the desktop view starts on, chosen before a
// QApplication exists (Qt aborts the process when its platform cannot start):
// the candidates in the order Qt 6 tries them, each plugin found by the keys
// in its metadata, and the display server of each probed as Qt will connect.
// The factory (factory.cpp) and its tests use this.
#pragma once

#include <QString>

#include <string>
#include <vector>

namespace platform::qt {

// The environment that decides the candidates.
struct PlatformSettings {
    std::string qpaPlatform;    // QT_QPA_PLATFORM
    std::string sessionType;    // XDG_SESSION_TYPE
    std::string display;        // DISPLAY
    std::string waylandDisplay; // WAYLAND_DISPLAY
};
PlatformSettings SettingsFromEnvironment();

// The platforms to try, in order, as Qt names them ("vnc:size=800x600" keeps
// its options): QT_QPA_PLATFORM's list when set; else, on a Wayland session
// (XDG_SESSION_TYPE=wayland, or WAYLAND_DISPLAY set and DISPLAY not), wayland
// and then xcb; else xcb.
std::vector<std::string> PlatformCandidates(const PlatformSettings &settings);

// The plugin key of a candidate: "vnc" of "vnc:size=800x600".
std::string PlatformKey(const std::string &candidate);

// The keys (in lower case) that the platform plugins in `folder` list in their metadata.
std::vector<std::string> PlatformKeysIn(const QString &folder);

// Whether a platform plugin that lists `key` among the keys of its metadata
// is where Qt looks for one (QT_QPA_PLATFORM_PLUGIN_PATH, the library paths'
// platforms folders, the static plugins). Files are read, not loaded.
bool PlatformPluginInstalled(const std::string &key);

// The first candidate whose plugin is installed and whose display server
// answers (xcb: the X server of DISPLAY; wayland*: the compositor), or ""
// when none can start. A connection that found the X server answering is
// held until LetGoOfDisplay, so that the server does not reset in between.
std::string ChoosePlatform(const PlatformSettings &settings);
void LetGoOfDisplay();

} // namespace platform::qt
