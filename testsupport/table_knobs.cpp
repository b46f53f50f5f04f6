// The table viewer's test knobs: they set how the scanner works.
#include <table/testing.h>

#include <table/table.h>

void SetPlainScanner(BOOL plain) { PlainScanner = plain; }
void SetCellIndexBudget(unsigned long long bytes) { CellBudget = bytes; }
