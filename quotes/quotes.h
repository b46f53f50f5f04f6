// Quote fetching: one request to the quote service from the two main-window
// fields, the answer kept in the quote file and shown as a table.
#pragma once

#include <exec/types.h>

extern const char QuoteFilePath[]; // "ram:stockquote.csv"

// 0 after a 200 answer was shown; -1 when no transfer could be made; else the HTTP status.
LONG FetchQuotes(void);
