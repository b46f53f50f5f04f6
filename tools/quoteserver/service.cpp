// The /d/quotes.csv handler: reads s and f from the raw query, refuses too
// much with 413, then builds the answer from the simulation or from
// LiveQuotes, which stops waiting when the client goes. When no symbol's
// transfer could connect to the upstream at all the answer is 502, so the
// program says it could not connect rather than show a table of N/A.
#include "service.h"

#include "chart_quote.h"
#include "connection.h"
#include "quote_cache.h"
#include "quotes_model.h"

#include <string>

namespace quoteserver {

// The value of `key` in the request's own query. Read from the raw target, not
// from the parsed parameters: those turn "+" into a space and cut a value at a
// second "=", as in EURUSD=X.
std::string QueryValue(const httplib::Request &request, const std::string &key)
{
    size_t start = request.target.find('?');
    if (start == std::string::npos)
        return std::string();
    std::string query = request.target.substr(start + 1);
    size_t pos = 0;
    while (pos <= query.size()) {
        size_t end = query.find('&', pos);
        if (end == std::string::npos)
            end = query.size();
        std::string pair = query.substr(pos, end - pos);
        size_t equals = pair.find('=');
        if (equals != std::string::npos && pair.substr(0, equals) == key)
            return httplib::detail::decode_url(pair.substr(equals + 1), false);
        pos = end + 1;
    }
    return std::string();
}

void Refuse(httplib::Response &response, int status, const std::string &line)
{
    response.status = status;
    response.set_content(std::string(ProgramName()) + ": " + line + "\n", "text/plain");
}

namespace {

std::string LiveAnswer(const std::vector<std::string> &symbols, const std::vector<std::string> &codes, bool title,
                       bool &unreachable)
{
    std::vector<ChartQuote> quotes = LiveQuotes(symbols, nullptr, ClientStillThere);
    unreachable = !quotes.empty();
    std::string answer = title ? TitleRow(codes) : std::string();
    for (size_t i = 0; i < symbols.size(); i++) {
        unreachable = unreachable && quotes[i].unreachable;
        answer += ChartRow(symbols[i], quotes[i], codes);
        if (answer.size() > MaxAnswerBytes)
            break;
    }
    return answer;
}

} // namespace

void AddQuoteRoute(httplib::Server &server, const Options &options)
{
    Options settings = options;
    server.Get("/d/quotes.csv", [settings](const httplib::Request &request, httplib::Response &response) {
        std::string symbolText = QueryValue(request, "s");
        std::string codeText = QueryValue(request, "f");
        std::vector<std::string> symbols = SplitSymbols(symbolText);
        std::vector<std::string> codes = SplitTagCodes(codeText);
        if (symbols.size() > MaxSymbols)
            return Refuse(response, 413, "at most " + std::to_string(MaxSymbols) + " symbols in one request");
        if (codes.size() > MaxCodes)
            return Refuse(response, 413, "at most " + std::to_string(MaxCodes) + " tag codes in one request");

        std::string answer;
        if (settings.source == Source::Chart) {
            bool unreachable = false;
            answer = LiveAnswer(symbols, codes, settings.title, unreachable);
            if (unreachable)
                return Refuse(response, 502, "the live quote source cannot be reached");
        } else {
            answer = QuoteAnswer(symbolText, codeText, Today(), settings.title);
        }
        if (answer.size() > MaxAnswerBytes)
            return Refuse(response, 413, "the answer would be over 1 MiB");
        response.set_content(answer, "text/csv");
    });
}

} // namespace quoteserver
