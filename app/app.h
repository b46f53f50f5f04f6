// The application shell: start-up, the main loop and command dispatch.
#pragma once

#include <exec/types.h>

BOOL OpenLibraries(BOOL open);
LONG InitTables(void);
void MainLoop(void);
// --help, --version and unknown options: the exit code; -1 when the program is to start.
int CommandLine(int argc, char **argv);
