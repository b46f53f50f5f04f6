// The symbol of the table's active row, for a chart: the row's cell under the
// title "Symbol" when the table has that column, else the symbol at the
// row's place among the data rows in the request the table answers (the
// quote service answers in request order). Cells keep their bytes in the
// table, so the enclosing quotes of a text and a line end's carriage return
// are taken off here, in a copy. Start at ActiveRowSymbol.
#include <table/table.h>
#include <table/internal.h>

#include <mui/NList_mcc.h>
#include <state/state.h>

#include <cstring>

// The cell's text as a value: without a trailing carriage return and, when it
// is enclosed in double quotes, without them and with doubled quotes single.
// FALSE when it is empty or does not fit `size` bytes.
static BOOL CellValue(CONST_STRPTR cell, char *value, LONG size)
{
    size_t length = strlen(cell);
    if (length > 0 && cell[length - 1] == '\r')
        length--;
    bool quoted = length >= 2 && cell[0] == '"' && cell[length - 1] == '"';
    size_t from = quoted ? 1 : 0, to = quoted ? length - 1 : length;
    LONG out = 0;
    for (size_t i = from; i < to; i++) {
        if (quoted && cell[i] == '"' && i + 1 < to && cell[i + 1] == '"')
            i++;
        if (out + 1 >= size)
            return FALSE;
        value[out++] = cell[i];
    }
    value[out] = '\0';
    return out > 0;
}

static LONG SymbolColumn(void)
{
    char title[8];
    if (TableInfo.titleRow <= 0 || TableInfo.titleRow > IndexedRows)
        return -1;
    for (LONG column = 0; column < TableInfo.columns; column++)
        if (CellValue(CellText(TableInfo.titleRow - 1, column), title, sizeof title) && strcmp(title, "Symbol") == 0)
            return column;
    return -1;
}

// The place-th symbol (from 0) of a request's symbols, which "+" and spaces
// separate as the quote service reads them.
static BOOL RequestSymbol(const char *symbols, LONG place, char *symbol, LONG size)
{
    const char *at = symbols;
    for (;;) {
        while (*at == '+' || *at == ' ')
            at++;
        if (*at == '\0')
            return FALSE;
        size_t length = strcspn(at, "+ ");
        if (place-- == 0) {
            if (length + 1 > static_cast<size_t>(size))
                return FALSE;
            memcpy(symbol, at, length);
            symbol[length] = '\0';
            return TRUE;
        }
        at += length;
    }
}

BOOL ActiveRowSymbol(const char *requestSymbols, char *symbol, LONG size)
{
    if (symbol == nullptr || size <= 0)
        return FALSE;
    symbol[0] = '\0';
    IPTR active = static_cast<IPTR>(MUIV_NList_Active_Off), entry = 0;
    if (QuoteList == nullptr || !GetAttr(MUIA_NList_Active, QuoteList, &active))
        return FALSE;
    DoMethod(QuoteList, MUIM_NList_GetEntry, static_cast<LONG>(active), &entry);
    LONG row = static_cast<LONG>(entry) - 1; // entry values are row + 1; none is 0
    if (row < 0 || row >= IndexedRows)
        return FALSE;
    LONG column = SymbolColumn();
    if (column >= 0)
        return CellValue(CellText(row, column), symbol, size);
    LONG place = row - TableInfo.titleRow; // data rows follow the title row
    return requestSymbols != nullptr && place >= 0 && RequestSymbol(requestSymbols, place, symbol, size);
}
