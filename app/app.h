// The application shell: start-up, the main loop and command dispatch.
#pragma once

#include <exec/types.h>

BOOL OpenLibraries(BOOL open);
LONG InitTables(void);
void MainLoop(void);
