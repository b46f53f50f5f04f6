// BetterString.mcc: the one-line text field.
#pragma once

#include <libraries/mui.h>

#define MUIC_BetterString "BetterString.mcc"

#define MUIA_String_Contents 0x80428001UL // isg STRPTR: get gives the field's own text, valid until it changes; set copies; null empties
#define MUIA_String_MaxLen   0x80428002UL // i.g LONG, 0: no limit
#define MUIA_String_Acknowledge 0x80428003UL // ..g STRPTR, set when Return is pressed in the field
