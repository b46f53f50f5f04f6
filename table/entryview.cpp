// The entry view: a second list beside the table that shows the active row one
// column per line (the title row's cell, then the row's cell). ShowEntry
// refills it whenever QuoteList's active entry moves, but only while the view
// is shown; ToggleEntryView and HideEntryView show and hide it. Entry values
// of EntryList are cell numbers + 1, since the list stores no null entry.
// Start at ShowEntry.
#include <table/table.h>
#include <table/internal.h>

#include <mui/NList_mcc.h>
#include <state/state.h>

#include <cstdlib>

struct Object *EntryList = nullptr;
static struct Object *EntryListview = nullptr;
static BOOL EntryViewVisible = FALSE;

LONG *EntryCells = nullptr;
static LONG EntryCellsCapacity = 0;

// One line of the entry list: slot 0 holds the entry value (cell number + 1).
static IPTR DisplayEntry(struct Hook *, APTR object, APTR)
{
    CONST_STRPTR *slots = static_cast<CONST_STRPTR *>(object);
    long long cell = static_cast<long long>(reinterpret_cast<IPTR>(slots[0])) - 1;
    const LONG columns = TableInfo.columns;
    if (columns <= 0 || cell < 0 || cell >= static_cast<long long>(IndexedRows) * columns) {
        // A line from a table that has since gone: nothing of it is left to read.
        slots[0] = EmptyText;
        slots[1] = EmptyText;
        return 0;
    }
    LONG row = static_cast<LONG>(cell / columns), column = static_cast<LONG>(cell % columns);
    slots[0] = TableInfo.titleRow > 0 ? CellText(TableInfo.titleRow - 1, column) : ProgramName;
    slots[1] = CellText(row, column);
    return 0;
}

static struct Hook EntryDisplayHook = {{nullptr, nullptr}, HOOK_GATE_ENTRY, DisplayEntry, nullptr};

struct Object *NewEntryListview(void)
{
    EntryList = MUI_NewObject(MUIC_NList, MUIA_NList_Format, "BAR,BAR,", MUIA_NList_DisplayHook, &EntryDisplayHook,
                              TAG_DONE);
    EntryListview = MUI_NewObject(MUIC_NListview, MUIA_Frame, MUIV_Frame_ReadList, MUIA_Background, MUII_ListBack,
                                  MUIA_NListview_NList, EntryList, MUIA_ShowMe, FALSE, TAG_DONE);
    if (EntryListview == nullptr)
        EntryList = nullptr; // the listview took its list with it
    EntryViewVisible = FALSE;
    return EntryListview;
}

BOOL ResizeEntryCells(LONG count)
{
    if (count <= EntryCellsCapacity && EntryCells != nullptr)
        return TRUE;
    LONG *grown = static_cast<LONG *>(malloc(count > 0 ? static_cast<size_t>(count) * sizeof(LONG) : sizeof(LONG)));
    if (grown == nullptr)
        return FALSE;
    free(EntryCells);
    EntryCells = grown;
    EntryCellsCapacity = count;
    return TRUE;
}

void ShowEntry(LONG position)
{
    if (!EntryViewVisible || EntryList == nullptr)
        return;
    // List position p is table row p + 1 while the list is in table order.
    // No active entry, or a row not (yet) in the index, leaves the view empty.
    const LONG columns = TableInfo.columns;
    long long row = static_cast<long long>(position) + 1;
    LONG count = 0;
    if (position >= 0 && row < IndexedRows && columns <= EntryCellsCapacity) {
        for (LONG j = 0; j < columns; ++j)
            EntryCells[j] = static_cast<LONG>(row * columns + j);
        count = columns;
    }
    SetAttrs(EntryList, MUIA_Disabled, TRUE, TAG_DONE);
    DoMethod(EntryList, MUIM_NList_Clear);
    for (LONG j = 0; j < count; ++j)
        DoMethod(EntryList, MUIM_NList_InsertSingle, static_cast<IPTR>(EntryCells[j]) + 1, MUIV_NList_Insert_Bottom);
    SetAttrs(EntryList, MUIA_Disabled, FALSE, TAG_DONE);
}

BOOL EntryViewShown(void) { return EntryViewVisible; }

void HideEntryView(void)
{
    if (!EntryViewVisible)
        return;
    EntryViewVisible = FALSE;
    SetAttrs(EntryListview, MUIA_ShowMe, FALSE, TAG_DONE);
}

// Showing fills the view at once from the row under QuoteList's cursor.
void ToggleEntryView(void)
{
    if (EntryViewVisible) {
        HideEntryView();
        return;
    }
    if (EntryListview == nullptr)
        return;
    EntryViewVisible = TRUE;
    SetAttrs(EntryListview, MUIA_ShowMe, TRUE, TAG_DONE);
    IPTR active = static_cast<IPTR>(MUIV_NList_Active_Off);
    if (QuoteList != nullptr)
        GetAttr(MUIA_NList_Active, QuoteList, &active);
    ShowEntry(static_cast<LONG>(active));
}
