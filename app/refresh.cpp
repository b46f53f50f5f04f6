// The automatic refresh: while "Refresh Automatically" is checked, the quotes
// are fetched again RefreshSeconds after the last download ended (twice as
// long after each failure in a row, up to ten minutes). The wait is one
// timer.device request whose signal the main loop waits on beside the
// toolkit's, so nothing runs in between. FollowRefresh, called after every
// pass of the loop, notes the downloads that ended, takes the timer's answer
// and fetches once nothing pauses the refresh (a help table on show, the
// settings or configuration window open, a field in the middle of an edit);
// an open chart is fetched again with the quotes.
// Start at FollowRefresh.
#include "app.h"

#include <devices/timer.h>
#include <ixemul/stdio.h>
#include <libraries/mui.h>
#include <mui/NList_mcc.h>
#include <proto/exec.h>

#include "quotes/quotes.h"
#include "state/state.h"
#include "table/table.h"
#include "ui/ui.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#define BACKOFF_SECONDS_MAX 600 // the longest wait after failures in a row
#define STATUS_LINE_SIZE (QUOTE_STATUS_SIZE + 48) // the download's line and when the next comes

static struct MsgPort *TimerPort;
static struct timerequest *TimerRequest; // the wait
static struct timerequest *ClockRequest; // reads the clock while the wait is out
static BOOL TimerOut;         // the request is with the device
static BOOL Due;              // the wait is over: fetch once nothing pauses it
static BOOL Downloaded;       // a download has ended in this run
static LONG FailuresInARow;
static ULONG DownloadsSeen;
static struct TimeVal LastEnded; // on the timer's clock

static BOOL RefreshOn(void)
{
    IPTR checked = 0;
    return RefreshMenuItem && GetAttr(MUIA_Menuitem_Checked, RefreshMenuItem, &checked) && checked;
}

static struct TimeVal TimerNow(void)
{
    struct TimeVal now = {0, 0};
    if (!ClockRequest)
        return now;
    ClockRequest->tr_node.io_Command = TR_GETSYSTIME;
    DoIO(&ClockRequest->tr_node);
    return ClockRequest->tr_time;
}

static void StopTimer(void)
{
    if (TimerOut) {
        AbortIO(&TimerRequest->tr_node);
        WaitIO(&TimerRequest->tr_node);
        TimerOut = FALSE;
    }
    Due = FALSE;
}

static void StartTimer(LONG seconds)
{
    StopTimer();
    if (!TimerRequest)
        return;
    TimerRequest->tr_node.io_Command = TR_ADDREQUEST;
    TimerRequest->tr_time.tv_secs = (ULONG)seconds;
    TimerRequest->tr_time.tv_micro = 0;
    SendIO(&TimerRequest->tr_node);
    TimerOut = TRUE;
}

// The interval, doubled for each failure in a row up to the longest back-off,
// but never shorter than the interval itself.
static LONG WaitSeconds(void)
{
    LONG seconds = RefreshSeconds;
    for (LONG i = 0; i < FailuresInARow && seconds < BACKOFF_SECONDS_MAX; i++)
        seconds *= 2;
    if (FailuresInARow > 0 && seconds > BACKOFF_SECONDS_MAX)
        seconds = RefreshSeconds > BACKOFF_SECONDS_MAX ? RefreshSeconds : BACKOFF_SECONDS_MAX;
    return seconds;
}

// Whether `later` falls on another day than `now` (a wait is a day at most).
static BOOL AnotherDay(time_t now, time_t later)
{
    struct tm today, then;
    if (!localtime_r(&now, &today) || !localtime_r(&later, &then))
        return FALSE;
    return today.tm_yday != then.tm_yday || today.tm_year != then.tm_year;
}

// What the status line says about the last download, and when the next comes
// (a time of the next day says so: a day's interval would name the time it was set).
static void SayWhenNext(LONG seconds)
{
    time_t now = time(nullptr);
    char clock[CLOCK_TEXT_SIZE];
    ClockText((long long)now + seconds, clock);
    char line[STATUS_LINE_SIZE];
    snprintf(line, sizeof line, "%s%s %s%s", QuoteStatus, FailuresInARow ? "; next try at" : ", next at", clock,
             AnotherDay(now, now + seconds) ? " tomorrow" : "");
    SetAttrs(App, MUIA_Application_Console, line);
}

static void ArmAfterDownload(void)
{
    LONG seconds = WaitSeconds();
    StartTimer(seconds);
    SayWhenNext(seconds);
}

// The quote table, or no table yet (so a first quote that failed is tried
// again); a help table holds the refresh until the next good quote.
static BOOL QuotesOnShow(void)
{
    return QuoteTableShown() || strcmp(WindowTitle, NoFileTitle) == 0;
}

// A download ended (the button, Return in a field, Save, Use or the refresh itself).
static void NoteDownloads(void)
{
    if (DownloadsEnded == DownloadsSeen)
        return;
    DownloadsSeen = DownloadsEnded;
    Downloaded = TRUE;
    LastEnded = TimerNow();
    if (LastDownloadOutcome == 0)
        FailuresInARow = 0;
    else
        FailuresInARow++;
    if (RefreshOn() && QuotesOnShow())
        ArmAfterDownload();
}

static BOOL WindowOpen(struct Object *window)
{
    IPTR open = 0;
    return window && GetAttr(MUIA_Window_Open, window, &open) && open;
}

// What holds a refresh that is due until the user is done.
static BOOL Paused(void)
{
    IPTR configOpen = 0;
    GetAttr(MUIA_Application_ConfigOpen, App, &configOpen);
    return WindowOpen(SettingsWindow) || configOpen || !FieldsAsRequested();
}

static LONG ListValue(ULONG attribute)
{
    IPTR value = 0;
    GetAttr(attribute, QuoteList, &value);
    return (LONG)(SIPTR)value;
}

// The rows the user looked at stay where they were when the new table has them.
static void Refresh(void)
{
    LONG first = ListValue(MUIA_NList_First);
    LONG active = ListValue(MUIA_NList_Active);
    if (FetchQuotes() != 0)
        return;
    RefreshChart(); // an open chart follows the quotes
    LONG entries = ListValue(MUIA_NList_Entries);
    if (first > 0 && first < entries)
        SetAttrs(QuoteList, MUIA_NList_First, first);
    if (active >= 0 && active < entries)
        SetAttrs(QuoteList, MUIA_NList_Active, active);
}

static struct timerequest *OpenTimer(void)
{
    struct timerequest *request =
        TimerPort ? (struct timerequest *)CreateIORequest(TimerPort, sizeof(struct timerequest)) : 0;
    if (request && OpenDevice(TIMERNAME, UNIT_VBLANK, &request->tr_node, 0) != 0) {
        DeleteIORequest(&request->tr_node);
        request = 0;
    }
    return request;
}

static void CloseTimer(struct timerequest **request)
{
    if (!*request)
        return;
    CloseDevice(&(*request)->tr_node);
    DeleteIORequest(&(*request)->tr_node);
    *request = 0;
}

void OpenRefresh(void)
{
    TimerOut = Due = Downloaded = FALSE;
    FailuresInARow = 0;
    DownloadsSeen = DownloadsEnded;
    TimerPort = CreateMsgPort();
    TimerRequest = OpenTimer();
    ClockRequest = OpenTimer();
    // Without the timer the refresh cannot work: its item says so by being unavailable.
    if ((!TimerRequest || !ClockRequest) && RefreshMenuItem)
        SetAttrs(RefreshMenuItem, MUIA_Menuitem_Enabled, FALSE);
}

void CloseRefresh(void)
{
    StopTimer();
    CloseTimer(&TimerRequest);
    CloseTimer(&ClockRequest);
    DeleteMsgPort(TimerPort);
    TimerPort = 0;
}

ULONG RefreshSignal(void)
{
    return TimerPort ? 1UL << TimerPort->mp_SigBit : 0;
}

void FollowRefresh(ULONG arrived)
{
    NoteDownloads();
    if (TimerOut && (arrived & RefreshSignal()) && CheckIO(&TimerRequest->tr_node)) {
        WaitIO(&TimerRequest->tr_node);
        TimerOut = FALSE;
        Due = RefreshOn();
    }
    if (Due && Running && QuotesOnShow() && !Paused()) {
        Due = FALSE;
        Refresh();
        NoteDownloads();
    }
}

// Turned on, the refresh counts from the end of the last download, so a table
// older than the interval is fetched at once; turned off, the wait is dropped.
void ToggleRefresh(void)
{
    DoMethod(App, MUIM_Application_SaveObject, MUIV_Application_Save_ENVARC, RefreshMenuItem);
    if (!RefreshOn()) {
        StopTimer();
        SetAttrs(App, MUIA_Application_Console, "Refresh automatically: off");
        return;
    }
    if (!Downloaded || !QuotesOnShow()) {
        SetAttrs(App, MUIA_Application_Console, "Refresh automatically: on, from the next quote");
        return;
    }
    struct TimeVal now = TimerNow();
    LONG passed = (LONG)(now.tv_secs - LastEnded.tv_secs);
    LONG left = WaitSeconds() - passed;
    SetAttrs(App, MUIA_Application_Console, "Refresh automatically: on");
    if (left <= 0) {
        StopTimer();
        Due = TRUE;
        return;
    }
    StartTimer(left);
    SayWhenNext(left);
}
