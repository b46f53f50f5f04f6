// Brings up the terminal view when muimaster.library is opened and no desktop
// view came up: only where standard input and output are both a terminal of
// a known type. ncurses draws on a copy of standard output's descriptor, so
// that standard output itself can be caught while the screen is up. The
// registrar at the end installs the factory in every program that links
// platform_tui.
#include "tuiview.h"

#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace platform::tui {

namespace {

View *Factory()
{
    static TuiView *view = nullptr;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return nullptr;
    const char *type = std::getenv("TERM");
    if (!type || !type[0] || std::strcmp(type, "dumb") == 0)
        return nullptr;
    int fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    FILE *out = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (!out) {
        if (fd >= 0)
            close(fd);
        return nullptr;
    }
    if (!Terminal_Start(out, stdin, nullptr, true)) {
        fclose(out);
        return nullptr;
    }
    if (!view)
        view = new TuiView(); // lives as long as the process
    return view;
}

struct Registrar {
    Registrar() { SetViewFactory(&Factory, ViewPlace::Terminal); }
} registrar;

} // namespace

} // namespace platform::tui
