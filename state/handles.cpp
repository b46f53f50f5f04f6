// The object handles of the interface, one definition each, and
// ForgetHandles. CreateApplication (ui/tree.cpp) sets them and start-up keeps
// App; they stay valid until shutdown disposes of the tree.
#include "state.h"

struct Object *App, *MainWindow, *SettingsWindow, *QuoteList, *QuoteListview;
struct Object *SymbolField, *TagField, *DefaultSymbolField, *DefaultTagField;
struct Object *GetQuoteButton, *ClearSymbolsButton, *ClearTagsButton;
struct Object *SaveButton, *UseButton, *CancelButton;
struct Object *RefreshIntervalField, *RefreshMenuItem;
struct Object *ChartWindow, *ChartTopLine, *ChartPlot;
struct Object *ChartRangeButtons[CHART_RANGES];

void ForgetHandles(void)
{
    struct Object **handles[] = {&MainWindow, &SettingsWindow, &QuoteList, &QuoteListview,
                                 &SymbolField, &TagField, &DefaultSymbolField, &DefaultTagField,
                                 &GetQuoteButton, &ClearSymbolsButton, &ClearTagsButton,
                                 &SaveButton, &UseButton, &CancelButton, &RefreshIntervalField,
                                 &RefreshMenuItem, &ChartWindow, &ChartTopLine, &ChartPlot};
    for (struct Object **handle : handles)
        *handle = 0;
    for (struct Object *&button : ChartRangeButtons)
        button = 0;
}
