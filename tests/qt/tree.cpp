// Builds the test tree of tree.h and runs the fixture: every test gets fresh
// XDG folders (so nothing touches the real settings), opens muimaster.library
// (which brings up the Qt view through the registered factory), builds the
// tree, and disposes it and closes the library afterwards.
#include "tree.h"

#include <platform/testing.h>
#include <platform/view.h>
#include <proto/intuition.h>

#include "qtview.h"

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

// Gives the Qt tests a MUI application whose list stores no table: a row's texts are made up when
// the display hook asks for them. LoadTable puts bare numbers into the list, and they come back
// through GateEntry and Gate to DisplayHandler, which turns them into texts. SetTable sets the
// table's size and SetCellText replaces single cells. This state is shared by the whole file and
// reset by BuildTree, so own texts go in after BuildTree and before LoadTable. Button releases
// come back as numbers through NextId.
const char TreeTitle[] = "Tickerlens";

namespace {

LONG TableRows = 0;
LONG TableColumns = 0;
const LONG MaxColumns = 64;
char Cells[MaxColumns][32]; // one row's texts; the view copies them at once
char Titles[MaxColumns][32];
std::map<std::pair<LONG, LONG>, std::string> OwnTexts; // by row and column

// Null means the cell has no text of its own and the caller uses the generated one. The pointer
// reaches into the map's string, so it lasts until that cell is set again or BuildTree clears the
// map.
const char *OwnText(LONG row, LONG column)
{
    auto found = OwnTexts.find({row, column});
    return found == OwnTexts.end() ? nullptr : found->second.c_str();
}

// The hook's h_Entry holds the address of the GateEntry record rather than of a function. Gate is
// the function named in that record, and it passes the call on to h_SubEntry, here DisplayHandler.
IPTR Gate(struct Hook *hook, APTR object, APTR message)
{
    return hook->h_SubEntry(hook, object, message);
}
struct EmulLibEntry GateEntry = {TRAP_LIB, 0, Gate};

// The array is both input and output: its first element says which row is wanted, and the row's
// texts are then written over it from element 0 on.
IPTR DisplayHandler(struct Hook *, APTR object, APTR)
{
    auto **texts = static_cast<const char **>(object);
    // SetTable accepts any width, so it is cut to 64 here to keep j inside Cells and Titles.
    LONG columns = TableColumns < MaxColumns ? TableColumns : MaxColumns;
    // The title request is known by its address, not by its characters, so the list must be given
    // this very array as its title.
    if (texts[0] == TreeTitle) {
        for (LONG j = 0; j < columns; j++) {
            std::snprintf(Titles[j], sizeof Titles[j], "Title %ld", long(j));
            texts[j] = OwnText(0, j) ? OwnText(0, j) : Titles[j];
        }
        return 0;
    }
    // The entry is a number carried in a pointer, not an address to read from. It has to be taken
    // out before the loop, whose first step overwrites texts[0].
    LONG row = LONG(reinterpret_cast<IPTR>(texts[0])) - 1;
    for (LONG j = 0; j < columns; j++) {
        std::snprintf(Cells[j], sizeof Cells[j], "r%ldc%ld", long(row), long(j));
        texts[j] = OwnText(row, j) ? OwnText(row, j) : Cells[j];
    }
    return 0;
}
struct Hook DisplayHook = {{nullptr, nullptr}, reinterpret_cast<HOOKFUNC>(&GateEntry), DisplayHandler, nullptr};

const char SymbolsHelp[] = "Enter a stock symbol";

struct NewMenu Menu[] = {
    {NM_TITLE, "Project", nullptr, 0, 0, reinterpret_cast<APTR>(IPTR(ID_PROJECT))},
    {NM_ITEM, "Stock Exchange Help", "L", 0, 0, reinterpret_cast<APTR>(IPTR(ID_EXCHANGES))},
    {NM_ITEM, "Yahoo Tag Help", "P", 0, 0, reinterpret_cast<APTR>(IPTR(ID_TAGS))},
    {NM_ITEM, NM_BARLABEL, nullptr, 0, 0, nullptr},
    {NM_ITEM, "About...", "?", 0, 0, reinterpret_cast<APTR>(IPTR(ID_ABOUT))},
    {NM_ITEM, NM_BARLABEL, nullptr, 0, 0, nullptr},
    {NM_ITEM, "Quit", "Q", 0, 0, reinterpret_cast<APTR>(IPTR(ID_QUIT))},
    {NM_TITLE, "Settings", nullptr, 0, 0, reinterpret_cast<APTR>(IPTR(ID_SETTINGS_MENU))},
    {NM_ITEM, "Preferences...", nullptr, 0, 0, reinterpret_cast<APTR>(IPTR(ID_PREFS))},
    {NM_END, nullptr, nullptr, 0, 0, nullptr},
};

// A text object made to act as a button: RelVerify input mode makes it report press and release
// through MUIA_Pressed, which ReturnOnRelease relies on.
struct Object *KeyButton(CONST_STRPTR label, char key)
{
    return MUI_NewObject(MUIC_Text, MUIA_Frame, MUIV_Frame_Button, MUIA_Font, MUIV_Font_Button,
                         MUIA_Text_Contents, label, MUIA_Text_PreParse, "\033c", MUIA_Text_HiChar, key,
                         MUIA_ControlChar, key, MUIA_InputMode, MUIV_InputMode_RelVerify, MUIA_Background,
                         MUII_ButtonBack);
}

struct Object *Field()
{
    return MUI_NewObject(MUIC_BetterString, MUIA_Frame, MUIV_Frame_String, MUIA_CycleChain, TRUE);
}

struct Object *Label(CONST_STRPTR text)
{
    return MUI_MakeObject(MUIO_Label, text, MUIO_Label_DoubleFrame);
}

// The 2 counts the values after it, the method and its id. The application must exist already, as
// it is the notification's target.
void ReturnOnRelease(struct Object *button, struct Object *app, LONG id)
{
    DoMethod(button, MUIM_Notify, MUIA_Pressed, FALSE, app, 2, MUIM_Application_ReturnID, id);
}

std::string FreshHome()
{
    // mkdtemp writes the chosen name into this array, so it must be writable; the result is copied
    // into a string before the array goes away.
    char pattern[] = "/tmp/tickerlens-qt-test-XXXXXX";
    const char *made = mkdtemp(pattern);
    return made ? made : "/tmp";
}

} // namespace

void SetTable(LONG rows, LONG columns)
{
    TableRows = rows;
    TableColumns = columns;
}

void SetCellText(LONG row, LONG column, const std::string &text)
{
    OwnTexts[{row, column}] = text;
}

void LoadTable(const Tree &tree, LONG rows, LONG columns)
{
    char format[1024] = "";
    // Each column adds four characters, so 255 columns take 1020 plus the closing zero and fit in
    // 1024. Two columns give "BAR,BAR,".
    for (LONG j = 0; j < columns && j < 255; j++)
        std::snprintf(format + std::strlen(format), sizeof format - std::strlen(format), "BAR,");
    SetAttrs(tree.listview, MUIA_Disabled, TRUE);
    // With no columns the hook writes nothing if it is called during the clearing. The new size is
    // set before the format and the entries, so calls they cause see the new width.
    TableColumns = 0;
    DoMethod(tree.list, MUIM_NList_Clear);
    SetTable(rows, columns);
    SetAttrs(tree.list, MUIA_NList_Format, format);
    // Row 0 is the title and gets no entry. Row k goes in as k + 1, which DisplayHandler undoes:
    // three rows give entries 2 and 3, shown as rows 1 and 2.
    for (LONG k = 1; k < rows; k++)
        DoMethod(tree.list, MUIM_NList_InsertSingle, k + 1, MUIV_NList_Insert_Bottom);
    SetAttrs(tree.listview, MUIA_Disabled, FALSE);
}

std::string TestOutputDir()
{
    std::string dir = std::string(TICKERLENS_BINARY_DIR) + "/test-output";
    std::filesystem::create_directories(dir);
    return dir;
}

void QtTest::SetUp()
{
    home = FreshHome();
    // The environment must be in place before OpenLibrary, which brings up the view.
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home + "/runtime").c_str(), 1);
    std::filesystem::create_directories(home + "/runtime");
    // Qt expects the runtime folder to be open to its owner alone.
    std::filesystem::permissions(home + "/runtime", std::filesystem::perms::owner_all);
    Platform_Reset();
    muimaster = OpenLibrary("muimaster.library", 19);
    ASSERT_NE(muimaster, nullptr) << "the Qt view did not come up (QT_QPA_PLATFORM=offscreen?)";
    ASSERT_NE(platform::qt::CurrentQtView(), nullptr);
    BuildTree();
}

void QtTest::BuildTree()
{
    Tree &t = tree;
    std::snprintf(t.title, sizeof t.title, "%s", "Tickerlens - No file loaded");
    SetTable(0, 0);
    OwnTexts.clear();
    struct Object *strip = MUI_MakeObject(MUIO_MenustripNM, Menu, 0);
    t.symbolField = Field();
    t.tagField = Field();
    t.clearSymbols = KeyButton("Clear Symbol(s)", 's');
    t.clearTags = KeyButton("Clear Tag(s)", 't');
    t.getQuote = KeyButton("Get Quote!", 'g');
    t.symbolsRow = MUI_NewObject(MUIC_Group, MUIA_Group_Columns, 3, MUIA_ShortHelp, SymbolsHelp, Child,
                                 Label("Stock Symbol(s):"), Child, t.symbolField, Child, t.clearSymbols);
    struct Object *tagsRow = MUI_NewObject(MUIC_Group, MUIA_Group_Columns, 3, Child, Label("      Yahoo Tag(s):"),
                                           Child, t.tagField, Child, t.clearTags);
    t.list = MUI_NewObject(MUIC_NList, MUIA_NList_Title, TreeTitle, MUIA_NList_DisplayHook, &DisplayHook);
    t.listview = MUI_NewObject(MUIC_NListview, MUIA_Frame, MUIV_Frame_InputList, MUIA_Background, MUII_ListBack,
                               MUIA_NListview_NList, t.list);
    t.getQuoteGroup = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_CycleChain, TRUE, Child, t.getQuote);
    // Two equal blank labels flank the button group, and the same-size row keeps it in the middle.
    std::string spaces(55, ' ');
    struct Object *buttonRow = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_SameSize, TRUE, Child,
                                             Label(spaces.c_str()), Child, t.getQuoteGroup, Child,
                                             Label(spaces.c_str()));
    struct Object *root = MUI_NewObject(
        MUIC_Group, Child,
        MUI_NewObject(MUIC_Group, MUIA_Background, MUII_GroupBack, Child,
                      MUI_NewObject(MUIC_Group, Child, t.symbolsRow, Child, tagsRow), Child,
                      MUI_NewObject(MUIC_Group, Child, t.listview, Child, buttonRow)));
    t.mainWindow = MUI_NewObject(MUIC_Window, MUIA_Window_Title, t.title, MUIA_Window_ID, 0x4D41494EUL,
                                 MUIA_Window_Menustrip, strip, MUIA_Window_RootObject, root);

    // Unlike the main window's fields, these carry object ids, under which MUI saves and reloads
    // contents; they must differ from each other and stay the same between runs.
    t.defaultSymbolField = MUI_NewObject(MUIC_BetterString, MUIA_Frame, MUIV_Frame_String, MUIA_ObjectID, 1);
    t.defaultTagField = MUI_NewObject(MUIC_BetterString, MUIA_Frame, MUIV_Frame_String, MUIA_ObjectID, 2);
    t.save = MUI_MakeObject(MUIO_Button, "_Save");
    t.use = MUI_MakeObject(MUIO_Button, "_Use");
    t.cancel = MUI_MakeObject(MUIO_Button, "_Cancel");
    struct Object *settingsRoot = MUI_NewObject(
        MUIC_Group, Child,
        MUI_NewObject(MUIC_Group, MUIA_Group_Columns, 2, MUIA_Frame, MUIV_Frame_Group, Child,
                      Label("Stock Symbol(s):"), Child, t.defaultSymbolField, Child, Label("Yahoo Tag(s):"), Child,
                      t.defaultTagField),
        Child,
        MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_SameSize, TRUE, Child, t.save, Child, t.use,
                      Child, t.cancel));
    t.settingsWindow = MUI_NewObject(MUIC_Window, MUIA_Window_Title, "Settings", MUIA_Window_ID, 0x53544E47UL,
                                     MUIA_Window_RootObject, settingsRoot);
    // Both windows become the application's children, so disposing of the application frees them
    // too.
    t.app = MUI_NewObject(MUIC_Application, MUIA_Application_Title, "Tickerlens", MUIA_Application_Base,
                          "Tickerlens", MUIA_Application_Version, "$VER: Tickerlens-0.1", MUIA_Application_Window,
                          t.mainWindow, MUIA_Application_Window, t.settingsWindow);
    ASSERT_NE(t.app, nullptr);

    ReturnOnRelease(t.save, t.app, ID_SAVE);
    ReturnOnRelease(t.use, t.app, ID_USE);
    ReturnOnRelease(t.cancel, t.app, ID_CANCEL);
    ReturnOnRelease(t.clearSymbols, t.app, ID_CLEAR_SYMBOLS);
    ReturnOnRelease(t.clearTags, t.app, ID_CLEAR_TAGS);
    ReturnOnRelease(t.getQuote, t.app, ID_GET);
    // The settings window names its tab order in one call; the null pointer ends the list.
    DoMethod(t.settingsWindow, MUIM_Window_SetCycleChain, t.defaultSymbolField, t.defaultTagField, t.save, t.use,
             t.cancel, nullptr);
}

// Object pointers a test took from the earlier tree are dead afterwards, and the table and own
// texts are reset by BuildTree.
void QtTest::NextRun()
{
    SetAttrs(tree.mainWindow, MUIA_Window_Open, FALSE);
    MUI_DisposeObject(tree.app);
    tree = {};
    BuildTree();
    // A failed assertion inside BuildTree only leaves BuildTree, so it is checked again before
    // OpenMain uses the tree.
    ASSERT_NE(tree.app, nullptr);
    OpenMain();
}

void QtTest::TearDown()
{
    // TearDown also runs after SetUp has failed, so the tree and the library may each be absent.
    // Objects go first, while the library is still open.
    if (tree.app)
        MUI_DisposeObject(tree.app);
    tree = {};
    QApplication::processEvents();
    if (muimaster)
        CloseLibrary(muimaster);
    muimaster = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
}

LONG QtTest::NextId()
{
    ULONG received = 0;
    // The signal mask is not waited on, so the call returns at once. Going through SIPTR keeps the
    // sign of negative ids such as MUI's quit value, -1.
    return LONG(SIPTR(DoMethod(tree.app, MUIM_Application_NewInput, &received)));
}

void QtTest::Settle()
{
    if (auto *view = platform::qt::CurrentQtView())
        view->SyncLists();
    // Handling one round of events can post more, so several rounds follow the list update.
    for (int i = 0; i < 3; i++)
        QApplication::processEvents();
}

QWidget *QtTest::W(struct Object *object)
{
    return platform::qt::WidgetOf(object);
}

QWidget *QtTest::KeyTarget(struct Object *window)
{
    QWidget *widget = W(window);
    if (!widget)
        return nullptr;
    // A window remembers its focus widget even while it is not the active one, so this does not
    // depend on activation.
    QWidget *focus = widget->focusWidget();
    return focus ? focus : widget;
}

void QtTest::OpenMain()
{
    SetAttrs(tree.mainWindow, MUIA_Window_Open, TRUE);
    QWidget *window = MainWindowWidget();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    Settle();
}
