// The program's entry: opens the libraries, builds the object tree, wires it,
// runs the main loop and takes everything down again in a fixed order.
// Returns 1 when the libraries or the tree cannot be had, else 0.
#include "app.h"

#include <ixemul/stdio.h>
#include <libraries/mui.h>

#include "state/state.h"
#include "ui/ui.h"

int main(int argc, char **argv)
{
    (void)argc;
    (void)argv;
    if (!OpenLibraries(TRUE)) {
        ixemul_printf("MUI Library error...\n");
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
