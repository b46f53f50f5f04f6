// The shared table of keys (key_cases.h) against the desktop view's native
// key entry: each key as a Qt key event, on the program's own windows, takes
// the route the table names and the model answers the same; and keys typed
// in a row, before the program has taken any of them (a loaded machine), each
// go where the keys before them put the focus.
#include "fixture.h"

#include "key_cases.h"
#include "qtview.h"


#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <memory>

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
        {INPUTKEY_F(10), 0, Qt::Key_F10},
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
    platform::present::KeyRoute route = Press(keycases::WindowObject(c.window), c.key, c.qualifiers);
    EXPECT_EQ(route.action, c.action) << c.name;
    EXPECT_EQ(Ids(), c.id ? std::vector<LONG>{c.id} : std::vector<LONG>{}) << c.name;
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close(); // a menu the key opened
}

INSTANTIATE_TEST_SUITE_P(Keys, QtKeys, ::testing::ValuesIn(keycases::Cases),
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

} // namespace
