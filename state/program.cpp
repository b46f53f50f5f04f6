// The program-wide state besides the handles: its name, the main window's
// title buffer with the title it starts from, the chart window's title
// buffer, the main loop's run flag, and HookGate, through which every hook
// record of the program is entered.
#include "state.h"

const char ProgramName[] = "Tickerlens";
const char NoFileTitle[] = "Tickerlens - No file loaded";
char WindowTitle[WINDOW_TITLE_SIZE];
char ChartTitle[CHART_TITLE_SIZE];
BOOL Running = TRUE;

static IPTR GateRoutine(struct Hook *hook, APTR object, APTR message)
{
    return hook->h_SubEntry(hook, object, message);
}

const struct EmulLibEntry HookGate = {TRAP_LIB, 0, GateRoutine};
