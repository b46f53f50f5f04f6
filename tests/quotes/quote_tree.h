// The program's own object tree, which FetchQuotes works on, and what its
// list shows. Shared by the quote tests and fetch_probe, the program a test
// runs twice at once.
#pragma once

#include <string>
#include <vector>

struct Object;

// Sets App and the handles of the tree; the application, or null when it
// could not be made.
struct Object *BuildQuoteTree(void);
// The title row, then each entry, cells joined by "|".
std::vector<std::string> QuoteRows(void);
