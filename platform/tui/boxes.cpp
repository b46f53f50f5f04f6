// The view's own modal boxes, centred over the windows: the requester of
// MUI_RequestA (its text, ESC c centring, one gadget per "A|B|C", "*" the
// default, "_" a gadget's key letter; the answer 1, 2, ... from the left and
// 0 for the last, which Escape and the close gadget give too), and the
// toolkit's configuration window, which in a terminal has one setting:
// colours on or off. Save keeps it in ENVARC: and ENV:, Use in ENV:, as the
// application's "<base>.mui" set. Also the About-the-toolkit window's lines.
#include "tuiview.h"

#include <libraries/mui.h>
#include <platform/store.h>

#include <curl/curl.h>
#include <curses.h>

#include <algorithm>
#include <cstdlib>
#include <cwctype>

#ifndef TICKERLENS_VERSION
#define TICKERLENS_VERSION "0.1"
#endif

namespace platform::tui {

namespace {

const char ColoursKey[] = "terminal.colours";

std::vector<Gadget> ParseGadgets(CONST_STRPTR gadgets, int &chosen)
{
    std::vector<Gadget> out;
    std::wstring all = FromUtf8(gadgets && gadgets[0] ? gadgets : "OK");
    chosen = 0;
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(L'|', start);
        std::wstring name = all.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        Gadget gadget;
        if (!name.empty() && name[0] == L'*') {
            name.erase(0, 1);
            chosen = static_cast<int>(out.size());
        }
        size_t mark = name.find(L'_');
        if (mark != std::wstring::npos && mark + 1 < name.size()) {
            gadget.key = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(name[mark + 1])));
            name.erase(mark, 1);
        }
        gadget.label = name;
        out.push_back(gadget);
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    return out;
}

std::vector<std::wstring> Lines(const std::wstring &text)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        lines.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

// A box with `lines` above a row of gadgets, `chosen` drawn active.
Rect DrawBox(const std::wstring &title, const std::vector<std::wstring> &lines, int align,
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
        int x = r.x + 2 + (align == 1 ? std::max((r.w - 4 - lw) / 2, 0) : 0);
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
        if (gadgets[i].key) {
            size_t at = gadgets[i].label.find(gadgets[i].key);
            if (at == std::wstring::npos)
                at = gadgets[i].label.find(static_cast<wchar_t>(std::towupper(static_cast<wint_t>(gadgets[i].key))));
            if (at != std::wstring::npos)
                Put(y, x + 2 + static_cast<int>(at), 1, gadgets[i].label.substr(at, 1), look | A_UNDERLINE | A_BOLD);
        }
        gadgets[i].rect = {y, x, 1, gw};
    }
    return r;
}

// The answer of gadget i of n: 1, 2, ... from the left, 0 for the last.
LONG AnswerOf(int i, int n) { return i == n - 1 ? 0 : i + 1; }

// One pass of a box's keys: -2 goes on, -1 closes without a gadget, else a gadget's index.
int BoxKey(std::vector<Gadget> &gadgets, int &chosen, int key, bool function, const Rect &box)
{
    int n = static_cast<int>(gadgets.size());
    if (function) {
        if (key == KEY_LEFT || key == KEY_BTAB)
            chosen = (chosen + n - 1) % n;
        else if (key == KEY_RIGHT)
            chosen = (chosen + 1) % n;
        else if (key == KEY_ENTER)
            return chosen;
        else if (key == KEY_MOUSE) {
            MEVENT event;
            if (getmouse(&event) == OK && (event.bstate & BUTTON1_PRESSED)) {
                if (event.y == box.y && event.x >= box.x + 1 && event.x < box.x + 4)
                    return -1;
                for (int i = 0; i < n; ++i)
                    if (gadgets[i].rect.Contains(event.y, event.x))
                        return i;
            }
        }
        return -2;
    }
    if (key == '\t') {
        chosen = (chosen + 1) % n;
        return -2;
    }
    if (key == '\r' || key == '\n' || key == ' ')
        return chosen;
    if (key == 27)
        return -1;
    for (int i = 0; i < n; ++i)
        if (gadgets[i].key && std::towlower(static_cast<wint_t>(key)) == static_cast<wint_t>(gadgets[i].key))
            return i;
    return -2;
}

std::string SetName(const std::string &baseName) { return baseName + ".mui"; }

} // namespace

LONG RunRequester(TuiView &view, const std::wstring &title, CONST_STRPTR gadgetText, CONST_STRPTR text)
{
    int chosen = 0;
    std::vector<Gadget> gadgets = ParseGadgets(gadgetText, chosen);
    ParsedText parsed = ParseText(nullptr, text);
    std::vector<std::wstring> lines = Lines(parsed.text);
    int n = static_cast<int>(gadgets.size());
    for (;;) {
        view.Draw(false);
        Rect box = DrawBox(title, lines, parsed.align, gadgets, chosen);
        ShowScreen();
        int key = 0;
        bool function = false, alt = false;
        if (!ReadKey(-1, key, function, alt))
            return 0; // the terminal went away: as if closed
        int result = BoxKey(gadgets, chosen, key, function, box);
        if (result == -1)
            return 0;
        if (result >= 0)
            return AnswerOf(result, n);
    }
}

bool StoredColours(const std::string &baseName)
{
    std::map<std::string, std::string> values;
    if (!StoreLoad(SetName(baseName), StorePlace::Env, values))
        StoreLoad(SetName(baseName), StorePlace::EnvArc, values);
    auto found = values.find(ColoursKey);
    if (found != values.end())
        return found->second != "0";
    const char *none = std::getenv("NO_COLOR"); // the common wish for no colours
    return !(none && none[0]);
}

void RunConfigWindow(TuiView &view)
{
    bool colours = view.Colours();
    int chosen = 0; // 0: the check box, then Save, Use, Cancel
    std::vector<Gadget> gadgets = ParseGadgets("_Save|_Use|_Cancel", chosen);
    chosen = -1;
    std::wstring title = L"MUI - " + FromUtf8(view.baseName.c_str());
    for (;;) {
        std::vector<std::wstring> lines = {std::wstring(colours ? L"[x]" : L"[ ]") + L" Colours",
                                           L"", L"Space switches; Save keeps it, Use for this session"};
        view.Draw(false);
        int shown = chosen < 0 ? -1 : chosen;
        Rect box = DrawBox(title, lines, 0, gadgets, shown);
        if (chosen < 0)
            Put(box.y + 1, box.x + 2, 3, colours ? L"[x]" : L"[ ]", Style(Look::ButtonActive));
        ShowScreen();
        int key = 0;
        bool function = false, alt = false;
        if (!ReadKey(-1, key, function, alt))
            return;
        if (chosen < 0 && !function && (key == ' ' || key == '\r' || key == '\n')) {
            colours = !colours;
            continue;
        }
        if (!function && key == '\t') {
            chosen = chosen + 1 >= static_cast<int>(gadgets.size()) ? -1 : chosen + 1;
            continue;
        }
        if (function && key == KEY_BTAB) {
            chosen = chosen < 0 ? static_cast<int>(gadgets.size()) - 1 : chosen - 1;
            continue;
        }
        int keep = chosen < 0 ? 0 : chosen;
        int result = BoxKey(gadgets, keep, key, function, box);
        if (chosen >= 0)
            chosen = keep;
        if (result == -1 || result == 2)
            return;
        if (result == 0 || result == 1) {
            std::map<std::string, std::string> values = {{ColoursKey, colours ? "1" : "0"}};
            StoreSave(SetName(view.baseName), StorePlace::Env, values);
            if (result == 0)
                StoreSave(SetName(view.baseName), StorePlace::EnvArc, values);
            view.SetColours(colours);
            return;
        }
    }
}

std::vector<std::wstring> AboutLines(struct Object *aboutWindow)
{
    struct Object *app = reinterpret_cast<struct Object *>(Attr(aboutWindow, MUIA_Aboutmui_Application));
    std::wstring application = FromUtf8(TextAttr(app, MUIA_Application_Title));
    std::wstring version = FromUtf8(TextAttr(app, MUIA_Application_Version));
    if (version.rfind(L"$VER: ", 0) == 0)
        version.erase(0, 6);
    std::vector<std::wstring> lines = {FromUtf8("Tickerlens toolkit layer (terminal view) " TICKERLENS_VERSION), L""};
    if (!application.empty())
        lines.push_back(L"Showing: " + (version.empty() ? application : version));
    lines.push_back(FromUtf8(curses_version()));
    lines.push_back(FromUtf8(curl_version()));
    lines.push_back(L"");
    lines.push_back(L"Esc or Ctrl+W closes this window");
    return lines;
}

} // namespace platform::tui
