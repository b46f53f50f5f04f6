// The Unix-emulation library's file calls: fopen, freopen and remove of the
// C library, with volume names in paths (see volumes.cpp). Files in the
// runtime volumes RAM: and ENV: are opened with O_NOFOLLOW and O_NONBLOCK
// through OpenPrivate and must be regular files, so a symbolic link, a FIFO
// or a device planted there makes the open fail at once instead of being
// written through or hanging. An unmappable volume path fails like a missing file.
#include <ixemul/stdio.h>
// The header's macros would turn our own calls to the C library into calls
// to ourselves.
#undef fopen
#undef freopen
#undef remove

#include <platform/volumes.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The reduced fopen mode: a letter, maybe "+", and the NUL.
const size_t PlainModeSize = 4;
// "/proc/self/fd/" and a descriptor number.
const size_t SelfLinkSize = 64;

bool IsRuntimeVolume(const char *path)
{
    return strncasecmp(path, "RAM:", 4) == 0 || strncasecmp(path, "ENV:", 4) == 0;
}

// open(2) flags for an fopen mode, and the mode reduced to what fdopen and
// freopen need ("r", "w+", ...). False for a mode fopen would refuse.
bool ParseMode(const char *mode, int &flags, char (&plain)[PlainModeSize])
{
    int access;
    switch (mode[0]) {
    case 'r': flags = 0; access = O_RDONLY; break;
    case 'w': flags = O_CREAT | O_TRUNC; access = O_WRONLY; break;
    case 'a': flags = O_CREAT | O_APPEND; access = O_WRONLY; break;
    default: return false;
    }
    bool update = false;
    for (const char *c = mode + 1; *c != '\0'; ++c) {
        if (*c == '+')
            update = true;
        else if (*c == 'x')
            flags |= O_EXCL;
        else if (*c == 'e')
            flags |= O_CLOEXEC;
        // 'b' and anything else mean nothing here, as in the C library.
    }
    flags |= update ? O_RDWR : access;
    flags |= O_NOFOLLOW;
    plain[0] = mode[0];
    plain[1] = update ? '+' : '\0';
    plain[2] = '\0';
    return true;
}

// A descriptor for the regular file `path` that never follows a symbolic link
// in its last part; new files are readable by their owner only. The open
// does not wait (a FIFO without a peer would hold it for ever) and the
// descriptor blocks again once it is known to be a plain file.
int OpenPrivate(const std::string &path, const char *mode, char (&plain)[PlainModeSize])
{
    int flags = 0;
    if (!ParseMode(mode, flags, plain)) {
        errno = EINVAL;
        return -1;
    }
    int fd;
    do
        fd = open(path.c_str(), flags | O_NONBLOCK, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat info {};
    int status = fcntl(fd, F_GETFL);
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || status < 0 ||
        fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        int saved = S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
        close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

} // namespace

FILE *ixemul_fopen(const char *path, const char *mode)
{
    if (path == nullptr || mode == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    errno = 0;
    std::string mapped = platform::MapPath(path);
    if (mapped.empty()) {
        if (errno == 0) // else why the volume's folder was refused
            errno = ENOENT;
        return nullptr;
    }
    if (!IsRuntimeVolume(path))
        return ::fopen(mapped.c_str(), mode);
    char plain[PlainModeSize];
    int fd = OpenPrivate(mapped, mode, plain);
    if (fd < 0)
        return nullptr;
    FILE *stream = fdopen(fd, plain);
    if (stream == nullptr) {
        int saved = errno;
        close(fd);
        errno = saved;
    }
    return stream;
}

FILE *ixemul_freopen(const char *path, const char *mode, FILE *stream)
{
    if (path == nullptr || mode == nullptr)
        return ::freopen(path, mode, stream);
    std::string mapped = platform::MapPath(path);
    if (!IsRuntimeVolume(path) && !mapped.empty())
        return ::freopen(mapped.c_str(), mode, stream);
    // The stream must stay the same object (standard output, which libcurl
    // holds), so the file opened without following links is handed to the C
    // library's freopen through its /proc descriptor link, which names the
    // opened file itself rather than anything in the folder.
    char plain[PlainModeSize];
    int fd = mapped.empty() ? -1 : OpenPrivate(mapped, mode, plain);
    if (fd < 0) {
        // Like a failed freopen, the stream ends up closed: writing on into
        // the old file would pass a failed reopen off as a success. "" names
        // no file, so this reopen fails and closes it.
        int saved = mapped.empty() ? ENOENT : errno;
        if (::freopen("", "r", stream) != nullptr)
            fclose(stream);
        errno = saved;
        return nullptr;
    }
    char self[SelfLinkSize];
    snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    // The open above already truncated or created the file; reopening with
    // "w" truncates the same, now empty, file again, which changes nothing.
    FILE *result = ::freopen(self, plain, stream);
    int saved = errno;
    close(fd);
    errno = saved;
    return result;
}

int ixemul_remove(const char *path)
{
    if (path == nullptr) {
        errno = EINVAL;
        return -1;
    }
    std::string mapped = platform::MapPath(path);
    if (mapped.empty()) {
        errno = ENOENT;
        return -1;
    }
    return ::remove(mapped.c_str());
}
