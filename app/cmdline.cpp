// The command line of tickerlens. The program takes no arguments; only
// --help and --version are answered (on standard output, before any library
// is opened, so neither needs a display), and any other option is refused
// with one line of usage on standard error. Words that are not options are
// ignored, as they always were. CommandLine is called first by main.
#include "app.h"

#include <cstdio>
#include <cstring>

#ifndef TICKERLENS_VERSION
// Used only when the build does not define the macro itself. A definition from the build must be a
// quoted string, because it is printed through %s. The About text in loop.cpp spells out its own
// version and does not follow this one.
#define TICKERLENS_VERSION "0.1"
#endif

// Has no newline at its end, so the refusal can put it last on its line and the help can go on
// below it.
static const char UsageLine[] = "usage: tickerlens [--help | --version]";

// The leading newline follows the one in CommandLine's format, which leaves a blank line under the
// usage line.
static const char HelpText[] =
    "\n"
    "Tickerlens fetches stock market quotes from a quote service and shows them\n"
    "as a table. Type ticker symbols (several joined with \"+\", e.g. goog+bp.L)\n"
    "and quote tag codes (e.g. snl1), then press \"Get Quote!\". The menu shows the\n"
    "stock exchange and tag code help tables. The program takes no arguments.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the program's name and version\n"
    "\n"
    "Settings (environment variables):\n"
    "  TICKERLENS_QUOTE_HOST     the quote service: host, host:port or unix:PATH\n"
    "                            (default: the local service tickerlens-quoteserver\n"
    "                            on $XDG_RUNTIME_DIR/tickerlens/quotes.sock when that\n"
    "                            is the user's own, else on 127.0.0.1:8642)\n"
    "  TICKERLENS_QUOTE_TIMEOUT  seconds allowed to connect, and without data before\n"
    "                            a transfer is abandoned (default 10 and 30)\n"
    "  TICKERLENS_QUOTE_MAX_SECONDS  seconds a whole download may take (default 120)\n"
    "  TICKERLENS_QUOTE_MAX_BYTES    the largest answer kept (default 268435456)\n"
    "  TICKERLENS_HEADLESS       1: no windows; the program builds them and ends\n"
    "  TICKERLENS_VIEW           desktop, terminal or headless: that view only\n"
    "                            (default: the desktop where a display answers,\n"
    "                            else the terminal)\n"
    "  DISPLAY, WAYLAND_DISPLAY  the desktop that shows the windows\n"
    "  QT_QPA_PLATFORM           the Qt platform, or a list tried in order (xcb,\n"
    "                            wayland, \"wayland;xcb\", offscreen; default: a\n"
    "                            Wayland session's compositor, else X)\n"
    "  TERM                      the terminal that shows them when no desktop does\n"
    "  NO_COLOR                  set: the terminal starts without colours\n"
    "  XDG_RUNTIME_DIR           holds RAM: (the quote file) and ENV: (settings of\n"
    "                            this session); TMPDIR when it is unset\n"
    "  XDG_CONFIG_HOME           holds ENVARC: (saved settings; default ~/.config)\n"
    "\n"
    "Without a desktop or a terminal, run it under xvfb-run, or with\n"
    "TICKERLENS_HEADLESS=1.\n";

// The first argument that decides wins, from left to right: "--help --bogus" returns 0, "--bogus
// --help" returns 2. main exits with any result of 0 or more, so the value for starting has to
// stay negative.
int CommandLine(int argc, char **argv)
{
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        // Ends the options: "-- --help" starts the program. This test has to come before the one
        // for unknown options, which would refuse "--" for its dash.
        if (strcmp(arg, "--") == 0)
            break;
        // Whole words are compared, so "--hel" or "--help=x" falls through and is refused.
        if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0) {
            printf("%s\n%s", UsageLine, HelpText);
            return 0;
        }
        if (strcmp(arg, "--version") == 0) {
            printf("Tickerlens %s\n", TICKERLENS_VERSION);
            return 0;
        }
        // A lone "-" counts as a word and is passed over, as is an empty argument, which fails the
        // first test.
        if (arg[0] == '-' && arg[1] != '\0') {
            fprintf(stderr, "tickerlens: unknown option %s; %s\n", arg, UsageLine);
            return 2;
        }
    }
    // Reached with no arguments, with plain words only, or after "--".
    return -1;
}
