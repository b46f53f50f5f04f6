// The main loop and the command dispatch: MainLoop asks the application for the
// next command identifier, runs its action from Commands (a table of
// {identifier, action}) to completion, lets the automatic refresh follow
// (refresh.cpp), and waits for the toolkit's signals and the refresh's timer.
// The actions of the menu items are here; those of the buttons are the
// interface's (ui/notify.cpp). Start at MainLoop.
#include "app.h"

#include <ixemul/stdio.h>
#include <libraries/mui.h>
#include <proto/exec.h>

#include "quotes/quotes.h"
#include "state/state.h"
#include "table/table.h"
#include "ui/ui.h"

static ULONG Signals;
static struct Object *AboutMuiWindow; // made on the first request, kept for later ones

// The toolkit's centring escape, then the lines of the About requester.
static const char AboutText[] = "\033c"
                                "Tickerlens\n"
                                "\n"
                                "version 0.1 (2/15/14)\n"
                                "\n"
                                "Connects to Yahoo and downloads market quotes\n"
                                "\n"
                                "\n";

static void ShowStockExchangeHelp(void)
{
    ShowTable("PROGDIR:data/stockmarkets.csv");
}

static void ShowTagHelp(void)
{
    ShowTable("PROGDIR:data/yahootags.csv");
}

static void ShowAbout(void)
{
    MUI_RequestA(App, MainWindow, 0, "About Tickerlens", "*OK", AboutText, 0);
}

// When the window cannot be made the screens beep, and the next request tries again.
static void ShowAboutMui(void)
{
    if (!AboutMuiWindow)
        AboutMuiWindow = MUI_NewObject(MUIC_Aboutmui, MUIA_Aboutmui_Application, App);
    if (AboutMuiWindow)
        SetAttrs(AboutMuiWindow, MUIA_Window_Open, TRUE);
    else
        DisplayBeep(0);
}

// The view lists its keys: the key map's and the menu's command keys.
static void ShowKeys(void)
{
    DoMethod(App, MUIM_Application_ShowKeys, MainWindow);
}

static void Quit(void)
{
    Running = FALSE;
}

// As dialogs do, it opens with its first field active, so typing fills it.
static void OpenPreferences(void)
{
    SetAttrs(SettingsWindow, MUIA_Window_Open, TRUE);
    SetAttrs(SettingsWindow, MUIA_Window_ActiveObject, DefaultSymbolField);
}

// A missing file is no error: the table on show and the title stay as they are.
static void DeleteQuoteFile(void)
{
    ixemul_remove(QuoteFilePath);
}

static void OpenMuiSettings(void)
{
    DoMethod(App, MUIM_Application_OpenConfigWindow, 0);
}

static void GetQuote(void)
{
    FetchQuotes(); // it reports its own failures
}

static void Chart(void)
{
    ShowChart(); // it reports its own failures
}

struct Command {
    LONG identifier;
    void (*action)(void);
};

static const struct Command Commands[] = {
    {0, 0},                 // no input this pass
    {CMD_MENU_PROJECT, 0},  // a menu title is never chosen
    {CMD_STOCK_EXCHANGE_HELP, ShowStockExchangeHelp},
    {CMD_TAG_HELP, ShowTagHelp},
    {CMD_ABOUT, ShowAbout},
    {CMD_ABOUT_MUI, ShowAboutMui},
    {CMD_QUIT, Quit},
    {CMD_MENU_SETTINGS, 0}, // a menu title is never chosen
    {CMD_PREFERENCES, OpenPreferences},
    {CMD_DELETE_QUOTE_FILE, DeleteQuoteFile},
    {CMD_MUI_SETTINGS, OpenMuiSettings},
    {CMD_REFRESH_AUTOMATICALLY, ToggleRefresh},
    {CMD_KEYS, ShowKeys},
    {CMD_CHART, Chart},
    {CMD_GET_QUOTE, GetQuote},
    {CMD_CLEAR_SYMBOLS, ClearSymbols},
    {CMD_CLEAR_TAGS, ClearTags},
    {CMD_SETTINGS_SAVE, SettingsSave},
    {CMD_SETTINGS_USE, SettingsUse},
    {CMD_SETTINGS_CANCEL, SettingsCancel},
    {MUIV_Application_ReturnID_Quit, Quit},
};

// Identifiers that are not in the table are ignored.
static void RunCommand(LONG identifier)
{
    for (const struct Command &command : Commands)
        if (command.identifier == identifier) {
            if (command.action)
                command.action();
            return;
        }
}

void MainLoop(void)
{
    Signals = 0;
    AboutMuiWindow = 0; // none yet in this run
    OpenRefresh();
    ULONG arrived = 0;
    while (Running) {
        LONG identifier = static_cast<LONG>(DoMethod(App, MUIM_Application_NewInput, &Signals));
        RunCommand(identifier);
        FollowRefresh(arrived);
        arrived = 0;
        // No wait after an action that ended the loop, nor while the toolkit asks for none.
        if (Running && Signals)
            arrived = Wait(Signals | RefreshSignal());
    }
    CloseRefresh();
}
