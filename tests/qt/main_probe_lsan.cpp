// open_probe's leak report leaves out what Qt and the font libraries keep until exit.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libQt6\nleak:libdbus\nleak:libglib\nleak:libxcb\n";
}
