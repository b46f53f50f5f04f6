// tabledump: runs ShowTable on one file without a display and prints what the
// table viewer made of it as one JSON object: the counts and the CellIndex
// from TableInfo, and the window title, list format, title row and entries as
// the objects and the display hook give them back. Start at main; Objects
// builds the few objects ShowTable talks to.
//   tickerlens-tabledump [--summary] [--help] [--version] FILE (options anywhere)
#include <table/table.h>

#include <state/state.h>
#include <mui/NList_mcc.h>
#include <platform/inspect.h>
#include <proto/exec.h>

#include "json.h"

#include <cstdio>
#include <cstring>
#include <vector>

// The texts the display hook gives for one row (the title: MUIV_NList_Redraw_Title).
static void Row(FILE *out, LONG position)
{
    // At least one slot even when TableInfo counts no columns, so the hook gets a real array. The
    // slots start as null, and JsonText writes null for one that stays so.
    std::vector<CONST_STRPTR> texts(static_cast<size_t>(TableInfo.columns > 0 ? TableInfo.columns : 1));
    LONG count = NList_DisplayRow(QuoteList, position, texts.data(), static_cast<LONG>(texts.size()));
    fputc('[', out);
    // Bounded by the array as well as by the returned count: a count above the number of slots
    // must not lead to a read past the end.
    for (LONG j = 0; j < count && j < static_cast<LONG>(texts.size()); ++j) {
        if (j > 0)
            fputc(',', out);
        JsonText(out, texts[j]);
    }
    fputc(']', out);
}

// Reads what ShowTable left in TableInfo, LoadError and the objects, so it has to run after
// ShowTable and before ForgetTable. The object is written piece by piece, with the commas placed
// by hand.
static void Dump(FILE *out, bool summary)
{
    const struct TableInfoRecord &t = TableInfo;
    // Zero beforehand, so an attribute that is not delivered reads as null instead of as a stray
    // pointer.
    IPTR title = 0, format = 0;
    GetAttr(MUIA_Window_Title, MainWindow, &title);
    GetAttr(MUIA_NList_Format, QuoteList, &format);

    fputc('{', out);
    // Only this first key goes without a leading comma; every later key at this level passes
    // false.
    JsonKey(out, "loadError", true);
    fprintf(out, "%d", static_cast<int>(LoadError));
    JsonKey(out, "windowTitle", false);
    JsonText(out, reinterpret_cast<const char *>(title));
    JsonKey(out, "rows", false);
    fprintf(out, "%d", static_cast<int>(t.rows));
    JsonKey(out, "columns", false);
    fprintf(out, "%d", static_cast<int>(t.columns));
    JsonKey(out, "textLength", false);
    fprintf(out, "%d", static_cast<int>(t.textLength));
    JsonKey(out, "missingCell", false);
    fprintf(out, "%d", static_cast<int>(t.missingCell));
    JsonKey(out, "titleRow", false);
    fprintf(out, "%d", static_cast<int>(t.titleRow));
    JsonKey(out, "listFormat", false);
    // A missing format becomes an empty string, while a missing window title above becomes null.
    JsonText(out, format != 0 ? reinterpret_cast<const char *>(format) : "");
    if (!summary) {
        JsonKey(out, "cells", false);
        fputc('[', out);
        if (t.cells != nullptr) {
            // The index holds one element more than there are cells: 3 rows of 4 columns give 13.
            // Widening rows before the multiplication keeps a large product from overflowing 32
            // bits.
            long long elements = static_cast<long long>(t.rows) * t.columns + 1;
            for (long long k = 0; k < elements; ++k)
                fprintf(out, k == 0 ? "%d" : ",%d", static_cast<int>(t.cells[k]));
        }
        fputc(']', out);
        JsonKey(out, "title", false);
        // Without rows the hook is not asked for a title, but the key still appears, with null as
        // its value.
        if (t.rows > 0)
            Row(out, MUIV_NList_Redraw_Title);
        else
            fputs("null", out);
        JsonKey(out, "entries", false);
        fputc('[', out);
        IPTR entries = 0;
        GetAttr(MUIA_NList_Entries, QuoteList, &entries);
        for (LONG k = 0; k < static_cast<LONG>(entries); ++k) {
            APTR entry = nullptr;
            DoMethod(QuoteList, MUIM_NList_GetEntry, k, &entry);
            // The entry is printed as the plain number in its pointer and is never dereferenced
            // here.
            fprintf(out, "%s{\"value\":%lu,\"cells\":", k == 0 ? "" : ",",
                    static_cast<unsigned long>(reinterpret_cast<IPTR>(entry)));
            Row(out, k);
            fputc('}', out);
        }
        fputc(']', out);
    }
    fputs("}\n", out);
}

static const char UsageLine[] = "usage: tickerlens-tabledump [--summary] FILE";

static const char HelpText[] =
    "\n"
    "Shows FILE the way the Tickerlens table viewer does, without a display, and\n"
    "prints one JSON object: the load error code, the window title, the counts,\n"
    "the cell index, the list format, the title row and every entry as the list\n"
    "shows them (bytes outside 32-126 as \\u00XX). FILE may name a volume, e.g.\n"
    "PROGDIR:data/stockmarkets.csv. Options may stand anywhere; after -- every\n"
    "word is a file.\n"
    "\n"
    "  --summary  leave out the cells, the title row and the entries\n"
    "  --help     this text\n"
    "  --version  the program's name and version\n"
    "\n"
    "Settings (environment variables): XDG_RUNTIME_DIR (RAM:, ENV:; TMPDIR when\n"
    "unset), XDG_CONFIG_HOME (ENVARC:). Exit status: 0 shown, 1 the file did not\n"
    "load (one line on standard error besides the JSON), 2 a wrong command line.\n";

// 0: go on with `*file`; otherwise the exit code (-1: answered, exit 0).
static int ParseArguments(int argc, char **argv, bool *summary, const char **file)
{
    // Cleared by the first "--"; from then on even "--summary" or another "--" is taken as the
    // file.
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (options && strcmp(arg, "--") == 0) {
            options = false;
        } else if (options && strcmp(arg, "--summary") == 0) {
            *summary = true;
        } else if (options && (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0)) {
            // Answers at once, leaving later words unchecked: "--help --bad" exits with 0, but
            // "--bad --help" stops at the unknown option with 2.
            printf("%s\n%s", UsageLine, HelpText);
            return -1;
        } else if (options && strcmp(arg, "--version") == 0) {
            printf("tickerlens-tabledump %s\n", TICKERLENS_VERSION);
            return -1;
        } else if (options && arg[0] == '-' && arg[1] != '\0') {
            fprintf(stderr, "tickerlens-tabledump: unknown option %s; %s\n", arg, UsageLine);
            return 2;
        } else if (*file != nullptr) {
            fprintf(stderr, "tickerlens-tabledump: one FILE only; %s\n", UsageLine);
            return 2;
        } else {
            *file = arg;
        }
    }
    // Relies on the caller having set `*file` to null before the call.
    if (*file == nullptr) {
        fprintf(stderr, "%s\n", UsageLine);
        return 2;
    }
    return 0;
}

int main(int argc, char **argv)
{
    bool summary = false;
    const char *file = nullptr;
    int parsed = ParseArguments(argc, argv, &summary, &file);
    // Turns the -1 of an answered --help or --version into exit status 0; 2 passes through
    // unchanged.
    if (parsed != 0)
        return parsed < 0 ? 0 : parsed;
    struct Library *intuition = OpenLibrary("intuition.library", 39);
    struct Library *muimaster = OpenLibrary("muimaster.library", 19);
    // The application is only built once muimaster is open. A missing intuition is tolerated,
    // hence the null check before it is closed.
    if (muimaster == nullptr || NewTableApplication() == nullptr) {
        fprintf(stderr, "tickerlens-tabledump: no toolkit objects\n");
        return 1;
    }
    ShowTable(file);
    fflush(stdout); // a memory message of ShowTable goes before the object
    // Printed after a failed load too, so standard output carries the JSON object whatever the
    // exit status.
    Dump(stdout, summary);
    // Copied before the teardown, because the exit status is still decided from it after
    // ForgetTable.
    LONG failed = LoadError;
    if (failed != LOADERR_NONE) {
        // Guards the array index: with 5 texts, codes 1 to 4 find theirs, and any other code gets
        // the general wording.
        bool known = failed > 0 && failed < static_cast<LONG>(sizeof LoadErrorTexts / sizeof *LoadErrorTexts);
        fprintf(stderr, "tickerlens-tabledump: %s: %s\n", known ? LoadErrorTexts[failed] : "Load error", file);
    }
    ForgetTable(); // a large table's pages go back on several threads, not at the exit on one
    // The objects go before the library that supplies their classes is closed.
    MUI_DisposeObject(App);
    CloseLibrary(muimaster);
    if (intuition != nullptr)
        CloseLibrary(intuition);
    return failed != LOADERR_NONE ? 1 : 0;
}
