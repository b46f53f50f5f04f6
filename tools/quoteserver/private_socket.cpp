// BindPrivateSocket: checks the folder (FolderIsPrivate), then whatever is
// at the path already (ClearPlace: nothing, or a socket of ours that no
// service answers on), then binds with a umask that leaves the socket 0600
// from the start. The socket's device and inode are kept, so that the
// removal at the end takes our socket and nothing put there since.
#include "private_socket.h"

#include "options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quoteserver {
namespace {

std::string BoundPath;
dev_t BoundDevice = 0;
ino_t BoundInode = 0;

void Say(const std::string &path, const char *what)
{
    fprintf(stderr, "%s: %s %s\n", ProgramName(), path.c_str(), what);
}

std::string FolderOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Ours, a folder, and no one else may enter it (so no one else can reach
// the socket or put one of theirs beside it).
bool FolderIsPrivate(const std::string &folder)
{
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0 && errno == ENOENT && mkdir(folder.c_str(), 0700) == 0)
        stat(folder.c_str(), &status);
    if (!S_ISDIR(status.st_mode)) {
        Say(folder, "is not a folder");
        return false;
    }
    if (status.st_uid != geteuid() || (status.st_mode & (S_IXGRP | S_IXOTH)) != 0) {
        Say(folder, status.st_uid != geteuid()
                        ? "belongs to another user: the socket needs a folder of your own"
                        : "may be entered by others: the socket needs a folder only you can enter");
        return false;
    }
    return true;
}

bool Answers(const sockaddr_un &address)
{
    int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool answered = probe >= 0 && connect(probe, (const sockaddr *)&address, sizeof address) == 0;
    if (probe >= 0)
        close(probe);
    return answered;
}

// Nothing at the path, or a socket of ours that nothing listens on any more
// (a service that was killed left it), which is removed.
bool ClearPlace(const std::string &path, const sockaddr_un &address)
{
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) {
        int error = errno;
        if (error != ENOENT)
            Say(path, strerror(error));
        return error == ENOENT;
    }
    if (!S_ISSOCK(status.st_mode)) {
        Say(path, "is not a socket");
        return false;
    }
    if (status.st_uid != geteuid()) {
        Say(path, "is another user's socket");
        return false;
    }
    if (Answers(address)) {
        Say(path, "is in use");
        return false;
    }
    if (unlink(path.c_str()) != 0) {
        Say(path, strerror(errno));
        return false;
    }
    return true;
}

} // namespace

int BindPrivateSocket(const std::string &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        std::string most = std::to_string(sizeof address.sun_path - 1);
        Say(path, ("is too long for a socket (at most " + most + " bytes)").c_str());
        return -1;
    }
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (!FolderIsPrivate(FolderOf(path)) || !ClearPlace(path, address))
        return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    mode_t mask = umask(0177);
    bool bound = fd >= 0 && bind(fd, (const sockaddr *)&address, sizeof address) == 0;
    umask(mask);
    struct stat status {};
    if (!bound || lstat(path.c_str(), &status) != 0) {
        Say(path, (std::string("cannot be listened on: ") + strerror(errno)).c_str());
        if (fd >= 0)
            close(fd);
        return -1;
    }
    BoundPath = path;
    BoundDevice = status.st_dev;
    BoundInode = status.st_ino;
    return fd;
}

void RemovePrivateSocket()
{
    struct stat status {};
    if (!BoundPath.empty() && lstat(BoundPath.c_str(), &status) == 0 && status.st_dev == BoundDevice &&
        status.st_ino == BoundInode)
        unlink(BoundPath.c_str());
    BoundPath.clear();
}

} // namespace quoteserver
