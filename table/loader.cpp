// The file loader: LoadTextFile reads a whole file into one new buffer ended
// by a NUL and reports the outcome in LoadError. The file is measured by
// seeking to its end and read with one block read, or in stretches, one per
// thread (as many as its size is worth, parallel.cpp); a path that is no
// regular file, or that yields fewer bytes than its size, fails like a
// missing file. The scanner's way
// in, LoadTextFileInPieces, also hands it each piece as it is read and the
// size read. Large buffers come from AllocateLarge (storage.cpp) so the
// kernel can back them with huge pages; each huge page of one is faulted by
// the thread that reads into it just before, timed, so that the load gives
// them up when they come slowly. Every buffer, small or large, is released
// with free() (ReleaseLarge for a large one).
#include "scan.h"

#include <ixemul/stdio.h>
#include <platform/volumes.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

LONG LoadError = LOADERR_NONE;

const char *const LoadErrorTexts[5] = {
    "No Error", "Memory Error", "File not found", "Save file error", "Wrong file type",
};

// Positions into the text are signed 32-bit, and the scanner records
// textLength + 1 for a missing cell, so that sum must still fit.
static const long long LargestFile = INT32_MAX - 1LL;

struct StretchRead {
    int descriptor;
    FILE *file; // read through the stream when there is one stretch
    PieceReader reader;
    char *buffer;
    size_t size, stretch, stretches, piece;
    std::atomic<bool> short_;
};

// Faults the huge pages that begin in [at, end) of the buffer one by one,
// as long as the load wants them.
static void FaultAhead(StretchRead &read, size_t at, size_t end)
{
    if (read.size + 1 < LARGE_BLOCK)
        return; // not advised for huge pages
    for (size_t page = (at + HUGE_PAGE_SIZE - 1) / HUGE_PAGE_SIZE * HUGE_PAGE_SIZE; page < end && HugePagesWanted();
         page += HUGE_PAGE_SIZE)
        FaultHugePage(read.buffer, read.size + 1, read.buffer + page);
}

// Stretch k of the file, piece by piece, each handed to the reader once it is in.
static void ReadStretch(size_t k, void *data)
{
    StretchRead &read = *static_cast<StretchRead *>(data);
    size_t at = k * read.stretch, end = std::min(read.size, at + read.stretch);
    while (at < end && !read.short_.load(std::memory_order_relaxed)) {
        size_t pieceEnd = std::min(end, at + read.piece);
        FaultAhead(read, at, pieceEnd);
        for (size_t done = at; done < pieceEnd;) {
            ssize_t got = read.file != nullptr
                              ? static_cast<ssize_t>(fread(read.buffer + done, 1, pieceEnd - done, read.file))
                              : pread(read.descriptor, read.buffer + done, pieceEnd - done, static_cast<off_t>(done));
            if (got > 0) {
                done += static_cast<size_t>(got);
            } else if (read.file != nullptr || !(got < 0 && errno == EINTR)) {
                read.short_ = true;
                return;
            }
        }
        if (read.reader != nullptr)
            read.reader({reinterpret_cast<unsigned char *>(read.buffer), read.size, k, read.stretches, read.stretch,
                         read.piece, at, pieceEnd});
        at = pieceEnd;
    }
}

// The file's `size` bytes into `buffer`: a large file in stretches, each by a
// thread of its own, so that the copies and the page faults of a fresh buffer
// are shared out; a small one through the stream. Returns the bytes read.
static size_t ReadWhole(FILE *file, PieceReader reader, char *buffer, size_t size)
{
    size_t stretches = StretchesFor(size);
    if (stretches == 1 && reader == nullptr)
        return fread(buffer, 1, size, file);
    StretchRead read = {fileno(file), nullptr, reader, buffer, size, StretchBytes(size), stretches, PieceBytes(size),
                        {false}};
    if (stretches > 1) {
        RunStretches(read.stretches, WorkersFor(size), ReadStretch, &read);
    } else {
        read.file = file;
        ReadStretch(0, &read);
    }
    return read.short_ ? 0 : size;
}

// The buffer handed back on failure: the code's text, or null when even that
// cannot be had (the caller looks at LoadError alone).
static char *FailWith(LONG code)
{
    LoadError = code;
    const char *message = LoadErrorTexts[code];
    size_t size = strlen(message) + 1;
    char *buffer = static_cast<char *>(malloc(size));
    if (buffer != nullptr)
        snprintf(buffer, size, "%s", message);
    return buffer;
}

// A path that names something other than a regular file is refused before it
// is opened: opening a FIFO for reading would wait for a writer forever.
static bool NamesOtherThanFile(const char *path)
{
    std::string host = platform::MapPath(path);
    struct stat info;
    return !host.empty() && stat(host.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

char *LoadTextFile(const char *path) { return LoadTextFileInPieces(path, nullptr, nullptr); }

char *LoadTextFileInPieces(const char *path, PieceReader reader, size_t *sizeRead)
{
    LoadError = LOADERR_NONE;
    if (path == nullptr || NamesOtherThanFile(path))
        return FailWith(LOADERR_NOTFOUND);
    FILE *file = ixemul_fopen(path, "r");
    if (file == nullptr)
        return FailWith(LOADERR_NOTFOUND);

    // The descriptor decides, in case the path changed since it was looked at.
    struct stat info;
    long long size = -1;
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && fseeko(file, 0, SEEK_END) == 0) {
        size = ftello(file);
        if (fseeko(file, 0, SEEK_SET) != 0)
            size = -1;
    }
    if (size < 0) {
        fclose(file);
        return FailWith(LOADERR_NOTFOUND);
    }
    if (size > LargestFile) {
        fclose(file);
        return FailWith(LOADERR_MEMORY);
    }

    WatchHugePages();
    char *buffer = static_cast<char *>(AllocateLarge(static_cast<size_t>(size) + 1));
    if (buffer == nullptr) {
        fclose(file);
        return FailWith(LOADERR_MEMORY);
    }
    size_t got = ReadWhole(file, reader, buffer, static_cast<size_t>(size));
    fclose(file);
    if (got != static_cast<size_t>(size)) {
        // No partly filled buffer goes out: a short read is a file we could not read.
        ReleaseLarge(buffer);
        return FailWith(LOADERR_NOTFOUND);
    }
    buffer[size] = '\0';
    if (sizeRead != nullptr)
        *sizeRead = static_cast<size_t>(size);
    return buffer;
}
