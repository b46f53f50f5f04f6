// The presentation layer on the headless model: what kind each object is to
// a view, the toolkit's texts as both views read them, the form plan of a
// window like the program's, the key map and its key list, keys routed by
// the focus that the input queued before them leaves, and a change a view
// asks for not reported back to that view.
#include "fixture.h"

#include <platform/forwarding_view.h>
#include <platform/present.h>

#include <string>
#include <vector>

using namespace fixture;
namespace present = platform::present;

namespace {

// The tests that build objects use a fixture derived from PlatformTest, whose SetUp runs before
// each of them. The PresentText and PresentKeys suites use plain TEST, as they only call functions
// on strings and tables.
class Present : public PlatformTest {};

// The one character is given twice on purpose: as the letter to highlight in the label and as the
// control character that works the button. MUIV_InputMode_RelVerify is what makes the text object
// a button; ViewKindOf tells it from a plain label in the first test.
struct Object *Button(const char *label, char key)
{
    return MUI_NewObject(MUIC_Text, MUIA_Text_Contents, label, MUIA_Text_HiChar, key, MUIA_ControlChar, key,
                         MUIA_InputMode, MUIV_InputMode_RelVerify);
}

TEST_F(Present, EachObjectHasTheKindItIsShownAs)
{
    struct Object *list = MUI_NewObject(MUIC_NList, TAG_DONE);
    struct Object *listview = MUI_NewObject(MUIC_NListview, MUIA_NListview_NList, list);
    struct Object *label = Text("a label"), *button = Button("Go", 'g'), *field = Field();
    struct Object *group = MUI_NewObject(MUIC_Group, Child, label, Child, button, Child, field, Child, listview);
    struct Object *window = Window(group);
    struct Object *app = App(window);
    ASSERT_NE(app, nullptr);
    struct Object *about = MUI_NewObject(MUIC_Aboutmui, MUIA_Aboutmui_Application, app);
    struct {
        struct Object *object;
        present::ViewKind kind;
    } cases[] = {
        {app, present::ViewKind::Application}, {window, present::ViewKind::Window},
        {about, present::ViewKind::About},     {group, present::ViewKind::Group},
        {label, present::ViewKind::Label},     {button, present::ViewKind::Button},
        {field, present::ViewKind::Field},     {list, present::ViewKind::List},
        {listview, present::ViewKind::Listview}, {nullptr, present::ViewKind::Other},
    };
    // The last row asks about a null object, which must come back as Other. The class name is only
    // looked up when an expectation fails, since gtest evaluates the streamed message then.
    for (auto &c : cases)
        EXPECT_EQ(present::ViewKindOf(c.object), c.kind) << Platform_ClassName(c.object);
    // ListOf takes either the listview or the list inside it and gives the list for both, so a
    // caller need not know which it holds. Another kind of object, here the group, gives null.
    EXPECT_EQ(present::ListOf(listview), list);
    EXPECT_EQ(present::ListOf(list), list);
    EXPECT_EQ(present::ListOf(group), nullptr);
    EXPECT_FALSE(present::IsDialog(window)) << "the application's first window";
    EXPECT_TRUE(present::IsDialog(about));
    MUI_DisposeObject(app);
    // The pointer is stale by now and is passed on purpose: the question is about its address, so
    // nothing here may read through it.
    EXPECT_EQ(platform::KindOf(app), platform::Kind::Notify) << "a disposed object has no kind";
}

TEST_F(Present, MenuItemsShowTheirCommandKeyAndBars)
{
    // The table ends at NM_END. The title becomes one child of the strip and the four NM_ITEM rows
    // become that child's children, so both expected vectors below have four entries, in row
    // order. The bar is an item like the others and gives an empty key text.
    const struct NewMenu menu[] = {
        {NM_TITLE, "Project", nullptr, 0, 0, nullptr},
        {NM_ITEM, "Help", "l", 0, 0, nullptr},
        {NM_ITEM, NM_BARLABEL, nullptr, 0, 0, nullptr},
        {NM_ITEM, "About...", "?", 0, 0, nullptr},
        {NM_ITEM, "Quiet", nullptr, 0, 0, nullptr},
        {NM_END, nullptr, nullptr, 0, 0, nullptr},
    };
    struct Object *strip = MUI_MakeObject(MUIO_MenustripNM, menu, 0);
    ASSERT_NE(strip, nullptr);
    struct Object *project = Platform_Child(strip, 0);
    std::vector<std::string> keys;
    std::vector<bool> bars;
    for (LONG i = 0; i < Platform_ChildCount(project); ++i) {
        keys.push_back(present::CommandKeyText(Platform_Child(project, i)));
        bars.push_back(present::IsSeparator(Platform_Child(project, i)));
    }
    // The command letter is shown in upper case, "l" as Ctrl+L, while a sign such as "?" stays as
    // it is. An item without a key gives an empty text, not a bare "Ctrl+".
    EXPECT_EQ(keys, (std::vector<std::string>{"Ctrl+L", "", "Ctrl+?", ""}));
    EXPECT_EQ(bars, (std::vector<bool>{false, true, false, false}));
    // The strip was never given to an application, so nothing else disposes of it.
    MUI_DisposeObject(strip);
}

// The inputs are preParse, contents and hiChar (0 for no highlighted letter); the rest is what
// ParseText must return. The key is a byte offset into the text after the escape codes are
// removed, not into contents.
struct TextCase {
    const char *name;
    const char *preParse, *contents;
    LONG hiChar;
    const char *text;
    present::Align align;
    size_t key;
};

// Stands for "no highlighted letter"; it cannot be 0, which is a valid offset, as in
// CentredByPreParse.
const size_t None = std::string::npos;
// PreParse is read ahead of contents, so in RightThenLeft the later \033l wins. The letter is
// matched whatever its case: 't' finds the "T" of "Clear Tag(s)" at 6. In the UTF-8 row the first
// letter takes two bytes, so the "t" is at 2. An image code without its "]" swallows the rest, but
// a lone escape at the end is kept as text.
const TextCase TextCases[] = {
    {"Plain", nullptr, "Get Quote!", 0, "Get Quote!", present::Align::Left, None},
    {"CentredByPreParse", "\033c", "Get Quote!", 'g', "Get Quote!", present::Align::Centre, 0},
    {"RightThenLeft", "\033r", "\033lleft", 0, "left", present::Align::Left, None},
    {"KeyLaterInTheText", nullptr, "Clear Tag(s)", 't', "Clear Tag(s)", present::Align::Left, 6},
    {"KeyNotInTheText", nullptr, "Save", 'x', "Save", present::Align::Left, None},
    {"ImagesAndPensTakenOut", nullptr, "a\033I[6:1]b\033P[2]c", 0, "abc", present::Align::Left, None},
    {"LooksTakenOut", nullptr, "\033bbold\033n", 0, "bold", present::Align::Left, None},
    {"UnclosedImageEndsTheText", nullptr, "a\033I[6", 0, "a", present::Align::Left, None},
    {"EscapeAtTheEndStays", nullptr, "a\033", 0, "a\033", present::Align::Left, None},
    {"Utf8KeptAndKeyInBytes", nullptr, "\xc3\xa9t\xc3\xa9", 't', "\xc3\xa9t\xc3\xa9", present::Align::Left, 2},
};

TEST(PresentText, EscapeCodesAndTheHighlightedCharacter)
{
    for (const TextCase &c : TextCases) {
        present::ParsedText parsed = present::ParseText(c.preParse, c.contents, c.hiChar);
        EXPECT_EQ(parsed.text, c.text) << c.name;
        EXPECT_EQ(parsed.align, c.align) << c.name;
        EXPECT_EQ(parsed.key, c.key) << c.name;
    }
}

// Labels and answers run side by side, one of each per gadget from left to right. Chosen is an
// index into them, not an answer: "A|*B|C" has chosen 1, and the answer of that gadget is 2.
struct GadgetCase {
    const char *name;
    const char *gadgets;
    std::vector<std::string> labels;
    std::vector<LONG> answers;
    int chosen;
    // With 0 the lookup is skipped, and keyGadget then says nothing.
    LONG key;       // a key to look up
    int keyGadget;  // the gadget it names, -1 for none
};

// Answers count from 1, except that the last gadget answers 0, so a single gadget answers 0 as
// well. Only a letter marked with "_" is a key: 'y' finds nothing in "Yes|No", while 'U' finds
// "_Use" and a small 'q' finds "_Quit". Null and the empty string both give one OK gadget.
const GadgetCase GadgetCases[] = {
    {"NoneIsOk", nullptr, {"OK"}, {0}, 0, 'o', -1},
    {"EmptyIsOk", "", {"OK"}, {0}, 0, 0, -1},
    {"TwoLastIsZero", "Yes|No", {"Yes", "No"}, {1, 0}, 0, 'y', -1},
    {"DefaultMarked", "A|*B|C", {"A", "B", "C"}, {1, 2, 0}, 1, 'a', -1},
    {"KeyLetters", "_Save|_Use|_Cancel", {"Save", "Use", "Cancel"}, {1, 2, 0}, 0, 'U', 1},
    {"DefaultWithKey", "*_Retry|_Quit", {"Retry", "Quit"}, {1, 0}, 0, 'q', 1},
    {"UnderscoreAtTheEndStays", "Odd_", {"Odd_"}, {0}, 0, 'o', -1},
    {"EmptyGadgetsKept", "A||B", {"A", "", "B"}, {1, 2, 0}, 0, 0, -1},
};

TEST(PresentText, RequesterGadgets)
{
    for (const GadgetCase &c : GadgetCases) {
        present::Gadgets parsed = present::ParseGadgets(c.gadgets);
        std::vector<std::string> labels;
        std::vector<LONG> answers;
        for (const present::Gadget &gadget : parsed.gadgets) {
            labels.push_back(gadget.label);
            answers.push_back(gadget.answer);
        }
        EXPECT_EQ(labels, c.labels) << c.name;
        EXPECT_EQ(answers, c.answers) << c.name;
        EXPECT_EQ(parsed.chosen, c.chosen) << c.name;
        if (c.key) {
            EXPECT_EQ(present::GadgetOfKey(parsed, c.key), c.keyGadget) << c.name;
        }
    }
    // Taking the mark out of "Sa_ve" leaves "Save", where "v" stands at 2, the same place the mark
    // had.
    present::Gadgets keyed = present::ParseGadgets("Sa_ve|_Use");
    EXPECT_EQ(keyed.gadgets[0].key, 2u) << "the key letter's place in the label without its mark";
    EXPECT_EQ(keyed.gadgets[0].keyCode, 'v');
}

TEST(PresentText, RequesterLinesAndVersionText)
{
    // The empty line between two texts is kept, but the empty ones at the end are dropped. An
    // empty string gives no lines at all, not one empty line.
    EXPECT_EQ(present::Lines("one\n\ntwo\n\n"), (std::vector<std::string>{"one", "", "two"}));
    EXPECT_EQ(present::Lines(""), std::vector<std::string>{});
    EXPECT_EQ(present::VersionText("$VER: Tickerlens-0.1"), "Tickerlens-0.1");
    EXPECT_EQ(present::VersionText("Tickerlens-0.1"), "Tickerlens-0.1");
    EXPECT_EQ(present::VersionText(nullptr), "");
}

TEST_F(Present, AboutLinesNameTheApplicationAndWhatTheLayerIsBuiltOn)
{
    struct Object *app = MUI_NewObject(MUIC_Application, MUIA_Application_Title, "Tickerlens",
                                       MUIA_Application_Version, "$VER: Tickerlens-0.1", MUIA_Application_Window,
                                       Window(VGroup(Text())));
    ASSERT_NE(app, nullptr);
    struct Object *about = MUI_NewObject(MUIC_Aboutmui, MUIA_Aboutmui_Application, app);
    present::About shown = present::AboutOf(about, "test view", {"toolkit 1.0"});
    // rfind with position 0 can only match at the very start, so this tests a prefix. Whatever
    // follows it in the heading is left open.
    EXPECT_EQ(shown.heading.rfind("Tickerlens toolkit layer (test view) ", 0), 0u) << shown.heading;
    ASSERT_EQ(shown.lines.size(), 3u);
    EXPECT_EQ(shown.lines[0], "Showing: Tickerlens-0.1");
    EXPECT_EQ(shown.lines[1], "toolkit 1.0");
    EXPECT_NE(shown.lines[2].find("libcurl"), std::string::npos) << shown.lines[2];
    MUI_DisposeObject(app);
}

// The program's main window in small: two input rows of one form, a list
// beside a hidden entry view, a same-size row around one button.
class PresentPlan : public PlatformTest {
protected:
    // The base class must be set up before any object is made. The tree is a root column of three
    // parts: the form, the lists and the buttons. If the ASSERT at the end fails, gtest does not
    // run the test body, so the tests may use the members unchecked.
    void SetUp() override
    {
        PlatformTest::SetUp();
        symbols = Field();
        tags = Field();
        // Three children in three columns make a grid of one row. Both rows have the same make-up
        // of label, field and button, which is what lets them count as rows of one form.
        rowA = MUI_NewObject(MUIC_Group, MUIA_Group_Columns, 3, Child,
                             MUI_MakeObject(MUIO_Label, "Symbols:", 0), Child, symbols, Child, Button("Clear", 's'));
        rowB = MUI_NewObject(MUIC_Group, MUIA_Group_Columns, 3, Child,
                             MUI_MakeObject(MUIO_Label, "Tags:", 0), Child, tags, Child, Button("Clear", 't'));
        form = MUI_NewObject(MUIC_Group, Child, rowA, Child, rowB);
        list = MUI_NewObject(MUIC_NList, TAG_DONE);
        // The entry view is hidden but is still a child of the group, so that the plan can be
        // checked for keeping its cell.
        entry = MUI_NewObject(MUIC_NList, MUIA_ShowMe, FALSE, TAG_DONE);
        lists = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, Child,
                              MUI_NewObject(MUIC_NListview, MUIA_NListview_NList, list), Child, entry);
        buttons = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_SameSize, TRUE, MUIA_Frame,
                                MUIV_Frame_Group, Child, Text(" "), Child, Button("Get", 'g'), Child, Text(" "));
        root = MUI_NewObject(MUIC_Group, Child, form, Child, lists, Child, buttons);
        app = App(Window(root));
        ASSERT_NE(app, nullptr);
    }
    struct Object *symbols = nullptr, *tags = nullptr, *rowA = nullptr, *rowB = nullptr, *form = nullptr;
    struct Object *list = nullptr, *entry = nullptr, *lists = nullptr, *buttons = nullptr, *root = nullptr;
    struct Object *app = nullptr;
};

TEST_F(PresentPlan, GridsStackedInAColumnAreTheRowsOfOneForm)
{
    EXPECT_EQ(present::FormRows(form), (std::vector<struct Object *>{rowA, rowB}));
    present::GroupPlan plan = present::PlanGroup(rowA);
    EXPECT_EQ(plan.arrange, present::Arrange::Grid);
    EXPECT_EQ(plan.columns, 3);
    EXPECT_EQ(plan.rows, 1);
    // Each row's plan names all the rows of the form, itself included, so a view that meets either
    // row first can line up the columns of both.
    EXPECT_EQ(plan.form, (std::vector<struct Object *>{rowA, rowB}));
    EXPECT_EQ(plan.growColumns, (std::vector<bool>{false, true, false})) << "the fields' column takes the room";
    ASSERT_EQ(plan.children.size(), 3u);
    EXPECT_EQ(plan.children[0].weight, 0) << "a label never grows";
    EXPECT_TRUE(plan.children[2].growth.fillX) << "a button fills what nothing grows into";
    EXPECT_TRUE(present::FormRows(root).empty()) << "a column of other groups is no form";

    // One row hidden: the other is a form of one, which is none.
    SetAttrs(rowB, MUIA_ShowMe, FALSE);
    // Hiding a row changes the answer at once: it is worked out from the objects as they are now,
    // and both ways of asking must agree.
    EXPECT_TRUE(present::FormRows(form).empty());
    EXPECT_TRUE(present::PlanGroup(rowA).form.empty());
}

TEST_F(PresentPlan, RowsColumnsHiddenChildrenAndGrowth)
{
    present::GroupPlan row = present::PlanGroup(lists);
    EXPECT_EQ(row.arrange, present::Arrange::Row);
    ASSERT_EQ(row.children.size(), 2u);
    EXPECT_EQ(row.children[1].column, 1);
    EXPECT_FALSE(row.children[0].hidden);
    EXPECT_TRUE(row.children[1].hidden) << "the entry view keeps its cell but takes no room";
    EXPECT_TRUE(row.children[0].growth.x && row.children[0].growth.y);

    present::GroupPlan column = present::PlanGroup(root);
    EXPECT_EQ(column.arrange, present::Arrange::Column);
    EXPECT_EQ(column.rows, 3);
    // A row grows only if something in it can. The middle one holds the lists; the form grows in
    // width but not in height, as the next two checks show.
    EXPECT_EQ(column.growRows, (std::vector<bool>{false, true, false})) << "only the lists grow down";
    EXPECT_TRUE(present::GrowthOf(form).x);
    EXPECT_FALSE(present::GrowthOf(form).y);

    present::GroupPlan same = present::PlanGroup(buttons);
    EXPECT_TRUE(same.sameSize);
    EXPECT_TRUE(same.framed);
    // The group reports fillX as well, not just the button inside it.
    EXPECT_TRUE(present::GrowthOf(buttons).fillX);

    // A grid of rows fills column by column.
    struct Object *byRows = MUI_NewObject(MUIC_Group, MUIA_Group_Rows, 2, Child, Text("a"), Child, Text("b"),
                                          Child, Text("c"));
    // Three children in two rows need two columns, the division rounded up. Filling downwards, "a"
    // is at row 0, column 0, "b" at row 1, column 0, and "c" starts the second column at row 0.
    // The last cell stays empty.
    present::GroupPlan grid = present::PlanGroup(byRows);
    EXPECT_EQ(grid.columns, 2);
    ASSERT_EQ(grid.children.size(), 3u);
    EXPECT_EQ(std::make_pair(grid.children[1].row, grid.children[1].column), std::make_pair(1, 0));
    EXPECT_EQ(std::make_pair(grid.children[2].row, grid.children[2].column), std::make_pair(0, 1));
    // This group was never added to the application's tree, so it is disposed of here.
    MUI_DisposeObject(byRows);
}

TEST(PresentKeys, TheKeyListIsMadeFromTheMap)
{
    std::vector<present::KeyHelp> list = present::KeyList();
    size_t described = 0;
    for (const present::KeyBinding &row : present::KeyMap()) {
        // A row without a key text or a description has nothing to show in a list, so it is
        // neither looked for nor counted.
        if (!row.keys || !row.does)
            continue;
        ++described;
        bool listed = false;
        // One line may join the keys of several rows, so the row's key text is searched for inside
        // the line, while focus and description must be equal.
        for (const present::KeyHelp &line : list)
            listed = listed || (line.focus == row.focus && line.does == row.does &&
                                line.keys.find(row.keys) != std::string::npos);
        EXPECT_TRUE(listed) << row.keys << ": " << row.does;
    }
    // This must be strictly less: equal sizes would mean that no two rows had been joined.
    EXPECT_LT(list.size(), described) << "rows that do the same are one line";
    bool arrows = false;
    for (const present::KeyHelp &line : list)
        arrows = arrows || line.keys == "Up, Down, Page Up, Page Down, Home, End";
    EXPECT_TRUE(arrows);
    // Every key is some row's: the last rows of each focus take what is left.
    for (unsigned focus : {present::FocusNone, present::FocusField, present::FocusMenu, present::FocusRequester,
                           present::FocusBusy}) {
        bool catchAll = false;
        // Focus values are bits and one row may serve several of them, hence the test with "&". To
        // count, the row must take any key and also any qualifiers.
        for (const present::KeyBinding &row : present::KeyMap())
            catchAll = catchAll ||
                       ((row.focus & focus) && row.key == present::KeyAny && (row.qualifiers & present::QualAny));
        EXPECT_TRUE(catchAll) << "focus " << focus;
    }
}

class PresentRoute : public PlatformTest {
protected:
    // The cycle chain holds the two fields and then the group around the button, not the button
    // itself. The list is not in the chain; the first test reaches it by its control character
    // 'l'.
    void SetUp() override
    {
        PlatformTest::SetUp();
        symbols = MUI_NewObject(MUIC_BetterString, MUIA_CycleChain, TRUE);
        tags = MUI_NewObject(MUIC_BetterString, MUIA_CycleChain, TRUE);
        get = Button("Get", 'g');
        getGroup = MUI_NewObject(MUIC_Group, MUIA_CycleChain, TRUE, Child, get);
        list = MUI_NewObject(MUIC_NList, MUIA_ControlChar, 'l', TAG_DONE);
        window = Window(MUI_NewObject(MUIC_Group, Child, symbols, Child, tags, Child, getGroup, Child,
                                      MUI_NewObject(MUIC_NListview, MUIA_NListview_NList, list)));
        app = App(window);
        ASSERT_NE(app, nullptr);
        SetAttrs(window, MUIA_Window_Open, TRUE);
    }
    present::Action Route(LONG key, ULONG qualifiers = 0) { return present::RouteKey(window, key, qualifiers).action; }
    struct Object *symbols = nullptr, *tags = nullptr, *get = nullptr, *getGroup = nullptr, *list = nullptr;
    struct Object *window = nullptr, *app = nullptr;
};

// The input stays queued until Input_Flush, so each RouteKey has to work out the focus that the
// queue will leave. The queue goes: Tab to symbols, Tab to tags, Tab to the button's group,
// Shift+Tab back to tags, Escape to nothing, 'l' to the list, and typing to tags. A step added in
// the middle moves every focus after it.
TEST_F(PresentRoute, AKeyFollowsTheFocusTheQueuedInputLeaves)
{
    EXPECT_EQ(Route('g'), present::Action::ToModel) << "nothing active: a control character";
    Input_Key(window, INPUTKEY_TAB, 0); // not applied yet
    present::KeyRoute route = present::RouteKey(window, 'g', 0);
    EXPECT_EQ(route.action, present::Action::EditField) << "typed right after Tab: into the field it reaches";
    EXPECT_EQ(route.target, symbols);
    Input_Key(window, INPUTKEY_TAB, 0);
    EXPECT_EQ(present::RouteKey(window, 'g', 0).target, tags);
    Input_Key(window, INPUTKEY_TAB, 0);
    EXPECT_EQ(present::RouteKey(window, 'g', 0).focus, present::FocusButton) << "the group around its button";
    Input_Key(window, INPUTKEY_TAB, INPUTQUAL_SHIFT);
    Input_Key(window, INPUTKEY_ESCAPE, 0);
    EXPECT_EQ(Route('g'), present::Action::ToModel) << "Escape left the field";
    Input_Key(window, 'l', 0); // the list's control character activates it
    EXPECT_EQ(present::RouteKey(window, INPUTKEY_LEFT, 0).focus, present::FocusList);
    Input_TypeText(tags, "x");
    EXPECT_EQ(present::RouteKey(window, 'g', 0).target, tags) << "typing into a field activates it";
    // Only now is the queue applied, so the real active object can be compared with what the
    // routing foretold.
    Input_Flush();
    IPTR active = 0;
    GetAttr(MUIA_Window_ActiveObject, window, &active);
    EXPECT_EQ(reinterpret_cast<struct Object *>(active), tags) << "the model ends where the routing said";
}

TEST_F(PresentRoute, ActionsNameWhatTheyAreDoneTo)
{
    present::KeyRoute down = present::RouteKey(window, INPUTKEY_DOWN, 0);
    EXPECT_EQ(down.action, present::Action::MoveInList);
    EXPECT_EQ(down.target, list) << "outside a field, the window's first list";
    // This is the window's only list, so with it disabled the key has no other target. It is
    // enabled again below to leave the other checks as they were.
    SetAttrs(list, MUIA_Disabled, TRUE);
    EXPECT_EQ(Route(INPUTKEY_DOWN), present::Action::Ignore) << "no list that takes input";
    SetAttrs(list, MUIA_Disabled, FALSE);
    EXPECT_EQ(Route(INPUTKEY_F(10)), present::Action::Ignore) << "a window without a menu bar";
    EXPECT_EQ(Route(INPUTKEY_ESCAPE), present::Action::ToModel) << "the first window is no dialog";
    SetAttrs(app, MUIA_Application_Sleep, TRUE);
    // The action is the same as on the awake first window above, so the 'g' below is what shows
    // that sleep stops ordinary keys and lets Escape through.
    EXPECT_EQ(Route(INPUTKEY_ESCAPE), present::Action::ToModel) << "cancels";
    EXPECT_EQ(Route('g'), present::Action::Ignore) << "while the application sleeps";
    SetAttrs(app, MUIA_Application_Sleep, FALSE);
    // The same kind of key that moved in the list goes to the menu when the last argument is true.
    EXPECT_EQ(present::RouteKey(window, INPUTKEY_UP, 0, true).action, present::Action::MenuUp);
    EXPECT_EQ(present::RouteRequesterKey('x', 0), present::Action::GadgetByKey);
    EXPECT_EQ(present::RouteRequesterKey(INPUTKEY_TAB, INPUTQUAL_SHIFT), present::Action::GadgetPrevious);
}

// Counts the changes of a field's text and a list's cursor the model reports.
class Watcher : public platform::ForwardingView {
public:
    using ForwardingView::ForwardingView;
    void Changed(struct Object *object, ULONG attribute, IPTR value) override
    {
        // Only these two attributes are noted, so that the expected vectors stay short and exact.
        // Every change is still passed on to the wrapped view.
        if (attribute == MUIA_String_Contents || attribute == MUIA_NList_Active)
            seen.push_back({object, attribute});
        ForwardingView::Changed(object, attribute, value);
    }
    std::vector<std::pair<struct Object *, ULONG>> seen;
};

TEST_F(PresentRoute, AChangeAViewAsksForIsNotReportedBackToIt)
{
    Watcher watcher(platform::CurrentView());
    // The watcher lives on this test's stack, so the view is set back to null at the end. Keep to
    // EXPECT in between: a failed ASSERT would return early and leave a dead watcher set.
    platform::SetView(&watcher);
    // This plays the program's part: each change of symbols is copied to tags. The 3 is the number
    // of arguments that follow for the call: method, attribute and value.
    DoMethod(symbols, MUIM_Notify, MUIA_String_Contents, MUIV_EveryTime, tags, 3, MUIM_Set, MUIA_String_Contents,
             MUIV_TriggerValue);
    for (int i = 1; i <= 3; ++i)
        DoMethod(list, MUIM_NList_InsertSingle, i, MUIV_NList_Insert_Bottom);
    // Drops whatever building the list reported, so that only the input below is counted.
    watcher.seen.clear();
    {
        // The marker covers only this block, while the flush comes after it. The origin therefore
        // has to stay with the queued input, not be looked up when it is applied.
        platform::InputFrom own(&watcher);
        Input_TypeText(symbols, "goog");
        Input_ListActivate(list, 2);
    }
    Input_Flush();
    EXPECT_STREQ(GetText(symbols, MUIA_String_Contents), "goog");
    EXPECT_EQ(GetLong(list, MUIA_NList_Active), 2);
    using Seen = std::vector<std::pair<struct Object *, ULONG>>;
    // Neither the text of symbols nor the list's cursor is there, although both changed. The copy
    // into tags is, because the view did not ask for that and could not know of it.
    EXPECT_EQ(watcher.seen, (Seen{{tags, MUIA_String_Contents}})) << "only what the program made of it";

    watcher.seen.clear();
    Input_TypeText(symbols, "bp"); // a test acting as the user: every view hears of it
    Input_Flush();
    // The order counts too: the typed field is reported first, then the copy its notification
    // makes.
    EXPECT_EQ(watcher.seen, (Seen{{symbols, MUIA_String_Contents}, {tags, MUIA_String_Contents}}));

    watcher.seen.clear();
    // The length includes the closing NUL, so 4 leaves room for three characters and "csco.F"
    // becomes "csc".
    SetAttrs(symbols, MUIA_String_MaxLen, 4);
    {
        platform::InputFrom own(&watcher);
        Input_TypeText(symbols, "csco.F");
    }
    Input_Flush();
    EXPECT_STREQ(GetText(symbols, MUIA_String_Contents), "csc");
    // This time the field is reported to the view that typed into it, since its text is no longer
    // the one sent. Only the first entry is compared.
    EXPECT_EQ(watcher.seen.front(), (std::pair<struct Object *, ULONG>{symbols, MUIA_String_Contents}))
        << "a text the field cut is the field's to show";
    platform::SetView(nullptr);
}

} // namespace
