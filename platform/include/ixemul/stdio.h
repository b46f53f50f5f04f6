// The Unix-emulation library's file calls: the C library's, with volume names
// in paths. A file in RAM: or ENV: is never opened through a symbolic link,
// and only a regular file opens there: a FIFO or a device fails at once.
// ixemul_printf writes standard output and the console line of the
// application (MUIA_Application_Console), which the main window shows.
// The calls go by names of their own, so this header may be included in any
// order with the system's; the plain C names stay the C library's.
#pragma once

#include <cstdio>

FILE *ixemul_fopen(const char *path, const char *mode);
FILE *ixemul_freopen(const char *path, const char *mode, FILE *stream);
int ixemul_remove(const char *path);
int ixemul_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
