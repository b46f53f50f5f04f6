// The view's own modal boxes, centred over the windows: the requester of
// MUI_RequestA (its text and gadgets as the presentation layer reads them,
// its keys as the key map routes them; Escape and the close gadget answer as
// the last gadget), and the toolkit's configuration window, which in a
// terminal has colours on or off and the table's settings (tidy cells or as
// sent, rises green or red). Save keeps them in ENVARC: and ENV:, Use in
// ENV:, as the application's "<base>.mui" set. Also the About-the-toolkit
// window's lines, and the list of the view's keys (F1).
#include "tuiview.h"

#include <libraries/mui.h>

#include <curses.h>

#include <algorithm>
#include <cstdlib>

namespace platform::tui {

namespace {

const char ColoursKey[] = "terminal.colours";

// The gadgets of the presentation layer's parse, in the terminal's characters.
std::vector<Gadget> GadgetsOf(const present::Gadgets &parsed)
{
    std::vector<Gadget> out;
    for (const present::Gadget &from : parsed.gadgets) {
        Gadget gadget;
        gadget.label = FromUtf8(from.label.c_str());
        if (from.key != std::string::npos)
            gadget.key = FromUtf8(from.label.substr(0, from.key).c_str()).size();
        out.push_back(gadget);
    }
    return out;
}

std::vector<std::wstring> WideLines(const std::string &text)
{
    std::vector<std::wstring> lines;
    for (const std::string &line : present::Lines(text))
        lines.push_back(FromUtf8(line.c_str()));
    return lines;
}

// A box with `lines` above a row of gadgets, `chosen` drawn active.
Rect DrawBox(const std::wstring &title, const std::vector<std::wstring> &lines, present::Align align,
             std::vector<Gadget> &gadgets, int chosen)
{
    int textWidth = 0, gadgetWidth = 0;
    for (const std::wstring &line : lines)
        textWidth = std::max(textWidth, TextWidth(line));
    for (const Gadget &g : gadgets)
        gadgetWidth += TextWidth(g.label) + 4 + 2;
    int w = std::min(std::max({textWidth + 4, gadgetWidth + 2, TextWidth(title) + 10, 30}), std::max(COLS - 2, 4));
    int h = std::min(static_cast<int>(lines.size()) + 4, std::max(LINES - 2, 4));
    Rect r = {std::max((LINES - h) / 2, 1), std::max((COLS - w) / 2, 0), h, w};
    for (int y = r.y; y < r.y + r.h; ++y)
        Fill(y, r.x, r.w, Style(Look::Box));
    Frame(r, Style(Look::FrameActive));
    std::wstring shownTitle = L" " + title + L" ";
    int tw = std::min(TextWidth(shownTitle), std::max(r.w - 8, 0));
    Put(r.y, r.x + (r.w - tw) / 2, tw, shownTitle, Style(Look::Title));
    Put(r.y, r.x + 1, 3, L"[x]", Style(Look::FrameActive));
    for (size_t i = 0; i < lines.size() && static_cast<int>(i) < r.h - 4; ++i) {
        int lw = TextWidth(lines[i]);
        int x = r.x + 2 + (align == present::Align::Centre ? std::max((r.w - 4 - lw) / 2, 0) : 0);
        Put(r.y + 1 + static_cast<int>(i), x, r.w - 4, lines[i], Style(Look::Plain));
    }
    // Gadgets spread over the bottom row, the first at the left, the last at the right.
    int y = r.y + r.h - 2;
    int n = static_cast<int>(gadgets.size());
    int room = r.w - 2;
    for (int i = 0; i < n; ++i) {
        std::wstring shown = L"[ " + gadgets[i].label + L" ]";
        int gw = TextWidth(shown);
        int x = n == 1 ? r.x + 1 + (room - gw) / 2
                       : r.x + 1 + (room - gw) * i / (n - 1);
        unsigned look = Style(i == chosen ? Look::ButtonActive : Look::Button);
        Put(y, x, gw, shown, look);
        size_t at = gadgets[i].key;
        if (at < gadgets[i].label.size())
            Put(y, x + 2 + TextWidth(gadgets[i].label.substr(0, at)), 1, gadgets[i].label.substr(at, 1),
                look | A_UNDERLINE | A_BOLD);
        gadgets[i].rect = {y, x, 1, gw};
    }
    return r;
}

// A click on a box: -1 on its close gadget, a gadget's index, or -2 for elsewhere.
int BoxClick(const std::vector<Gadget> &gadgets, const Rect &box)
{
    MEVENT event;
    if (getmouse(&event) != OK || !(event.bstate & BUTTON1_PRESSED))
        return -2;
    if (event.y == box.y && event.x >= box.x + 1 && event.x < box.x + 4)
        return -1;
    for (size_t i = 0; i < gadgets.size(); ++i)
        if (gadgets[i].rect.Contains(event.y, event.x))
            return static_cast<int>(i);
    return -2;
}

// One key of a box, routed by the key map: -2 goes on, -1 closes without a
// gadget, else a gadget's index.
int BoxKey(const present::Gadgets &parsed, const std::vector<Gadget> &gadgets, int &chosen, int key, bool function,
           bool alt, const Rect &box)
{
    int n = static_cast<int>(gadgets.size());
    if (function && key == KEY_MOUSE)
        return BoxClick(gadgets, box);
    LONG code = 0;
    ULONG qualifiers = 0;
    if (!PlatformKey(key, function, alt, code, qualifiers))
        return -2;
    switch (present::RouteRequesterKey(code, qualifiers)) {
    case present::Action::GadgetNext: chosen = (chosen + 1) % n; return -2;
    case present::Action::GadgetPrevious: chosen = (chosen + n - 1) % n; return -2;
    case present::Action::GadgetChoose: return chosen;
    case present::Action::GadgetCancel: return -1;
    case present::Action::GadgetByKey: {
        int named = present::GadgetOfKey(parsed, code);
        return named >= 0 ? named : -2;
    }
    default: return -2;
    }
}

} // namespace

LONG RunRequester(TuiView &view, const std::wstring &title, CONST_STRPTR gadgetText, CONST_STRPTR text)
{
    present::Gadgets parsedGadgets = present::ParseGadgets(gadgetText);
    std::vector<Gadget> gadgets = GadgetsOf(parsedGadgets);
    int chosen = parsedGadgets.chosen;
    present::ParsedText parsed = present::ParseText(nullptr, text);
    for (;;) {
        std::vector<std::wstring> lines = WrapLines(WideLines(parsed.text), std::max(COLS - 6, 1));
        view.Draw(false);
        Rect box = DrawBox(title, lines, parsed.align, gadgets, chosen);
        ShowScreen();
        int key = 0;
        bool function = false, alt = false;
        if (!ReadKey(-1, key, function, alt))
            return 0; // the terminal went away: as if closed
        int result = BoxKey(parsedGadgets, gadgets, chosen, key, function, alt, box);
        if (result == -1)
            return 0; // as the last gadget
        if (result >= 0)
            return parsedGadgets.gadgets[static_cast<size_t>(result)].answer;
    }
}

bool StoredColours(const std::string &baseName)
{
    std::map<std::string, std::string> values = present::LoadViewSettings(baseName);
    auto found = values.find(ColoursKey);
    if (found != values.end())
        return found->second != "0";
    const char *none = std::getenv("NO_COLOR"); // the common wish for no colours
    return !(none && none[0]);
}

namespace {

// The configuration window's settings: colours, then the table's two.
struct ConfigChoices {
    bool colours;
    present::TableLook table;
};
const int ConfigRows = 3;

std::wstring ConfigLine(const ConfigChoices &choices, int row)
{
    switch (row) {
    case 0: return std::wstring(choices.colours ? L"[x]" : L"[ ]") + L" Colours";
    case 1:
        return FromUtf8(present::TableCellsLabel) + L" < " +
               FromUtf8(choices.table.tidy ? present::TidyChoice : present::AsSentChoice) + L" >";
    default: return std::wstring(choices.table.swapTints ? L"[x]" : L"[ ]") + L" " + FromUtf8(present::SwapTintsLabel);
    }
}

void SwitchConfig(ConfigChoices &choices, int row)
{
    if (row == 0)
        choices.colours = !choices.colours;
    else if (row == 1)
        choices.table.tidy = !choices.table.tidy;
    else
        choices.table.swapTints = !choices.table.swapTints;
}

// False when the settings could not be written (the status line says why):
// nothing is applied and the box stays open.
bool KeepConfig(TuiView &view, const ConfigChoices &choices, bool permanent)
{
    std::map<std::string, std::string> values = {{ColoursKey, choices.colours ? "1" : "0"}};
    present::PutTableLook(values, choices.table);
    if (!present::SaveViewSettings(view.baseName, permanent, values))
        return false;
    view.SetColours(choices.colours);
    view.SetTableLook(choices.table);
    return true;
}

} // namespace

// Tab goes through the settings, then the gadgets; Return and Space switch a setting.
void RunConfigWindow(TuiView &view)
{
    ConfigChoices choices{view.Colours(), view.TableLook()};
    present::Gadgets parsed = present::ParseGadgets("_Save|_Use|_Cancel");
    std::vector<Gadget> gadgets = GadgetsOf(parsed);
    int count = static_cast<int>(gadgets.size());
    int chosen = -ConfigRows; // -ConfigRows..-1: a setting, then Save, Use, Cancel
    std::wstring title = L"MUI - " + FromUtf8(view.baseName.c_str());
    for (;;) {
        std::vector<std::wstring> lines;
        for (int row = 0; row < ConfigRows; ++row)
            lines.push_back(ConfigLine(choices, row));
        lines.push_back(L"");
        for (const std::wstring &line :
             WrapLines({L"Space switches; Save keeps it, Use for this session"}, std::max(COLS - 6, 1)))
            lines.push_back(line);
        view.Draw(false);
        Rect box = DrawBox(title, lines, present::Align::Left, gadgets, chosen);
        if (chosen < 0) {
            int row = chosen + ConfigRows;
            Put(box.y + 1 + row, box.x + 2, TextWidth(lines[row]), lines[row], Style(Look::ButtonActive));
        }
        ShowScreen();
        int key = 0;
        bool function = false, alt = false;
        if (!ReadKey(-1, key, function, alt))
            return;
        LONG code = 0;
        ULONG qualifiers = 0;
        present::Action action = PlatformKey(key, function, alt, code, qualifiers)
                                     ? present::RouteRequesterKey(code, qualifiers)
                                     : present::Action::Ignore;
        if (chosen < 0 && action == present::Action::GadgetChoose) {
            SwitchConfig(choices, chosen + ConfigRows);
            continue;
        }
        if (code == INPUTKEY_TAB && action == present::Action::GadgetNext) {
            chosen = chosen + 1 >= count ? -ConfigRows : chosen + 1;
            continue;
        }
        if (code == INPUTKEY_TAB && action == present::Action::GadgetPrevious) {
            chosen = chosen <= -ConfigRows ? count - 1 : chosen - 1;
            continue;
        }
        int keep = chosen < 0 ? 0 : chosen;
        int result = BoxKey(parsed, gadgets, keep, key, function, alt, box);
        if (chosen >= 0)
            chosen = keep;
        if (result == -1 || result == 2)
            return;
        if ((result == 0 || result == 1) && KeepConfig(view, choices, result == 0))
            return;
    }
}

// `start` and then `text`, broken at its blanks into lines at most `width`
// wide (a word wider than that alone on its line); lines after the first
// begin `indent` blanks in.
static void Wrap(std::vector<std::wstring> &lines, const std::wstring &start, const std::wstring &text, int width,
                 int indent)
{
    std::wstring line = start;
    int used = TextWidth(line);
    bool bare = true; // no word on the line yet
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find(L' ', at);
        std::wstring word = text.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
        at = end == std::wstring::npos ? text.size() : end + 1;
        if (word.empty())
            continue;
        int w = TextWidth(word);
        if (used + (bare ? 0 : 1) + w > width && (!bare || used > indent)) {
            lines.push_back(line);
            line = std::wstring(static_cast<size_t>(indent), L' ');
            used = indent;
            bare = true;
        }
        line += (bare ? L"" : L" ") + word;
        used += (bare ? 0 : 1) + w;
        bare = false;
    }
    lines.push_back(line);
}

std::vector<std::wstring> WrapLines(const std::vector<std::wstring> &lines, int width)
{
    std::vector<std::wstring> out;
    for (const std::wstring &line : lines)
        if (TextWidth(line) <= width)
            out.push_back(line);
        else
            Wrap(out, L"", line, width, 0);
    return out;
}

// The key list's lines, at most `width` wide: each focus's heading, then its
// keys in a column and what they do, a description too long for the line
// going on under where descriptions begin.
std::vector<std::wstring> KeyListLines(struct Object *window, int width)
{
    std::vector<present::KeyHelp> keys = present::KeyListFor(window, false);
    int keysWidth = 0;
    for (const present::KeyHelp &line : keys)
        keysWidth = std::max(keysWidth, TextWidth(FromUtf8(line.keys.c_str())));
    keysWidth = std::min(keysWidth, 28);
    // Too narrow for both columns: descriptions go on a little way in.
    int indent = width - (keysWidth + 4) >= 16 ? keysWidth + 4 : 4;
    std::vector<std::wstring> lines;
    const char *heading = nullptr;
    for (const present::KeyHelp &line : keys) {
        const char *now = present::FocusHeading(line.focus);
        if (!heading || std::string(heading) != now) {
            if (heading)
                lines.push_back(L"");
            lines.push_back(FromUtf8(now) + L":");
            heading = now;
        }
        std::wstring keysText = FromUtf8(line.keys.c_str());
        int pad = std::max(keysWidth - TextWidth(keysText), 0);
        Wrap(lines, L"  " + keysText + std::wstring(static_cast<size_t>(pad) + 2, L' '), FromUtf8(line.does.c_str()),
             width, indent);
    }
    return lines;
}

void RunKeyList(TuiView &view, struct Object *window)
{
    present::Gadgets parsed = present::ParseGadgets("*Close");
    std::vector<Gadget> gadgets = GadgetsOf(parsed);
    size_t top = 0;
    for (;;) {
        // The lines as wide as the widest box the screen has room for, so no text is cut.
        std::vector<std::wstring> all = KeyListLines(window, std::max(COLS - 6, 1));
        size_t room = static_cast<size_t>(std::max(LINES - 6, 1));
        top = std::min(top, all.size() > room ? all.size() - room : 0);
        std::vector<std::wstring> shown(all.begin() + static_cast<long>(top),
                                        all.begin() + static_cast<long>(std::min(all.size(), top + room)));
        view.Draw(false);
        int chosen = 0;
        Rect box = DrawBox(L"Keys", shown, present::Align::Left, gadgets, chosen);
        if (all.size() > room)
            Put(box.y + box.h - 1, box.x + 2, box.w - 4,
                L" " + std::to_wstring(top + 1) + L"-" + std::to_wstring(top + shown.size()) + L" of " +
                    std::to_wstring(all.size()) + L" ",
                Style(Look::FrameActive));
        ShowScreen();
        int key = 0;
        bool function = false, alt = false;
        if (!ReadKey(-1, key, function, alt))
            return;
        LONG code = 0;
        ULONG qualifiers = 0;
        if (function && key == KEY_MOUSE) {
            if (BoxClick(gadgets, box) != -2)
                return;
            continue;
        }
        if (!PlatformKey(key, function, alt, code, qualifiers))
            continue;
        size_t page = room > 1 ? room - 1 : 1;
        switch (present::RouteRequesterKey(code, qualifiers)) {
        case present::Action::MoveInList:
            if (code == INPUTKEY_UP || code == INPUTKEY_PAGEUP)
                top -= std::min(top, code == INPUTKEY_UP ? size_t(1) : page);
            else
                top += code == INPUTKEY_DOWN ? 1 : page;
            break;
        case present::Action::GadgetChoose:
        case present::Action::GadgetCancel: return;
        default:
            if ((qualifiers & INPUTQUAL_COMMAND) && code == 'w')
                return; // Ctrl+W closes it as it closes a window
            break;
        }
    }
}

std::vector<std::wstring> AboutLines(struct Object *aboutWindow)
{
    present::About about = present::AboutOf(aboutWindow, "terminal view", {curses_version()});
    std::vector<std::wstring> lines = {FromUtf8(about.heading.c_str()), L""};
    for (const std::string &line : about.lines)
        lines.push_back(FromUtf8(line.c_str()));
    lines.push_back(L"");
    lines.push_back(L"Esc or Ctrl+W closes this window");
    return WrapLines(lines, std::max(COLS - 6, 1)); // as wide as the widest box there is room for
}

} // namespace platform::tui
