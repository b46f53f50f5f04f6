// LoopbackSocket and RefusingPort (see loopback_ports.h).
#include "loopback_ports.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// Makes loopback TCP sockets on ports the system picks and holds them open while a test needs the
// port to behave in a set way. RefusingPort keeps a socket bound without listening, and SilentPort
// fills its listener's queue with connections of its own. Both destructors close what the
// constructors opened.
int LoopbackSocket(int &port, bool listening)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in address is still 0, which asks bind for a free one; getsockname then writes the
    // chosen port back into address.
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || (listening && listen(fd, 4) != 0) ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

RefusingPort::RefusingPort() { socket = LoopbackSocket(port, false); }

RefusingPort::~RefusingPort()
{
    if (socket >= 0)
        close(socket);
}

// A backlog of 0 holds one connection; more are made until one stays waiting.
SilentPort::SilentPort()
{
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(listener, 0) != 0 || getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return;
    port = ntohs(address.sin_port);
    for (int tries = 0; tries < 8 && !full; tries++) {
        int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (filler < 0)
            break;
        fillers.push_back(filler);
        // Only EINPROGRESS leaves a handshake to watch; any other outcome moves on to the next
        // filler.
        if (connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 || errno != EINPROGRESS)
            continue;
        pollfd writing{filler, POLLOUT, 0};
        // A poll that returns 0 saw nothing happen in 100 ms, so this connection is the one left
        // waiting.
        full = poll(&writing, 1, 100) == 0;
    }
}

SilentPort::~SilentPort()
{
    for (int filler : fillers)
        close(filler);
    if (listener >= 0)
        close(listener);
}
