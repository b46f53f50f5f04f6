// The table's objects as the main window holds them: QuoteList with the title
// row, both hooks and Escape as its control character, in QuoteListview,
// beside the hidden entry view. NewTableView makes them for the real tree
// (ui/tree.cpp); NewTableApplication (viewer.cpp) puts the same group alone
// into a window, for the tools, the tests and the benchmarks.
#include <table/table.h>
#include <table/internal.h>

#include <libraries/mui.h>
#include <mui/NList_mcc.h>
#include <state/state.h>

#define ESCAPE_KEY 27

struct Object *NewTableView(void)
{
    // Escape, as the list's control character, hides the entry view (ui/notify.cpp).
    QuoteList = MUI_NewObject(MUIC_NList,
                              MUIA_NList_Title, ProgramName,
                              MUIA_NList_CompareHook, &CompareRowsHook,
                              MUIA_NList_DisplayHook, &DisplayRowHook,
                              MUIA_NList_MarkHook, &MarkCellsHook,
                              MUIA_ControlChar, ESCAPE_KEY);
    QuoteListview = MUI_NewObject(MUIC_NListview,
                                  MUIA_Frame, MUIV_Frame_InputList,
                                  MUIA_Background, MUII_ListBack,
                                  MUIA_NListview_NList, QuoteList);
    // The entry view sits beside the table, hidden until the user asks for it.
    return MUI_NewObject(MUIC_Group,
                         MUIA_Group_Horiz, TRUE,
                         Child, QuoteListview,
                         Child, NewEntryListview());
}
