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
#define CMD_CHART 14
#define CMD_GET_QUOTE 44
#define CMD_CLEAR_SYMBOLS 45
#define CMD_CLEAR_TAGS 46
#define CMD_SETTINGS_SAVE 47
#define CMD_SETTINGS_USE 48
#define CMD_SETTINGS_CANCEL 49

struct Object *CreateApplication(void);
void SetupNotifications(BOOL install);

// The actions of identifiers 45 to 49.
void ClearSymbols(void);
void ClearTags(void);
void SettingsSave(void);
void SettingsUse(void);
void SettingsCancel(void);
