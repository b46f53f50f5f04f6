// Brings the object tree to life: SetupNotifications installs the wiring and
// restores the stored defaults (or, in its shutdown mode, removes what calls
// into the program and stops the loop); DispatchHook is the one call hook the
// notifications reach; below them the actions of the clear buttons and of the
// settings window's Save, Use and Cancel. Start at SetupNotifications.
#include "ui.h"

#include <ixemul/stdio.h>
#include <libraries/mui.h>
#include <mui/BetterString_mcc.h>
#include <mui/NList_mcc.h>

#include "quotes/quotes.h"
#include "state/state.h"
#include "table/table.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

// DispatchHook's selectors (the first word of its message).
enum {
    DISPATCH_SHUTDOWN = 0,     // the main window's close gadget; value: the install flag
    DISPATCH_ACTIVE = 1,       // QuoteList's active entry moved; value: the new position
    DISPATCH_TOGGLE_ENTRY = 2, // Return or a double click on the table
    DISPATCH_HIDE_ENTRY = 3,   // Escape on the table or the entry view
    DISPATCH_CHART_RANGE = 4,  // a range button of the chart window; value: its range
};

static IPTR DispatchHook(struct Hook *hook, APTR object, APTR message);
static struct Hook DispatchHookRecord = {{0, 0}, HOOK_GATE_ENTRY, DispatchHook, 0};

LONG RefreshSeconds = REFRESH_SECONDS_DEFAULT;

static void NotifyHook(struct Object *source, ULONG attribute, IPTR trigger, LONG selector)
{
    DoMethod(source, MUIM_Notify, attribute, trigger, App, 5, MUIM_CallHook, &DispatchHookRecord, selector, 0,
             selector == DISPATCH_SHUTDOWN ? (IPTR)0 : (IPTR)MUIV_TriggerValue);
}

static void NotifyReturnId(struct Object *button, LONG identifier)
{
    DoMethod(button, MUIM_Notify, MUIA_Pressed, FALSE, App, 2, MUIM_Application_ReturnID, identifier);
}

// "Refresh every (s):" into RefreshSeconds: a whole number of seconds, held
// within its range; a text that is no number keeps the interval in force. The
// field is set to what applies, so it never shows a value that is not used.
static void ApplyRefreshInterval(void)
{
    IPTR contents = 0;
    GetAttr(MUIA_String_Contents, RefreshIntervalField, &contents);
    const char *shown = contents ? reinterpret_cast<const char *>(contents) : "";
    const char *text = shown;
    while (*text == ' ')
        text++;
    long long seconds = 0;
    const char *at = text;
    for (; *at >= '0' && *at <= '9'; at++)
        if (seconds <= REFRESH_SECONDS_MAX)
            seconds = seconds * 10 + (*at - '0');
    while (*at == ' ')
        at++;
    if (at != text && *at == '\0')
        RefreshSeconds = (LONG)(seconds < REFRESH_SECONDS_MIN   ? REFRESH_SECONDS_MIN
                                : seconds > REFRESH_SECONDS_MAX ? REFRESH_SECONDS_MAX
                                                                : seconds);
    char applied[16];
    snprintf(applied, sizeof applied, "%ld", (long)RefreshSeconds);
    if (strcmp(applied, shown) != 0)
        SetAttrs(RefreshIntervalField, MUIA_String_Contents, applied);
}

// The settings window's texts into the main window's fields. Both are read
// before either is set: a read gives the field's own storage.
static void CopyDefaults(void)
{
    IPTR tags = 0, symbols = 0;
    GetAttr(MUIA_String_Contents, DefaultTagField, &tags);
    GetAttr(MUIA_String_Contents, DefaultSymbolField, &symbols);
    SetAttrs(TagField, MUIA_String_Contents, tags);
    SetAttrs(SymbolField, MUIA_String_Contents, symbols);
    ApplyRefreshInterval();
}

static void InstallNotifications(void)
{
    // What the second load finds replaces the first: the permanent settings win.
    DoMethod(App, MUIM_Application_Load, MUIV_Application_Load_ENV);
    DoMethod(App, MUIM_Application_Load, MUIV_Application_Load_ENVARC);

    NotifyHook(MainWindow, MUIA_Window_CloseRequest, TRUE, DISPATCH_SHUTDOWN);
    DoMethod(MainWindow, MUIM_Set, MUIA_Window_Open, TRUE);

    NotifyHook(QuoteList, MUIA_NList_Active, MUIV_EveryTime, DISPATCH_ACTIVE);
    DoMethod(SettingsWindow, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, SettingsWindow, 3, MUIM_Set,
             MUIA_Window_Open, FALSE);
    NotifyReturnId(SaveButton, CMD_SETTINGS_SAVE);
    NotifyReturnId(UseButton, CMD_SETTINGS_USE);
    NotifyReturnId(CancelButton, CMD_SETTINGS_CANCEL);

    DoMethod(SettingsWindow, MUIM_Window_SetCycleChain, DefaultSymbolField, DefaultTagField, RefreshIntervalField,
             SaveButton, UseButton, CancelButton, nullptr);

    NotifyReturnId(ClearSymbolsButton, CMD_CLEAR_SYMBOLS);
    NotifyReturnId(ClearTagsButton, CMD_CLEAR_TAGS);
    NotifyReturnId(GetQuoteButton, CMD_GET_QUOTE);
    // Return in either main field works "Get Quote!".
    for (struct Object *field : {SymbolField, TagField})
        DoMethod(field, MUIM_Notify, MUIA_String_Acknowledge, MUIV_EveryTime, App, 2, MUIM_Application_ReturnID,
                 CMD_GET_QUOTE);

    // The entry view: call hooks with selectors of their own, so they run at
    // once inside the toolkit's processing like the list's cursor moves do.
    // Return and double clicks set DoubleClick; Escape, the list's control
    // character, works the list as a press and release.
    NotifyHook(QuoteList, MUIA_NList_DoubleClick, MUIV_EveryTime, DISPATCH_TOGGLE_ENTRY);
    NotifyHook(QuoteList, MUIA_Pressed, FALSE, DISPATCH_HIDE_ENTRY);

    // The chart window: its close gadget and Escape (the chart's control
    // character) close it; a range button asks for its range.
    DoMethod(ChartWindow, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, ChartWindow, 3, MUIM_Set, MUIA_Window_Open,
             FALSE);
    DoMethod(ChartPlot, MUIM_Notify, MUIA_Pressed, FALSE, ChartWindow, 3, MUIM_Set, MUIA_Window_Open, FALSE);
    for (LONG range = 0; range < CHART_RANGES; range++)
        DoMethod(ChartRangeButtons[range], MUIM_Notify, MUIA_Selected, TRUE, App, 5, MUIM_CallHook,
                 &DispatchHookRecord, DISPATCH_CHART_RANGE, 0, range);

    CopyDefaults();
}

// Runs twice on the close gadget's way out (from the gadget's own notification,
// then from shutdown): removing what is gone and closing a closed window do nothing.
static void RemoveNotifications(void)
{
    DoMethod(MainWindow, MUIM_KillNotify, MUIA_Window_CloseRequest);
    DoMethod(QuoteList, MUIM_KillNotify, MUIA_NList_Active);
    DoMethod(QuoteList, MUIM_KillNotify, MUIA_NList_DoubleClick);
    DoMethod(QuoteList, MUIM_KillNotify, MUIA_Pressed);
    DoMethod(MainWindow, MUIM_Set, MUIA_Window_Open, FALSE);
    Running = FALSE;
}

void SetupNotifications(BOOL install)
{
    if (install)
        InstallNotifications();
    else
        RemoveNotifications();
}

static IPTR DispatchHook(struct Hook *hook, APTR object, APTR message)
{
    (void)hook;
    (void)object;
    const IPTR *words = static_cast<const IPTR *>(message);
    LONG selector = static_cast<LONG>(words[0]);
    LONG value = static_cast<LONG>(words[2]);
    switch (selector) {
    case DISPATCH_SHUTDOWN:
        SetupNotifications(static_cast<BOOL>(value & 0xFFFF));
        break;
    case DISPATCH_ACTIVE:
        ShowEntry(value);
        break;
    case DISPATCH_TOGGLE_ENTRY:
        ToggleEntryView();
        break;
    case DISPATCH_HIDE_ENTRY:
        HideEntryView();
        break;
    case DISPATCH_CHART_RANGE: // the download is the loop's, not the toolkit's
        AskChartRange(value);
        DoMethod(App, MUIM_Application_ReturnID, CMD_CHART);
        break;
    default: // no notification sends any other selector
        break;
    }
    return 0;
}

void ClearSymbols(void)
{
    SetAttrs(SymbolField, MUIA_String_Contents, nullptr);
}

void ClearTags(void)
{
    SetAttrs(TagField, MUIA_String_Contents, nullptr);
}

// A save that could not write says so, on standard output and the status
// line; FALSE then.
static BOOL StoreDefaults(IPTR place)
{
    if (DoMethod(App, MUIM_Application_Save, place))
        return TRUE;
    IPTR error = 0;
    GetAttr(MUIA_Application_SaveError, App, &error);
    ixemul_printf("Settings not saved: %s\n", error ? reinterpret_cast<const char *>(error) : "");
    return FALSE;
}

// When the defaults could not be stored the window stays open with them and
// nothing is fetched, so the message stays on the status line to be read.
void SettingsSave(void)
{
    CopyDefaults();
    if (!StoreDefaults(MUIV_Application_Save_ENVARC))
        return;
    DoMethod(SettingsWindow, MUIM_Set, MUIA_Window_Open, FALSE);
    FetchQuotes();
}

void SettingsUse(void)
{
    CopyDefaults();
    if (StoreDefaults(MUIV_Application_Save_ENV))
        FetchQuotes();
}

// Nothing is reverted: the settings fields keep what was typed for a later Save or Use.
void SettingsCancel(void)
{
    DoMethod(SettingsWindow, MUIM_Set, MUIA_Window_Open, FALSE);
}
