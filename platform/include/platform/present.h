// The presentation layer: the rules that the desktop view and the terminal
// view follow alike, written once below both (platform/src/present/). A view
// asks here what an object is (ViewKindOf), what a key does (RouteKey, from
// the one key map KeyMap), how a group lays out its children (PlanGroup, the
// form plan), and how the toolkit's texts read (ParseText, ParseGadgets,
// AboutOf); it then shows the answer in its own units and widgets. Only the
// views (platform/qt, platform/tui) and their tests include this header.
//
// Where a new rule goes: a key or an action is a row of the key map
// (keymap.cpp); a kind of object is a ViewKind (kinds.cpp) and a builder in
// each view's table; a layout rule belongs to the plan (plan.cpp); a rule for
// how one cell of a list is shown belongs to CellLook (list.cpp, cells.cpp); where a
// chart's parts go belongs to chart.cpp; how the configuration window keeps
// its settings belongs to settings.cpp.
#pragma once

#include <exec/types.h>
#include <platform/input.h>
#include <platform/kind.h>

#include <mui/Chart_mcc.h>

#include <map>
#include <string>
#include <vector>

namespace platform::present {

// ---- what a view shows for an object (kinds.cpp)
enum class ViewKind {
    Other,       // nothing of its own (the root class, a bare area)
    Application, // no widget; its windows are its children
    Window,
    About,       // the toolkit's own about window: its lines come from AboutOf
    Group,
    Label,       // a Text that takes no input
    Button,      // a Text with an input mode
    Field,
    List,
    Listview,    // the frame around a list
    Menustrip,
    Menu,
    MenuItem,
    Chart,       // a picture the program sets: each view paints it in its own medium
};
ViewKind ViewKindOf(struct Object *object);
// The list itself, or the list inside a listview; null for anything else.
struct Object *ListOf(struct Object *object);
// The object hides itself (MUIA_ShowMe is false).
bool Hidden(struct Object *object);
// A window shown as a dialog (a box over the main window in a terminal): any
// window but the application's first one that has no menu strip.
bool IsDialog(struct Object *window);
// The button that the focus on `object` works: the button itself, or the one
// button of a group around it (as the model's Return and Space take it); null for none.
struct Object *ButtonOf(struct Object *object);

// ---- menus (menus.cpp)
// A menu item that is a separator bar.
bool IsSeparator(struct Object *item);
// How an item's command key reads beside it ("Ctrl+L"); empty for none, and
// for one the view cannot send (`anyCharacter` false: a letter only).
std::string CommandKeyText(struct Object *item, bool anyCharacter = true);

// ---- the key map (keymap.cpp) and routing (route.cpp)
// What has the focus when a key comes: the focus sets of a row are these ORed.
enum Focus : unsigned {
    FocusNone = 1u,       // nothing in the window, or an object that takes no keys
    FocusField = 2u,      // a text field
    FocusList = 4u,       // a list (or its listview)
    FocusButton = 8u,     // a button, or a group standing for its one button
    FocusMenu = 16u,      // a menu of the bar is open (terminal; the desktop's menus are the toolkit's)
    FocusRequester = 32u, // a requester's gadgets
    FocusBusy = 64u,      // the application sleeps: a download runs
    FocusFind = 128u,     // the find line under a table (the view's own)
};
const unsigned FocusInWindow = FocusNone | FocusField | FocusList | FocusButton;
const unsigned FocusOutsideField = FocusNone | FocusList | FocusButton;

// What a key does. The view does the action the route names; the model's
// share (ToModel, CommandKey, CloseWindow) HandToModel does for it.
enum class Action {
    Native,         // no key of the layer's: the toolkit's own handling, if any
    Ignore,         // taken, and nothing happens
    ToModel,        // Input_Key: the model's rules (Tab order, Return, Escape, control characters)
    CommandKey,     // the menu item with that command key
    CloseWindow,    // the window's close gadget
    EditField,      // the field edits its text with the view's editor and reports it whole
    MoveInList,     // the list's cursor moves, a page being the rows on screen
    ScrollColumns,  // the list scrolls sideways by a column
    CopyRow,        // the active row goes to the clipboard, its cells tab-separated
    OpenMenu,       // a menu of the bar opens (KeyRoute::menu)
    MenuUp, MenuDown, MenuLeft, MenuRight, MenuChoose, MenuBack, MenuClose,
    GadgetPrevious, GadgetNext, GadgetChoose, GadgetCancel, GadgetByKey,
    ShowKeys,       // the view's list of its keys (KeyListFor)
    FindOpen,       // the find line opens under the table (KeyRoute::target: the list)
    FindEdit,       // the find line edits its text; the row found follows (FindRow, step 0)
    FindNext,       // the next row that holds the text (FindRow, step 1)
    FindPrevious,   // the row before (FindRow, step -1)
    FindClose,      // the find line closes; the row found stays active
};

// Key codes of a row beyond input.h's: a class of keys.
const LONG KeyAnyCharacter = -1; // a printable character, Space included
const LONG KeyAny = -2;          // any key
// In a row's qualifiers: Shift may be held or not; any qualifiers at all.
const ULONG QualAnyShift = 0x100;
const ULONG QualAny = 0x200;

// When a row holds beyond the focus and the key.
enum class When {
    Always,
    CommandKey, // the window's menu has an item with this command key
    Dialog,     // the window is a dialog and no object of it answers to the key
};

struct KeyBinding {
    unsigned focus;     // Focus values ORed
    LONG key;           // an INPUTKEY_ code, a character, KeyAnyCharacter or KeyAny
    ULONG qualifiers;   // INPUTQUAL_ values that must be held, with QualAnyShift
    When when;
    Action action;
    const char *keys;   // for the key list: how the keys read, or null to leave the row out
    const char *does;   // for the key list: what they do
};
// The one key map, in the order it is searched: the first row that holds wins.
const std::vector<KeyBinding> &KeyMap();

struct KeyRoute {
    Action action = Action::Native;
    Focus focus = FocusNone;
    struct Object *window = nullptr;
    struct Object *target = nullptr; // the field, the list, or the window the action is for
    LONG key = 0;
    ULONG qualifiers = 0;
    int menu = -1;                   // OpenMenu: which menu of the window's bar
    const KeyBinding *binding = nullptr;
};
// Routes a key (in the platform's codes) typed into `window`, by the focus that
// the input queued before it leaves; `menuOpen` while the view shows a menu.
// `findOpen` while the view's find line has the keys.
KeyRoute RouteKey(struct Object *window, LONG key, ULONG qualifiers, bool menuOpen = false, bool findOpen = false);
// Does the model's share of a route; false when the action is the view's.
bool HandToModel(const KeyRoute &route);

// The key list: the rows of the map that say what they do, one line each.
struct KeyHelp {
    unsigned focus;
    std::string keys, does;
};
std::vector<KeyHelp> KeyList();
// The key list a view shows for a window (F1): first every command key of the
// window's menu that the view can send (`anyCharacter` false: letters only, as
// a terminal sends Ctrl with a letter alone; focus 0), then KeyList's lines.
std::vector<KeyHelp> KeyListFor(struct Object *window, bool anyCharacter);
// The heading of a key list's lines of one focus ("In a text field").
const char *FocusHeading(unsigned focus);

// The list's cursor after a movement key, a page being `pageRows` entries;
// MUIV_NList_Active_Off for an empty list. With no active entry every key but
// End goes to the first one, as the model's own keys do.
LONG ListMove(struct Object *list, LONG key, LONG pageRows);
// The same from a cursor the view holds (`active`, negative for none) in `entries` entries.
LONG ListMoveFrom(LONG active, LONG entries, LONG key, LONG pageRows);
// The list a movement key outside a list goes to: the window's first one shown that takes input.
struct Object *FirstList(struct Object *window);

// ---- the form plan (plan.cpp): how a group places its children
enum class Arrange { Column, Row, Grid };
// What room an object takes beyond its own size.
struct Growth {
    bool x = false, y = false; // fields and lists grow; a group as its children do
    bool fillX = false;        // takes the width that nothing growing wants (buttons)
};
Growth GrowthOf(struct Object *object);
// The characters a text field shows at least: DialogFieldChars in a window
// without a menu strip (a dialog's field holds a whole default, seen at once),
// else none beyond the view's own least width.
const int DialogFieldChars = 40;
int FieldChars(struct Object *field);
struct PlanChild {
    struct Object *object = nullptr;
    int row = 0, column = 0; // its cell (a column group: rows; a row group: columns)
    LONG weight = 100;       // its share of the room left over (labels weigh 0)
    bool hidden = false;     // takes no room
    Growth growth;
};
struct GroupPlan {
    Arrange arrange = Arrange::Column;
    int rows = 0, columns = 0;
    bool sameSize = false;           // every child as large as the largest
    bool framed = false;
    std::vector<PlanChild> children; // every child in order
    std::vector<bool> growColumns;   // columns with a child that grows across
    std::vector<bool> growRows;      // rows with a child that grows down
    // The grids whose columns line up with this one's, itself among them: the
    // rows of one form. Empty when the group is no row of a form.
    std::vector<struct Object *> form;
};
GroupPlan PlanGroup(struct Object *group);
// The rows of the form a column group holds (its visible children, grids of
// as many columns each, at least two of them); empty when it holds none.
std::vector<struct Object *> FormRows(struct Object *group);

// ---- the toolkit's texts (text.cpp)
enum class Align { Left, Centre, Right };
// A Text's contents with its escape codes read: ESC l, c, r align; images and
// pens (ESC I[..], ESC P[..]) and looks (bold, italic) are taken out.
struct ParsedText {
    std::string text;              // UTF-8 as given, without the codes
    Align align = Align::Left;
    size_t key = std::string::npos; // byte offset of the highlighted character (hiChar), if any
};
ParsedText ParseText(CONST_STRPTR preParse, CONST_STRPTR contents, LONG hiChar = 0);
// The texts of a Text object, read from the model.
ParsedText TextOf(struct Object *text);

// A requester's gadgets, "A|*B|_C": "*" marks the default, "_" the key letter.
struct Gadget {
    std::string label;               // without "*" and "_"
    size_t key = std::string::npos;  // byte offset of the key letter in the label
    LONG keyCode = 0;                // that letter, lower case (0: none)
    LONG answer = 0;                 // what choosing it returns: 1..n-1 from the left, 0 the last
};
struct Gadgets {
    std::vector<Gadget> gadgets; // at least one ("OK" for none)
    int chosen = 0;              // the default one
};
Gadgets ParseGadgets(CONST_STRPTR text);
// The key's gadget for a requester route: its index, or -1.
int GadgetOfKey(const Gadgets &gadgets, LONG key);
// Routes a key in a requester (GadgetPrevious ... GadgetByKey, Ignore).
Action RouteRequesterKey(LONG key, ULONG qualifiers);
// The lines of a requester's text (trailing empty lines dropped).
std::vector<std::string> Lines(const std::string &text);

// The toolkit's about window: which application it shows and what the layer is built on.
struct About {
    std::string heading;            // "Tickerlens toolkit layer (<view>) <version>"
    std::vector<std::string> lines; // "Showing: ..." when an application is named, `builtOn`, libcurl's version
};
About AboutOf(struct Object *aboutWindow, const char *viewName, const std::vector<std::string> &builtOn);
// An application's version text without the "$VER: " that marks it.
std::string VersionText(CONST_STRPTR version);

// ---- lists (list.cpp)
// How the columns of a list are drawn, from its format.
struct ColumnLook {
    bool bar = false; // a bar after it
};
std::vector<ColumnLook> ColumnLooks(struct Object *list, LONG columns);
// How one cell is shown. The model's texts never change; a rule for showing
// a cell (its alignment, colour, weight) is decided here for both views,
// from the display hook's text while the view reads it (row -1: the title).
// Tidy cells (cells.cpp): the quotes around a whole cell go and a doubled
// quote inside shows once, the carriage return of a CRLF row end goes,
// <b>...</b> is bold; a number is right-aligned (and N/A in a column of
// numbers), a sign before a digit is a rise or a fall, shown green or red.
// The title row stands out (bold in both views; underlined in a terminal).
const size_t CellLookBytes = 2048; // of a cell's text: what its look reads, and paints
enum class Tone { None, Rise, Fall };
enum class Tint { None, Green, Red };
struct TextSpan {
    size_t start = 0, length = 0; // bytes of CellLook::text
};
struct CellLook {
    Align align = Align::Left;
    std::string text;           // what is painted and measured (UTF-8 where the cell is)
    bool cut = false;           // the cell goes on beyond CellLookBytes
    std::vector<TextSpan> bold; // stretches of text shown bold
    bool number = false;        // reads as a number
    Tone tone = Tone::None;     // what the sign says
    Tint tint = Tint::None;     // its colour, where the view has colours
    bool title = false;         // a cell of the title row
    bool changed = false;       // its text changed since the table before: it stands out (bold, reverse video)
    bool found = false;         // it holds the find line's text (SetFindText): marked as a match
};
// How titles stand out on light and dark themes alike: by weight, underline
// and reverse video, never by a fixed colour. A list's title row is bold
// (underlined too where a view draws it itself, as a terminal does, so it is
// not taken for the cursor's row in reverse); a window's title is bold in
// reverse video where the view draws it (a terminal's menu bar and boxes).
struct Emphasis {
    bool bold = false, underline = false, reverse = false;
};
const Emphasis ListTitleEmphasis = {true, true, false};
const Emphasis WindowTitleEmphasis = {true, false, true};

// The settings of the toolkit's configuration window for tables, kept with
// the view's other settings (the application's "<base>.mui" set); each view
// holds the one in force, as it holds its fonts or colours.
struct TableLook {
    bool tidy = true;       // "Table cells: tidy / as sent"
    bool swapTints = false; // a rise red and a fall green, as some markets show them
};
CellLook LookOfCell(struct Object *list, LONG row, LONG column, CONST_STRPTR text, const TableLook &look);
// The look in force for an application's base name (LoadViewSettings), else the defaults.
TableLook LoadTableLook(const std::string &baseName);
// The look in a view's settings set, and back; other keys stay as they are.
TableLook TableLookFrom(const std::map<std::string, std::string> &values);
void PutTableLook(std::map<std::string, std::string> &values, const TableLook &look);
// The labels of the two settings, as both configuration windows show them.
extern const char TableCellsLabel[];   // "Table cells:"
extern const char TidyChoice[];        // "tidy"
extern const char AsSentChoice[];      // "as sent"
extern const char SwapTintsLabel[];    // "Rises red, falls green"

// ---- the settings of the toolkit's configuration window (settings.cpp)
// Both views keep theirs in the application's "<base>.mui" set, each window
// its own keys (fonts, colours, the table's look) beside the other's.
// The set in force: the saved one (ENVARC:) with the session's (ENV:) over it, key by key.
std::map<std::string, std::string> LoadViewSettings(const std::string &baseName);
// The one way both windows save: their own keys into the session's set and,
// `permanent` (Save), the saved one, each keeping every other key it holds.
// A set that cannot be written is said on standard output and the status
// line, "Settings not saved: PATH: REASON", and false returns: the window
// stays open and applies nothing.
bool SaveViewSettings(const std::string &baseName, bool permanent, const std::map<std::string, std::string> &owned);

// The rule on one text, for a cell in a column of numbers or not.
CellLook LookOfText(CONST_STRPTR text, const TableLook &look, bool numberColumn);
// An optional sign, digits, an optional decimal part and an optional "%".
bool ReadsAsNumber(const std::string &text);
// A column of numbers: among its first rows, one number at least and no
// text but N/A or an empty cell.
bool NumberColumn(struct Object *list, LONG column);

// ---- a chart (chart.cpp): where its parts go, in the view's own units
// The plot is the rectangle inside the axes; bars spread evenly across it
// in their order (nights and weekends take no room), prices from the labels'
// bottom at its lower edge to their top at its upper one.
struct ChartPlot {
    double left = 0, top = 0, width = 0, height = 0;
};
double ChartBarX(const ChartPlot &plot, LONG bars, double bar); // bar may be a tick's fraction
double ChartPriceY(const ChartPlot &plot, const ChartLabels &labels, double price); // clamped to the plot
// The bar nearest to x; -1 without bars.
LONG ChartNearestBar(const ChartPlot &plot, LONG bars, double x);
// Where a row of labels goes (their centres and widths, in order): each is
// centred where it can be between left and right, and shown when it keeps
// `gap` from the last one shown.
struct PlacedLabel {
    bool shown = false;
    double start = 0;
};
std::vector<PlacedLabel> PlaceLabels(const std::vector<double> &centres, const std::vector<double> &widths, double gap,
                                     double left, double right);

// ---- finding a row (find.cpp): both views' find lines search alike
// TRUE when `cell` holds `text` (ASCII letters in either case; the double
// quotes that enclose a whole cell do not count). An empty text holds nowhere.
bool CellHolds(CONST_STRPTR cell, const std::string &text);
struct FindResult {
    LONG position = -1;   // the row found, or -1 for none
    bool wrapped = false; // found only after going round the end (or the start)
};
// The row of `list` that holds `text` in a cell: step 0 the first at or after
// `from`, 1 the first after it, -1 the last before it, going round the table's
// end once. From -1: from the top (step 0 and 1) or the bottom (-1).
FindResult FindRow(struct Object *list, const std::string &text, LONG from, int step);
// What the status line says after a find: "" when nothing needs saying.
std::string FindNote(const FindResult &result, const std::string &text, int step);
// The text a view's find line looks for in `list` ("" when it is closed): the
// matches in the rows shown are marked (CellLook::found).
void SetFindText(struct Object *list, const std::string &text);
// The cells of the list's entry at `position`, tab-separated, as both views copy a row.
std::string RowText(struct Object *list, LONG position);

} // namespace platform::present
