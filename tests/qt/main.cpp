// The Qt view's test program: GoogleTest's main on Qt's offscreen platform
// (unless the environment picks another); the leaks that Qt and the font
// libraries keep until exit are left out by lsan_suppressions (testsupport/).
#include <gtest/gtest.h>

#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

// The offscreen platform says so for every window it cannot raise: not news.
void QuietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (message.startsWith(QStringLiteral("This plugin does not support")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtFatalMsg)
        std::abort();
}

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qInstallMessageHandler(QuietMessages);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
