// The object handles of the interface, one definition each. CreateApplication
// (ui/tree.cpp) sets them and start-up keeps App; they stay valid until
// shutdown disposes of the tree.
#include "state.h"

struct Object *App, *MainWindow, *SettingsWindow, *QuoteList, *QuoteListview;
struct Object *SymbolField, *TagField, *DefaultSymbolField, *DefaultTagField;
struct Object *GetQuoteButton, *ClearSymbolsButton, *ClearTagsButton;
struct Object *SaveButton, *UseButton, *CancelButton;
