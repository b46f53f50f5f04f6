// The settings store: one file per name in ENV: or ENVARC:, written whole to a
// temporary file in the same folder, flushed to disk and renamed over the old
// one, so a crash or a full disk leaves either the old set or the new one.
// The temporary file has one fixed name per set (".<name>.new"), so a save
// cut short leaves at most that one file, which the next save takes over;
// its lock also makes an update's read, change and write one step.
// The file (start with Encode and Decode):
//   "TLSTORE 1\n", then per entry "K <bytes>\n" key "\nV <bytes>\n" value "\n",
//   then "END <entries> <FNV-1a 64 of everything before END, 16 hex>\n".
// Lengths carry any bytes; anything that does not parse exactly, a wrong
// count or checksum, or bytes after the end refuse the whole load.
#include <platform/store.h>

#include <platform/volumes.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

const char StoreMagic[] = "TLSTORE 1\n";
// A settings file is small; this only stops a stray huge file eating memory.
const off_t StoreMaxBytes = 256L * 1024 * 1024;
const size_t ReadChunkSize = 65536;
// "END " + up to 20 digits + " " + 16 hex digits + "\n" + NUL.
const size_t EndLineSize = 48;

uint64_t Checksum(const char *data, size_t length)
{
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (size_t i = 0; i < length; ++i) {
        hash ^= static_cast<unsigned char>(data[i]);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

void AppendField(std::string &out, char tag, const std::string &bytes)
{
    out += tag;
    out += ' ';
    out += std::to_string(bytes.size());
    out += '\n';
    out += bytes;
    out += '\n';
}

std::string Encode(const std::map<std::string, std::string> &values)
{
    std::string out = StoreMagic;
    for (const auto &[key, value] : values) {
        AppendField(out, 'K', key);
        AppendField(out, 'V', value);
    }
    char end[EndLineSize];
    snprintf(end, sizeof end, "END %zu %016" PRIx64 "\n", values.size(), Checksum(out.data(), out.size()));
    out += end;
    return out;
}

// Reads "<tag> <decimal>\n<bytes>\n" at `at`; digits only, no sign or spaces,
// and the length must fit in what is left.
bool ReadField(const std::string &in, size_t &at, char tag, std::string &bytes)
{
    if (in.size() - at < 4 || in[at] != tag || in[at + 1] != ' ')
        return false;
    size_t pos = at + 2;
    size_t length = 0;
    size_t digits = 0;
    for (; pos < in.size() && in[pos] >= '0' && in[pos] <= '9'; ++pos, ++digits) {
        if (digits >= 19) // more would overflow; no settings text is that long
            return false;
        length = length * 10 + static_cast<size_t>(in[pos] - '0');
    }
    if (digits == 0 || pos >= in.size() || in[pos] != '\n')
        return false;
    ++pos;
    if (length >= in.size() - pos || in[pos + length] != '\n')
        return false;
    bytes.assign(in, pos, length);
    at = pos + length + 1;
    return true;
}

bool Decode(const std::string &in, std::map<std::string, std::string> &values)
{
    const size_t magicLength = sizeof StoreMagic - 1;
    if (in.compare(0, magicLength, StoreMagic) != 0)
        return false;
    size_t at = magicLength;
    while (at < in.size() && in[at] == 'K') {
        std::string key, value;
        if (!ReadField(in, at, 'K', key) || !ReadField(in, at, 'V', value))
            return false;
        if (!values.emplace(std::move(key), std::move(value)).second)
            return false; // a saved map never repeats a key
    }
    char end[EndLineSize];
    snprintf(end, sizeof end, "END %zu %016" PRIx64 "\n", values.size(), Checksum(in.data(), at));
    return in.compare(at, std::string::npos, end) == 0;
}

// A plain file name: nothing that could reach outside the store's folder,
// and no NUL that would cut the name short on its way to the system.
bool ValidName(const std::string &name)
{
    return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos &&
           name != "." && name.find('\0') == std::string::npos;
}

std::string PlaceFolder(StorePlace place)
{
    return MapPath(place == StorePlace::Env ? "ENV:" : "ENVARC:");
}

bool WriteAll(int fd, const std::string &data)
{
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Makes the rename itself survive a crash.
void SyncFolder(const std::string &folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

bool ReadAll(const std::string &path, std::string &data)
{
    // O_NONBLOCK so that a FIFO in place of the file cannot hang the load.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= StoreMaxBytes;
    if (ok)
        data.reserve(static_cast<size_t>(info.st_size));
    char buffer[ReadChunkSize];
    while (ok) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        else if (n == 0)
            break;
        else if (data.size() + static_cast<size_t>(n) > static_cast<size_t>(StoreMaxBytes))
            ok = false;
        else
            data.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return ok;
}

// How long a save waits, all told, for other programs' saves of the same set.
const std::chrono::milliseconds TemporaryWaitLimit(2000);
const useconds_t TemporaryWaitStep = 10000;

// The temporary file, locked against another program's save of the same
// set and still the one at `temporary` (not renamed away while we waited),
// emptied; -1 (and errno) when it cannot be had. A save that renamed it away
// meanwhile only means a new file: tried again for as long as the wait lasts,
// so saves at once all get their turn.
int OpenTemporary(const std::string &temporary)
{
    auto deadline = std::chrono::steady_clock::now() + TemporaryWaitLimit;
    for (;;) {
        int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0)
            return -1;
        bool locked = false;
        for (;;) {
            locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
            if (locked || (errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
                break;
            usleep(TemporaryWaitStep);
        }
        int error = errno;
        struct stat opened {}, named {};
        bool same = locked && fstat(fd, &opened) == 0 && lstat(temporary.c_str(), &named) == 0 &&
                    opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
        if (same && S_ISREG(opened.st_mode) && ftruncate(fd, 0) == 0) {
            int status = fcntl(fd, F_GETFL);
            if (status >= 0 && fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == 0)
                return fd;
        }
        if (same)
            error = S_ISREG(opened.st_mode) ? errno : EINVAL; // not a file: a FIFO, a device
        else if (locked)
            error = EWOULDBLOCK; // renamed away: others' saves kept the set
        close(fd);
        errno = error;
        if (!locked || same || std::chrono::steady_clock::now() >= deadline)
            return -1;
    }
}

std::string SaveError; // "PATH: REASON" of the last save that failed

bool SaveFailed(const std::string &path, int error)
{
    SaveError = path + ": " + (error != 0 ? strerror(error) : "cause unknown");
    return false;
}

// The set at `path` with `changes` put in, read while the caller holds the
// save's lock; false (and errno) when it is there but cannot be read.
bool Updated(const std::string &path, const std::map<std::string, std::string> &changes,
             std::map<std::string, std::string> &values)
{
    std::string data;
    errno = 0;
    if (!ReadAll(path, data)) {
        if (errno != 0 && errno != ENOENT)
            return false; // keys that cannot be read are not thrown away
        data.clear(); // none yet, or not a file a load would take
    }
    if (!Decode(data, values))
        values.clear();
    for (const auto &[key, value] : changes)
        values[key] = value;
    return true;
}

// The whole of `values`, or with `update` the stored set with `values` put in.
bool Save(const std::string &name, StorePlace place, const std::map<std::string, std::string> &values, bool update)
{
    SaveError.clear();
    if (!ValidName(name))
        return SaveFailed(name, EINVAL);
    errno = 0;
    std::string folder = PlaceFolder(place);
    if (folder.empty()) // the volume's folder was refused; errno says why
        return SaveFailed((place == StorePlace::Env ? "ENV:" : "ENVARC:") + name, errno);
    std::string path = folder + "/" + name;
    std::string temporary = folder + "/." + name + ".new";
    int fd = OpenTemporary(temporary);
    if (fd < 0)
        return SaveFailed(temporary, errno);
    std::map<std::string, std::string> merged;
    if (update && !Updated(path, values, merged)) {
        int error = errno;
        unlink(temporary.c_str());
        close(fd);
        return SaveFailed(path, error);
    }
    bool ok = fchmod(fd, 0600) == 0 && WriteAll(fd, Encode(update ? merged : values)) && fsync(fd) == 0;
    int error = errno;
    std::string failed = temporary;
    // Renamed while still locked, so a save waiting for the lock finds the
    // name gone and starts a file of its own.
    if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
        failed = path;
    }
    if (!ok)
        unlink(temporary.c_str());
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok)
        return SaveFailed(failed, error);
    SyncFolder(folder);
    return true;
}

} // namespace

bool StoreSave(const std::string &name, StorePlace place, const std::map<std::string, std::string> &values)
{
    return Save(name, place, values, false);
}

bool StoreUpdate(const std::string &name, StorePlace place, const std::map<std::string, std::string> &changes)
{
    return Save(name, place, changes, true);
}

const std::string &StoreSaveError() { return SaveError; }

// On success the stored keys are set in `values` and other keys stay, so
// loading one place after another lets the later place win key by key.
bool StoreLoad(const std::string &name, StorePlace place, std::map<std::string, std::string> &values)
{
    if (!ValidName(name))
        return false;
    std::string folder = PlaceFolder(place);
    if (folder.empty())
        return false;
    std::string data;
    std::map<std::string, std::string> loaded;
    if (!ReadAll(folder + "/" + name, data) || !Decode(data, loaded))
        return false;
    for (auto &[key, value] : loaded)
        values[key] = std::move(value);
    return true;
}

} // namespace platform
