// open_probe's leak report: what Qt and the font libraries keep until the
// process ends is theirs, not ours, and is left out (the same list as the
// test program's main.cpp).
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libQt6\nleak:libdbus\nleak:libglib\nleak:libxcb\n";
}
