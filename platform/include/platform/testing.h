// Knobs for tests: make libraries or classes fail, and see what was opened.
// None of this is used by the application.
#pragma once

#include <exec/types.h>

// A withheld library cannot be opened; a lowered version fails a higher request.
void Platform_WithholdLibrary(CONST_STRPTR name, BOOL withheld);
void Platform_SetLibraryVersion(CONST_STRPTR name, UWORD version);
// Every OpenLibrary and CloseLibrary so far, as "open:intuition.library,close:graphics.library,..."
// (a failed open reads "fail:name"); Platform_Reset clears it.
CONST_STRPTR Platform_LibraryLog(void);
// The number of open library handles.
LONG Platform_OpenLibraryCount(void);
// Objects of this class cannot be created (MUI_NewObject gives null).
void Platform_FailClass(CONST_STRPTR className, BOOL fail);
// Back to a fresh process: no objects queued input or knobs; volumes keep their mapping.
void Platform_Reset(void);
