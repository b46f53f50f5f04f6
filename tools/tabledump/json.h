// The dump tool's JSON writer: texts one character per byte, so every byte of
// a cell comes back exactly (32..126 as themselves, the rest as \u00XX).
#pragma once

#include <cstdio>

void JsonText(FILE *out, const char *text);       // a string, or null for a null pointer
void JsonKey(FILE *out, const char *key, bool first);
