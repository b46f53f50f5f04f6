// Knobs for tests: make libraries or classes fail, script a headless Wait,
// point PROGDIR: elsewhere, and see what was opened. They live in the
// test-support library, which no shipped program links.
#pragma once

#include <exec/types.h>

#include <string>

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

// Called by a headless Wait when no input is queued, so a test can feed the next
// event; when the handler leaves the queue empty too, Wait reports and aborts
// instead of hanging. Null removes it.
typedef void (*InputIdleHandler)(APTR user);
void Input_SetIdleHandler(InputIdleHandler handler, APTR user);

namespace platform {
// Points PROGDIR: at `folder` (empty: back to the program's folder).
void SetProgramDir(const std::string &folder);
}
