// The object handles of the interface, one definition each, and
// ForgetHandles. CreateApplication (ui/tree.cpp) sets them and start-up keeps
// App; they stay valid until shutdown disposes of the tree.
#include "state.h"

struct Object *App, *MainWindow, *SettingsWindow, *QuoteList, *QuoteListview;
struct Object *SymbolField, *TagField, *DefaultSymbolField, *DefaultTagField;
struct Object *GetQuoteButton, *ClearSymbolsButton, *ClearTagsButton;
struct Object *SaveButton, *UseButton, *CancelButton;

void ForgetHandles(void)
{
    struct Object **handles[] = {&MainWindow, &SettingsWindow, &QuoteList, &QuoteListview,
                                 &SymbolField, &TagField, &DefaultSymbolField, &DefaultTagField,
                                 &GetQuoteButton, &ClearSymbolsButton, &ClearTagsButton,
                                 &SaveButton, &UseButton, &CancelButton};
    for (struct Object **handle : handles)
        *handle = 0;
}
