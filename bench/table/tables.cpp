// Generators of the benchmark's tables, and the read-and-count floor.
#include "tables.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sched.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Each value derives from the row number alone, so the same `rows` gives the same bytes on every
// run. Rows collect in `text` and go out in batches of about 1 MiB, so even 13,000,000 rows never
// sit in memory together.
bool WriteQuoteLike(const std::string &path, size_t rows)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    std::string text = "Symbol,Name,Last,Change,Percent,Date,Time,Volume\n";
    static const char *const names[] = {"\"AAPL\",\"Apple Inc.\"", "\"GOOG\",\"Alphabet Inc.\"",
                                        "\"BP.L\",\"BP p.l.c.\"", "\"CSCO\",\"Cisco Systems, Inc.\""};
    char row[160];
    for (size_t r = 0; r < rows; ++r) {
        // Row 0 becomes "AAPL","Apple Inc.",100.00,-3.00,"-2.00%","10/1/2013","4:00pm",1000000.
        // The longest possible row is well under the 160 bytes of `row`, so `n` is the length
        // really written.
        int n = snprintf(row, sizeof row, "%s,%zu.%02zu,%+d.%02d,\"%+d.%02d%%\",\"10/%zu/2013\",\"4:%02zupm\",%zu\n",
                         names[r % 4], 100 + r % 900, r % 100, static_cast<int>(r % 7) - 3, static_cast<int>(r % 89),
                         static_cast<int>(r % 5) - 2, static_cast<int>(r % 97), 1 + r % 28, r % 60,
                         1000000 + r * 7919 % 90000000);
        text.append(row, static_cast<size_t>(n));
        // The second test writes out the last, partly filled batch, which would otherwise be lost.
        if (text.size() >= (1u << 20) || r + 1 == rows) {
            if (fwrite(text.data(), 1, text.size(), file) != text.size()) {
                fclose(file);
                return false;
            }
            text.clear();
        }
    }
    // Buffered bytes may reach the file only here, so a failing close also means a failed write.
    return fclose(file) == 0;
}

// There is no title row: row 0 counts up from 0, row 1 from 31.
std::string Wide(size_t rows, size_t columns)
{
    std::string text;
    for (size_t r = 0; r < rows; ++r)
        for (size_t c = 0; c < columns; ++c)
            text += std::to_string((r * 31 + c) % 10000) + (c + 1 == columns ? "\n" : ",");
    return text;
}

// Each row holds four cells but four line ends, three of them inside quotes, so the floors count
// 1,200,000 line ends for 300,000 rows.
std::string Quoted(size_t rows)
{
    std::string text;
    for (size_t r = 0; r < rows; ++r)
        text += "\"one, two\nthree\",\"" + std::to_string(r) + ",x,y\",plain,\"a\nb\nc, d, e\"\n";
    return text;
}

// The buffer of the floors: 2 MiB-aligned and advised for huge pages, or plain.
static char *FloorBuffer(size_t size, bool hugePages)
{
    const size_t hugePage = 2u << 20;
    if (!hugePages)
        return static_cast<char *>(malloc(size + 1));
    // Rounds up to whole 2 MiB pages, the alignment asked for below: 75,000,000 bytes take 36
    // pages.
    size_t rounded = (size + 1 + hugePage - 1) / hugePage * hugePage;
    char *buffer = static_cast<char *>(aligned_alloc(hugePage, rounded));
    if (buffer != nullptr)
        madvise(buffer, rounded, MADV_HUGEPAGE);
    return buffer;
}

long long ReadAndCountLinesOnAllCores(const char *path)
{
    int fd = open(path, O_RDONLY);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    size_t size = static_cast<size_t>(info.st_size);
    char *buffer = FloorBuffer(size, true);
    cpu_set_t set;
    size_t cores = sched_getaffinity(0, sizeof set, &set) == 0 ? static_cast<size_t>(CPU_COUNT(&set)) : 1;
    // Stretches are whole 4096-byte blocks. With 10,000 bytes and 4 cores they start at 0, 4096
    // and 8192, and the fourth is empty.
    size_t stretch = (size / std::max<size_t>(cores, 1) + 4095) / 4096 * 4096;
    std::vector<long long> lines(cores, 0);
    // Shared by all workers: one failed read stops the others and turns the result into -1.
    std::atomic<bool> failed{buffer == nullptr};
    auto work = [&](size_t k) {
        size_t begin = std::min(size, k * stretch), end = k + 1 == cores ? size : std::min(size, begin + stretch);
        for (size_t at = begin; at < end && !failed;) {
            // pread takes its own offset, so the workers can share `fd` without moving each
            // other's position.
            ssize_t n = pread(fd, buffer + at, end - at, static_cast<off_t>(at));
            if (n <= 0)
                failed = true;
            else
                at += static_cast<size_t>(n);
        }
        for (const char *at = buffer + begin, *stop = buffer + end;
             !failed && (at = static_cast<const char *>(memchr(at, '\n', static_cast<size_t>(stop - at)))); ++at)
            ++lines[k];
    };
    std::vector<std::thread> threads;
    for (size_t k = 1; k < cores && buffer != nullptr; ++k)
        threads.emplace_back(work, k);
    if (buffer != nullptr)
        work(0);
    for (std::thread &thread : threads)
        thread.join();
    // Only after the joins may the file and buffer go, since the workers use both.
    close(fd);
    free(buffer);
    long long total = 0;
    for (long long n : lines)
        total += n;
    return failed ? -1 : total;
}

long long ReadAndCountLines(const char *path, bool hugePages)
{
    int fd = open(path, O_RDONLY);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    size_t size = static_cast<size_t>(info.st_size);
    char *buffer = FloorBuffer(size, hugePages);
    size_t got = 0;
    while (buffer != nullptr && got < size) {
        ssize_t n = read(fd, buffer + got, size - got);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    // A file that ended early counts as unreadable, not as a smaller table.
    if (buffer == nullptr || got != size) {
        free(buffer);
        return -1;
    }
    long long lines = 0;
    // Stepping past each hit may leave `at` equal to `end`; memchr then searches zero bytes and
    // returns null, which ends the loop.
    for (const char *at = buffer, *end = buffer + got;
         (at = static_cast<const char *>(memchr(at, '\n', static_cast<size_t>(end - at)))); ++at)
        ++lines;
    free(buffer);
    return lines;
}
