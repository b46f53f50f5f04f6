// The Unix-emulation library's file calls: the C library's, with volume names
// in paths. A file in RAM: is never opened through a symbolic link.
// printf writes standard output and the console line of the application
// (MUIA_Application_Console), which the main window shows.
// Include this after the system headers: the names below stand for the calls.
#pragma once

#include <cstdio>

FILE *ixemul_fopen(const char *path, const char *mode);
FILE *ixemul_freopen(const char *path, const char *mode, FILE *stream);
int ixemul_remove(const char *path);
int ixemul_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));

#define fopen(path, mode) ixemul_fopen(path, mode)
#define freopen(path, mode, stream) ixemul_freopen(path, mode, stream)
#define remove(path) ixemul_remove(path)
#define printf(...) ixemul_printf(__VA_ARGS__)
