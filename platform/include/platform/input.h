// The user's input into the object model. The desktop view calls these for
// real clicks and keys, the tests call them to act as a user would; both go
// the same way. Every call queues an input event on the application's input
// queue and raises its signal; MUIM_Application_NewInput applies the queued
// events in order (which runs notification actions) and then hands out the
// next return identifier.
// While the application sleeps (MUIA_Application_Sleep) input is dropped as it
// comes, except that Escape (Input_Key) and a close gadget (Input_CloseRequest)
// raise the break signal SIGBREAKF_CTRL_C instead (see SetSignal), and a button
// released meanwhile is let go as released away from it.
#pragma once

#include <exec/types.h>

struct Object;

// Keys for Input_Key: characters as themselves (Unicode code points), and
// these, above every code point. The views turn their own key codes into
// these; the model takes Tab, Return, Escape, Space and the list keys, the
// others are the views' own, named here so that one key map can speak of them.
#define INPUTKEY_BACKSPACE 8
#define INPUTKEY_TAB 9
#define INPUTKEY_RETURN 13
#define INPUTKEY_ESCAPE 27
#define INPUTKEY_SPACE 32
#define INPUTKEY_UP 0x110001
#define INPUTKEY_DOWN 0x110002
#define INPUTKEY_PAGEUP 0x110003
#define INPUTKEY_PAGEDOWN 0x110004
#define INPUTKEY_HOME 0x110005
#define INPUTKEY_END 0x110006
#define INPUTKEY_LEFT 0x110007
#define INPUTKEY_RIGHT 0x110008
#define INPUTKEY_DELETE 0x110009
#define INPUTKEY_F(n) (0x110100 + (n)) // function keys F1 to F12

#define INPUTQUAL_SHIFT 1UL
#define INPUTQUAL_COMMAND 2UL // the menu shortcut qualifier (Ctrl on the desktop)
#define INPUTQUAL_ALT 4UL

// A button (any object with an input mode): pressed down, released over it or away from it.
void Input_Press(struct Object *button);
void Input_Release(struct Object *button, BOOL overButton);
void Input_Click(struct Object *button); // press, then release over it

// Chooses a menu item object.
void Input_ChooseMenuItem(struct Object *item);

// The user edits a text field: its whole new text (the field becomes active).
void Input_TypeText(struct Object *field, CONST_STRPTR text);

// A key pressed in a window: Tab (Shift: backwards) follows the cycle chain;
// with INPUTQUAL_COMMAND a menu command key; Return and the arrows go
// to the active object; Escape leaves an active text field; any other key
// (Escape too), while no text field is active, works the object whose
// MUIA_ControlChar it is (as Input_Click would).
void Input_Key(struct Object *window, LONG key, ULONG qualifiers);

// The close gadget of a window: sets MUIA_Window_CloseRequest, nothing more.
void Input_CloseRequest(struct Object *window);

// The configuration window that the view kept open has been closed: clears
// MUIA_Application_ConfigOpen. Never dropped, also while the application sleeps.
void Input_ConfigWindowClosed(struct Object *app);

// Makes an object the window's active object (a click into a field or list).
void Input_Activate(struct Object *object);

// The list shows its entries from `first` on: the user scrolled it (sets
// MUIA_NList_First). Kept also while the application sleeps.
void Input_ListScroll(struct Object *list, LONG first);

// The list: the user moves the cursor to `position`, or double-clicks it.
void Input_ListActivate(struct Object *list, LONG position);
void Input_ListDoubleClick(struct Object *list, LONG position);
