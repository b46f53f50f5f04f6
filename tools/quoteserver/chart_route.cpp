// The /d/chart.csv handler: one symbol (s) and one range (r, 1d when left
// out), answered with the range's bars as CSV from the simulation or from
// the live source through LiveQuotes, so the quote route's cache, shared
// transfers and limits hold for charts too. A request that names no single
// symbol or an unknown range is 400, a symbol the source does not know 404,
// a source that fails 502; each with one line of text.
#include "service.h"

#include "chart_bars.h"
#include "connection.h"
#include "quote_cache.h"
#include "quotes_model.h"

#include <string>

namespace quoteserver {
namespace {

void LiveChart(const std::string &symbol, const ChartRange &range, httplib::Response &response)
{
    ChartQuote quote = LiveQuotes({symbol}, &range, ClientStillThere)[0];
    if (quote.notFound)
        return Refuse(response, 404, "the live quote source has no chart of that symbol");
    if (quote.unreachable)
        return Refuse(response, 502, "the live quote source cannot be reached");
    if (!quote.ok)
        return Refuse(response, 502, "the live quote source gave no chart (" + quote.failure + ")");
    response.set_content(BarsAnswer(quote.bars, quote.gmtOffset, quote.decimals), "text/csv");
}

} // namespace

void AddChartRoute(httplib::Server &server, const Options &options)
{
    Source source = options.source;
    server.Get("/d/chart.csv", [source](const httplib::Request &request, httplib::Response &response) {
        std::vector<std::string> symbols = SplitSymbols(QueryValue(request, "s"));
        if (symbols.size() != 1)
            return Refuse(response, 400, "a chart is of one symbol: s=SYMBOL");
        std::string rangeText = QueryValue(request, "r");
        const ChartRange *range = rangeText.empty() ? &DefaultRange() : FindRange(rangeText);
        if (range == nullptr)
            return Refuse(response, 400, "the range r is one of 1d 5d 1mo 6mo 1y 5y");
        if (source == Source::Chart)
            return LiveChart(symbols[0], *range, response);
        response.set_content(BarsAnswer(SimulatedBars(symbols[0], *range, Today()), 0, 2), "text/csv");
    });
}

} // namespace quoteserver
