// The user's input through real widgets: clicks and keys on buttons, the menu,
// the Tab order of both windows, typing into fields, the close button, and
// the object model's state (disabled, hidden, short help) shown on widgets.
#include "fixture.h"

#include "widgets.h"

#include <platform/testing.h>
#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
#include <QProxyStyle>
#include <QToolButton>
#include <QTest>

namespace {

// The case holds the address of the handle, not the handle itself: the table is filled in before
// any tree exists, and each test builds a new one, so `*c.button` must be read inside the test,
// after SetUp.
struct ButtonCase {
    const char *name;
    struct Object *const *button;
    char key;
    LONG id;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ButtonCase; a failing case is then printed by its name instead of as raw bytes.
void PrintTo(const ButtonCase &c, std::ostream *out)
{
    *out << c.name;
}

const ButtonCase ButtonCases[] = {
    {"ClearSymbols", &ClearSymbolsButton, 's', CMD_CLEAR_SYMBOLS},
    {"ClearTags", &ClearTagsButton, 't', CMD_CLEAR_TAGS},
    {"GetQuote", &GetQuoteButton, 'g', CMD_GET_QUOTE},
};

// The tests of this suite run once for each row of ButtonCases, each time on a tree of their own,
// so a click or typed letter can't carry over into the next case.
class QtButtons : public QtTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(QtButtons, ClickReturnsItsIdentifier)
{
    OpenMain();
    const ButtonCase &c = GetParam();
    QWidget *button = W(*c.button);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(NextId(), c.id) << c.name;
    // The second call finds the queue empty and gets 0, which would fail if press and release had
    // each queued an identifier.
    EXPECT_EQ(NextId(), 0) << c.name << ": one click, one identifier";
}

TEST_P(QtButtons, ReleaseAwayFromTheButtonDoesNothing)
{
    OpenMain();
    const ButtonCase &c = GetParam();
    QWidget *button = W(*c.button);
    ASSERT_NE(button, nullptr);
    QTest::mousePress(button, Qt::LeftButton);
    // The point is in the button's own coordinates, so it lies 20 pixels left of and above its top
    // left corner. QTest still sends the release to the button itself, which has to notice that
    // the pointer has left it.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_EQ(NextId(), 0) << c.name;
}

TEST_P(QtButtons, ControlKeyWorksWhileNoFieldIsActive)
{
    OpenMain();
    const ButtonCase &c = GetParam();
    // The cast gives null both when nothing has the focus and when the focus is on something other
    // than a line edit; either will do here, as KeyTarget falls back to the window.
    EXPECT_EQ(dynamic_cast<QLineEdit *>(MainWindowWidget()->focusWidget()), nullptr) << "a field is active at open";
    QTest::keyClick(KeyTarget(MainWindow), c.key);
    EXPECT_EQ(NextId(), c.id) << c.name << " key " << c.key;
}

TEST_P(QtButtons, ControlKeyTypesIntoAnActiveField)
{
    OpenMain();
    const ButtonCase &c = GetParam();
    // The activation has to reach Qt before the key is sent, because KeyTarget looks up the focus
    // widget at the moment it is called. Without these steps the letter could go to the window and
    // work the button, as in the test before.
    Input_Activate(SymbolField);
    Input_Flush();
    Settle();
    QTest::keyClick(KeyTarget(MainWindow), c.key);
    // This call does two jobs: it shows that no button answered, and it applies the queued input,
    // so that the contents read below already hold the letter.
    EXPECT_EQ(NextId(), 0) << c.name;
    IPTR text = 0;
    GetAttr(MUIA_String_Contents, SymbolField, &text);
    EXPECT_STREQ(reinterpret_cast<const char *>(text), std::string(1, c.key).c_str()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(KeyButtons, QtButtons, ::testing::ValuesIn(ButtonCases),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(QtTest, ButtonsShowTheirTextWithTheKeyMarked)
{
    // The labels follow Qt's convention, in which "&" precedes the marked letter. The letter need
    // not be the first one: in "Clear &Tag(s)" it is the T of the second word.
    struct {
        const char *name;
        struct Object *button;
        const char *label; // "&" before the underlined letter
    } cases[] = {
        {"KeyButton", GetQuoteButton, "&Get Quote!"},
        {"KeyLaterInTheText", ClearTagsButton, "Clear &Tag(s)"},
        {"StandardButton", SaveButton, "&Save"},
        {"StandardButtonUse", UseButton, "&Use"},
    };
    for (auto &c : cases) {
        auto *button = dynamic_cast<platform::qt::KeyButton *>(W(c.button));
        ASSERT_NE(button, nullptr) << c.name;
        EXPECT_EQ(button->Label(), QString::fromUtf8(c.label)) << c.name;
        // Drawn with a mark, never made a Qt shortcut of its own: keys go through the model.
        EXPECT_TRUE(button->text().isEmpty()) << c.name;
    }
    // Qt would read a single "&" as a mark on the character after it, so an ampersand that belongs
    // to the text must come out doubled. The text is changed on the live button, so this also
    // covers relabelling.
    SetAttrs(GetQuoteButton, MUIA_Text_Contents, "Fetch & Show");
    EXPECT_EQ(dynamic_cast<platform::qt::KeyButton *>(W(GetQuoteButton))->Label(), QStringLiteral("Fetch && Show"))
        << "a text's own & is no mark";
}

struct MenuCase {
    const char *name;
    const char *label;
    Qt::Key key; // Ctrl+key, or 0 for none
    LONG id;
};

void PrintTo(const MenuCase &c, std::ostream *out)
{
    *out << c.name;
}

// The order matters: KeyedMenuCases takes the entries 0 to 3 by index, so an item without a
// command key, such as Preferences, has to stay behind them.
const MenuCase MenuCases[] = {
    {"Exchanges", "Stock Exchange Help", Qt::Key_L, CMD_STOCK_EXCHANGE_HELP},
    {"Tags", "Yahoo Tag Help", Qt::Key_P, CMD_TAG_HELP},
    {"About", "About...", Qt::Key_Question, CMD_ABOUT},
    {"Quit", "Quit", Qt::Key_Q, CMD_QUIT},
    {"Preferences", "Preferences...", Qt::Key(0), CMD_PREFERENCES},
};

class QtMenu : public QtTest, public ::testing::WithParamInterface<MenuCase> {
protected:
    // Compares only the part of the item's text before the tab, since Qt shows what follows it as
    // the key: "Quit\tCtrl+Q" is found as "Quit". Goes through the menus in order and returns the
    // first match, or null, which the callers assert against.
    QAction *Find(const QString &label)
    {
        auto *window = dynamic_cast<QMainWindow *>(MainWindowWidget());
        for (QAction *menu : window->menuBar()->actions())
            for (QAction *item : menu->menu()->actions())
                if (item->text().section(QLatin1Char('\t'), 0, 0) == label)
                    return item;
        return nullptr;
    }
};

// A suite of its own, so that it can be instantiated with the keyed items alone while still using
// Find and the parameter type of QtMenu.
class QtMenuKeys : public QtMenu {};

TEST_P(QtMenu, ChoosingTheItemReturnsItsUserData)
{
    OpenMain();
    const MenuCase &c = GetParam();
    QAction *item = Find(QString::fromUtf8(c.label));
    ASSERT_NE(item, nullptr) << c.name;
    // Fires the action without opening the menu, so no popup is left to take later input.
    item->trigger();
    EXPECT_EQ(NextId(), c.id) << c.name;
}

TEST_P(QtMenuKeys, CommandKeyWithCtrlReturnsItsUserData)
{
    const MenuCase &c = GetParam();
    OpenMain();
    QAction *item = Find(QString::fromUtf8(c.label));
    ASSERT_NE(item, nullptr);
    // For Quit the text has to end in a tab and "Ctrl+Q"; for About, whose key is the question
    // mark, in a tab and "Ctrl+?".
    EXPECT_TRUE(item->text().endsWith(QStringLiteral("\tCtrl+") + QKeySequence(c.key).toString())) << c.name;
    // The pass without a field has to come first, because the second one leaves TagField active.
    // Unlike a plain letter, which an active field takes as text, a command key must return its
    // identifier in both.
    for (bool inField : {false, true}) {
        if (inField) {
            Input_Activate(TagField);
            Input_Flush();
            Settle();
        }
        QTest::keyClick(KeyTarget(MainWindow), c.key, Qt::ControlModifier);
        EXPECT_EQ(NextId(), c.id) << c.name << (inField ? " in a field" : " with no field active");
    }
}

INSTANTIATE_TEST_SUITE_P(MainMenu, QtMenu, ::testing::ValuesIn(MenuCases),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

// Only the items that have a command key.
const MenuCase KeyedMenuCases[] = {MenuCases[0], MenuCases[1], MenuCases[2], MenuCases[3]};
INSTANTIATE_TEST_SUITE_P(MainMenu, QtMenuKeys, ::testing::ValuesIn(KeyedMenuCases),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(QtTest, MenuBarFollowsTheTableWithBars)
{
    // The main window is not opened here: its widget and menu bar exist as soon as the tree is
    // built.
    auto *window = dynamic_cast<QMainWindow *>(MainWindowWidget());
    ASSERT_NE(window, nullptr);
    QList<QAction *> menus = window->menuBar()->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->text(), QStringLiteral("Project"));
    EXPECT_EQ(menus[1]->text(), QStringLiteral("Settings"));
    // The items of the model's first menu, bars as "--".
    IPTR strip = 0;
    GetAttr(MUIA_Window_Menustrip, MainWindow, &strip);
    struct Object *project = Platform_Child(reinterpret_cast<struct Object *>(strip), 0);
    QStringList model;
    for (LONG i = 0; i < Platform_ChildCount(project); i++) {
        IPTR title = 0;
        GetAttr(MUIA_Menuitem_Title, Platform_Child(project, i), &title);
        // NM_BARLABEL is a marker in place of a string pointer, so it has to be compared before
        // the title is read as text; following it as a pointer would be invalid.
        model << (title == IPTR(NM_BARLABEL) ? QStringLiteral("--")
                                             : QString::fromUtf8(reinterpret_cast<const char *>(title)));
    }
    // Makes sure the model's list has a bar and a known item, so that the comparison below can't
    // pass on two empty lists or on menus without bars.
    ASSERT_TRUE(model.contains(QStringLiteral("--")) && model.contains(QStringLiteral("Quit")));
    QStringList shape;
    for (QAction *item : menus[0]->menu()->actions())
        shape << (item->isSeparator() ? QStringLiteral("--") : item->text().section(QLatin1Char('\t'), 0, 0));
    // Joined into one string, the lists are compared for order, number and position of the bars at
    // once, and a failure prints both menus whole.
    EXPECT_EQ(shape.join(QLatin1Char('|')), model.join(QLatin1Char('|')));
    // The settings window has no menus, so its count is 0; the -1 makes a missing widget fail the
    // check instead of being dereferenced.
    EXPECT_EQ(W(SettingsWindow) ? dynamic_cast<QMainWindow *>(W(SettingsWindow))->menuBar()->actions().size()
                                     : -1,
              0);
}

// The overflow button's icon is looked up only when drawn; it must still be the style's.
TEST_F(QtTest, MenuBarOverflowButtonShowsTheStylesIcon)
{
    OpenMain();
    auto *window = dynamic_cast<QMainWindow *>(MainWindowWidget());
    ASSERT_NE(window, nullptr);
    // The object name is the one Qt itself gives to the menu bar's extension button; the button is
    // part of the bar even while all menus fit.
    auto *overflow = window->menuBar()->findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
    ASSERT_NE(overflow, nullptr);
    auto *style = qobject_cast<QProxyStyle *>(QApplication::style());
    ASSERT_NE(style, nullptr);
    // Asking for a pixmap forces the icon to be looked up. Both images are made at 16 by 16 so
    // they can be compared pixel by pixel, and the null check below keeps two missing icons from
    // counting as equal.
    QImage drawn = overflow->icon().pixmap(16, 16).toImage();
    QImage own = style->baseStyle()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(16, 16).toImage();
    EXPECT_FALSE(drawn.isNull());
    EXPECT_EQ(drawn, own);
}

TEST_F(QtTest, TabFollowsTheMainWindowsCycleChain)
{
    OpenMain();
    QWidget *window = MainWindowWidget();
    EXPECT_EQ(window->focusWidget() == W(SymbolField), false) << "no field is active when the window opens";
    // The chain has three stops, so the fourth Tab has to wrap round to SymbolField. Shift+Tab
    // from there then wraps the other way, back to the group.
    struct Object *expected[] = {SymbolField, TagField, GetQuoteGroup(), SymbolField};
    const char *names[] = {"SymbolField", "TagField", "group around Get Quote!", "SymbolField again"};
    for (int i = 0; i < 4; i++) {
        QTest::keyClick(KeyTarget(MainWindow), Qt::Key_Tab);
        Input_Flush();
        Settle();
        EXPECT_EQ(window->focusWidget(), W(expected[i])) << "Tab " << i + 1 << " should reach " << names[i];
    }
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier still set.
    QTest::keyClick(KeyTarget(MainWindow), Qt::Key_Backtab, Qt::ShiftModifier);
    Input_Flush();
    Settle();
    EXPECT_EQ(window->focusWidget(), W(GetQuoteGroup())) << "Shift+Tab goes back";
}

TEST_F(QtTest, KeysWorkTheButtonInTheActiveGroup)
{
    OpenMain();
    // Three Tabs lead over SymbolField and TagField to the group. They are sent without a flush in
    // between, so each has to build on the focus the one before it left.
    for (int i = 0; i < 3; i++)
        QTest::keyClick(KeyTarget(MainWindow), Qt::Key_Tab);
    Input_Flush();
    Settle();
    ASSERT_EQ(MainWindowWidget()->focusWidget(), W(GetQuoteGroup()));
    struct {
        const char *name;
        Qt::Key key;
    } keys[] = {{"Return", Qt::Key_Return}, {"space", Qt::Key_Space}, {"g", Qt::Key_G}};
    // NextId takes each key's identifier before the next key is sent, so a key that does nothing
    // can't be covered by the one before it.
    for (auto &k : keys) {
        QTest::keyClick(KeyTarget(MainWindow), k.key);
        EXPECT_EQ(NextId(), CMD_GET_QUOTE) << k.name;
    }
}

// From the object the window opens on, Tab goes along the model's chain to its end, Cancel.
TEST_F(QtTest, TabFollowsTheSettingsWindowsChain)
{
    SetAttrs(SettingsWindow, MUIA_Window_Open, TRUE);
    QWidget *window = W(SettingsWindow);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    Settle();
    struct Object *chain[16];
    LONG count = Platform_CycleChain(SettingsWindow, chain, 16);
    ASSERT_GE(count, 5);
    ASSERT_EQ(chain[count - 1], CancelButton);
    IPTR active = 0;
    GetAttr(MUIA_Window_ActiveObject, SettingsWindow, &active);
    // Stays -1 if the active object is not in the chain; the walk below then starts at the first
    // entry.
    LONG at = -1;
    for (LONG i = 0; i < count; i++)
        if (chain[i] == reinterpret_cast<struct Object *>(active))
            at = i;
    // The increment comes first, so the first Tab is expected at the object after the active one.
    // With five objects and the second active (at is 1), Tabs are checked for the indexes 2, 3 and
    // 4, and the walk ends on Cancel, which the Return below relies on.
    while (++at < count) {
        QTest::keyClick(KeyTarget(SettingsWindow), Qt::Key_Tab);
        Input_Flush();
        Settle();
        EXPECT_EQ(window->focusWidget(), W(chain[at])) << "Tab to chain object " << at;
    }
    QTest::keyClick(KeyTarget(SettingsWindow), Qt::Key_Return);
    EXPECT_EQ(NextId(), CMD_SETTINGS_CANCEL) << "Return works the active button";
}

TEST_F(QtTest, StandardButtonsWorkByTheirUnderscoreLetter)
{
    SetAttrs(SettingsWindow, MUIA_Window_Open, TRUE);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W(SettingsWindow)));
    // The same letter depends on the window it is typed into: "s" saves here but clears the
    // symbols in the main window.
    struct {
        char key;
        LONG id;
    } keys[] = {{'s', CMD_SETTINGS_SAVE}, {'u', CMD_SETTINGS_USE}, {'c', CMD_SETTINGS_CANCEL}};
    for (auto &k : keys) {
        QTest::keyClick(KeyTarget(SettingsWindow), k.key);
        EXPECT_EQ(NextId(), k.id) << "key " << k.key;
    }
}

TEST_F(QtTest, TypedTextReachesTheModelAndProgramTextReachesTheField)
{
    OpenMain();
    auto *field = dynamic_cast<QLineEdit *>(W(SymbolField));
    ASSERT_NE(field, nullptr);
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, QStringLiteral("goog+bp"));
    field->setCursorPosition(2); // the user clicks back into the text before the model catches up
    Input_Flush();
    IPTR text = 0;
    GetAttr(MUIA_String_Contents, SymbolField, &text);
    EXPECT_STREQ(reinterpret_cast<const char *>(text), "goog+bp");
    EXPECT_EQ(field->text(), QStringLiteral("goog+bp"));
    // QLineEdit::setText moves the cursor to the end, so an echo written back would leave it at 7,
    // the length of "goog+bp", instead of 2.
    EXPECT_EQ(field->cursorPosition(), 2) << "the model's echoes of the typing must not be set back into the field";

    // In this direction nothing needs flushing: the attribute is on the widget as soon as SetAttrs
    // returns.
    SetAttrs(SymbolField, MUIA_String_Contents, "csco.F");
    EXPECT_EQ(field->text(), QStringLiteral("csco.F"));
    SetAttrs(SymbolField, MUIA_String_Contents, nullptr);
    EXPECT_EQ(field->text(), QString()) << "null empties the field";
    Input_Activate(TagField);
    Input_Flush();
    Settle();
    QTest::keyClicks(KeyTarget(MainWindow), QStringLiteral("xn"));
    Input_Flush();
    GetAttr(MUIA_String_Contents, TagField, &text);
    EXPECT_STREQ(reinterpret_cast<const char *>(text), "xn");
}

// The program answers the close gadget by ending the run, which closes the
// window through the model.
TEST_F(QtTest, CloseButtonOnlyAsksTheModel)
{
    OpenMain();
    // Set by hand because no program loop runs in the test; otherwise the check that Running
    // became false could pass without any close request.
    Running = TRUE;
    QWidget *window = MainWindowWidget();
    window->close();
    EXPECT_TRUE(window->isVisible()) << "the window closed by itself";
    // The request is only applied here, so the window must still be visible before this call and
    // hidden after it. It carries no identifier, hence the 0.
    EXPECT_EQ(NextId(), 0);
    EXPECT_FALSE(Running) << "the close request did not reach the program";
    EXPECT_FALSE(window->isVisible());
}

TEST_F(QtTest, DisabledAndHiddenObjectsShowSo)
{
    OpenMain();
    SetAttrs(ClearTagsButton, MUIA_Disabled, TRUE);
    EXPECT_FALSE(W(ClearTagsButton)->isEnabled());
    QTest::mouseClick(W(ClearTagsButton), Qt::LeftButton);
    EXPECT_EQ(NextId(), 0) << "a disabled button does not work";
    SetAttrs(ClearTagsButton, MUIA_Disabled, FALSE);
    EXPECT_TRUE(W(ClearTagsButton)->isEnabled());

    SetAttrs(QuoteListview, MUIA_Disabled, TRUE);
    // Qt's isEnabled also takes the parents into account, so asking the list's widget shows that
    // the state set on the group around it reaches down.
    EXPECT_FALSE(W(QuoteList)->isEnabled()) << "disabling a group greys its children";
    SetAttrs(QuoteListview, MUIA_Disabled, FALSE);

    // The window has to be open for this part, since isVisible is true only if all of a widget's
    // ancestors are shown too.
    SetAttrs(ClearSymbolsButton, MUIA_ShowMe, FALSE);
    EXPECT_FALSE(W(ClearSymbolsButton)->isVisible());
    SetAttrs(ClearSymbolsButton, MUIA_ShowMe, TRUE);
    EXPECT_TRUE(W(ClearSymbolsButton)->isVisible());
}

TEST_F(QtTest, ShortHelpIsTheRowGroupsTooltip)
{
    IPTR help = 0;
    ASSERT_TRUE(GetAttr(MUIA_ShortHelp, SymbolsRow(), &help) && help);
    EXPECT_TRUE(W(SymbolsRow())->toolTip().startsWith(QStringLiteral("Enter a stock symbol")));
    EXPECT_EQ(W(SymbolsRow())->toolTip(), QString::fromUtf8(reinterpret_cast<const char *>(help)));
    // Qt passes a tooltip request on to the parent when a widget has no text of its own, so the
    // pointer over the field still brings up the row's help.
    EXPECT_TRUE(W(SymbolField)->toolTip().isEmpty()) << "the field inside the row has none of its own";
}

} // namespace
