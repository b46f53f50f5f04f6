// The find line under a table and the row copied to the terminal's
// clipboard: what the key map's find actions do in a terminal. The line
// edits like a field; each change, Return and F3 (Shift: backwards) move the
// list's cursor to the row the presentation layer finds, and what needs
// saying (no row holds it, found again from the top) goes on the status
// line. Ctrl+C sends the active row, its cells tab-separated as the desktop
// copies them, to the terminal in an OSC 52 sequence, which terminals (and
// tmux) put on their clipboard.
#include "tuiview.h"

#include <mui/NList_mcc.h>
#include <platform/input.h>

namespace platform::tui {

namespace {

std::string Base64(const std::string &bytes)
{
    static const char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        unsigned long group = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            group |= static_cast<unsigned char>(bytes[i + 2]);
        out += Digits[(group >> 18) & 63];
        out += Digits[(group >> 12) & 63];
        out += i + 1 < bytes.size() ? Digits[(group >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? Digits[group & 63] : '=';
    }
    return out;
}

LONG ActiveOf(struct Object *list) { return static_cast<LONG>(static_cast<SIPTR>(Attr(list, MUIA_NList_Active))); }

// Moves the list's cursor to what the find line's text names, from the active row on.
void Seek(TuiView &view, int step)
{
    std::string text = ToUtf8(view.find.text);
    present::SetFindText(view.find.list, text);
    present::FindResult result = present::FindRow(view.find.list, text, ActiveOf(view.find.list), step);
    if (result.position >= 0) {
        view.PeerOf(view.find.list).follow = true; // the row found comes into sight
        Input_ListActivate(view.find.list, result.position);
    }
    view.note = FromUtf8(present::FindNote(result, text, step).c_str());
}

} // namespace

void TuiView::FindAction(const present::KeyRoute &route)
{
    switch (route.action) {
    case present::Action::FindOpen:
        find = FindLine();
        find.open = true;
        find.list = route.target;
        break;
    case present::Action::FindEdit:
        if (EditText(find.text, find.cursor, route.key, route.qualifiers))
            Seek(*this, 0);
        break;
    case present::Action::FindNext: Seek(*this, 1); break;
    case present::Action::FindPrevious: Seek(*this, -1); break;
    case present::Action::FindClose: CloseFind(); break;
    default: break;
    }
}

void TuiView::CloseFind()
{
    if (find.list)
        present::SetFindText(find.list, "");
    find = FindLine();
}

void TuiView::CopyRow(struct Object *list)
{
    LONG active = ActiveOf(list);
    if (active < 0) {
        note = L"No row to copy: choose one first";
        return;
    }
    std::string row = present::RowText(list, active);
    Terminal_Send("\033]52;c;" + Base64(row) + "\033\\");
    note = L"Row " + std::to_wstring(active + 1) + L" copied to the terminal's clipboard";
}

} // namespace platform::tui
