// The object tree: a parent given a null child fails whole and leaves nothing
// alive, disposing the application takes the whole tree once, and the family
// attributes (parent, window, application) read back as built.
#include "fixture.h"
#include "recording_view.h"

#include <functional>

using namespace fixture;

namespace {

// Builds object trees that must fail and trees that must hold, and counts live objects to show
// that nothing is left over. Each row of the NullChild table gets two live texts and builds a
// parent around something null or failing; the result must be null and both texts must be gone.
// Inner constructors finish before the outer one is called, so an inner failure reaches the outer
// constructor as a null argument and climbs to the top. The Tree tests cover order of disposal,
// detaching, family attributes and the about window.
struct NullChildCase {
    const char *name;
    // Builds a parent from two live children and a null one; returns the result.
    std::function<struct Object *(struct Object *a, struct Object *b)> build;
};

// GoogleTest finds this by argument type and prints the row's name in its messages instead of the
// bytes of the struct.
void PrintTo(const NullChildCase &c, std::ostream *out) { *out << c.name; }

class NullChild : public PlatformTest, public testing::WithParamInterface<NullChildCase> {};

TEST_P(NullChild, FailsWholeAndDisposesWhatItGot)
{
    struct Object *a = Text("a");
    struct Object *b = Text("b");
    // The starting count matters: without it, a count of zero at the end could also mean that the
    // texts were never made.
    ASSERT_EQ(Platform_LiveObjects(), 2);
    struct Object *made = GetParam().build(a, b);
    EXPECT_EQ(made, nullptr) << GetParam().name;
    EXPECT_EQ(Platform_LiveObjects(), 0) << GetParam().name << ": the children given before and after the null one";
    // A disposed handle has no class name, which shows that this very object went and not just
    // that the count fell.
    EXPECT_EQ(Platform_ClassName(a), nullptr);
}

// A null with the pointer type of a real child, so the attribute lists receive it as they would a
// live object.
struct Object *const Null = nullptr;

// The lambda at the end names each test after its row. GoogleTest takes only letters, digits and
// underscores there and wants every name unique, so new rows need names without blanks.
INSTANTIATE_TEST_SUITE_P(
    Tree, NullChild,
    testing::Values(
        NullChildCase{"GroupNullFirst", [](auto a, auto b) { return MUI_NewObject(MUIC_Group, Child, Null, Child, a, Child, b); }},
        NullChildCase{"GroupNullMiddle", [](auto a, auto b) { return MUI_NewObject(MUIC_Group, Child, a, Child, Null, Child, b); }},
        NullChildCase{"NestedGroup",
                      [](auto a, auto b) {
                          // The inner group fails on its null and disposes b; the outer group then
                          // gets a null second child and disposes a. Each level cleans up only
                          // what it was given.
                          return MUI_NewObject(MUIC_Group, Child, a, Child, MUI_NewObject(MUIC_Group, Child, b, Child, Null));
                      }},
        NullChildCase{"WindowNullRoot",
                      [](auto a, auto b) {
                          // The group sits in the second, working window. The application fails
                          // because of the first window, and must still dispose the second one
                          // with everything below it.
                          struct Object *group = MUI_NewObject(MUIC_Group, Child, a, Child, b);
                          return MUI_NewObject(MUIC_Application, MUIA_Application_Window,
                                               MUI_NewObject(MUIC_Window, MUIA_Window_RootObject, Null),
                                               MUIA_Application_Window, Window(group));
                      }},
        NullChildCase{"WindowNullMenustrip",
                      [](auto a, auto b) {
                          // The null comes before the root object in the list, so the constructor
                          // must still read the rest of its attributes to find and dispose the
                          // group.
                          return MUI_NewObject(MUIC_Window, MUIA_Window_Menustrip, Null, MUIA_Window_RootObject,
                                               MUI_NewObject(MUIC_Group, Child, a, Child, b));
                      }},
        NullChildCase{"ApplicationNullWindow",
                      [](auto a, auto b) {
                          // Live windows stand on both sides of the null, so disposing only those
                          // read before it would leave b alive.
                          return MUI_NewObject(MUIC_Application, MUIA_Application_Window, Window(a),
                                               MUIA_Application_Window, Null, MUIA_Application_Window, Window(b));
                      }},
        NullChildCase{"ListviewNullList",
                      [](auto a, auto b) {
                          return MUI_NewObject(MUIC_Group, Child, a, Child, b, Child,
                                               MUI_NewObject(MUIC_NListview, MUIA_NListview_NList, Null));
                      }},
        NullChildCase{"FailingClassInside",
                      [](auto a, auto b) {
                          // Makes the list's constructor fail, so the null climbs through four
                          // levels: list, listview, group, window. The texts already exist and are
                          // not affected by the switch.
                          Platform_FailClass(MUIC_NList, TRUE);
                          return Window(MUI_NewObject(MUIC_Group, Child, a, Child, b, Child,
                                                      MUI_NewObject(MUIC_NListview, MUIA_NListview_NList,
                                                                    MUI_NewObject(MUIC_NList, TAG_DONE))));
                      }},
        NullChildCase{"MenustripWithBrokenTable",
                      [](auto a, auto b) {
                          // The item has no NM_TITLE before it and so no menu to belong to. No
                          // menu strip comes of it, and the window gets a null as in the row
                          // WindowNullMenustrip.
                          static const struct NewMenu table[] = {{NM_ITEM, "orphan", nullptr, 0, 0, nullptr},
                                                                 {NM_END, nullptr, nullptr, 0, 0, nullptr}};
                          return MUI_NewObject(MUIC_Window, MUIA_Window_Menustrip,
                                               MUI_MakeObject(MUIO_MenustripNM, table, 0), MUIA_Window_RootObject,
                                               MUI_NewObject(MUIC_Group, Child, a, Child, b));
                      }}),
    [](const testing::TestParamInfo<NullChildCase> &caseInfo) { return caseInfo.param.name; });

class Tree : public PlatformTest {};

TEST_F(Tree, WindowWithoutRootFails)
{
    // The root attribute is absent here, whereas the WindowNullRoot row passes it with a null
    // value.
    EXPECT_EQ(MUI_NewObject(MUIC_Window, MUIA_Window_Title, "t"), nullptr);
    EXPECT_EQ(Platform_LiveObjects(), 0);
}

TEST_F(Tree, UnknownClassGivesNull)
{
    EXPECT_EQ(MUI_NewObject("Nothing.mui", TAG_DONE), nullptr);
    EXPECT_EQ(MUI_NewObject(nullptr, TAG_DONE), nullptr);
}

TEST_F(Tree, DisposingTheApplicationDisposesEverythingOnceChildrenFirst)
{
    static const struct NewMenu table[] = {{NM_TITLE, "Project", nullptr, 0, 0, nullptr},
                                           {NM_ITEM, "Quit", "Q", 0, 0, reinterpret_cast<APTR>(7)},
                                           {NM_END, nullptr, nullptr, 0, 0, nullptr}};
    struct Object *field = Field();
    struct Object *list = MUI_NewObject(MUIC_NList, TAG_DONE);
    struct Object *view = MUI_NewObject(MUIC_NListview, MUIA_NListview_NList, list);
    struct Object *main = MUI_NewObject(MUIC_Window, MUIA_Window_Menustrip, MUI_MakeObject(MUIO_MenustripNM, table, 0),
                                        MUIA_Window_RootObject, MUI_NewObject(MUIC_Group, Child, field, Child, view));
    struct Object *app = App(main);
    ASSERT_NE(app, nullptr);
    // The about window is not among the application's constructor arguments; it joins through its
    // own attribute and must still be disposed with the application.
    struct Object *about = MUI_NewObject(MUIC_Aboutmui, MUIA_Aboutmui_Application, app);
    ASSERT_NE(about, nullptr);
    // Counted after the last object is made, so it includes the menu objects built from the table.
    // Clearing the log next leaves only the events of the disposal to compare with this count.
    LONG live = Platform_LiveObjects();
    platform::ClearHeadlessLog();

    MUI_DisposeObject(app);

    EXPECT_EQ(Platform_LiveObjects(), 0);
    const auto &events = platform::HeadlessLog().events;
    EXPECT_EQ(events.size(), static_cast<size_t>(live)) << "one Disposed per object";
    std::vector<struct Object *> gone;
    for (const auto &event : events) {
        // Any other call to the view while the tree goes down fails the test, so the events can be
        // read as a plain list of disposed objects.
        ASSERT_EQ(event.call, platform::ViewCall::Disposed);
        gone.push_back(event.object);
    }
    // Gives an object's place in the order of disposal. One that was never disposed gets
    // gone.size(), which lies past every real place.
    auto at = [&](struct Object *o) { return std::find(gone.begin(), gone.end(), o) - gone.begin(); };
    EXPECT_LT(at(list), at(view));
    EXPECT_LT(at(field), at(main));
    EXPECT_LT(at(main), at(app));
    EXPECT_LT(at(about), at(app));
    EXPECT_EQ(gone.back(), app);
    MUI_DisposeObject(app); // a second disposal of a dead handle is ignored
}

TEST_F(Tree, DisposingAChildStillInsideItsParentDetachesItFirst)
{
    struct Object *a = Text("a");
    struct Object *b = Text("b");
    struct Object *field = Field();
    struct Object *group = MUI_NewObject(MUIC_Group, Child, a, Child, b, Child, field);
    struct Object *window = Window(group);
    struct Object *app = App(window);
    // Typing into the field makes it the window's active object once the queue is flushed, which
    // sets up the check that the window later forgets it.
    Input_TypeText(field, "typed");
    Input_Flush();
    ASSERT_EQ(reinterpret_cast<struct Object *>(Get(window, MUIA_Window_ActiveObject)), field);

    Input_Click(a); // queued against an object that goes before it is applied
    MUI_DisposeObject(a);
    MUI_DisposeObject(field);
    // The queued click now points at a disposed object, and the flush must pass over it.
    Input_Flush();

    // Three children less the two disposed leave b, which moves up to index 0.
    EXPECT_EQ(Platform_ChildCount(group), 1);
    EXPECT_EQ(Platform_Child(group, 0), b);
    EXPECT_EQ(Get(window, MUIA_Window_ActiveObject), 0u) << "the window forgot its active object";
    MUI_DisposeObject(app);
    EXPECT_EQ(Platform_LiveObjects(), 0);
}

TEST_F(Tree, FamilyAttributesReadBackAsBuilt)
{
    struct Object *list = MUI_NewObject(MUIC_NList, TAG_DONE);
    struct Object *view = MUI_NewObject(MUIC_NListview, MUIA_NListview_NList, list);
    struct Object *group = VGroup(view);
    struct Object *window = Window(group);
    struct Object *app = App(window);
    struct Object *loose = Text();

    struct {
        const char *name;
        struct Object *object;
        ULONG attribute;
        struct Object *expected;
    } cases[] = {
        {"list parent", list, MUIA_Parent, view},
        {"listview list", view, MUIA_NListview_NList, list},
        {"list window", list, MUIA_WindowObject, window},
        {"list application", list, MUIA_ApplicationObject, app},
        {"window is its own window", window, MUIA_WindowObject, window},
        {"window parent", window, MUIA_Parent, app},
        {"root object", window, MUIA_Window_RootObject, group},
        {"loose object has no window", loose, MUIA_WindowObject, nullptr},
        {"loose object has no application", loose, MUIA_ApplicationObject, nullptr},
    };
    for (const auto &c : cases) {
        // Starts at 1, so a null answer must have been written by GetAttr and cannot be a
        // leftover.
        IPTR value = 1;
        EXPECT_TRUE(GetAttr(c.attribute, c.object, &value)) << c.name;
        EXPECT_EQ(reinterpret_cast<struct Object *>(value), c.expected) << c.name;
    }
    EXPECT_EQ(Platform_ChildCount(app), 1);
    EXPECT_EQ(Platform_Parent(group), window);
    EXPECT_STREQ(Platform_ClassName(view), MUIC_NListview);
    IPTR unused;
    EXPECT_FALSE(GetAttr(MUIA_String_Contents, list, &unused)) << "an attribute the list does not store";
    // The loose text belongs to no parent, so no application would dispose it.
    MUI_DisposeObject(loose);
}

TEST_F(Tree, AboutmuiBelongsToItsApplicationAndNeedsOne)
{
    EXPECT_EQ(MUI_NewObject(MUIC_Aboutmui, TAG_DONE), nullptr);
    struct Object *app = MUI_NewObject(MUIC_Application, TAG_DONE);
    struct Object *about = MUI_NewObject(MUIC_Aboutmui, MUIA_Aboutmui_Application, app);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(reinterpret_cast<struct Object *>(Get(about, MUIA_ApplicationObject)), app);
    EXPECT_EQ(reinterpret_cast<struct Object *>(Get(about, MUIA_Aboutmui_Application)), app);
    EXPECT_TRUE(SetAttrs(about, MUIA_Window_Open, TRUE));
    EXPECT_EQ(Get(about, MUIA_Window_Open), static_cast<IPTR>(TRUE));
    // The request is only queued here; the window closes during the flush.
    Input_CloseRequest(about);
    Input_Flush();
    EXPECT_EQ(Get(about, MUIA_Window_Open), 0u) << "no program listens to it: its close gadget closes it";
    Platform_FailClass(MUIC_Aboutmui, TRUE);
    EXPECT_EQ(MUI_NewObject(MUIC_Aboutmui, MUIA_Aboutmui_Application, app), nullptr);
    // The one child is the first about window, so a refused second one must not have been added
    // before its constructor failed.
    EXPECT_EQ(Platform_ChildCount(app), 1) << "the refused one left no trace in the application";
    MUI_DisposeObject(app);
    EXPECT_EQ(Platform_LiveObjects(), 0);
}

TEST_F(Tree, ResetDisposesWhatIsLeft)
{
    // The handles are dropped on purpose: one whole tree and one loose text are left for the reset
    // to find by itself.
    App(Window(VGroup(Field())));
    Text();
    Platform_Reset();
    EXPECT_EQ(Platform_LiveObjects(), 0);
}

} // namespace
