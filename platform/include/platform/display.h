// What the program can tell a person when muimaster.library could not be
// opened because no view came up: which display setting is missing or does
// not answer, and how to run without a desktop.
#pragma once

#include <exec/types.h>

// One line without its line end, or null when the last open did not fail for want of a view.
CONST_STRPTR Platform_NoViewHint(void);
