// The start target alone (table_bench runs it last among its targets):
// the real tickerlens to its first painted window against an empty Qt
// window, on an Xvfb and on a headless weston of its own. Exit 0 when met.
#include "processes.h"
#include "targets.h"

#include <cstdio>

int main()
{
    printf("Start, whole processes timed in turn (load average %s)\n", LoadAverage().c_str());
    TargetPaths paths;
    paths.startProgram = START_PROGRAM;
    paths.emptyWindow = EMPTY_WINDOW;
    paths.firstPaintWatcher = FIRST_PAINT_WATCHER;
    bool met = StartTarget(paths);
    printf("load average after: %s\n", LoadAverage().c_str());
    return met ? 0 : 1;
}
