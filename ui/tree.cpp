// CreateApplication: the whole object tree in one pass — the application, the
// main window (two input rows, the table list beside the entry view, the
// "Get Quote!" row, the menu strip from MainMenu), the settings window (the
// two defaults and the refresh interval) and the chart window.
// Children are made before the group that takes them; a group, window or
// application given a missing child fails as a whole, so one null result at
// the top is the only check. Start reading at CreateApplication.
#include "ui.h"

#include <libraries/mui.h>
#include <mui/BetterString_mcc.h>
#include <mui/Chart_mcc.h>

#include <cstdio>

#include "state/state.h"
#include "table/table.h"

#define STRINGIFY(x) #x
#define TEXT_OF(x) STRINGIFY(x)
#define REFRESH_DEFAULT_TEXT TEXT_OF(REFRESH_SECONDS_DEFAULT)

#define MAKE_ID(a, b, c, d) ((ULONG)(a) << 24 | (ULONG)(b) << 16 | (ULONG)(c) << 8 | (ULONG)(d))

static const struct NewMenu MainMenu[] = {
    {NM_TITLE, "Project", 0, 0, 0, (APTR)CMD_MENU_PROJECT},
    {NM_ITEM, "Stock Exchange Help", "L", 0, 0, (APTR)CMD_STOCK_EXCHANGE_HELP},
    {NM_ITEM, "Yahoo Tag Help", "P", 0, 0, (APTR)CMD_TAG_HELP},
    {NM_ITEM, "Chart...", "T", 0, 0, (APTR)CMD_CHART},
    {NM_ITEM, NM_BARLABEL, 0, 0, 0, 0},
    {NM_ITEM, "About...", "?", 0, 0, (APTR)CMD_ABOUT},
    {NM_ITEM, "About MUI...", 0, 0, 0, (APTR)CMD_ABOUT_MUI},
    {NM_ITEM, "Keys...", 0, 0, 0, (APTR)CMD_KEYS},
    {NM_ITEM, NM_BARLABEL, 0, 0, 0, 0},
    {NM_ITEM, "Quit", "Q", 0, 0, (APTR)CMD_QUIT},
    {NM_TITLE, "Settings", 0, 0, 0, (APTR)CMD_MENU_SETTINGS},
    {NM_ITEM, "Preferences...", 0, 0, 0, (APTR)CMD_PREFERENCES},
    {NM_ITEM, "Delete 'stockquote.csv'", 0, 0, 0, (APTR)CMD_DELETE_QUOTE_FILE},
    {NM_ITEM, "Refresh Automatically", "R", CHECKIT | MENUTOGGLE, 0, (APTR)CMD_REFRESH_AUTOMATICALLY},
    {NM_ITEM, NM_BARLABEL, 0, 0, 0, 0},
    {NM_ITEM, "MUI...", 0, 0, 0, (APTR)CMD_MUI_SETTINGS},
    {NM_END, 0, 0, 0, 0, 0},
};

static const char SymbolsHelp[] =
    "Enter a stock symbol: i.e. 'goog' or multiple symbols with a '+' sign\n"
    " i.e, 'goog+csco.F+bp' etc...\n"
    "...see the 'Stock Exchange Help' Menu item for a list of stock exchange\n"
    " suffixes that can also be used...";

#define TAG_CODES_PAGE "https://www.gummy-stuff.org/Yahoo-data.htm"
static const char TagsHelp[] =
    "Enter Yahoo Tag(s) string: i.e. 'xnsd1t1cl1'\n"
    " which will output: 'Stock Exchange, Name, Symbol, \n"
    "Last Trade Date, Last Trade Time, Change %, Last Trade Price'...\n"
    "see '" TAG_CODES_PAGE "' for more info...\n"
    "...or the 'Yahoo Tag Help' Menu item...";

// Two of these flank "Get Quote!" so that, all three the same size, it takes the middle third.
#define TEN_SPACES "          "
static const char Spacer55[] = TEN_SPACES TEN_SPACES TEN_SPACES TEN_SPACES TEN_SPACES "     ";
static_assert(sizeof(Spacer55) == 55 + 1);

static struct Object *KeyButton(CONST_STRPTR label, char key)
{
    return MUI_NewObject(MUIC_Text,
                         MUIA_Frame, MUIV_Frame_Button,
                         MUIA_Font, MUIV_Font_Button,
                         MUIA_Text_Contents, label,
                         MUIA_Text_PreParse, "\033c",
                         MUIA_Text_HiChar, key,
                         MUIA_ControlChar, key,
                         MUIA_InputMode, MUIV_InputMode_RelVerify,
                         MUIA_Background, MUII_ButtonBack);
}

static struct Object *Label(CONST_STRPTR text)
{
    return MUI_MakeObject(MUIO_Label, text, MUIO_Label_DoubleFrame);
}

static struct Object *TextField(BOOL cycleChain, ULONG objectId)
{
    // Only the settings fields (and the refresh checkmark) carry an identifier,
    // so the store keeps nothing else.
    return MUI_NewObject(MUIC_BetterString,
                         MUIA_Frame, MUIV_Frame_String,
                         MUIA_CycleChain, cycleChain,
                         objectId ? MUIA_ObjectID : TAG_IGNORE, objectId);
}

// One row of the input group: label, field and clear button in three columns
// of their own; the short help belongs to the row, not to what is in it.
static struct Object *InputRow(CONST_STRPTR help, CONST_STRPTR label, struct Object *field, struct Object *button)
{
    return MUI_NewObject(MUIC_Group,
                         MUIA_Group_Columns, 3,
                         MUIA_ShortHelp, help,
                         Child, Label(label),
                         Child, field,
                         Child, button);
}

static struct Object *NewMainWindow(void)
{
    SymbolField = TextField(TRUE, 0);
    ClearSymbolsButton = KeyButton("Clear Symbol(s)", 's');
    struct Object *symbolsRow = InputRow(SymbolsHelp, "Stock Symbol(s):", SymbolField, ClearSymbolsButton);

    TagField = TextField(TRUE, 0);
    ClearTagsButton = KeyButton("Clear Tag(s)", 't');
    struct Object *tagsRow = InputRow(TagsHelp, "      Yahoo Tag(s):", TagField, ClearTagsButton);

    struct Object *inputGroup = MUI_NewObject(MUIC_Group, Child, symbolsRow, Child, tagsRow);

    // The table beside its entry view (table/view.cpp).
    struct Object *listsRow = NewTableView();

    GetQuoteButton = KeyButton("Get Quote!", 'g');
    struct Object *buttonRow = MUI_NewObject(MUIC_Group,
                                             MUIA_Group_Horiz, TRUE,
                                             MUIA_Group_SameSize, TRUE,
                                             Child, Label(Spacer55),
                                             Child, MUI_NewObject(MUIC_Group,
                                                                  MUIA_Group_Horiz, TRUE,
                                                                  MUIA_CycleChain, TRUE,
                                                                  Child, GetQuoteButton),
                                             Child, Label(Spacer55));

    struct Object *listGroup = MUI_NewObject(MUIC_Group, Child, listsRow, Child, buttonRow);

    struct Object *root = MUI_NewObject(MUIC_Group,
                                        Child, MUI_NewObject(MUIC_Group,
                                                             MUIA_Background, MUII_GroupBack,
                                                             Child, inputGroup,
                                                             Child, listGroup));

    return MUI_NewObject(MUIC_Window,
                         MUIA_Window_Title, WindowTitle,
                         MUIA_Window_ID, MAKE_ID('M', 'A', 'I', 'N'),
                         MUIA_Window_Menustrip, MUI_MakeObject(MUIO_MenustripNM, MainMenu, 0),
                         MUIA_Window_RootObject, root);
}

static struct Object *NewSettingsWindow(void)
{
    DefaultSymbolField = TextField(FALSE, 1);
    DefaultTagField = TextField(FALSE, 2);
    // Stored settings from before the interval existed leave it at its default.
    RefreshIntervalField = MUI_NewObject(MUIC_BetterString,
                                         MUIA_Frame, MUIV_Frame_String,
                                         MUIA_ObjectID, 3,
                                         MUIA_String_Contents, REFRESH_DEFAULT_TEXT);
    struct Object *fields = MUI_NewObject(MUIC_Group,
                                          MUIA_Group_Columns, 2,
                                          MUIA_Frame, MUIV_Frame_Group,
                                          Child, Label("Stock Symbol(s):"),
                                          Child, DefaultSymbolField,
                                          Child, Label("Yahoo Tag(s):"),
                                          Child, DefaultTagField,
                                          Child, Label("Refresh every (s):"),
                                          Child, RefreshIntervalField);

    SaveButton = MUI_MakeObject(MUIO_Button, "_Save");
    UseButton = MUI_MakeObject(MUIO_Button, "_Use");
    CancelButton = MUI_MakeObject(MUIO_Button, "_Cancel");
    struct Object *buttons = MUI_NewObject(MUIC_Group,
                                           MUIA_Group_Horiz, TRUE,
                                           MUIA_Group_SameSize, TRUE,
                                           Child, SaveButton,
                                           Child, UseButton,
                                           Child, CancelButton);

    return MUI_NewObject(MUIC_Window,
                         MUIA_Window_Title, "Settings",
                         MUIA_Window_ID, MAKE_ID('S', 'T', 'N', 'G'),
                         MUIA_Window_RootObject, MUI_NewObject(MUIC_Group,
                                                               Child, fields,
                                                               Child, buttons));
}

// A button of the chart's range row, worked by its key (1 to 6); a press
// marks it at once, and the program marks the range on show.
static struct Object *RangeButton(CONST_STRPTR label, char key)
{
    return MUI_NewObject(MUIC_Text,
                         MUIA_Frame, MUIV_Frame_Button,
                         MUIA_Font, MUIV_Font_Button,
                         MUIA_Text_Contents, label,
                         MUIA_Text_PreParse, "\033c",
                         MUIA_ControlChar, key,
                         MUIA_InputMode, MUIV_InputMode_Immediate,
                         MUIA_Background, MUII_ButtonBack);
}

// The chart window: the symbol's quote on top, the range row, the chart,
// whose control character Escape closes the window (ui/notify.cpp).
static struct Object *NewChartWindow(void)
{
    static const char *const labels[CHART_RANGES] = {"1D", "5D", "1M", "6M", "1Y", "5Y"};
    for (LONG i = 0; i < CHART_RANGES; i++)
        ChartRangeButtons[i] = RangeButton(labels[i], static_cast<char>('1' + i));
    struct Object *rangeRow = MUI_NewObject(MUIC_Group,
                                            MUIA_Group_Horiz, TRUE,
                                            MUIA_Group_SameSize, TRUE,
                                            Child, ChartRangeButtons[0], Child, ChartRangeButtons[1],
                                            Child, ChartRangeButtons[2], Child, ChartRangeButtons[3],
                                            Child, ChartRangeButtons[4], Child, ChartRangeButtons[5]);
    ChartTopLine = MUI_NewObject(MUIC_Text, MUIA_Text_Contents, "");
    ChartPlot = MUI_NewObject(MUIC_Chart,
                              MUIA_Frame, MUIV_Frame_Virtual,
                              MUIA_ControlChar, 27,
                              MUIA_Chart_Empty, "No trades in this range");
    snprintf(ChartTitle, CHART_TITLE_SIZE, "%s - Chart", ProgramName);
    return MUI_NewObject(MUIC_Window,
                         MUIA_Window_Title, ChartTitle,
                         MUIA_Window_ID, MAKE_ID('C', 'H', 'R', 'T'),
                         MUIA_Window_RootObject, MUI_NewObject(MUIC_Group,
                                                               Child, ChartTopLine,
                                                               Child, rangeRow,
                                                               Child, ChartPlot));
}

// The checkmark is stored with the settings, under a key of its own.
static void KeepRefreshItem(void)
{
    RefreshMenuItem = MainWindow ? (struct Object *)DoMethod(MainWindow, MUIM_FindUData, CMD_REFRESH_AUTOMATICALLY)
                                 : 0;
    if (RefreshMenuItem)
        SetAttrs(RefreshMenuItem, MUIA_ObjectID, REFRESH_ITEM_ID);
}

struct Object *CreateApplication(void)
{
    MainWindow = NewMainWindow();
    KeepRefreshItem();
    SettingsWindow = NewSettingsWindow();
    ChartWindow = NewChartWindow();
    struct Object *app = MUI_NewObject(MUIC_Application,
                         MUIA_Application_Title, ProgramName,
                         MUIA_Application_Version, "$VER: Tickerlens-0.1",
                         MUIA_Application_Copyright, "\xC2\xA9 2026 Tickerlens developers",
                         MUIA_Application_Author, "Tickerlens developers",
                         MUIA_Application_Description, "Connects to Yahoo and downloads market quotes\n",
                         MUIA_Application_Base, ProgramName,
                         MUIA_Application_Window, MainWindow,
                         MUIA_Application_Window, SettingsWindow,
                         MUIA_Application_Window, ChartWindow);
    // A failed tree has disposed of its parts; no handle may point at them.
    if (!app)
        ForgetHandles();
    return app;
}
