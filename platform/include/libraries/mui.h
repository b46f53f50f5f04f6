// The MUI toolkit: classes, attributes, methods and special values.
// The names are the toolkit's; every value is this layer's own.
// Attribute lists are tag lists closed with TAG_DONE; a method message is the
// method identifier followed by its arguments, one word each (DoMethod packs them).
#pragma once

#include <exec/types.h>
#include <proto/intuition.h>

// ---- classes
#define MUIC_Application "Application.mui"
#define MUIC_Window "Window.mui"
#define MUIC_Group "Group.mui"
#define MUIC_Text "Text.mui"
#define MUIC_Aboutmui "Aboutmui.mui"
#define MUIC_Menustrip "Menustrip.mui"
#define MUIC_Menu "Menu.mui"
#define MUIC_Menuitem "Menuitem.mui"

// ---- attributes of every object (Notify.mui / Area.mui)
#define MUIA_ObjectID          0x80420001UL // isg ULONG, key of the settings store
#define MUIA_UserData          0x80420002UL // isg IPTR
#define MUIA_Parent            0x80420003UL // ..g Object*
#define MUIA_ApplicationObject 0x80420004UL // ..g Object*
#define MUIA_WindowObject      0x80420005UL // ..g Object*
#define MUIA_Disabled          0x80420010UL // isg BOOL, also greys out the children
#define MUIA_ShowMe            0x80420011UL // isg BOOL, hidden objects take no room
#define MUIA_Frame             0x80420012UL // i.g MUIV_Frame_*
#define MUIA_Background        0x80420013UL // isg MUII_*
#define MUIA_Font              0x80420014UL // i.g MUIV_Font_*
#define MUIA_ShortHelp         0x80420015UL // isg CONST_STRPTR, kept by reference
#define MUIA_CycleChain        0x80420016UL // isg BOOL
#define MUIA_ControlChar       0x80420017UL // isg char, pressing the key works the object
#define MUIA_InputMode         0x80420018UL // i.g MUIV_InputMode_*
#define MUIA_Pressed           0x80420019UL // ..g BOOL, TRUE while pressed, FALSE on release over it
#define MUIA_Selected          0x8042001AUL // isg BOOL
#define MUIA_Timer             0x8042001BUL // ..g, unused here
#define MUIA_Weight            0x8042001CUL // isg LONG
#define MUIA_FramePhantomHoriz 0x8042001DUL // isg BOOL, the frame takes its height but is not drawn (labels, MUIO_Label_*Frame)

#define MUIV_Frame_None 0
#define MUIV_Frame_Button 1
#define MUIV_Frame_ImageButton 2
#define MUIV_Frame_Text 3
#define MUIV_Frame_String 4
#define MUIV_Frame_ReadList 5
#define MUIV_Frame_InputList 6
#define MUIV_Frame_Prop 7
#define MUIV_Frame_Gauge 8
#define MUIV_Frame_Group 9
#define MUIV_Frame_PopUp 10
#define MUIV_Frame_Virtual 11
#define MUIV_Frame_Slider 12

#define MUII_WindowBack 0
#define MUII_RequesterBack 1
#define MUII_ButtonBack 2
#define MUII_ListBack 3
#define MUII_TextBack 4
#define MUII_PropBack 5
#define MUII_PopupBack 6
#define MUII_SelectedBack 7
#define MUII_ListCursor 8
#define MUII_ListSelect 9
#define MUII_ListSelCur 10
#define MUII_GroupBack 11

#define MUIV_Font_Inherit 0
#define MUIV_Font_Normal (-1)
#define MUIV_Font_List (-2)
#define MUIV_Font_Tiny (-3)
#define MUIV_Font_Fixed (-4)
#define MUIV_Font_Title (-5)
#define MUIV_Font_Big (-6)
#define MUIV_Font_Button (-7)

#define MUIV_InputMode_None 0
#define MUIV_InputMode_RelVerify 1
#define MUIV_InputMode_Immediate 2
#define MUIV_InputMode_Toggle 3

// ---- Application.mui
#define MUIA_Application_Title       0x80421001UL // i.g CONST_STRPTR
#define MUIA_Application_Version     0x80421002UL // i.g CONST_STRPTR, "$VER: ..."
#define MUIA_Application_Copyright   0x80421003UL // i.g CONST_STRPTR
#define MUIA_Application_Author      0x80421004UL // i.g CONST_STRPTR
#define MUIA_Application_Description 0x80421005UL // i.g CONST_STRPTR
#define MUIA_Application_Base        0x80421006UL // i.g CONST_STRPTR, name of the settings store
#define MUIA_Application_Window      0x80421007UL // i.. Object*, one tag per window (a null one fails the application)
// isg BOOL: TRUE puts the application to sleep, FALSE wakes it; the calls nest
// (each TRUE needs its FALSE) and a get answers TRUE while any is open. While
// it sleeps the pointer shows busy and the user's input is dropped, except that
// Escape or a close gadget raises SIGBREAKF_CTRL_C (see platform/input.h).
#define MUIA_Application_Sleep       0x80421008UL
// isg CONST_STRPTR, copied; this layer's own: the console line shown at the
// bottom of the application's first window. Every line printed through the
// layer's printf (ixemul/stdio.h) sets it, a set shows a line without printing
// it, and NewInput empties it whenever it hands out a command identifier.
#define MUIA_Application_Console     0x80421009UL
// ..g CONST_STRPTR; this layer's own: after a MUIM_Application_Save that
// returned FALSE, what could not be written and why ("PATH: REASON", the
// system's words); "" after one that returned TRUE.
#define MUIA_Application_SaveError   0x80421010UL
// ..g BOOL, this layer's own: the toolkit's configuration window is open. A view
// that keeps it open beside the windows (the desktop's) says so when
// MUIM_Application_OpenConfigWindow returns, and reports its closing as input
// (Input_ConfigWindowClosed); a view whose configuration window is modal never sets it.
#define MUIA_Application_ConfigOpen  0x8042100AUL
// ..g BOOL; this layer's own: the console line is a message, something the
// program printed (an error), and what was set after it until the line was
// emptied; FALSE for a status line set without printing ("3 rows at ...").
#define MUIA_Application_ConsoleMessage 0x80421011UL

#define MUIM_Application_NewInput         0x80431001UL // (ULONG *signals) -> LONG return identifier or 0
#define MUIM_Application_ReturnID         0x80431002UL // (LONG id): queued, NewInput hands them out first in first out
#define MUIM_Application_Load             0x80431003UL // (MUIV_Application_Load_*): restores objects with MUIA_ObjectID
#define MUIM_Application_Save             0x80431004UL // (MUIV_Application_Save_*): stores objects with MUIA_ObjectID; FALSE when not stored
#define MUIM_Application_OpenConfigWindow 0x80431005UL // (ULONG flags)
// (): called often during a long operation while the application sleeps: the
// windows repaint and follow resizes, and a cancel raises SIGBREAKF_CTRL_C; no
// input is applied and no notification runs.
#define MUIM_Application_InputBuffered    0x80431006UL
// (MUIV_Application_Save_*, Object *object), this layer's own: stores that one
// object's value into the stored set, which keeps every other value it holds.
#define MUIM_Application_SaveObject       0x80431007UL
// (Object *window), this layer's own: the view shows the list of its keys for
// that window (the key map's and the window's menu command keys) until it is closed.
#define MUIM_Application_ShowKeys         0x80431008UL

#define MUIV_Application_ReturnID_Quit (-1)
#define MUIV_Application_Save_ENV ((IPTR)0)
#define MUIV_Application_Save_ENVARC ((IPTR)-1)
#define MUIV_Application_Load_ENV ((IPTR)0)
#define MUIV_Application_Load_ENVARC ((IPTR)-1)

// ---- Window.mui
#define MUIA_Window_Title        0x80422001UL // isg STRPTR, the caller's buffer itself (read anew at every set)
#define MUIA_Window_ID           0x80422002UL // i.g ULONG, remembers place and size
#define MUIA_Window_Menustrip    0x80422003UL // i.g Object*
#define MUIA_Window_RootObject   0x80422004UL // i.g Object* (a null one fails the window)
#define MUIA_Window_Open         0x80422005UL // isg BOOL
#define MUIA_Window_CloseRequest 0x80422006UL // ..g BOOL, set TRUE by every click of the close gadget
#define MUIA_Window_ActiveObject 0x80422007UL // isg Object*, the object with the input focus (null: none)
#define MUIA_Window_DefaultObject 0x80422008UL // isg Object*

#define MUIM_Window_SetCycleChain 0x80432001UL // (Object *first, ..., null): the Tab order

#define MUIV_Window_ActiveObject_None 0
#define MUIV_Window_ActiveObject_Next ((IPTR)-1)
#define MUIV_Window_ActiveObject_Prev ((IPTR)-2)

// ---- Group.mui
#define MUIA_Group_Child    0x80423001UL // i.. Object*, one tag per child (a null one fails the group)
#define MUIA_Group_Horiz    0x80423002UL // i.g BOOL
#define MUIA_Group_Columns  0x80423003UL // i.g LONG
#define MUIA_Group_Rows     0x80423004UL // i.g LONG
#define MUIA_Group_SameSize 0x80423005UL // i.g BOOL
#define Child MUIA_Group_Child

// ---- Text.mui
#define MUIA_Text_Contents 0x80424001UL // isg CONST_STRPTR, copied
#define MUIA_Text_PreParse 0x80424002UL // isg CONST_STRPTR, copied; "\033c" centres
#define MUIA_Text_HiChar   0x80424003UL // i.g char, underlined in the text

// ---- Menustrip.mui, Menu.mui, Menuitem.mui
#define MUIA_Menu_Title         0x80425001UL // i.g CONST_STRPTR
#define MUIA_Menuitem_Title     0x80425002UL // i.g CONST_STRPTR; NM_BARLABEL makes a separator bar
#define MUIA_Menuitem_Shortcut  0x80425003UL // i.g CONST_STRPTR, one character
#define MUIA_Menuitem_Trigger   0x80425004UL // ..g, set when the item is chosen
#define MUIA_Menuitem_Enabled   0x80425005UL // isg BOOL
#define MUIA_Family_Child       0x80425006UL // i.. Object*, one tag per menu or item (a null one fails the parent)
#define MUIA_Menuitem_Checkit   0x80425007UL // i.g BOOL, the item can carry a checkmark
#define MUIA_Menuitem_Checked   0x80425008UL // isg BOOL, the checkmark is on
#define MUIA_Menuitem_Toggle    0x80425009UL // i.g BOOL, choosing the item turns its checkmark on and off

// ---- Aboutmui.mui (a window)
#define MUIA_Aboutmui_Application 0x80426001UL // i.g Object*

// ---- methods every object understands
#define MUIM_Set        0x80430001UL // (attribute, value)
#define MUIM_Get        0x80430002UL // (attribute, IPTR *storage)
#define MUIM_Notify     0x80430003UL // (attribute, trigger value or MUIV_EveryTime, target, count, method, args...)
#define MUIM_KillNotify 0x80430004UL // (attribute): removes every notification on it
#define MUIM_CallHook   0x80430005UL // (struct Hook *, words...): the hook gets the object and a pointer to the words
#define MUIM_NoNotifySet 0x80430006UL // (attribute, value) without firing notifications
// (IPTR userData): the first object at or below this one (menu strips included)
// whose MUIA_UserData is userData, or null.
#define MUIM_FindUData  0x80430007UL

#define MUIV_EveryTime       0x49893131UL
#define MUIV_TriggerValue    0x49893132UL
#define MUIV_NotTriggerValue 0x49893133UL
#define MUIV_Notify_Self        ((IPTR)0x49893141UL)
#define MUIV_Notify_Window      ((IPTR)0x49893142UL)
#define MUIV_Notify_Application ((IPTR)0x49893143UL)

// ---- MUI_MakeObject types and flags
#define MUIO_Label 1          // (CONST_STRPTR label, ULONG flags)
#define MUIO_Button 2         // (CONST_STRPTR label): "_" marks the shortcut letter
#define MUIO_MenustripNM 3    // (const struct NewMenu *table, ULONG flags)
#define MUIO_Label_SingleFrame (1UL << 8)
#define MUIO_Label_DoubleFrame (1UL << 9)
#define MUIO_Label_LeftAligned (1UL << 10)
#define MUIO_Label_Centered    (1UL << 11)

// ---- menu tables (gadtools form)
#define NM_END 0
#define NM_TITLE 1
#define NM_ITEM 2
#define NM_SUB 3
#define NM_BARLABEL ((CONST_STRPTR)-1)
// nm_Flags of an item: it can carry a checkmark, choosing it toggles that, and it starts checked.
#define CHECKIT 0x0001
#define MENUTOGGLE 0x0008
#define CHECKED 0x0100

struct NewMenu {
    UBYTE nm_Type;
    CONST_STRPTR nm_Label;
    CONST_STRPTR nm_CommKey;
    UWORD nm_Flags;
    LONG nm_MutualExclude;
    APTR nm_UserData; // choosing the item makes the application return this as an identifier
};

// ---- muimaster.library
struct Object *MUI_NewObjectA(CONST_STRPTR className, const struct TagItem *tags);
template <class... A> struct Object *MUI_NewObject(CONST_STRPTR className, A... tags)
{
    IPTR list[] = {ToIptr(tags)..., TAG_DONE, 0};
    return MUI_NewObjectA(className, reinterpret_cast<const struct TagItem *>(list));
}
struct Object *MUI_MakeObjectA(LONG type, const IPTR *params);
template <class... A> struct Object *MUI_MakeObject(LONG type, A... params)
{
    IPTR list[] = {ToIptr(params)..., 0};
    return MUI_MakeObjectA(type, list);
}
// Disposes of an object and everything it owns (an application: the whole tree).
void MUI_DisposeObject(struct Object *object);
// Blocks until the requester is answered: 1..n-1 for the gadgets from the left, 0 for the last.
LONG MUI_RequestA(struct Object *app, struct Object *window, ULONG flags, CONST_STRPTR title,
                  CONST_STRPTR gadgets, CONST_STRPTR format, APTR params);

IPTR DoMethodA(struct Object *object, Msg message);
template <class... A> IPTR DoMethod(struct Object *object, IPTR method, A... args)
{
    IPTR message[] = {method, ToIptr(args)...};
    return DoMethodA(object, message);
}
