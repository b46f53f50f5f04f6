// The program's shared module-level state: the object handles, the main
// window's title buffer, the loop's run flag, the program's name and the one
// gate of every hook record. The bottom of the module ladder: table, quotes,
// ui and app all reach each other's state through here, never the other way.
#pragma once

#include <exec/types.h>
#include <proto/intuition.h>

struct Object;

// Set once by CreateApplication (App by start-up), valid until shutdown.
extern struct Object *App, *MainWindow, *SettingsWindow, *QuoteList, *QuoteListview;
extern struct Object *SymbolField, *TagField, *DefaultSymbolField, *DefaultTagField;
extern struct Object *GetQuoteButton, *ClearSymbolsButton, *ClearTagsButton;
extern struct Object *SaveButton, *UseButton, *CancelButton;
extern struct Object *RefreshIntervalField, *RefreshMenuItem;
// The chart window: its top line, its range buttons (1D 5D 1M 6M 1Y 5Y) and the chart.
#define CHART_RANGES 6
extern struct Object *ChartWindow, *ChartTopLine, *ChartPlot;
extern struct Object *ChartRangeButtons[CHART_RANGES];
// Sets every handle but App to null: after a tree failed or was disposed of.
void ForgetHandles(void);

#define WINDOW_TITLE_SIZE 256
extern char WindowTitle[WINDOW_TITLE_SIZE]; // MainWindow's title, the buffer itself
extern const char NoFileTitle[];            // the title while no table is on show
extern BOOL Running;                        // the main loop goes on while true
#define CHART_TITLE_SIZE 128
extern char ChartTitle[CHART_TITLE_SIZE];   // ChartWindow's title, the buffer itself

extern const char ProgramName[]; // "Tickerlens": application title, base name and list title

// The one gate of every hook record: calls h_SubEntry with hook, object, message.
extern const struct EmulLibEntry HookGate;
// h_Entry holds the trap descriptor itself, as the platform's hook form asks.
#define HOOK_GATE_ENTRY reinterpret_cast<HOOKFUNC>(const_cast<struct EmulLibEntry *>(&HookGate))
