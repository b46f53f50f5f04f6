// The rows a list shows, for tests that compare them as text (list_rows.h).
#include <platform/list_rows.h>

#include <libraries/mui.h>
#include <mui/NList_mcc.h>
#include <platform/inspect.h>

#define LIST_ROW_SLOTS 64 // columns read of each row

std::vector<std::string> ListRows(struct Object *list)
{
    std::vector<std::string> rows;
    IPTR entries = 0;
    GetAttr(MUIA_NList_Entries, list, &entries);
    for (LONG position = MUIV_NList_Redraw_Title; position < (LONG)entries; position++) {
        if (position == -1)
            continue;
        CONST_STRPTR texts[LIST_ROW_SLOTS] = {};
        LONG columns = NList_DisplayRow(list, position, texts, LIST_ROW_SLOTS);
        std::string row;
        for (LONG i = 0; i < columns && i < LIST_ROW_SLOTS; i++)
            row += (i ? "|" : "") + std::string(texts[i] ? texts[i] : "(null)");
        rows.push_back(row);
    }
    return rows;
}
