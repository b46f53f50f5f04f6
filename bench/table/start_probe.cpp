// The program's start as far as its first painted window: main's own steps
// (libraries, tables, the object tree, the notifications that open the main
// window, the main loop) with one watcher added, which ends the process once
// the first paint of a window has been handled. The benchmark times it from
// fork to exit against empty_window_probe.
#include "first_paint.h"

#include <app/app.h>
#include <ixemul/stdio.h>
#include <libraries/mui.h>
#include <state/state.h>
#include <ui/ui.h>

int main()
{
    if (!OpenLibraries(TRUE))
        return 1;
    ExitAfterFirstPaint();
    App = InitTables() == 0 ? CreateApplication() : 0;
    if (!App)
        return 1;
    SetupNotifications(TRUE);
    MainLoop();
    return 1; // the watcher ends the process before the loop does
}
