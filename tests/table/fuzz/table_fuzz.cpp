// libFuzzer target: arbitrary bytes go through ShowTable (from a file in a
// private temporary folder) and then through both list hooks, for the title
// and every entry. AddressSanitizer catches any read outside the text or the
// index; the checks below catch texts handed out that lie outside the table.
// The same bytes are then shown again, read in pieces on one thread or cut
// into stretches on several (of a size the input picks, their jobs taken in
// order or last first), by another form of the scanner: the table must come
// out the same, byte for byte.
#include <table/table.h>
#include <table/internal.h>
#include <table/testing.h>

#include <state/state.h>
#include <mui/NList_mcc.h>
#include <platform/inspect.h>
#include <proto/exec.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

static std::string FuzzFile;

struct Shown {
    LONG rows, columns, textLength, entries;
    std::string text;
    std::vector<LONG> cells;
    bool operator==(const Shown &) const = default;
};

static Shown WhatIsShown(void)
{
    Shown shown{TableInfo.rows, TableInfo.columns, TableInfo.textLength, 0,
                std::string(TableInfo.text, static_cast<size_t>(TableInfo.textLength)), {}};
    IPTR entries = 0;
    GetAttr(MUIA_NList_Entries, QuoteList, &entries);
    shown.entries = static_cast<LONG>(entries);
    if (TableInfo.cells != nullptr)
        shown.cells.assign(TableInfo.cells,
                           TableInfo.cells + static_cast<size_t>(TableInfo.rows) * TableInfo.columns + 1);
    return shown;
}

static bool Inside(CONST_STRPTR text)
{
    return text == nullptr || text == EmptyText || text == ProgramName ||
           (text >= TableInfo.text && text <= TableInfo.text + TableInfo.textLength);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    char folder[] = "/tmp/table-fuzz-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        abort();
    setenv("XDG_RUNTIME_DIR", folder, 1);
    setenv("XDG_CONFIG_HOME", folder, 1);
    FuzzFile = std::string(folder) + "/input.csv";
    OpenLibrary("muimaster.library", 19);
    if (NewTableApplication() == nullptr)
        abort();
    ToggleEntryView();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    FILE *file = fopen(FuzzFile.c_str(), "wb");
    if (file == nullptr)
        abort();
    fwrite(data, 1, size, file);
    fclose(file);
    ShowTable(FuzzFile.c_str());
    if (LoadError != 0)
        abort();
    const Shown oneThread = WhatIsShown();
    unsigned char pick = size > 0 ? data[size / 2] : 0;
    SetParallelScan(pick & 1 ? SIZE_MAX : 1, 1 + pick % 97);
    SetStretchesLastFirst((pick & 2) != 0);
    static const LONG otherForms[] = {SCANNER_PLAIN, SCANNER_SSE2, SCANNER_AVX2};
    if (!SetScannerForm(otherForms[size % 3]))
        SetScannerForm(SCANNER_PLAIN);
    ShowTable(FuzzFile.c_str());
    SetParallelScan(0, 0);
    SetStretchesLastFirst(FALSE);
    SetScannerForm(SCANNER_BEST);
    if (LoadError != 0 || !(WhatIsShown() == oneThread))
        abort();

    // With no complete row the title request fills nothing: the list's own
    // placeholders are then all there is to see.
    std::vector<CONST_STRPTR> slots(static_cast<size_t>(TableInfo.columns) + 1);
    LONG count = NList_DisplayRow(QuoteList, MUIV_NList_Redraw_Title, slots.data(), static_cast<LONG>(slots.size()));
    for (LONG j = 0; TableInfo.rows > 0 && j < count && j < static_cast<LONG>(slots.size()); ++j)
        if (!Inside(slots[j]))
            abort();
    IPTR entries = 0;
    GetAttr(MUIA_NList_Entries, QuoteList, &entries);
    if (static_cast<LONG>(entries) != (TableInfo.rows > 0 ? TableInfo.rows - 1 : 0))
        abort();
    for (LONG k = 0; k < static_cast<LONG>(entries); ++k) {
        count = NList_DisplayRow(QuoteList, k, slots.data(), static_cast<LONG>(slots.size()));
        for (LONG j = 0; j < count && j < static_cast<LONG>(slots.size()); ++j)
            if (!Inside(slots[j]))
                abort();
        IPTR first = static_cast<IPTR>(k + 2), last = entries + 1;
        LONG forward = static_cast<LONG>(CallHookPkt(&CompareRowsHook, reinterpret_cast<APTR>(last),
                                                     reinterpret_cast<APTR>(first)));
        LONG backward = static_cast<LONG>(CallHookPkt(&CompareRowsHook, reinterpret_cast<APTR>(first),
                                                      reinterpret_cast<APTR>(last)));
        if ((forward < 0) != (backward > 0))
            abort();
        ShowEntry(k);
    }
    DoMethod(QuoteList, MUIM_NList_Sort);
    return 0;
}
