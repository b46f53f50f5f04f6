// A fixture for quoteserver --source chart over a stand-in chart endpoint of
// the test's own: no proxy and no upstream setting from the environment
// reach it, and Bridge() starts the service over that endpoint.
#pragma once

#include "chart_upstream.h"
#include "harness.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *variable : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                                     "TICKERLENS_UPSTREAM", "TICKERLENS_USER_AGENT"})
            unsetenv(variable);
        setenv("no_proxy", "*", 1);
    }

    // The service over this test's upstream, with more arguments.
    std::unique_ptr<QuoteServerProcess> Bridge(std::vector<std::string> arguments = {})
    {
        arguments.insert(arguments.begin(), {"--source", "chart", "--upstream", upstream.Base()});
        auto bridge = std::make_unique<QuoteServerProcess>(arguments);
        EXPECT_GT(bridge->port, 0) << bridge->Errors();
        return bridge;
    }

    ChartUpstream upstream;
};
