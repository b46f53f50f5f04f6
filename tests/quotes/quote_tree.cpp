// The quote tests' object tree and the rows its list shows (quote_tree.h).
#include "quote_tree.h"

#include <app/app.h>
#include <libraries/mui.h>
#include <mui/BetterString_mcc.h>
#include <mui/NList_mcc.h>
#include <platform/list_rows.h>
#include <state/state.h>
#include <table/table.h>
#include <ui/ui.h>

struct Object *BuildQuoteTree(void)
{
    InitTables();
    App = CreateApplication();
    return App;
}

std::vector<std::string> QuoteRows(void) { return ListRows(QuoteList); }
