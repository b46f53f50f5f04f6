// Widgets built late: a window's widgets are made when it first opens, not
// when the model reports its objects, and a part hidden then (the entry view
// beside the table) when it is first shown; so the windows nobody opened
// have none, and whatever the program changed meanwhile (texts, fields, the
// disabled and hidden objects, a title, a filled and scrolled list, the
// console line) shows once they are made.
#include "fixture.h"

#include "widgets.h"

#include <mui/Chart_mcc.h>
#include <table/table.h>

#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include <functional>
#include <set>

namespace {

using platform::qt::BuiltWidgetOf;
using platform::qt::WidgetOf;

// The model objects whose windows have widgets, by the top-level widgets that show them.
std::set<struct Object *> WindowsWithWidgets()
{
    std::set<struct Object *> windows;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *window = dynamic_cast<platform::qt::WindowWidget *>(top); window && window->object)
            windows.insert(window->object);
    return windows;
}

TEST_F(QtTest, WindowsNobodyOpenedHaveNoWidgets)
{
    OpenMain();
    EXPECT_EQ(WindowsWithWidgets(), std::set<struct Object *>{MainWindow});
    EXPECT_EQ(BuiltWidgetOf(DefaultSymbolField), nullptr);
    EXPECT_EQ(BuiltWidgetOf(ChartPlot), nullptr);

    SetAttrs(SettingsWindow, MUIA_Window_Open, TRUE);
    EXPECT_EQ(WindowsWithWidgets(), (std::set<struct Object *>{MainWindow, SettingsWindow}));
    EXPECT_NE(BuiltWidgetOf(DefaultSymbolField), nullptr);
    EXPECT_EQ(BuiltWidgetOf(ChartPlot), nullptr) << "the chart window is still not opened";
}

struct LateChange {
    const char *name;
    std::function<void()> change; // made while the window has no widgets
    std::function<void()> shows;  // checked once it is open
};

TEST_F(QtTest, WindowBuiltLateShowsWhatChangedBeforeIt)
{
    static const char help[] = "Forgets what was typed";
    static const char title[] = "Settings for today";
    const LateChange changes[] = {
        {"a field's text", [] { SetAttrs(DefaultSymbolField, MUIA_String_Contents, "goog+bp"); },
         [] {
             auto *field = dynamic_cast<QLineEdit *>(WidgetOf(DefaultSymbolField));
             ASSERT_NE(field, nullptr);
             EXPECT_EQ(field->text(), QStringLiteral("goog+bp"));
         }},
        {"a disabled button", [] { SetAttrs(SaveButton, MUIA_Disabled, TRUE); },
         [] { EXPECT_FALSE(WidgetOf(SaveButton)->isEnabled()); }},
        {"a hidden button", [] { SetAttrs(UseButton, MUIA_ShowMe, FALSE); },
         [] {
             EXPECT_TRUE(WidgetOf(UseButton)->isHidden());
             EXPECT_TRUE(WidgetOf(CancelButton)->isVisible());
         }},
        {"a short help", [] { SetAttrs(CancelButton, MUIA_ShortHelp, help); },
         [] { EXPECT_EQ(WidgetOf(CancelButton)->toolTip(), QString::fromUtf8(help)); }},
        {"the window's title", [] { SetAttrs(SettingsWindow, MUIA_Window_Title, title); },
         [] { EXPECT_EQ(WidgetOf(SettingsWindow)->windowTitle(), QString::fromUtf8(title)); }},
        {"a label's text", [] { SetAttrs(ChartTopLine, MUIA_Text_Contents, "GOOG 101.50 +1.2%"); },
         [] {
             auto *label = dynamic_cast<QLabel *>(WidgetOf(ChartTopLine));
             ASSERT_NE(label, nullptr);
             EXPECT_EQ(label->text(), QStringLiteral("GOOG 101.50 +1.2%"));
         }},
        {"a button's label", [] { SetAttrs(ChartRangeButtons[0], MUIA_Text_Contents, "1 day"); },
         [] {
             auto *button = dynamic_cast<platform::qt::KeyButton *>(WidgetOf(ChartRangeButtons[0]));
             ASSERT_NE(button, nullptr);
             EXPECT_EQ(button->Label(), QStringLiteral("1 day"));
         }},
    };
    OpenMain();
    ASSERT_EQ(BuiltWidgetOf(SettingsWindow), nullptr);
    ASSERT_EQ(BuiltWidgetOf(ChartWindow), nullptr);
    for (const LateChange &late : changes)
        late.change();
    for (struct Object *window : {SettingsWindow, ChartWindow}) {
        SetAttrs(window, MUIA_Window_Open, TRUE);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(window)));
    }
    Settle();
    for (const LateChange &late : changes) {
        SCOPED_TRACE(late.name);
        late.shows();
    }
}

// The table's window built only after its list was filled, a row made
// active and the list scrolled, with a line on the console meanwhile.
TEST_F(QtTest, ListBuiltAfterItWasFilledShowsItsRowsTheActiveAndTheFirst)
{
    DisposeTree();
    ASSERT_NE(NewTableApplication(), nullptr);
    LoadTable(301, 5);
    SetAttrs(QuoteList, MUIA_NList_Active, 105);
    SetAttrs(QuoteList, MUIA_NList_First, 100);
    SetAttrs(App, MUIA_Application_Console, "300 rows shown");
    ASSERT_EQ(BuiltWidgetOf(QuoteList), nullptr);

    SetAttrs(MainWindow, MUIA_Window_Open, TRUE);
    auto *window = dynamic_cast<platform::qt::WindowWidget *>(WidgetOf(MainWindow));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    Settle();
    auto *list = dynamic_cast<platform::qt::ListView *>(WidgetOf(QuoteList));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->model()->rowCount(), 300);
    EXPECT_EQ(list->model()->columnCount(), 5);
    EXPECT_EQ(list->currentIndex().row(), 105);
    EXPECT_EQ(list->rowAt(0), 100);
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("300 rows shown"));
}

// The entry view is hidden when the main window is built: it is built when
// the program first shows it, in its place beside the table, with the
// active row's cells, and kept when it is hidden and shown again.
TEST_F(QtTest, PartHiddenWhenItsWindowWasBuiltComesWhenFirstShown)
{
    OpenMain();
    LoadTable(21, 4);
    SetAttrs(QuoteList, MUIA_NList_Active, 3);
    Settle();
    EXPECT_EQ(BuiltWidgetOf(EntryList), nullptr);

    ToggleEntryView();
    Settle();
    auto *entries = dynamic_cast<platform::qt::ListView *>(BuiltWidgetOf(EntryList));
    ASSERT_NE(entries, nullptr);
    EXPECT_TRUE(entries->isVisible());
    QAbstractItemModel *model = entries->model();
    ASSERT_EQ(model->rowCount(), 4) << "one line for each cell of the active row";
    EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("Title 1"));
    EXPECT_EQ(model->index(1, 1).data().toString(), QStringLiteral("r4c1"));
    QWidget *table = WidgetOf(QuoteList);
    QWidget *window = table->window();
    EXPECT_EQ(entries->window(), window);
    EXPECT_GE(entries->mapTo(window, QPoint(0, 0)).x(), table->mapTo(window, QPoint(table->width(), 0)).x())
        << "beside the table, to its right";
    EXPECT_EQ(entries->mapTo(window, QPoint(0, 0)).y(), table->mapTo(window, QPoint(0, 0)).y());

    ToggleEntryView();
    Settle();
    EXPECT_FALSE(entries->isVisible());
    ToggleEntryView();
    Settle();
    EXPECT_EQ(BuiltWidgetOf(EntryList), entries) << "built once";
    EXPECT_TRUE(entries->isVisible());
}

// A row of three with the middle one hidden until the window is shown, then
// shown: laid out as the same row shown whole from the start.
struct Row {
    struct Object *window, *left, *middle, *right;
};

Row MakeRow(BOOL middleShown)
{
    Row row{};
    row.left = MUI_MakeObject(MUIO_Label, "Left", 0);
    row.middle = MUI_NewObject(MUIC_Group, MUIA_ShowMe, middleShown, Child, MUI_MakeObject(MUIO_Label, "Middle", 0),
                               Child, MUI_NewObject(MUIC_BetterString, MUIA_Frame, MUIV_Frame_String, TAG_DONE),
                               TAG_DONE);
    row.right = MUI_MakeObject(MUIO_Label, "Right", 0);
    struct Object *group =
        MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, Child, row.left, Child, row.middle, Child, row.right, TAG_DONE);
    row.window = MUI_NewObject(MUIC_Window, MUIA_Window_Title, "Row", MUIA_Window_RootObject, group, TAG_DONE);
    return row;
}

TEST_F(QtTest, HiddenPartShownLaterTakesItsOwnPlace)
{
    Row whole = MakeRow(TRUE), late = MakeRow(FALSE);
    ASSERT_NE(whole.window, nullptr);
    ASSERT_NE(late.window, nullptr);
    for (const Row &row : {whole, late}) {
        SetAttrs(row.window, MUIA_Window_Open, TRUE);
        WidgetOf(row.window)->resize(500, 120);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(row.window)));
    }
    EXPECT_EQ(BuiltWidgetOf(late.middle), nullptr);
    SetAttrs(late.middle, MUIA_ShowMe, TRUE);
    Settle();
    for (auto part : {&Row::left, &Row::middle, &Row::right}) {
        QWidget *shown = WidgetOf(whole.*part), *built = WidgetOf(late.*part);
        ASSERT_NE(built, nullptr);
        EXPECT_TRUE(built->isVisible());
        EXPECT_EQ(built->geometry(), shown->geometry());
        EXPECT_EQ(built->parentWidget(), WidgetOf(Platform_Parent(late.*part)));
    }
    for (const Row &row : {whole, late}) {
        SetAttrs(row.window, MUIA_Window_Open, FALSE);
        MUI_DisposeObject(row.window);
    }
}

} // namespace
