// The program end to end over live quotes: Get Quote! asks the quote
// service, which bridges to a stand-in chart endpoint, and the list shows
// the values that endpoint gave; when the endpoint cannot be reached the
// program shows no table of N/A.
#include "run.h"

#include <chart_answers.h>
#include <chart_upstream.h>
#include <loopback_ports.h>
#include <quoteserver_process.h>

#include <mui/NList_mcc.h>
#include <platform/list_rows.h>

#include "app/app.h"

namespace {

// Clears the proxy and TICKERLENS_ settings of the shell that runs the tests, so that each test
// names its own source and the loopback requests go direct.
class LiveQuotes : public FreshProcess {
protected:
    void SetUp() override
    {
        FreshProcess::SetUp();
        for (const char *variable : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                                     "TICKERLENS_UPSTREAM", "TICKERLENS_USER_AGENT"})
            unsetenv(variable);
        // By the usual convention "*" exempts every host from proxying.
        setenv("no_proxy", "*", 1);
    }
};

TEST_F(LiveQuotes, GetQuoteShowsTheLiveSourcesValues)
{
    // Declared before the bridge, so it is destroyed after it and outlives the process that asks
    // it.
    ChartUpstream upstream;
    upstream.Set("CSCO", ChartReply(200, chart_answers::Equity));
    upstream.Set("EURUSD=X", ChartReply(200, chart_answers::Currency));
    QuoteServerProcess bridge({"--source", "chart", "--upstream", upstream.Base()});
    // Without a port there is no address to hand to main, so the test stops here and shows what
    // the bridge printed.
    ASSERT_GT(bridge.port, 0) << bridge.Errors();
    // Set before RunMain, since main runs inside this process and sees this environment.
    setenv("TICKERLENS_QUOTE_HOST", bridge.HostAndPort().c_str(), 1);

    Outcome run = RunMain({
        [] {
            // NOPE has no answer set above, so its row keeps the symbol and shows N/A in the other
            // five columns.
            Input_TypeText(SymbolField, "csco+eurusd=X+nope");
            Input_TypeText(TagField, "snl1c1d1t1");
            Input_Click(GetQuoteButton);
        },
        [] {
            // Checked one step later, because the click is handled only once the loop turns again.
            EXPECT_STREQ(WindowTitle, "Tickerlens - ram:stockquote.csv");
            EXPECT_EQ(ListRows(QuoteList), (std::vector<std::string>{
                                       "Symbol|Name|Last Trade (Price Only)|Change|Last Trade Date|Last Trade Time",
                                       "\"CSCO\"|\"Cisco Systems, Inc.\"|78.34|+0.53|\"12/19/2025\"|\"3:24pm\"",
                                       "\"EURUSD=X\"|\"EUR/USD\"|1.1723|+0.0014|\"12/19/2025\"|\"10:59pm\"",
                                       "\"NOPE\"|N/A|N/A|N/A|N/A|N/A",
                                   }));
            ChooseMenu("Quit");
        },
    });
    // Steps that never ran would leave their checks out silently; the count catches that.
    EXPECT_EQ(run.stepsRun, 2u);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(upstream.Asked("CSCO"), 1);
}

TEST_F(LiveQuotes, AnUnreachableSourceShowsNoTable)
{
    RefusingPort refusing;
    QuoteServerProcess bridge({"--source", "chart", "--upstream", "http://" + refusing.HostAndPort()});
    ASSERT_GT(bridge.port, 0) << bridge.Errors();
    setenv("TICKERLENS_QUOTE_HOST", bridge.HostAndPort().c_str(), 1);

    Outcome run = RunMain({
        [] {
            Input_TypeText(SymbolField, "csco");
            Input_TypeText(TagField, "sl1");
            Input_Click(GetQuoteButton);
        },
        [] {
            EXPECT_STREQ(WindowTitle, "Tickerlens - No file loaded");
            // Zero entries rules out even a row such as "CSCO"|N/A.
            EXPECT_EQ(Get(QuoteList, MUIA_NList_Entries), 0u);
            ChooseMenu("Quit");
        },
    });
    EXPECT_EQ(run.stepsRun, 2u);
    // The whole of main's standard output, so a second message would fail too.
    EXPECT_EQ(run.output, "Error connecting...\n");
}

} // namespace
