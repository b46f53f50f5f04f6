// The user interface: the object tree of both windows and the menu, the
// notifications that bring it to life, and the stored default symbols and tags.
#pragma once

#include <exec/types.h>

struct Object;

// Command identifiers: menu items carry them as user data, buttons return them.
#define CMD_MENU_PROJECT 2
#define CMD_STOCK_EXCHANGE_HELP 3
#define CMD_TAG_HELP 4
#define CMD_ABOUT 5
#define CMD_ABOUT_MUI 6
#define CMD_QUIT 7
#define CMD_MENU_SETTINGS 8
#define CMD_PREFERENCES 9
#define CMD_DELETE_QUOTE_FILE 10
#define CMD_MUI_SETTINGS 11
#define CMD_REFRESH_AUTOMATICALLY 12
#define CMD_KEYS 13
#define CMD_CHART 14
#define CMD_GET_QUOTE 44
#define CMD_CLEAR_SYMBOLS 45
#define CMD_CLEAR_TAGS 46
#define CMD_SETTINGS_SAVE 47
#define CMD_SETTINGS_USE 48
#define CMD_SETTINGS_CANCEL 49

struct Object *CreateApplication(void);
void SetupNotifications(BOOL install);

// The settings window's "Refresh every (s):" as last applied (start-up, Save,
// Use): whole seconds from REFRESH_SECONDS_MIN to REFRESH_SECONDS_MAX.
#define REFRESH_SECONDS_MIN 15
#define REFRESH_SECONDS_MAX 86400
#define REFRESH_SECONDS_DEFAULT 60
extern LONG RefreshSeconds;
// The store's key of the "Refresh Automatically" checkmark (the interval's is 3).
#define REFRESH_ITEM_ID 4

// The actions of identifiers 45 to 49.
void ClearSymbols(void);
void ClearTags(void);
void SettingsSave(void);
void SettingsUse(void);
void SettingsCancel(void);
