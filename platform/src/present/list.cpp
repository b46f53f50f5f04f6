// How a list is shown, beyond its texts: the columns' looks from its format
// (a "BAR" item draws a bar after its column), and the look of one cell
// (marked when the model's mark hook says its text changed).
// The model's cell texts never change here; a rule for how a cell is shown
// (its alignment, a colour, bold) is decided in LookOfCell for both views,
// which each paint the look in their own medium; the rules of one text are
// in cells.cpp.
#include <libraries/mui.h>
#include <mui/NList_mcc.h>
#include <platform/inspect.h>
#include <platform/present.h>

#include <cctype>

namespace platform::present {

std::vector<ColumnLook> ColumnLooks(struct Object *list, LONG columns)
{
    std::vector<ColumnLook> looks(static_cast<size_t>(columns > 0 ? columns : 0));
    IPTR value = 0;
    GetAttr(MUIA_NList_Format, list, &value);
    std::string format = value ? reinterpret_cast<CONST_STRPTR>(value) : "";
    size_t start = 0;
    for (size_t c = 0; c < looks.size() && start <= format.size(); ++c) {
        size_t end = format.find(',', start);
        std::string item = format.substr(start, end == std::string::npos ? end : end - start);
        for (char &ch : item)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        looks[c].bar = item.find("BAR") != std::string::npos;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return looks;
}

// find.cpp: the cell holds what the list's find line looks for.
bool CellFound(struct Object *list, CONST_STRPTR text);

// The title row reads tidy like the rest but keeps to the left and takes no
// tint: it names its column, and it stands out as a title.
CellLook LookOfCell(struct Object *list, LONG row, LONG column, CONST_STRPTR text, const TableLook &look)
{
    if (row < 0) {
        CellLook title = LookOfText(text, look, false);
        title.align = Align::Left;
        title.tint = Tint::None;
        title.title = true;
        return title;
    }
    // Only an N/A needs to know its column: the others read alone.
    CellLook cell = LookOfText(text, look, false);
    if (look.tidy && cell.text == "N/A" && NumberColumn(list, column))
        cell.align = Align::Right;
    cell.changed = NList_CellMarks(list, row, column) & MUIV_NList_Mark_Changed;
    cell.found = CellFound(list, text);
    return cell;
}

} // namespace platform::present
