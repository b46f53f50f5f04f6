// The quote service's routes, GET /d/quotes.csv?s=SYMBOLS&f=TAGS with its
// request caps and GET /d/chart.csv?s=SYMBOL&r=RANGE (chart_route.cpp),
// each answered from the simulation or from live quotes.
#pragma once

#include "options.h"

#include <httplib.h>

#include <string>

namespace quoteserver {

const size_t MaxSymbols = 200;
const size_t MaxCodes = 100;
const size_t MaxAnswerBytes = 1024 * 1024;

void AddQuoteRoute(httplib::Server &server, const Options &options);
void AddChartRoute(httplib::Server &server, const Options &options);

// The value of `key` in the request's raw query, decoded ("" when absent).
std::string QueryValue(const httplib::Request &request, const std::string &key);
// Answers `status` with the one line "NAME: LINE", NAME the program as called.
void Refuse(httplib::Response &response, int status, const std::string &line);

} // namespace quoteserver
