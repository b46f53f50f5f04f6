// The quote tests' object tree and the rows its list shows (quote_tree.h).
#include "quote_tree.h"

#include <app/app.h>
#include <libraries/mui.h>
#include <mui/BetterString_mcc.h>
#include <mui/NList_mcc.h>
#include <platform/inspect.h>
#include <state/state.h>
#include <table/table.h>
#include <ui/ui.h>

struct Object *BuildQuoteTree(void)
{
    InitTables();
    App = CreateApplication();
    return App;
}

std::vector<std::string> QuoteRows(void)
{
    std::vector<std::string> rows;
    IPTR entries = 0;
    GetAttr(MUIA_NList_Entries, QuoteList, &entries);
    for (LONG position = MUIV_NList_Redraw_Title; position < (LONG)entries; position++) {
        if (position == -1)
            continue;
        CONST_STRPTR texts[64] = {};
        LONG columns = NList_DisplayRow(QuoteList, position, texts, 64);
        std::string row;
        for (LONG i = 0; i < columns && i < 64; i++)
            row += (i ? "|" : "") + std::string(texts[i] ? texts[i] : "(null)");
        rows.push_back(row);
    }
    return rows;
}
