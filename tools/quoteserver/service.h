// The quote service's one route, GET /d/quotes.csv?s=SYMBOLS&f=TAGS, with
// its request caps, answered from the simulation or from live quotes.
#pragma once

#include "options.h"

#include <httplib.h>

namespace quoteserver {

const size_t MaxSymbols = 200;
const size_t MaxCodes = 100;
const size_t MaxAnswerBytes = 1024 * 1024;

void AddQuoteRoute(httplib::Server &server, const Options &options);

} // namespace quoteserver
