// The application shell: start-up, the main loop and command dispatch.
#pragma once

#include <exec/types.h>

#define WINDOW_TITLE_SIZE 256
extern char WindowTitle[WINDOW_TITLE_SIZE]; // MainWindow's title, the buffer itself
extern BOOL Running;                         // the main loop goes on while true

BOOL OpenLibraries(BOOL open);
LONG InitTables(void);
void MainLoop(void);
