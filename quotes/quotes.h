// Quote fetching: one request to the quote service from the two main-window
// fields, the answer kept in the quote file and shown as a table; and the
// chart of one symbol in the chart window.
#pragma once

#include <exec/types.h>

extern const char QuoteFilePath[]; // "ram:stockquote.csv"

// 0 after a 200 answer was shown; -1 when no transfer could be made; else the HTTP status.
LONG FetchQuotes(void);

// The status line the last FetchQuotes left (it shows there too): "3 rows at
// 15:24:03" after a quote shown ("1 row" for one, local time), "Error
// connecting... REASON" after a failure, followed by "; table from 15:24:03"
// while the quote table shown then is still on show. Empty before the first.
#define QUOTE_STATUS_SIZE 640
extern char QuoteStatus[QUOTE_STATUS_SIZE];
// TRUE while the table on show is the last quote FetchQuotes showed (not a
// help table, not a table that failed to show).
BOOL QuoteTableShown(void);
// "15:24:03": a moment in the status line's form, local time.
#define CLOCK_TEXT_SIZE 16
void ClockText(long long when, char text[CLOCK_TEXT_SIZE]);

// The chart window for the active row's symbol (CMD_CHART), or for the range
// that AskChartRange asked for of the chart on show; 0 once it shows it.
LONG ShowChart(void);
// A range button (0 to CHART_RANGES - 1) was pressed: the next ShowChart shows it.
void AskChartRange(LONG range);
// The chart window, while it is open, shows its symbol and range anew (the
// refresh calls it with the quotes); 0 when it did or nothing is open.
LONG RefreshChart(void);

// Every download that ended, good or failed, counts here; FetchQuotes' result
// for the last one. The automatic refresh (app/) follows them.
extern ULONG DownloadsEnded;
extern LONG LastDownloadOutcome;
// TRUE while both main-window fields hold the texts the last download was asked with.
BOOL FieldsAsRequested(void);
