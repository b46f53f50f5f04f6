// NewTableApplication: an application whose one window holds the table's
// objects exactly as the main window does (NewTableView), and nothing else:
// how tabledump, the tests, the fuzz target and the benchmarks show a table
// without the rest of the interface.
#include <table/table.h>

#include <libraries/mui.h>
#include <state/state.h>

#include <cstdio>

struct Object *NewTableApplication(void)
{
    snprintf(WindowTitle, WINDOW_TITLE_SIZE, "%s", NoFileTitle);
    MainWindow = MUI_NewObject(MUIC_Window,
                               MUIA_Window_Title, WindowTitle,
                               MUIA_Window_RootObject, NewTableView());
    App = MUI_NewObject(MUIC_Application,
                        MUIA_Application_Title, ProgramName,
                        MUIA_Application_Base, ProgramName,
                        MUIA_Application_Window, MainWindow);
    // A failed tree has disposed of its parts; no handle may point at them.
    if (App == nullptr) {
        ForgetHandles();
        EntryList = nullptr;
    }
    return App;
}
