// Generators of the benchmark's tables, and the read-and-count floor.
#include "tables.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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
        int n = snprintf(row, sizeof row, "%s,%zu.%02zu,%+d.%02d,\"%+d.%02d%%\",\"10/%zu/2013\",\"4:%02zupm\",%zu\n",
                         names[r % 4], 100 + r % 900, r % 100, static_cast<int>(r % 7) - 3, static_cast<int>(r % 89),
                         static_cast<int>(r % 5) - 2, static_cast<int>(r % 97), 1 + r % 28, r % 60,
                         1000000 + r * 7919 % 90000000);
        text.append(row, static_cast<size_t>(n));
        if (text.size() >= (1u << 20) || r + 1 == rows) {
            if (fwrite(text.data(), 1, text.size(), file) != text.size()) {
                fclose(file);
                return false;
            }
            text.clear();
        }
    }
    return fclose(file) == 0;
}

std::string Wide(size_t rows, size_t columns)
{
    std::string text;
    for (size_t r = 0; r < rows; ++r)
        for (size_t c = 0; c < columns; ++c)
            text += std::to_string((r * 31 + c) % 10000) + (c + 1 == columns ? "\n" : ",");
    return text;
}

std::string Quoted(size_t rows)
{
    std::string text;
    for (size_t r = 0; r < rows; ++r)
        text += "\"one, two\nthree\",\"" + std::to_string(r) + ",x,y\",plain,\"a\nb\nc, d, e\"\n";
    return text;
}

long long ReadAndCountLines(const char *path, bool hugePages)
{
    const size_t hugePage = 2u << 20;
    int fd = open(path, O_RDONLY);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    size_t size = static_cast<size_t>(info.st_size);
    char *buffer;
    if (hugePages) {
        size_t rounded = (size + 1 + hugePage - 1) / hugePage * hugePage;
        buffer = static_cast<char *>(aligned_alloc(hugePage, rounded));
        if (buffer != nullptr)
            madvise(buffer, rounded, MADV_HUGEPAGE);
    } else {
        buffer = static_cast<char *>(malloc(size + 1));
    }
    size_t got = 0;
    while (buffer != nullptr && got < size) {
        ssize_t n = read(fd, buffer + got, size - got);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    if (buffer == nullptr || got != size) {
        free(buffer);
        return -1;
    }
    long long lines = 0;
    for (const char *at = buffer, *end = buffer + got;
         (at = static_cast<const char *>(memchr(at, '\n', static_cast<size_t>(end - at)))); ++at)
        ++lines;
    free(buffer);
    return lines;
}
