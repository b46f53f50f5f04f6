// The program's entry: answers --help and --version, opens the libraries,
// builds the object tree, wires it, runs the main loop and takes everything
// down again in a fixed order. Returns 1 when the libraries or the tree cannot
// be had, 2 for an unknown option, else 0.
#include "app.h"

#include <ixemul/stdio.h>
#include <libraries/mui.h>
#include <platform/display.h>

#include "state/state.h"
#include "ui/ui.h"

int main(int argc, char **argv)
{
    int answered = CommandLine(argc, argv);
    if (answered >= 0)
        return answered;
    if (!OpenLibraries(TRUE)) {
        ixemul_printf("MUI Library error...\n");
        if (CONST_STRPTR hint = Platform_NoViewHint())
            ixemul_printf("%s\n", hint);
        return 1;
    }
    App = InitTables() == 0 ? CreateApplication() : 0;
    if (!App) {
        ixemul_printf("MUI Application error...\n");
        OpenLibraries(FALSE);
        return 1;
    }
    SetupNotifications(TRUE);
    MainLoop();

    SetupNotifications(FALSE); // the close gadget may have run it already; twice is harmless
    MUI_DisposeObject(App);
    App = 0;
    OpenLibraries(FALSE);
    return 0;
}
