// The application shell: start-up, the main loop and command dispatch.
#pragma once

#include <exec/types.h>

BOOL OpenLibraries(BOOL open);
LONG InitTables(void);
void MainLoop(void);
// --help, --version and unknown options: the exit code; -1 when the program is to start.
int CommandLine(int argc, char **argv);

// The automatic refresh (refresh.cpp): the timer, opened before the loop and
// closed after it; its signal, which the loop waits on with the toolkit's;
// FollowRefresh after every pass with the signals that arrived.
void OpenRefresh(void);
void CloseRefresh(void);
ULONG RefreshSignal(void);
void FollowRefresh(ULONG arrived);
void ToggleRefresh(void);  // the "Refresh Automatically" item was chosen
