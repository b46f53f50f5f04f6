// The desktop view's platform choice, without starting Qt: the candidates a
// table of environments gives, plugins found by the keys in their metadata
// whatever their file names, and candidates skipped when their display
// server is not there.
#include "choice.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

using platform::qt::ChoosePlatform;
using platform::qt::PlatformCandidates;
using platform::qt::PlatformKeysIn;
using platform::qt::PlatformPluginInstalled;
using platform::qt::PlatformSettings;

struct ChoiceCase {
    const char *name;
    PlatformSettings settings; // QT_QPA_PLATFORM, XDG_SESSION_TYPE, DISPLAY, WAYLAND_DISPLAY
    std::vector<std::string> candidates;
};

// Found by GoogleTest when it prints a parameter; without it a failure would show the raw bytes of
// the struct.
void PrintTo(const ChoiceCase &c, std::ostream *out)
{
    *out << c.name;
}

class PlatformChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(PlatformChoice, TriesWhatQtWouldInItsOrder)
{
    const ChoiceCase &c = GetParam();
    EXPECT_EQ(PlatformCandidates(c.settings), c.candidates) << c.name;
}

// The rows fix these rules: a list in QT_QPA_PLATFORM replaces the guess, is split at semicolons
// and keeps what follows a colon. Without one, wayland comes before xcb if the session type is
// wayland or only WAYLAND_DISPLAY is set; with both displays and no session type it is xcb alone.
const ChoiceCase ChoiceCases[] = {
    {"NeitherDisplay", {"", "", "", ""}, {"xcb"}},
    {"XSession", {"", "x11", ":0", ""}, {"xcb"}},
    {"DisplayWithoutSessionType", {"", "", ":0", ""}, {"xcb"}},
    {"WaylandSessionWithXwayland", {"", "wayland", ":0", "wayland-0"}, {"wayland", "xcb"}},
    {"WaylandSessionWithoutXwayland", {"", "wayland", "", "wayland-0"}, {"wayland", "xcb"}},
    {"WaylandDisplayAloneIsAWaylandSession", {"", "", "", "wayland-1"}, {"wayland", "xcb"}},
    {"XSessionWithANestedCompositor", {"", "x11", ":0", "wayland-1"}, {"xcb"}},
    {"BothDisplaysWithoutSessionType", {"", "", ":0", "wayland-0"}, {"xcb"}},
    {"TtySessionWithWaylandDisplay", {"", "tty", "", "wayland-0"}, {"wayland", "xcb"}},
    {"ForcedOverTheSession", {"xcb", "wayland", ":0", "wayland-0"}, {"xcb"}},
    {"ForcedWayland", {"wayland", "x11", ":0", ""}, {"wayland"}},
    {"ListInItsOrder", {"wayland-egl;xcb;offscreen", "", ":0", ""}, {"wayland-egl", "xcb", "offscreen"}},
    {"OptionsKept", {"vnc:size=800x600;offscreen", "", "", ""}, {"vnc:size=800x600", "offscreen"}},
    {"EmptyEntriesSkipped", {";xcb;;", "", "", ""}, {"xcb"}},
};

// The names become part of the test names, so they must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Environments, PlatformChoice, ::testing::ValuesIn(ChoiceCases),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

// Asks the Qt in use for its plugin folder, as the path differs between systems.
QString SystemPlatformPlugin(const char *file)
{
    return QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/") + QLatin1String(file);
}

TEST(PlatformPlugins, FoundByTheKeysInTheirMetadataNotByFileName)
{
    QString offscreen = SystemPlatformPlugin("libqoffscreen.so");
    if (!QFile::exists(offscreen))
        GTEST_SKIP() << "no offscreen plugin at " << offscreen.toStdString();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The offscreen plugin under a name that says nothing, and a file named
    // like the Wayland plugin that is none.
    ASSERT_TRUE(QFile::copy(offscreen, folder.filePath(QStringLiteral("libplain-name.so"))));
    QFile fake(folder.filePath(QStringLiteral("libqwayland.so")));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("not a plugin");
    fake.close();
    // Equality checks both files at once: the renamed copy is found by its key, and the fake adds
    // no "wayland".
    EXPECT_EQ(PlatformKeysIn(folder.path()), std::vector<std::string>{"offscreen"});
}

TEST(PlatformPlugins, DebiansWaylandPluginsAnswerToTheirKeys)
{
    if (!QFile::exists(SystemPlatformPlugin("libqwayland-generic.so")))
        GTEST_SKIP() << "qt6-wayland is not installed";
    EXPECT_TRUE(PlatformPluginInstalled("wayland"));
    EXPECT_TRUE(PlatformPluginInstalled("wayland-egl"));
    EXPECT_TRUE(PlatformPluginInstalled("Wayland")); // Qt compares keys without case
    EXPECT_TRUE(PlatformPluginInstalled("xcb"));
    // A key that no plugin has, to show that the answer is not simply yes.
    EXPECT_FALSE(PlatformPluginInstalled("tickerlens-nowhere"));
}

TEST(PlatformPlugins, ACandidateWhoseServerIsMissingIsPassedOver)
{
    QTemporaryDir runtime; // no compositor's socket in it
    ASSERT_TRUE(runtime.isValid());
    // An absolute path in WAYLAND_DISPLAY is used as it is, so the socket is sought in this empty
    // folder and a compositor running on the desktop cannot answer.
    std::string nowhere = runtime.filePath(QStringLiteral("wayland-nowhere")).toStdString();
    // The first entry has no plugin, so the second is taken. In the next line the plugin may well
    // be installed, but its server is missing.
    EXPECT_EQ(ChoosePlatform({"tickerlens-nowhere;offscreen", "", "", ""}), "offscreen");
    EXPECT_EQ(ChoosePlatform({"wayland;offscreen", "", "", nowhere}), "offscreen");
    // A forced platform gets no other to fall back on: with nothing listening on display 4711 the
    // choice is empty.
    EXPECT_EQ(ChoosePlatform({"xcb", "", ":4711", ""}), "");
    EXPECT_EQ(ChoosePlatform({"", "wayland", "", nowhere}), ""); // neither wayland nor xcb
}

} // namespace
