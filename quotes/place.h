// Inside the quote module only: where a download goes. TICKERLENS_QUOTE_HOST
// names a host (with a port) or unix:PATH; unset, the user's own socket
// under $XDG_RUNTIME_DIR is asked when it is there and private, else the
// fallback 127.0.0.1:8642, and a place chosen so is asked only when the
// peer that answers is the user's own.
#pragma once

#include <curl/curl.h>

#include <string>

#define QUOTE_SOCKET_NAME "tickerlens/quotes.sock" // under $XDG_RUNTIME_DIR

// The TCP place asked when the setting is unset and the user's socket is
// not there; tests point it elsewhere.
extern std::string QuoteFallbackHost; // "127.0.0.1:8642"

struct QuotePlace {
    std::string host;       // as it goes into the URL: "127.0.0.1:8642", "localhost" on a socket
    std::string socketPath; // a Unix socket to connect to instead of the host; empty: TCP
    std::string shown;      // as the progress line names it: the host, or "unix:PATH"
    bool direct;            // loopback or a socket: never through a proxy
    bool mustBeOurs;        // chosen without the setting: the peer must be the user's own
};

// false: the setting is none of host, host:port and unix:PATH (nothing is sent).
bool FindQuotePlace(struct QuotePlace *place);

// Points the handle at the place: the socket, the proxy or none, and the
// check of the peer once connected. false when an option is refused.
bool SetPlaceOptions(CURL *handle, const struct QuotePlace *place);

// After a transfer: true when it was cut off before the request went out
// because the peer was not the user's own (or could not be told).
bool PeerWasRefused(void);
