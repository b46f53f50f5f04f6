// The benchmark's generated tables: quote-like rows as the quote service
// sends them, a 300-column table, and cells full of quoted separators and
// line ends; and the floor every loader is measured against.
#pragma once

#include <cstddef>
#include <string>

// Quote-like rows (a title row, then `rows` rows of 8 cells, about 75 bytes
// each) written to `path`; false when the file cannot be written.
bool WriteQuoteLike(const std::string &path, size_t rows);
std::string Wide(size_t rows, size_t columns);
std::string Quoted(size_t rows);

// The floor: the file read into a fresh buffer (2 MiB-aligned and advised
// for huge pages, or plain malloc), then every line end found with memchr.
// Returns the line ends, or -1 when the file cannot be read.
long long ReadAndCountLines(const char *path, bool hugePages);
// The floor on all cores: every core this process may run on preads its
// stretch of the file into one huge-page buffer and counts its line ends.
long long ReadAndCountLinesOnAllCores(const char *path);
