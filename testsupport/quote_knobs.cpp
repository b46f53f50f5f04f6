// The quote download's test knobs: where the fallback place is.
#include <quotes/testing.h>

#include <quotes/place.h>

void SetQuoteFallbackHost(const std::string &hostAndPort)
{
    static const std::string programs = QuoteFallbackHost;
    QuoteFallbackHost = hostAndPort.empty() ? programs : hostAndPort;
}
