// The chart of one symbol: ShowChart takes the symbol from the table's active
// row (or keeps the chart's own when a range button asked for another
// range), downloads the range's bars and the symbol's quote into memory by
// the quote download's road, and sets the chart window's title, top line,
// range marks and chart object from them. A failure leaves the chart window
// as it was. Start at ShowChart.
#include "quotes.h"
#include "chart_data.h"
#include "transfer.h"

#include <ixemul/stdio.h>
#include <libraries/mui.h>
#include <mui/Chart_mcc.h>
#include <proto/exec.h>
#include <state/state.h>
#include <table/table.h>

#include <cstdio>
#include <string>
#include <vector>

#define CHART_SYMBOL_SIZE 64
#define REASON_SIZE 600                            // a download's reason, in the status line's words
#define CHART_STATUS_SIZE (REASON_SIZE + 40)       // "Error connecting... " and the reason
#define CHART_MAX_BYTES (1024LL * 1024) // an answer of bars or of a quote, in memory
#define TOP_LINE_TAGS "&f=snl1c1p2p"   // symbol, name, last, change, percent, previous close

// The ranges of the range buttons, in their order, as the quote service names them.
static const char *const RangeNames[CHART_RANGES] = {"1d", "5d", "1mo", "6mo", "1y", "5y"};

static std::string AnsweredSymbols; // of the quote answer on show, while QuoteTableShown()

static char ChartSymbol[CHART_SYMBOL_SIZE]; // the chart on show; "" before the first
static LONG ShownRange = 0;
static LONG AskedRange = -1; // a range button's wish, until the next ShowChart

static std::string BarsAnswer, QuoteAnswer; // kept between charts, so their storage is reused
static std::vector<ChartBar> Bars;
static char TopLine[TOP_LINE_SIZE];

void NoteQuoteAnswer(const char *symbols)
{
    AnsweredSymbols = symbols;
}

void AskChartRange(LONG range)
{
    if (range >= 0 && range < CHART_RANGES)
        AskedRange = range;
}

// The shown range's button is marked, and only it. The marks are set without
// notifications: those are the user's presses.
static void MarkRange(LONG range)
{
    for (LONG i = 0; i < CHART_RANGES; i++)
        if (ChartRangeButtons[i] != nullptr)
            DoMethod(ChartRangeButtons[i], MUIM_NoNotifySet, MUIA_Selected, i == range ? TRUE : FALSE);
}

static BOOL ChartOpen(void)
{
    IPTR open = FALSE;
    return ChartWindow != nullptr && GetAttr(MUIA_Window_Open, ChartWindow, &open) && open;
}

// Both answers in one sleep: the pointer shows busy and only a cancel gets
// through. A failure's reason goes into `reason`.
static LONG DownloadChart(const char *symbol, LONG range, char *reason, size_t size)
{
    SetAttrs(App, MUIA_Application_Sleep, TRUE);
    SetSignal(0, SIGBREAKF_CTRL_C); // a break from before is not meant for this transfer
    std::string rest = std::string("&r=") + RangeNames[range];
    LONG outcome = FetchIntoMemory("/d/chart.csv", symbol, rest.c_str(), BarsAnswer, CHART_MAX_BYTES, reason, size);
    if (outcome == 0)
        outcome = FetchIntoMemory("/d/quotes.csv", symbol, TOP_LINE_TAGS, QuoteAnswer, CHART_MAX_BYTES, reason, size);
    SetAttrs(App, MUIA_Application_Sleep, FALSE);
    return outcome;
}

// Standard output gets the download's one message; the status line says why.
static void ReportChartFailure(const char *reason)
{
    static char line[sizeof "Error connecting... " + CHART_STATUS_SIZE]; // room for the whole reason
    ixemul_printf("Error connecting...\n");
    fflush(stdout);
    snprintf(line, sizeof line, "Error connecting... %s", reason);
    SetAttrs(App, MUIA_Application_Console, line);
}

static void ShowBars(const char *symbol, LONG range, LONG decimals)
{
    double previousClose = 0;
    bool hasPreviousClose = false;
    if (!ReadTopLine(QuoteAnswer.data(), QuoteAnswer.size(), TopLine, sizeof TopLine, previousClose,
                     hasPreviousClose))
        snprintf(TopLine, sizeof TopLine, "%s", symbol);
    static ChartLabels labels; // large: kept off the stack
    MakeChartLabels(Bars, hasPreviousClose, previousClose, decimals, labels);
    struct ChartSeries series = {static_cast<LONG>(Bars.size()), Bars.data()};
    snprintf(ChartTitle, CHART_TITLE_SIZE, "%s - Chart %s", ProgramName, symbol);
    SetAttrs(ChartWindow, MUIA_Window_Title, ChartTitle);
    SetAttrs(ChartTopLine, MUIA_Text_Contents, TopLine);
    SetAttrs(ChartPlot, MUIA_Chart_Series, &series, MUIA_Chart_Labels, &labels);
    if (symbol != ChartSymbol) // a refresh or a range key shows the same symbol
        snprintf(ChartSymbol, sizeof ChartSymbol, "%s", symbol);
    ShownRange = range;
    MarkRange(range);
    SetAttrs(ChartWindow, MUIA_Window_Open, TRUE);
}

static LONG ChartOf(const char *symbol, LONG range)
{
    char reason[REASON_SIZE];
    LONG outcome = DownloadChart(symbol, range, reason, sizeof reason);
    LONG decimals = 2;
    if (outcome == 0 && !ReadChartBars(BarsAnswer.data(), BarsAnswer.size(), Bars, decimals)) {
        snprintf(reason, sizeof reason, "the answer is not a chart");
        outcome = -1;
    }
    if (outcome != 0) {
        ReportChartFailure(reason);
        MarkRange(ShownRange); // a range asked for and not had is not shown
        return outcome;
    }
    ShowBars(symbol, range, decimals);
    return 0;
}

LONG RefreshChart(void)
{
    if (ChartSymbol[0] == '\0' || !ChartOpen())
        return 0;
    return ChartOf(ChartSymbol, ShownRange);
}

LONG ShowChart(void)
{
    LONG range = AskedRange;
    AskedRange = -1;
    if (range >= 0 && ChartSymbol[0] != '\0' && ChartOpen())
        return ChartOf(ChartSymbol, range);
    char symbol[CHART_SYMBOL_SIZE];
    const char *request = QuoteTableShown() ? AnsweredSymbols.c_str() : nullptr;
    if (!ActiveRowSymbol(request, symbol, sizeof symbol)) {
        ixemul_printf("No symbol in the active row\n");
        return -1;
    }
    // An open chart keeps its range for the next symbol; a new one shows the day.
    return ChartOf(symbol, ChartOpen() ? ShownRange : 0);
}
