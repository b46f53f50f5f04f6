// The service's own Unix socket (--socket PATH): bound with mode 0600 in a
// folder only its owner can enter, a stale socket of its own replaced, and
// removed again when the service ends.
#pragma once

#include <string>

namespace quoteserver {

// Binds a Unix stream socket at `path` (not yet listening), or says why
// not in one line on standard error and gives -1: the folder is another
// user's or others may enter it, the path is too long, is not a socket, is
// another user's socket, or a service listens there already. A missing last
// folder is made, with mode 0700.
int BindPrivateSocket(const std::string &path);

// Removes the socket that BindPrivateSocket made, if it is still there.
void RemovePrivateSocket();

} // namespace quoteserver
