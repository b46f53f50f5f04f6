// Both start probes' watcher: once QApplication exists, ExitAfterFirstPaint
// makes the process end (status 0) as soon as the event that painted its
// first window has been handled, so all of that window's widgets are drawn.
#pragma once

void ExitAfterFirstPaint(void);
