// Knobs for tests of the quote download. They live in the test-support
// library, which no shipped program links.
#pragma once

#include <string>

// Points the place asked when TICKERLENS_QUOTE_HOST is unset and the user's
// socket is not there (the program's 127.0.0.1:8642) at HOST:PORT; "" puts
// the program's own back.
void SetQuoteFallbackHost(const std::string &hostAndPort);
