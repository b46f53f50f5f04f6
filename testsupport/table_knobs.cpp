// The table viewer's test knobs: they set how the scanner works.
#include <table/testing.h>

#include <table/internal.h>

// Each knob overwrites shared state declared in table/internal.h and nothing here restores it
// afterwards, so a changed setting lasts into later tests until it is set again.
void SetPlainScanner(BOOL plain) { PlainScanner = plain; }
void SetCellIndexBudget(unsigned long long bytes) { CellBudget = bytes; }

BOOL SetScannerForm(LONG form)
{
    // Checked before the store, so a refused form leaves the earlier choice in force.
    if (!ScannerFormAvailable(form))
        return FALSE;
    ScannerForm = form;
    return TRUE;
}

void SetParallelScan(size_t threshold, size_t stretchBytes)
{
    ParallelThreshold = threshold;
    ChosenStretch = stretchBytes;
}

void SetStretchesLastFirst(BOOL lastFirst) { StretchesLastFirst = lastFirst; }

void SetSlowHugePageFault(long long nanoseconds)
{
    // Initialised on the first call only, before the assignment below, so it holds the limit from
    // before this knob changed it: after 0 and then 500, -1 still brings that back.
    static const long long ownLimit = SlowHugePageNanoseconds;
    SlowHugePageNanoseconds = nanoseconds < 0 ? ownLimit : nanoseconds;
}
