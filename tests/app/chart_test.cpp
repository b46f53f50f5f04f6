// The chart window end to end: the real main against the real quote service
// (simulated quotes). After a quote, Chart... shows the active row's symbol,
// taken from its Symbol cell or, without that column, from its place in the
// request; the range keys switch the range and mark it; Escape closes the
// window; the quote file is never touched. A help table or no row gives "No
// symbol in the active row", and a service that is gone leaves the window
// as it was. With the automatic refresh on, an open chart follows the quotes
// (a service of the test's own, whose bars change with each answer).
#include "run.h"

#include <quoteserver_process.h>

#include <mui/Chart_mcc.h>
#include <mui/NList_mcc.h>
#include <platform/list_rows.h>
#include <platform/testing.h>

#include <httplib.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

class Chart : public FreshProcess {
protected:
    void SetUp() override
    {
        FreshProcess::SetUp();
        ASSERT_GT(service.port, 0);
        setenv("TICKERLENS_QUOTE_HOST", service.HostAndPort().c_str(), 1);
    }

    std::string QuoteFile() const
    {
        std::ifstream file(HostPath("ram:stockquote.csv"), std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }

    QuoteServerProcess service;
};

const ChartSeries &Series() { return *reinterpret_cast<const ChartSeries *>(Get(ChartPlot, MUIA_Chart_Series)); }

std::string Console() { return reinterpret_cast<const char *>(Get(App, MUIA_Application_Console)); }

// Which range buttons are marked, as "100000".
std::string Marks()
{
    std::string marks;
    for (struct Object *button : ChartRangeButtons)
        marks += Get(button, MUIA_Selected) ? '1' : '0';
    return marks;
}

void GetQuote(const char *symbols, const char *tags)
{
    Input_TypeText(SymbolField, symbols);
    Input_TypeText(TagField, tags);
    Input_Click(GetQuoteButton);
}

TEST_F(Chart, ShowsTheActiveRowsSymbolAndTheRangeKeysSwitchIt)
{
    std::string quoteFile, price;
    Outcome run = RunMain({
        [] { GetQuote("goog+ibm", "sl1"); },
        [&] {
            std::vector<std::string> rows = ListRows(QuoteList);
            ASSERT_EQ(rows.size(), 3u);
            price = rows[2].substr(rows[2].find('|') + 1);
            quoteFile = QuoteFile();
            Input_ListActivate(QuoteList, 1);
            ChooseMenu("Chart...");
        },
        [&] {
            EXPECT_TRUE(Get(ChartWindow, MUIA_Window_Open));
            EXPECT_STREQ(ChartTitle, "Tickerlens - Chart IBM");
            EXPECT_EQ(reinterpret_cast<const char *>(Get(ChartWindow, MUIA_Window_Title)), std::string(ChartTitle));
            std::string top = reinterpret_cast<const char *>(Get(ChartTopLine, MUIA_Text_Contents));
            EXPECT_EQ(top.rfind("Ibm ", 0), 0u) << top;
            EXPECT_NE(top.find(price + "   "), std::string::npos) << top;
            ASSERT_EQ(Series().count, 79) << "9:30am to 4:00pm every 5 minutes";
            EXPECT_DOUBLE_EQ(Series().bars[78].close, std::stod(price));
            const ChartLabels *labels = reinterpret_cast<const ChartLabels *>(Get(ChartPlot, MUIA_Chart_Labels));
            ASSERT_NE(labels, nullptr);
            EXPECT_GE(labels->priceTicks, 4);
            EXPECT_LE(labels->priceTicks, 6);
            EXPECT_TRUE(labels->hasPreviousClose);
            EXPECT_EQ(Marks(), "100000");
            EXPECT_EQ(QuoteFile(), quoteFile) << "a chart never goes into the quote file";
            Input_Key(ChartWindow, '5', 0);
        },
        [] {
            EXPECT_GT(Series().count, 250) << "a year of days";
            EXPECT_EQ(Marks(), "000010");
            EXPECT_STREQ(ChartTitle, "Tickerlens - Chart IBM");
            Input_Key(ChartWindow, 27, 0);
        },
        [] {
            EXPECT_FALSE(Get(ChartWindow, MUIA_Window_Open)) << "Escape closes it";
            ChooseMenu("Quit");
        },
    });
    EXPECT_EQ(run.stepsRun, 5u);
    EXPECT_EQ(run.exitCode, 0);
}

TEST_F(Chart, WithoutASymbolColumnTheRowsPlaceInTheRequestNamesIt)
{
    Outcome run = RunMain({
        [] { GetQuote("msft+ ibm++bp.L", "l1n"); },
        [] {
            Input_ListActivate(QuoteList, 2);
            ChooseMenu("Chart...");
        },
        [] {
            EXPECT_STREQ(ChartTitle, "Tickerlens - Chart bp.L");
            Input_CloseRequest(ChartWindow);
        },
        [] {
            EXPECT_FALSE(Get(ChartWindow, MUIA_Window_Open)) << "the close gadget closes it";
            ChooseMenu("Quit");
        },
    });
    EXPECT_EQ(run.stepsRun, 4u);
}

TEST_F(Chart, AHelpTableOrNoRowHasNoSymbol)
{
    Outcome run = RunMain({
        [] { GetQuote("goog", "l1"); },
        [] { ChooseMenu("Chart..."); },
        [] {
            EXPECT_EQ(Console(), "No symbol in the active row") << "no row is active";
            EXPECT_FALSE(Get(ChartWindow, MUIA_Window_Open));
            ChooseMenu("Yahoo Tag Help");
        },
        [] {
            Input_ListActivate(QuoteList, 0);
            ChooseMenu("Chart...");
        },
        [] {
            EXPECT_EQ(Console(), "No symbol in the active row") << "a help table";
            EXPECT_FALSE(Get(ChartWindow, MUIA_Window_Open));
            ChooseMenu("Quit");
        },
    });
    EXPECT_EQ(run.stepsRun, 5u);
    EXPECT_NE(run.output.find("No symbol in the active row\n"), std::string::npos);
}

TEST_F(Chart, AServiceThatIsGoneLeavesTheChartAsItWas)
{
    Outcome run = RunMain({
        [] { GetQuote("goog", "s"); },
        [] {
            Input_ListActivate(QuoteList, 0);
            ChooseMenu("Chart...");
        },
        [this] {
            ASSERT_EQ(Series().count, 79);
            service.Stop();
            Input_Key(ChartWindow, '2', 0);
        },
        [] {
            EXPECT_EQ(Series().count, 79);
            EXPECT_EQ(Marks(), "100000") << "the range on show stays marked";
            EXPECT_TRUE(Get(ChartWindow, MUIA_Window_Open));
            EXPECT_EQ(Console().rfind("Error connecting... no quote service at ", 0), 0u) << Console();
            ChooseMenu("Quit");
        },
    });
    EXPECT_EQ(run.stepsRun, 4u);
    EXPECT_NE(run.output.find("Error connecting...\n"), std::string::npos);
}

// A quote service whose chart of GOOG closes a cent higher at each answer.
class RisingService {
public:
    RisingService()
    {
        service.server.Get("/d/quotes.csv", [](const httplib::Request &, httplib::Response &response) {
            response.set_content("Symbol,Name,Last,Change,Percent,Previous\n\"GOOG\",\"Goog\",17.35,+0.03,\"+0.17%\",17.32\n",
                                 "text/csv");
        });
        service.server.Get("/d/chart.csv", [this](const httplib::Request &, httplib::Response &response) {
            int n = ++charts;
            char last[96];
            snprintf(last, sizeof last, "\"12/19/2025\",\"9:40am\",17,17,17,%.2f,100\n", 17.0 + 0.01 * n);
            response.set_content(std::string("Date,Time,Open,High,Low,Close,Volume\n"
                                             "\"12/19/2025\",\"9:30am\",17,17,17,17.10,100\n"
                                             "\"12/19/2025\",\"9:35am\",17,17,17,17.20,100\n") + last,
                                 "text/csv");
        });
        service.Start();
    }
    std::atomic<int> charts{0};

private:
    LocalService service; // last: it stops before what its answers use goes
};

double LastClose() { return Series().count > 0 ? Series().bars[Series().count - 1].close : 0; }

class ChartRefresh : public FreshProcess {};

// A device second of a millisecond: the 15 s interval passes between two
// steps, each of which queues nothing and so lets the loop sleep until it.
TEST_F(ChartRefresh, AnOpenChartFollowsTheQuotes)
{
    RisingService service;
    Platform_SetTimerSecond(1000);
    int charts = 0;
    double close = 0;
    Outcome run = RunMain({
        [] { ChooseMenu("Refresh Automatically"); },
        [] { GetQuote("goog", "sl1"); },
        [] {
            Input_ListActivate(QuoteList, 0);
            ChooseMenu("Chart...");
        },
        [&] {
            ASSERT_TRUE(Get(ChartWindow, MUIA_Window_Open));
            charts = service.charts;
            close = LastClose();
        },
        [] {},
        [] {},
        [&] {
            EXPECT_GT(service.charts, charts) << "the refresh fetched the chart again";
            EXPECT_GT(LastClose(), close) << "and the chart shows the new bars";
            Input_Key(ChartWindow, 27, 0);
        },
        [&] { charts = service.charts; },
        [] {},
        [] {},
        [&] {
            EXPECT_EQ(service.charts, charts) << "a closed chart is not fetched";
            ChooseMenu("Quit");
        },
    });
    EXPECT_EQ(run.stepsRun, 11u);
}

} // namespace
