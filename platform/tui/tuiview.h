// The terminal view's inside. The view keeps little of its own: the object
// tree is read from the model at every draw (inspect.h, GetAttr), and the
// rules it shares with the desktop view (what an object is, the key map, the
// form plan, the toolkit's texts) are the presentation layer's (present.h); a
// Peer holds only what a terminal adds: where an object was placed, a field's
// cursor and scroll, a list's first row on screen. Read tuiview.cpp first
// (the View calls and the wait loop), then layout.cpp, draw.cpp, list.cpp,
// keys.cpp. Only platform/tui and its tests include this header.
#pragma once

#include <platform/present.h>
#include <platform/view.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::tui {

struct Rect {
    int y = 0, x = 0, h = 0, w = 0;
    bool Contains(int py, int px) const { return py >= y && py < y + h && px >= x && px < x + w; }
};

struct Peer {
    struct Object *object = nullptr;
    present::ViewKind kind = present::ViewKind::Other;
    Rect rect;                       // where the last layout put it (empty: not on screen)
    bool box = false;                // windows: drawn as a centred box over the others
    // fields
    bool loaded = false;             // text taken from the model
    std::wstring text;
    size_t cursor = 0, scroll = 0;
    // lists
    LONG first = 0;                  // the entry shown in the first row
    LONG firstColumn = 0;            // columns scrolled off to the left
    int rowsShown = 1;               // entry rows the last draw had room for
    bool follow = true;              // bring the active entry into sight at the next draw
    LONG reportedFirst = 0;          // the first row the model was last told of (Input_ListScroll)
};

// One menu of the bar: its object and where its title sits on the top line.
struct MenuTitle {
    struct Object *menu;
    int x, w;
};

// One box of the open menu: its items, the chosen one, where it was drawn.
struct MenuLevel {
    std::vector<struct Object *> items;
    int item = -1;
    Rect box;
};

// The open menu: which one of the bar, and its box with those of the sub-menus opened from it.
struct MenuState {
    bool open = false;
    int menu = 0;
    std::vector<MenuLevel> levels;
    bool Holds(struct Object *object) const;
};

// The find line under a table, while it is open: it has the keys.
struct FindLine {
    bool open = false;
    struct Object *list = nullptr;
    std::wstring text;
    size_t cursor = 0;
};

// A gadget of a modal box of the view's own (requester, configuration window).
struct Gadget {
    std::wstring label;              // without "*" and "_"
    size_t key = std::wstring::npos; // where its key letter is in the label
    Rect rect;
};

class TuiView : public View {
public:
    TuiView();
    ~TuiView() override;

    void Created(struct Object *object) override;
    void Changed(struct Object *object, ULONG attribute, IPTR value) override;
    void ListChanged(struct Object *list, ListChange change, LONG position, LONG count) override;
    void Disposed(struct Object *object) override;
    ULONG Wait(ULONG mask) override;
    LONG Request(struct Object *app, struct Object *window, CONST_STRPTR title, CONST_STRPTR gadgets,
                 CONST_STRPTR text) override;
    void Beep() override;
    void OpenConfigWindow(struct Object *app) override;
    void ShowKeys(struct Object *window) override;

    // Reads and handles what the terminal sends for up to `timeoutMs` (-1: until
    // something arrives); returns after the first batch, true when it handled
    // a key or a line of output. Draws before waiting and after.
    bool Serve(int timeoutMs);
    // While the application sleeps: repaint, follow resizes, hand Escape and
    // Ctrl+W on to the model, drop every other key; never blocks.
    void Pump() override;
    // Lays the screen out and draws it into the screen's buffer; `show` puts it on the terminal.
    void Draw(bool show = true);

    Peer &PeerOf(struct Object *object);
    Peer *Find(struct Object *object);
    // The open windows, the active (top) one last.
    const std::vector<struct Object *> &Windows();
    struct Object *ActiveWindow();
    bool Colours() const { return colours; }
    void SetColours(bool on);
    // How tables show their cells (the configuration window's settings).
    const present::TableLook &TableLook() const { return tableLook; }
    void SetTableLook(const present::TableLook &look) { tableLook = look; }

    // keys.cpp: a key as ncurses reads it, routed through the key map; the route it took
    present::KeyRoute HandleKey(int key, bool function, bool alt);
    void HandleMouse();
    // menu.cpp
    void OpenMenu(int menu);
    void MenuAction(present::Action action); // the menu actions of the key map
    void MenuClick(int y, int x, bool release);
    void DrawMenuBar();
    void DrawMenu();
    std::vector<MenuTitle> &MenuTitles() { return titles; }
    // fields
    void TypeInto(Peer &field, const std::wstring &text, size_t cursor);
    void LoadField(Peer &field);

    // find.cpp: the find line's actions of the key map
    void FindAction(const present::KeyRoute &route);
    void CloseFind();
    // Ctrl+C: the active row to the terminal's clipboard (OSC 52)
    void CopyRow(struct Object *list);

    std::string baseName = "Application";
    struct Object *application = nullptr;
    MenuState menu;
    FindLine find;
    std::wstring note; // the view's own word on the status line (a copy, a find), until the next key

private:
    void SyncWindows();
    void LayOut();
    bool ReadOne(int timeoutMs);
    void HangUp();

    std::unordered_map<struct Object *, Peer> peers;
    std::vector<struct Object *> windows;
    std::vector<MenuTitle> titles;
    bool colours = true;
    present::TableLook tableLook;
};

TuiView *CurrentTuiView(); // null while another view is in use

// The screen: ncurses on the given streams (the real terminal, or a test's
// pseudo-terminal). Start takes the terminal over; End gives it back as it
// was. Both may run more than once; End without Start does nothing.
// With `catchConsole` the program's standard output is caught (below).
bool Terminal_Start(FILE *out, FILE *in, const char *type, bool catchConsole);
void Terminal_End();
// Starts again on the streams of the last start; false when there was none or it fails.
bool Terminal_Restart();
bool Terminal_Active();
// After the program was stopped from outside and continued (SIGSTOP, then
// SIGCONT: the shell has put its own modes back meanwhile), puts the view's
// modes back and has the next refresh paint the whole screen; true then.
bool Terminal_Continued();
int Terminal_InputFd();
// The program's standard output is caught while the screen is up, so that
// its lines cannot scribble over the screen; they are kept and go to the real
// standard output when the screen ends.
int Terminal_ConsoleFd(); // -1 when not caught
bool Terminal_DrainConsole(); // true when something was read

// An attribute of an object as the model keeps it (0 when it has none).
IPTR Attr(struct Object *object, ULONG attribute);
CONST_STRPTR TextAttr(struct Object *object, ULONG attribute);

// Texts: UTF-8 where the bytes form it, every other byte above 127 Latin-1
// (one character per byte); Decode reads at most `limit` bytes.
std::wstring Decode(const char *text, size_t limit);
std::wstring FromUtf8(const char *text);
std::string ToUtf8(const std::wstring &text);
// Cells the text takes on screen.
int TextWidth(const std::wstring &text);
// Where text must start for the character at `cursor` to be seen within
// `room` cells: the furthest back that the text up to it takes fewer cells.
size_t StartShowing(const std::wstring &text, size_t cursor, int room);
// Draws text at (y, x) within `width` cells with `attr`; returns the cells used.
int Put(int y, int x, int width, const std::wstring &text, unsigned attr);
void Fill(int y, int x, int width, unsigned attr);
void Frame(const Rect &rect, unsigned attr);
void Rule(int y, int x, int w, unsigned attr); // a separator across a frame

// Looks: what each part of the screen is drawn with, with colours or without.
enum class Look { Plain, MenuBar, MenuItem, MenuChosen, Title, Field, FieldActive, Button, ButtonActive,
                  ListTitle, ListRow, ListActive, ListRise, ListFall, Frame, FrameActive, Status, StatusError,
                  StatusBusy, Box, Chart };
unsigned Style(Look look);
void SetUpLooks(bool colours);

// layout.cpp: measures the object tree and places it in `rect`.
struct Size {
    int w = 0, h = 0;
    bool growX = false, growY = false;
    bool fillX = false; // takes the width that no growing sibling wants (buttons)
};
Size Measure(TuiView &view, struct Object *object);
void Place(TuiView &view, struct Object *object, const Rect &rect);
// Where a window goes: the main one fills the screen below the menu bar, the others (dialogs) are centred boxes.
Rect WindowRect(TuiView &view, struct Object *window, bool fullScreen);

// draw.cpp / list.cpp
void DrawWindow(TuiView &view, struct Object *window, bool fullScreen, bool active);
void DrawObject(TuiView &view, struct Object *object, struct Object *activeObject);
void DrawList(TuiView &view, Peer &peer, bool active);
void DrawStatusLine(TuiView &view);
// Where the terminal's cursor goes once the screen is drawn (a field's, the find line's).
void PlaceCursor(int y, int x);
// chart.cpp: a chart object in `rect`, its line in braille dots in a box, its labels in text.
void DrawChart(struct Object *chart, const Rect &rect);
// The list's entry under a screen row, or -1.
LONG ListRowAt(TuiView &view, Peer &peer, int y);

// keys.cpp: forgets a going object the pointer still holds.
void Keys_Forget(struct Object *object);
// keys.cpp: the platform's key code and qualifiers for a key as ncurses reads
// it; false for a key that is none of the platform's.
bool PlatformKey(int key, bool function, bool alt, LONG &code, ULONG &qualifiers);
// tuiview.cpp: the next key from the terminal within `timeoutMs` (-1: no limit);
// `function` for ncurses' key codes, `alt` for a key that came after Escape.
bool ReadKey(int timeoutMs, int &key, bool &function, bool &alt);
// Puts the drawn screen on the terminal, the cursor where the last draw wanted it.
void ShowScreen();

// boxes.cpp: the requester and the configuration window, each its own modal loop.
LONG RunRequester(TuiView &view, const std::wstring &title, CONST_STRPTR gadgets, CONST_STRPTR text);
void RunConfigWindow(TuiView &view);
bool StoredColours(const std::string &baseName);
std::vector<std::wstring> AboutLines(struct Object *aboutWindow);

// boxes.cpp: the list of the view's keys for a window, a modal box of its own, and its lines.
void RunKeyList(TuiView &view, struct Object *window);
std::vector<std::wstring> KeyListLines(struct Object *window, int width);
// Lines wider than `width` broken at their blanks into more lines (a box's text).
std::vector<std::wstring> WrapLines(const std::vector<std::wstring> &lines, int width);
// keys.cpp: a text's editing keys as a field and the find line have them;
// true when the text changed.
bool EditText(std::wstring &text, size_t &cursor, LONG key, ULONG qualifiers);
// terminal.cpp: bytes straight to the terminal (an escape sequence ncurses knows nothing of).
void Terminal_Send(const std::string &bytes);

// The view brought up on a test's streams (null when the screen cannot start).
TuiView *StartTuiView(FILE *out, FILE *in, const char *type);

} // namespace platform::tui
