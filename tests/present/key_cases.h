// One table of keys for both views: on the program's own windows, with the
// focus on a given object, a key (in the platform's codes; each view's test
// turns it into its own native key) must take the same route through the key
// map in the desktop view and the terminal view, and the model must answer
// with the same command. Included by tests/qt/keys_test.cpp and
// tests/tui/keys_test.cpp.
#pragma once

#include <mui/NList_mcc.h>
#include <platform/input.h>
#include <platform/inspect.h>
#include <platform/present.h>

#include "state/state.h"
#include "ui/ui.h"

#include <proto/intuition.h>

#include <ostream>
#include <vector>

namespace keycases {

enum class Window { Main, Settings };
// FindLine: the table, then Ctrl+F through the view, so that the find line has the keys.
enum class Focus { Nothing, Symbols, Tags, Table, GetQuote, DefaultSymbols, FindLine };

struct KeyCase {
    const char *name;
    Window window;
    Focus focus;
    LONG key;
    ULONG qualifiers;
    platform::present::Action action;
    LONG id; // the command the model answers with, 0 for none
};

inline void PrintTo(const KeyCase &c, std::ostream *out) { *out << c.name; }

using platform::present::Action;
const ULONG Shift = INPUTQUAL_SHIFT, Ctrl = INPUTQUAL_COMMAND, Alt = INPUTQUAL_ALT;

const KeyCase Cases[] = {
    {"LetterWorksItsButton", Window::Main, Focus::Nothing, 'g', 0, Action::ToModel, CMD_GET_QUOTE},
    {"ShiftedLetterWorksItsButton", Window::Main, Focus::Nothing, 'S', Shift, Action::ToModel, CMD_CLEAR_SYMBOLS},
    {"LetterInAFieldIsTyping", Window::Main, Focus::Symbols, 'g', 0, Action::EditField, 0},
    {"LetterOnTheTableWorksItsButton", Window::Main, Focus::Table, 't', 0, Action::ToModel, CMD_CLEAR_TAGS},
    {"TabGoesToTheModel", Window::Main, Focus::Nothing, INPUTKEY_TAB, 0, Action::ToModel, 0},
    {"ShiftTabGoesToTheModel", Window::Main, Focus::Tags, INPUTKEY_TAB, Shift, Action::ToModel, 0},
    {"ReturnWorksTheActiveButton", Window::Main, Focus::GetQuote, INPUTKEY_RETURN, 0, Action::ToModel, CMD_GET_QUOTE},
    {"SpaceWorksTheActiveButton", Window::Main, Focus::GetQuote, INPUTKEY_SPACE, 0, Action::ToModel, CMD_GET_QUOTE},
    {"CommandKey", Window::Main, Focus::Nothing, 'l', Ctrl, Action::CommandKey, CMD_STOCK_EXCHANGE_HELP},
    {"CommandKeyInAField", Window::Main, Focus::Symbols, 'p', Ctrl, Action::CommandKey, CMD_TAG_HELP},
    {"CommandKeyOnTheTable", Window::Main, Focus::Table, 'q', Ctrl, Action::CommandKey, CMD_QUIT},
    {"CtrlKeyInAFieldEditsIt", Window::Main, Focus::Symbols, 'a', Ctrl, Action::EditField, 0},
    {"OtherCtrlKeyDoesNothing", Window::Main, Focus::Nothing, 'x', Ctrl, Action::Ignore, 0},
    {"CtrlCCopiesTheRow", Window::Main, Focus::Table, 'c', Ctrl, Action::CopyRow, 0},
    {"CtrlWClosesTheWindow", Window::Settings, Focus::Nothing, 'w', Ctrl, Action::CloseWindow, 0},
    {"EscapeClosesADialog", Window::Settings, Focus::Nothing, INPUTKEY_ESCAPE, 0, Action::CloseWindow, 0},
    {"EscapeInADialogsFieldLeavesIt", Window::Settings, Focus::DefaultSymbols, INPUTKEY_ESCAPE, 0, Action::ToModel, 0},
    {"EscapeInTheMainWindowGoesToTheModel", Window::Main, Focus::Nothing, INPUTKEY_ESCAPE, 0, Action::ToModel, 0},
    {"ArrowsMoveTheTableFromOutside", Window::Main, Focus::Nothing, INPUTKEY_DOWN, 0, Action::MoveInList, 0},
    {"PageDownMovesTheTable", Window::Main, Focus::Table, INPUTKEY_PAGEDOWN, 0, Action::MoveInList, 0},
    {"ArrowsInAFieldEditIt", Window::Main, Focus::Symbols, INPUTKEY_LEFT, 0, Action::EditField, 0},
    {"LeftScrollsTheTable", Window::Main, Focus::Table, INPUTKEY_LEFT, 0, Action::ScrollColumns, 0},
    {"F10OpensTheMenu", Window::Main, Focus::Nothing, INPUTKEY_F(10), 0, Action::OpenMenu, 0},
    {"F10InAFieldOpensTheMenu", Window::Main, Focus::Tags, INPUTKEY_F(10), 0, Action::OpenMenu, 0},
    {"AltWithAMenusLetterOpensIt", Window::Main, Focus::Nothing, 's', Alt, Action::OpenMenu, 0},
    {"AltInAFieldOpensTheMenu", Window::Main, Focus::Symbols, 'p', Alt, Action::OpenMenu, 0},
    {"AltWithNoMenusLetterDoesNothing", Window::Main, Focus::Nothing, 'g', Alt, Action::Ignore, 0},
    {"F10WithoutAMenuBarDoesNothing", Window::Settings, Focus::Nothing, INPUTKEY_F(10), 0, Action::Ignore, 0},
    {"ButtonLetterInADialog", Window::Settings, Focus::Nothing, 'u', 0, Action::ToModel, CMD_SETTINGS_USE},
    {"ReturnInTheSymbolsWorksGetQuote", Window::Main, Focus::Symbols, INPUTKEY_RETURN, 0, Action::ToModel,
     CMD_GET_QUOTE},
    {"ReturnInTheTagsWorksGetQuote", Window::Main, Focus::Tags, INPUTKEY_RETURN, 0, Action::ToModel, CMD_GET_QUOTE},
    {"ReturnInADialogsFieldDoesNothing", Window::Settings, Focus::DefaultSymbols, INPUTKEY_RETURN, 0, Action::ToModel,
     0},
    {"CtrlFOpensTheFindLine", Window::Main, Focus::Table, 'f', Ctrl, Action::FindOpen, 0},
    {"CtrlFInAFieldOpensTheFindLine", Window::Main, Focus::Symbols, 'f', Ctrl, Action::FindOpen, 0},
    {"SlashOpensTheFindLine", Window::Main, Focus::Nothing, '/', 0, Action::FindOpen, 0},
    {"SlashInAFieldIsTyping", Window::Main, Focus::Tags, '/', 0, Action::EditField, 0},
    {"QuestionMarkInAFieldIsTyping", Window::Main, Focus::Symbols, '?', 0, Action::EditField, 0},
    {"SlashWhereNoTableIsDoesNothing", Window::Settings, Focus::Nothing, '/', 0, Action::Ignore, 0},
    {"LetterInTheFindLineIsNoButton", Window::Main, Focus::FindLine, 'g', 0, Action::FindEdit, 0},
    {"ReturnInTheFindLineFindsTheNext", Window::Main, Focus::FindLine, INPUTKEY_RETURN, 0, Action::FindNext, 0},
    {"F3InTheFindLineFindsTheNext", Window::Main, Focus::FindLine, INPUTKEY_F(3), 0, Action::FindNext, 0},
    {"ShiftF3InTheFindLineFindsThePrevious", Window::Main, Focus::FindLine, INPUTKEY_F(3), Shift,
     Action::FindPrevious, 0},
    {"EscapeClosesTheFindLine", Window::Main, Focus::FindLine, INPUTKEY_ESCAPE, 0, Action::FindClose, 0},
    {"CommandKeyInTheFindLine", Window::Main, Focus::FindLine, 'p', Ctrl, Action::CommandKey, CMD_TAG_HELP},
};

inline struct Object *WindowObject(Window window) { return window == Window::Main ? MainWindow : SettingsWindow; }

inline struct Object *FocusObject(Focus focus)
{
    switch (focus) {
    case Focus::Symbols: return SymbolField;
    case Focus::Tags: return TagField;
    case Focus::Table: return QuoteList;
    case Focus::GetQuote: return Platform_Parent(GetQuoteButton); // the group in the cycle chain
    case Focus::DefaultSymbols: return DefaultSymbolField;
    case Focus::FindLine: return QuoteList;
    default: return nullptr;
    }
}

// The table's cursor after movement keys on a table just shown (CursorRows
// data rows), each key taken by the model before the next, as the main loop
// takes them. A case starts at `active` (MUIV_NList_Active_Off: no active
// row, as after Get Quote!); with no active row, every movement key but End goes to the first row.
struct CursorCase {
    const char *name;
    Focus focus;
    LONG active;
    std::vector<LONG> keys;
    LONG after; // the list's MUIA_NList_Active then
};

inline void PrintTo(const CursorCase &c, std::ostream *out) { *out << c.name; }

const LONG CursorRows = 8;

const CursorCase CursorCases[] = {
    {"FirstDownAfterGetQuoteIsTheFirstRow", Focus::GetQuote, MUIV_NList_Active_Off, {INPUTKEY_DOWN}, 0},
    {"SecondDownAfterGetQuoteIsTheSecondRow", Focus::GetQuote, MUIV_NList_Active_Off, {INPUTKEY_DOWN, INPUTKEY_DOWN}, 1},
    {"FirstDownFromNowhereIsTheFirstRow", Focus::Nothing, MUIV_NList_Active_Off, {INPUTKEY_DOWN}, 0},
    {"FirstDownOnTheTableIsTheFirstRow", Focus::Table, MUIV_NList_Active_Off, {INPUTKEY_DOWN}, 0},
    {"FirstUpIsTheFirstRow", Focus::Nothing, MUIV_NList_Active_Off, {INPUTKEY_UP}, 0},
    {"FirstPageDownIsTheFirstRow", Focus::Table, MUIV_NList_Active_Off, {INPUTKEY_PAGEDOWN}, 0},
    {"FirstPageUpIsTheFirstRow", Focus::Nothing, MUIV_NList_Active_Off, {INPUTKEY_PAGEUP}, 0},
    {"FirstHomeIsTheFirstRow", Focus::Table, MUIV_NList_Active_Off, {INPUTKEY_HOME}, 0},
    {"FirstEndIsTheLastRow", Focus::Nothing, MUIV_NList_Active_Off, {INPUTKEY_END}, CursorRows - 1},
    {"HomeGoesToTheFirstRow", Focus::Table, 5, {INPUTKEY_HOME}, 0},
    {"EndGoesToTheLastRow", Focus::Table, 2, {INPUTKEY_END}, CursorRows - 1},
    {"PageDownFromTheFirstRowStaysInTheTable", Focus::Table, 0, {INPUTKEY_PAGEDOWN, INPUTKEY_PAGEDOWN}, CursorRows - 1},
    {"PageUpFromTheLastRowIsTheFirstRow", Focus::Table, CursorRows - 1, {INPUTKEY_PAGEUP, INPUTKEY_PAGEUP}, 0},
    {"DownGoesOnFromTheActiveRow", Focus::Nothing, 2, {INPUTKEY_DOWN}, 3},
    {"UpGoesBackFromTheActiveRow", Focus::Table, 2, {INPUTKEY_UP}, 1},
};

} // namespace keycases
