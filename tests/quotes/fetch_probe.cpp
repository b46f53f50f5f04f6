// fetch_probe SYMBOLS: one program's Get Quote! with SYMBOLS in the symbols
// field and "s" as the tags, headless, in the folders and against the host
// that its environment names. Prints FetchQuotes' result on the first line,
// then each row the list shows. A test runs two at once.
#include "quote_tree.h"

#include <libraries/mui.h>
#include <mui/BetterString_mcc.h>
#include <quotes/quotes.h>
#include <state/state.h>

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 2 || BuildQuoteTree() == nullptr) {
        fprintf(stderr, "usage: fetch_probe SYMBOLS\n");
        return 2;
    }
    SetAttrs(SymbolField, MUIA_String_Contents, argv[1]);
    SetAttrs(TagField, MUIA_String_Contents, "s");
    LONG result = FetchQuotes();
    std::string out = std::to_string(result) + "\n";
    for (const std::string &row : QuoteRows())
        out += row + "\n";
    MUI_DisposeObject(App);
    fputs(out.c_str(), stderr); // standard output also carries the layer's messages
    return 0;
}
