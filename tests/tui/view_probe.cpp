// A program that opens muimaster.library the way Tickerlens does and says
// which view came up: "desktop", "terminal", "headless", or the start-up's
// own failure message. The view selection tests run it with different
// settings, in a pseudo-terminal or on a pipe.
#include <platform/display.h>
#include <proto/exec.h>

#include "tuiview.h"

#ifdef PROBE_WITH_QT
#include "qtview.h"
#endif

#include <cstdio>

int main()
{
    struct Library *muimaster = OpenLibrary("muimaster.library", 19);
    if (!muimaster) {
        std::printf("MUI Library error...\n");
        if (CONST_STRPTR hint = Platform_NoViewHint())
            std::printf("%s\n", hint);
        return 0;
    }
    const char *view = "headless";
    if (platform::tui::CurrentTuiView())
        view = "terminal";
#ifdef PROBE_WITH_QT
    if (platform::qt::CurrentQtView())
        view = "desktop";
#endif
    platform::tui::Terminal_End(); // the terminal as it was, then the answer
    std::printf("view: %s\n", view);
    CloseLibrary(muimaster);
    return 0;
}
