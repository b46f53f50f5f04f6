// A program that opens muimaster.library the way Tickerlens does and says
// what came up: "qt", "headless", or the start-up's own failure message.
// The factory tests run it with different display settings in its environment.
#include <proto/exec.h>

#include "qtview.h"

#include <cstdio>

int main()
{
    struct Library *muimaster = OpenLibrary("muimaster.library", 19);
    if (!muimaster) {
        std::printf("MUI Library error...\n");
        return 0;
    }
    std::printf("%s\n", platform::qt::CurrentQtView() ? "qt" : "headless");
    CloseLibrary(muimaster);
    return 0;
}
