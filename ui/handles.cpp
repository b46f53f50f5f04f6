// The object handles of the interface, one definition each. CreateApplication
// (tree.cpp) sets them and start-up keeps App; they stay valid until shutdown
// disposes of the tree. Kept apart so that tools and tests can link the
// handles without the rest of the interface.
#include "ui.h"

struct Object *App, *MainWindow, *SettingsWindow, *QuoteList, *QuoteListview;
struct Object *SymbolField, *TagField, *DefaultSymbolField, *DefaultTagField;
struct Object *GetQuoteButton, *ClearSymbolsButton, *ClearTagsButton;
struct Object *SaveButton, *UseButton, *CancelButton;
