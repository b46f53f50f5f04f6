// Volume names: paths that begin with "RAM:", "ENV:", "ENVARC:" or "PROGDIR:"
// (any case) are mapped to folders of this system; other paths stay as they are.
//   RAM:     $XDG_RUNTIME_DIR/tickerlens/RAM (no XDG_RUNTIME_DIR: $TMPDIR/tickerlens-<uid>/RAM)
//   ENV:     $XDG_RUNTIME_DIR/tickerlens/ENV (likewise)
//   ENVARC:  $XDG_CONFIG_HOME/tickerlens (default ~/.config/tickerlens)
//   PROGDIR: the running program's folder, or when that has no data/ the installed data folder
//            (share/tickerlens), found relative to the program's folder
// The folders are made on first use, mode 0700, and refused when another user
// owns them or when their mode lets others write into them.
#pragma once

#include <exec/types.h>

#include <string>

namespace platform {
// The host path for `path`, or an empty string when its volume folder cannot be had.
std::string MapPath(CONST_STRPTR path);
}
