// The shared table of keys (key_cases.h) against the desktop view's native
// key entry: each key as a Qt key event, on the program's own windows, takes
// the route the table names and the model answers the same; and keys typed
// in a row, before the program has taken any of them (a loaded machine), each
// go where the keys before them put the focus.
#include "fixture.h"

#include "key_cases.h"
#include "qtview.h"
#include "widgets.h"

#include <table/table.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>
#include <QHeaderView>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <fstream>
#include <memory>

#include <unistd.h>

namespace {

using keycases::KeyCase;

// The key as Qt reports it.
std::unique_ptr<QKeyEvent> QtKey(LONG code, ULONG qualifiers)
{
    Qt::KeyboardModifiers modifiers;
    if (qualifiers & INPUTQUAL_SHIFT)
        modifiers |= Qt::ShiftModifier;
    if (qualifiers & INPUTQUAL_COMMAND)
        modifiers |= Qt::ControlModifier;
    if (qualifiers & INPUTQUAL_ALT)
        modifiers |= Qt::AltModifier;
    struct {
        LONG code;
        ULONG shift;
        int key;
    } const keys[] = {
        {INPUTKEY_TAB, INPUTQUAL_SHIFT, Qt::Key_Backtab}, {INPUTKEY_TAB, 0, Qt::Key_Tab},
        {INPUTKEY_RETURN, 0, Qt::Key_Return},             {INPUTKEY_ESCAPE, 0, Qt::Key_Escape},
        {INPUTKEY_UP, 0, Qt::Key_Up},                     {INPUTKEY_DOWN, 0, Qt::Key_Down},
        {INPUTKEY_PAGEDOWN, 0, Qt::Key_PageDown},         {INPUTKEY_LEFT, 0, Qt::Key_Left},
        {INPUTKEY_F(10), 0, Qt::Key_F10},                 {INPUTKEY_F(3), 0, Qt::Key_F3},
        {INPUTKEY_F(3), INPUTQUAL_SHIFT, Qt::Key_F3},     {INPUTKEY_F(1), 0, Qt::Key_F1},
        {INPUTKEY_PAGEUP, 0, Qt::Key_PageUp},             {INPUTKEY_HOME, 0, Qt::Key_Home},
        {INPUTKEY_END, 0, Qt::Key_End},
    };
    for (const auto &known : keys)
        if (known.code == code && known.shift == (qualifiers & INPUTQUAL_SHIFT))
            return std::make_unique<QKeyEvent>(QEvent::KeyPress, known.key, modifiers);
    LONG upper = code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code;
    QString text = (qualifiers & INPUTQUAL_COMMAND) ? QString() : QString(QChar(char16_t(code)));
    return std::make_unique<QKeyEvent>(QEvent::KeyPress, int(upper), modifiers, text);
}

class QtKeyEntry : public QtTest {
protected:
    void SetUp() override
    {
        QtTest::SetUp();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(W(MainWindow)));
        Settle();
    }
    // A key through the view's own entry, as Qt delivers it: to the focused
    // widget, first to the key router, then, unless it took the key, to the widget.
    platform::present::KeyRoute Press(struct Object *window, LONG code, ULONG qualifiers)
    {
        QWidget *receiver = KeyTarget(window);
        std::unique_ptr<QKeyEvent> event = QtKey(code, qualifiers);
        platform::present::KeyRoute route;
        if (!platform::qt::HandleKey(receiver, event.get(), route))
            QApplication::sendEvent(receiver, event.get());
        return route;
    }
    std::vector<LONG> Ids()
    {
        std::vector<LONG> ids;
        for (LONG id; (id = NextId()) != 0;)
            ids.push_back(id);
        return ids;
    }
};

class QtKeys : public QtKeyEntry, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(QtKeys, TakesTheRouteOfTheKeyMap)
{
    const KeyCase &c = GetParam();
    if (c.window == keycases::Window::Settings) {
        SetAttrs(SettingsWindow, MUIA_Window_Open, TRUE);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(W(SettingsWindow)));
    }
    SetAttrs(keycases::WindowObject(c.window), MUIA_Window_ActiveObject, keycases::FocusObject(c.focus));
    Settle();
    if (c.focus == keycases::Focus::FindLine) {
        ASSERT_EQ(Press(MainWindow, 'f', INPUTQUAL_COMMAND).action, platform::present::Action::FindOpen);
        Settle();
    }
    platform::present::KeyRoute route = Press(keycases::WindowObject(c.window), c.key, c.qualifiers);
    EXPECT_EQ(route.action, c.action) << c.name;
    EXPECT_EQ(Ids(), c.id ? std::vector<LONG>{c.id} : std::vector<LONG>{}) << c.name;
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close(); // a menu the key opened
}

INSTANTIATE_TEST_SUITE_P(Keys, QtKeys, ::testing::ValuesIn(keycases::Cases),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

class QtCursor : public QtKeyEntry, public ::testing::WithParamInterface<keycases::CursorCase> {};

TEST_P(QtCursor, MovesAsTheModelSays)
{
    const keycases::CursorCase &c = GetParam();
    LoadTable(keycases::CursorRows + 1, 3);
    if (c.active != MUIV_NList_Active_Off)
        SetAttrs(QuoteList, MUIA_NList_Active, c.active);
    SetAttrs(MainWindow, MUIA_Window_ActiveObject, keycases::FocusObject(c.focus));
    Settle();
    for (LONG key : c.keys) {
        Press(MainWindow, key, 0);
        Ids();
        Settle();
    }
    IPTR active = 0;
    GetAttr(MUIA_NList_Active, QuoteList, &active);
    EXPECT_EQ(LONG(SIPTR(active)), c.after) << c.name;
    EXPECT_EQ(static_cast<QAbstractItemView *>(W(QuoteList))->currentIndex().row(), c.after) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Keys, QtCursor, ::testing::ValuesIn(keycases::CursorCases),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(QtKeyEntry, KeysTypedInARowFollowTheFocusTheKeysBeforeThemLeft)
{
    for (LONG key : {LONG(INPUTKEY_TAB), LONG('g'), LONG('o'), LONG(INPUTKEY_TAB), LONG('s'), LONG(INPUTKEY_TAB),
                     LONG('g')})
        Press(MainWindow, key, 0); // the program takes none of them in between
    EXPECT_EQ(Ids(), std::vector<LONG>{CMD_GET_QUOTE}) << "the last g on the button, not in a field";
    IPTR symbols = 0, tags = 0;
    GetAttr(MUIA_String_Contents, SymbolField, &symbols);
    GetAttr(MUIA_String_Contents, TagField, &tags);
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(symbols), "go");
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(tags), "s");
    Settle();
    EXPECT_EQ(dynamic_cast<QLineEdit *>(W(SymbolField))->text(), QStringLiteral("go"));
    EXPECT_EQ(W(MainWindow)->focusWidget(), W(Platform_Parent(GetQuoteButton)));
}

// F1 (and Project > Keys...) lists the keys in a dialog over the window: the
// menu's command keys one by one, then the key map's, each line whole; Escape
// closes it.
TEST_F(QtKeyEntry, F1ListsTheKeysOfTheMapAndTheMenu)
{
    QStringList shown;
    bool closed = false;
    QTimer::singleShot(0, [&] {
        QWidget *dialog = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QStringLiteral("keyList") && top->isVisible())
                dialog = top;
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Keys"));
        auto *keys = dialog->findChild<QTreeWidget *>();
        ASSERT_NE(keys, nullptr);
        for (QTreeWidgetItemIterator at(keys); *at; ++at)
            shown << (*at)->text(0) + QLatin1Char('|') + (*at)->text(1);
        // Every line reads whole, without scrolling sideways, as far as the screen has room.
        auto *view = static_cast<QAbstractItemView *>(keys);
        int room = dialog->screen()->availableGeometry().width() - (dialog->width() - keys->viewport()->width());
        EXPECT_GE(keys->columnWidth(0), view->sizeHintForColumn(0));
        EXPECT_GE(keys->columnWidth(1), std::min(view->sizeHintForColumn(1), room - keys->columnWidth(0)));
        EXPECT_LE(keys->header()->length(), keys->viewport()->width());
        QTest::keyClick(dialog, Qt::Key_Escape);
        closed = true;
    });
    EXPECT_EQ(Press(MainWindow, INPUTKEY_F(1), 0).action, platform::present::Action::ShowKeys);
    EXPECT_TRUE(closed);
    for (const char *wanted : {"Menu items|", "Ctrl+L|Stock Exchange Help", "Ctrl+?|About...",
                               "Ctrl+R|Refresh Automatically", "F1|lists the keys", "In the find line|"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(wanted))) << wanted << "\n"
                                                              << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Ids(), std::vector<LONG>{});
}

// A new table while the find line is open (an automatic refresh) leaves the
// line open with its text and the keys: a letter typed next goes on finding,
// never to a button ("s" would empty the symbols, "g" fetch again).
TEST_F(QtKeyEntry, FindLineStaysOpenAcrossANewTable)
{
    const std::string path = home + "/refresh.csv";
    auto write = [&](const char *price) {
        std::ofstream(path, std::ios::binary) << "Symbol,Name,Last\nGOOG,Alphabet," << price << "\nCSCO,Cisco,1\n";
    };
    write("16.34");
    ShowTable(path.c_str());
    Settle();
    SetAttrs(MainWindow, MUIA_Window_ActiveObject, QuoteList);
    Settle();
    Press(MainWindow, 'f', INPUTQUAL_COMMAND);
    for (char c : std::string("cis"))
        Press(MainWindow, c, 0);
    Settle();
    auto *find = W(MainWindow)->findChild<QLineEdit *>(QStringLiteral("findLine"));
    ASSERT_NE(find, nullptr);
    ASSERT_EQ(find->text(), QStringLiteral("cis"));
    write("16.40");
    SetAttrs(App, MUIA_Application_Sleep, TRUE); // as a download holds the program
    ShowTable(path.c_str());
    SetAttrs(App, MUIA_Application_Sleep, FALSE);
    Settle();
    EXPECT_TRUE(find->isVisible());
    EXPECT_TRUE(find->hasFocus());
    Press(MainWindow, 'c', 0);
    Settle();
    EXPECT_EQ(find->text(), QStringLiteral("cisc"));
    EXPECT_EQ(Ids(), std::vector<LONG>{}) << "no letter reached a button";
}

// Ctrl+F opens the find line under the table and gives it the keys: what is
// typed makes the row that holds it active, Return goes on (round the end,
// said on the status line), Escape closes it and the row stays.
TEST_F(QtKeyEntry, FindLineFindsRowsAsTheUserTypes)
{
    char path[] = "/tmp/tickerlens-find-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const char table[] = "Symbol,Name\nGOOG,Alphabet\nCSCO,Cisco\nGOOG.F,Alphabet Frankfurt\n";
    ASSERT_EQ(write(fd, table, sizeof table - 1), ssize_t(sizeof table - 1));
    close(fd);
    ShowTable(path);
    unlink(path);
    Settle();
    auto active = [] { return LONG(SIPTR(platform::qt::Attr(QuoteList, MUIA_NList_Active))); };
    SetAttrs(MainWindow, MUIA_Window_ActiveObject, QuoteList);
    Settle();
    Press(MainWindow, 'f', INPUTQUAL_COMMAND);
    Settle();
    auto *find = W(MainWindow)->findChild<QLineEdit *>(QStringLiteral("findLine"));
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->isVisible());
    EXPECT_TRUE(find->hasFocus());
    for (char c : std::string("alpha"))
        Press(MainWindow, c, 0);
    Settle();
    EXPECT_EQ(find->text(), QStringLiteral("alpha"));
    EXPECT_EQ(Ids(), std::vector<LONG>{}) << "no letter reached a button";
    EXPECT_EQ(active(), 0);
    auto *listView = dynamic_cast<platform::qt::ListView *>(W(QuoteList));
    ASSERT_NE(listView, nullptr);
    EXPECT_TRUE(listView->Model()->Cell(0, 1).look.found) << "the match is marked";
    EXPECT_FALSE(listView->Model()->Cell(1, 1).look.found);
    Press(MainWindow, INPUTKEY_RETURN, 0);
    Ids();
    EXPECT_EQ(active(), 2);
    Press(MainWindow, INPUTKEY_RETURN, 0);
    Ids();
    EXPECT_EQ(active(), 0);
    auto *window = dynamic_cast<QMainWindow *>(W(MainWindow));
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("Found from the top again"));
    Press(MainWindow, INPUTKEY_F(3), INPUTQUAL_SHIFT);
    Ids();
    EXPECT_EQ(active(), 2);
    Press(MainWindow, INPUTKEY_ESCAPE, 0);
    Settle();
    EXPECT_FALSE(find->isVisible());
    EXPECT_FALSE(listView->Model()->Cell(0, 1).look.found) << "closed: nothing marked";
    EXPECT_EQ(Ids(), std::vector<LONG>{});
    EXPECT_EQ(active(), 2) << "the row found stays active";
    IPTR symbols = 0;
    GetAttr(MUIA_String_Contents, SymbolField, &symbols);
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(symbols), "");
}

// Return and F3 typed ahead of the program each go on from the row the one
// before them found, as the list's cursor keys do.
TEST_F(QtKeyEntry, FindStepsTypedAheadEachGoOn)
{
    for (LONG row = 1; row <= 4; ++row)
        SetCellText(row, 0, row == 2 ? "CSCO" : "GOOG" + std::to_string(row));
    LoadTable(5, 2);
    SetAttrs(MainWindow, MUIA_Window_ActiveObject, QuoteList);
    Settle();
    Press(MainWindow, 'f', INPUTQUAL_COMMAND);
    Settle();
    for (char c : std::string("goog"))
        Press(MainWindow, c, 0);
    Ids();
    Settle();
    auto active = [] { return LONG(SIPTR(platform::qt::Attr(QuoteList, MUIA_NList_Active))); };
    ASSERT_EQ(active(), 0);
    Press(MainWindow, INPUTKEY_RETURN, 0);
    Press(MainWindow, INPUTKEY_F(3), 0); // the program takes neither in between
    Ids();
    EXPECT_EQ(active(), 3);
    Press(MainWindow, INPUTKEY_F(3), INPUTQUAL_SHIFT);
    Press(MainWindow, INPUTKEY_F(3), INPUTQUAL_SHIFT);
    Ids();
    EXPECT_EQ(active(), 0);
}

// A key in a window without a status line leaves it without one: the
// view's notes and the console line live in the main window.
TEST_F(QtKeyEntry, KeysInADialogAddNoStatusLineToIt)
{
    SetAttrs(SettingsWindow, MUIA_Window_Open, TRUE);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W(SettingsWindow)));
    Settle();
    QSize before = W(SettingsWindow)->size();
    for (LONG key : {LONG(INPUTKEY_TAB), LONG('x'), LONG(INPUTKEY_ESCAPE)})
        Press(SettingsWindow, key, 0);
    Ids();
    Settle();
    EXPECT_EQ(W(SettingsWindow)->findChild<QStatusBar *>(), nullptr);
    EXPECT_EQ(W(SettingsWindow)->size(), before);
}

} // namespace
