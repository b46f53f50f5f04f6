// tabledump: runs ShowTable on one file without a display and prints what the
// table viewer made of it as one JSON object: the counts and the CellIndex
// from TableInfo, and the window title, list format, title row and entries as
// the objects and the display hook give them back. Start at main; Objects
// builds the few objects ShowTable talks to.
//   tabledump [--summary] FILE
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
    std::vector<CONST_STRPTR> texts(static_cast<size_t>(TableInfo.columns > 0 ? TableInfo.columns : 1));
    LONG count = NList_DisplayRow(QuoteList, position, texts.data(), static_cast<LONG>(texts.size()));
    fputc('[', out);
    for (LONG j = 0; j < count && j < static_cast<LONG>(texts.size()); ++j) {
        if (j > 0)
            fputc(',', out);
        JsonText(out, texts[j]);
    }
    fputc(']', out);
}

static void Dump(FILE *out, bool summary)
{
    const struct TableInfoRecord &t = TableInfo;
    IPTR title = 0, format = 0;
    GetAttr(MUIA_Window_Title, MainWindow, &title);
    GetAttr(MUIA_NList_Format, QuoteList, &format);

    fputc('{', out);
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
    JsonText(out, format != 0 ? reinterpret_cast<const char *>(format) : "");
    if (!summary) {
        JsonKey(out, "cells", false);
        fputc('[', out);
        if (t.cells != nullptr) {
            long long elements = static_cast<long long>(t.rows) * t.columns + 1;
            for (long long k = 0; k < elements; ++k)
                fprintf(out, k == 0 ? "%d" : ",%d", static_cast<int>(t.cells[k]));
        }
        fputc(']', out);
        JsonKey(out, "title", false);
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
            fprintf(out, "%s{\"value\":%lu,\"cells\":", k == 0 ? "" : ",",
                    static_cast<unsigned long>(reinterpret_cast<IPTR>(entry)));
            Row(out, k);
            fputc('}', out);
        }
        fputc(']', out);
    }
    fputs("}\n", out);
}

int main(int argc, char **argv)
{
    bool summary = argc == 3 && strcmp(argv[1], "--summary") == 0;
    if (!(argc == 2 && argv[1][0] != '-') && !summary) {
        fprintf(stderr, "usage: tabledump [--summary] FILE\n");
        return 2;
    }
    struct Library *intuition = OpenLibrary("intuition.library", 39);
    struct Library *muimaster = OpenLibrary("muimaster.library", 19);
    if (muimaster == nullptr || NewTableApplication() == nullptr) {
        fprintf(stderr, "tabledump: no toolkit objects\n");
        return 1;
    }
    ShowTable(argv[argc - 1]);
    fflush(stdout); // a memory message of ShowTable goes before the object
    Dump(stdout, summary);
    MUI_DisposeObject(App);
    CloseLibrary(muimaster);
    if (intuition != nullptr)
        CloseLibrary(intuition);
    return 0;
}
