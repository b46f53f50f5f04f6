// Where a download goes and whom it trusts. FindQuotePlace reads the setting
// (ValidHost, or unix:PATH), else takes the user's socket (PrivateSocket) or
// the fallback. SetPlaceOptions tells libcurl: the socket path, no proxy for
// loopback and sockets, and for a place the program chose itself the check
// CheckPeer, run once the connection stands and before the request goes
// out: on a socket the listener's credentials (SO_PEERCRED), on TCP the
// owner of the listening end in the kernel's socket table (sock_diag).
#include "place.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

std::string QuoteFallbackHost = "127.0.0.1:8642"; // the local quote service, tickerlens-quoteserver

// The check's state for the transfer under way.
static struct PeerRecord {
    curl_socket_t socket; // the last one libcurl made
    bool refused;
} Peer = {CURL_SOCKET_BAD, false};

static bool IsHostChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// ":N" with N from 1 to 65535, or nothing at all.
static bool IsPortSuffix(const char *text)
{
    if (*text == '\0')
        return true;
    if (*text != ':' || text[1] == '\0' || strlen(text + 1) > 5)
        return false;
    long port = 0;
    for (const char *c = text + 1; *c != '\0'; c++) {
        if (*c < '0' || *c > '9')
            return false;
        port = port * 10 + (*c - '0');
    }
    return port >= 1 && port <= 65535;
}

// The setting goes into the URL as it stands, so only a host name, an IPv4
// address or a bracketed IPv6 address with an optional port gets through:
// anything else could add a path, user information or a query of its own.
static bool ValidHost(const char *host)
{
    const char *rest = host;
    if (*rest == '[') {
        rest++;
        const char *start = rest;
        while ((*rest >= '0' && *rest <= '9') || (*rest >= 'a' && *rest <= 'f') || (*rest >= 'A' && *rest <= 'F') ||
               *rest == ':' || *rest == '.')
            rest++;
        if (rest == start || *rest != ']')
            return false;
        rest++;
    } else {
        while (IsHostChar(*rest))
            rest++;
        if (rest == host || host[0] == '-' || host[0] == '.')
            return false;
    }
    return IsPortSuffix(rest);
}

// 127.0.0.0/8, ::1, localhost and names under .localhost (which libcurl
// resolves to loopback itself): the local service, never behind a proxy.
static bool IsLoopbackHost(const std::string &host)
{
    if (host[0] == '[')
        return host.compare(0, 5, "[::1]") == 0;
    std::string name = host.substr(0, host.find(':'));
    const size_t suffix = sizeof ".localhost" - 1;
    if (strcasecmp(name.c_str(), "localhost") == 0 ||
        (name.size() > suffix && strcasecmp(name.c_str() + name.size() - suffix, ".localhost") == 0))
        return true;
    in_addr address{};
    return inet_pton(AF_INET, name.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

static bool FitsSocketAddress(const std::string &path)
{
    return path.size() < sizeof(((sockaddr_un *)nullptr)->sun_path);
}

// $XDG_RUNTIME_DIR/tickerlens/quotes.sock when it is a socket of the user's
// in a folder of the user's that no one else may enter: only the user (or
// root) can have put it there. Else empty.
static std::string PrivateSocket(void)
{
    const char *runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/')
        return "";
    std::string path = std::string(runtime) + "/" QUOTE_SOCKET_NAME;
    std::string folder = path.substr(0, path.rfind('/'));
    struct stat status {};
    if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != getuid() ||
        (status.st_mode & (S_IXGRP | S_IXOTH)) != 0)
        return "";
    if (lstat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode) || status.st_uid != getuid() ||
        !FitsSocketAddress(path))
        return "";
    return path;
}

bool FindQuotePlace(struct QuotePlace *place)
{
    const char *setting = getenv("TICKERLENS_QUOTE_HOST");
    *place = QuotePlace{"", "", "", false, false};
    if (setting != nullptr && strncmp(setting, "unix:", 5) == 0) {
        place->socketPath = setting + 5;
        if (place->socketPath[0] != '/' || !FitsSocketAddress(place->socketPath))
            return false;
    } else if (setting != nullptr && setting[0] != '\0') {
        if (!ValidHost(setting))
            return false;
        place->host = setting;
    } else {
        place->socketPath = PrivateSocket();
        place->host = place->socketPath.empty() ? QuoteFallbackHost : "";
        place->mustBeOurs = true;
    }
    if (!place->socketPath.empty()) {
        place->host = "localhost"; // the request line and Host: stay as they are over TCP
        place->shown = "unix:" + place->socketPath;
    } else {
        place->shown = place->host;
    }
    place->direct = !place->socketPath.empty() || IsLoopbackHost(place->host);
    return true;
}

// The owner of the TCP socket at `local` whose peer is `remote` (both IPv4),
// from the kernel's socket table; -1 when it cannot be told.
static long TcpSocketOwner(const sockaddr_in &local, const sockaddr_in &remote)
{
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } query{};
    query.header.nlmsg_len = sizeof query;
    query.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    query.header.nlmsg_flags = NLM_F_REQUEST;
    query.request.sdiag_family = AF_INET;
    query.request.sdiag_protocol = IPPROTO_TCP;
    query.request.idiag_states = ~0U;
    query.request.id.idiag_sport = local.sin_port;
    query.request.id.idiag_dport = remote.sin_port;
    query.request.id.idiag_src[0] = local.sin_addr.s_addr;
    query.request.id.idiag_dst[0] = remote.sin_addr.s_addr;
    query.request.id.idiag_cookie[0] = query.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    int fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return -1;
    long owner = -1;
    alignas(nlmsghdr) char answer[8192];
    ssize_t got = send(fd, &query, sizeof query, 0) == (ssize_t)sizeof query ? recv(fd, answer, sizeof answer, 0) : -1;
    const nlmsghdr *header = (const nlmsghdr *)answer;
    if (got > 0 && NLMSG_OK(header, (size_t)got) && header->nlmsg_type == SOCK_DIAG_BY_FAMILY &&
        header->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg)))
        owner = ((const inet_diag_msg *)NLMSG_DATA(header))->idiag_uid;
    close(fd);
    return owner;
}

static bool ToAddress(const char *ip, int port, sockaddr_in &address)
{
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_port = htons((uint16_t)port);
    return ip != nullptr && port > 0 && port <= 65535 && inet_pton(AF_INET, ip, &address.sin_addr) == 1;
}

// The peer must be the user's own; what cannot be told is refused.
static int CheckPeer(void *, char *primaryIp, char *localIp, int primaryPort, int localPort)
{
    long owner = -1;
    sockaddr_in server{}, client{};
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    sockaddr_storage mine{};
    socklen_t mineLength = sizeof mine;
    if (Peer.socket != CURL_SOCKET_BAD && getsockname(Peer.socket, (sockaddr *)&mine, &mineLength) == 0 &&
        mine.ss_family == AF_UNIX) {
        if (getsockopt(Peer.socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0)
            owner = (long)credentials.uid;
    } else if (ToAddress(primaryIp, primaryPort, server) && ToAddress(localIp, localPort, client)) {
        owner = TcpSocketOwner(server, client);
    }
    Peer.refused = owner != (long)getuid();
    return Peer.refused ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
}

static int NoteSocket(void *, curl_socket_t socket, curlsocktype)
{
    Peer.socket = socket;
    return CURL_SOCKOPT_OK;
}

bool SetPlaceOptions(CURL *handle, const struct QuotePlace *place)
{
    Peer = {CURL_SOCKET_BAD, false};
    bool ok = true;
    if (!place->socketPath.empty())
        ok = curl_easy_setopt(handle, CURLOPT_UNIX_SOCKET_PATH, place->socketPath.c_str()) == CURLE_OK;
    // Whatever http_proxy and no_proxy say; a remote host keeps the environment's proxy.
    if (place->direct)
        ok = ok && curl_easy_setopt(handle, CURLOPT_NOPROXY, "*") == CURLE_OK;
    if (place->mustBeOurs) {
        ok = ok && curl_easy_setopt(handle, CURLOPT_SOCKOPTFUNCTION, NoteSocket) == CURLE_OK;
        ok = ok && curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, CheckPeer) == CURLE_OK;
    }
    return ok;
}

bool PeerWasRefused(void)
{
    return Peer.refused;
}
