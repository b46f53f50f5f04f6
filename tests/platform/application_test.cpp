// The application object: return identifiers first in first out, the signal
// mask NewInput fills (0 while more waits), values of objects with an object
// identifier through the settings store, and the configuration window.
#include "fixture.h"

#include <platform/forwarding_view.h>
#include "recording_view.h"

#include <vector>

using namespace fixture;

namespace {

// Drives application objects through the toolkit's calls and checks what a program's main loop
// would see. Input_ functions queue user input, and MUIM_Application_NewInput applies it, lets
// notifications queue identifiers, and returns one identifier per call. The settings tests write
// attributes to the store with Save and SaveObject, dispose the objects, build equal ones and read
// the values back with Load. The configuration window tests look at the calls that reach the view,
// or put a view of their own in place. Disposing the application also releases the windows and
// fields below it, so the tests dispose just that.
class Application : public PlatformTest {};

// Identifiers 7 and -1 are queued directly, while the click is still unapplied input. The first
// call applies the click, which queues 44 behind them, and returns 7; the next calls return -1, 44
// and finally 0 for an empty queue.
TEST_F(Application, NewInputHandsOutIdentifiersInOrderWithSignalsZeroWhileMoreWait)
{
    struct Object *button = MUI_MakeObject(MUIO_Button, "_Get");
    struct Object *app = App(Window(VGroup(button)));
    DoMethod(button, MUIM_Notify, MUIA_Pressed, FALSE, app, 2, MUIM_Application_ReturnID, 44);
    DoMethod(app, MUIM_Application_ReturnID, 7);
    DoMethod(app, MUIM_Application_ReturnID, MUIV_Application_ReturnID_Quit);
    Input_Click(button);

    std::vector<LONG> ids;
    std::vector<ULONG> masks;
    for (int i = 0; i < 4; ++i) {
        // The start value is neither 0 nor a leftover of the previous pass, so a 0 in masks was
        // really written by this call.
        ULONG signals = 0xFFFF;
        // DoMethod returns an unsigned value; the cast brings the quit identifier back to -1.
        ids.push_back(static_cast<LONG>(DoMethod(app, MUIM_Application_NewInput, &signals)));
        masks.push_back(signals);
    }
    EXPECT_EQ(ids, (std::vector<LONG>{7, -1, 44, 0})) << "queued first, then what the applied input queued";
    EXPECT_EQ(masks[0], 0u);
    EXPECT_EQ(masks[1], 0u);
    EXPECT_NE(masks[2], 0u) << "nothing more waits after the last identifier";
    EXPECT_NE(masks[3], 0u);
    // The mask leaves out the break signal, so a caller that wants to react to Ctrl-C has to add
    // that bit to its own wait.
    EXPECT_EQ(masks[3] & SIGBREAKF_CTRL_C, 0u);
    EXPECT_FALSE(platform::InputPending());
    MUI_DisposeObject(app);
}

// The events queue 1 for "a", 2 for the close request and 1 for "b", and come back in that order.
// The field already holds "b" when the first 1 is returned, so a program handling an identifier
// sees the newest state and not the state at the time of the event.
TEST_F(Application, NewInputAppliesQueuedEventsInOrder)
{
    struct Object *field = Field();
    struct Object *window = Window(VGroup(field));
    struct Object *app = App(window);
    DoMethod(field, MUIM_Notify, MUIA_String_Contents, MUIV_EveryTime, app, 2, MUIM_Application_ReturnID, 1);
    DoMethod(window, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, app, 2, MUIM_Application_ReturnID, 2);
    Input_TypeText(field, "a");
    Input_CloseRequest(window);
    Input_TypeText(field, "b");
    ULONG signals;
    EXPECT_EQ(DoMethod(app, MUIM_Application_NewInput, &signals), 1u);
    EXPECT_EQ(signals, 0u);
    EXPECT_STREQ(GetText(field, MUIA_String_Contents), "b") << "every event was applied in the first call";
    EXPECT_EQ(DoMethod(app, MUIM_Application_NewInput, &signals), 2u);
    EXPECT_EQ(DoMethod(app, MUIM_Application_NewInput, &signals), 1u);
    EXPECT_NE(signals, 0u);
    MUI_DisposeObject(app);
}

// The application owns the three fields through its window, so the pointers are valid only until
// app is disposed.
struct Settings {
    struct Object *app, *first, *second, *plain;
};

// The fields get the same identifiers, 1 and 2, on each call. This lets a second set of objects
// find what the first set stored; plain has no identifier and takes no part.
Settings MakeSettings()
{
    Settings s;
    s.first = MUI_NewObject(MUIC_BetterString, MUIA_ObjectID, 1);
    s.second = MUI_NewObject(MUIC_BetterString, MUIA_ObjectID, 2);
    s.plain = Field();
    s.app = MUI_NewObject(MUIC_Application, MUIA_Application_Base, "Tickerlens", MUIA_Application_Window,
                          Window(MUI_NewObject(MUIC_Group, Child, s.first, Child, s.second, Child, s.plain)));
    return s;
}

TEST_F(Application, SaveAndLoadKeepFieldsWithAnObjectIdPerPlace)
{
    Settings s = MakeSettings();
    SetAttrs(s.first, MUIA_String_Contents, "goog+csco");
    SetAttrs(s.second, MUIA_String_Contents, "snl1");
    SetAttrs(s.plain, MUIA_String_Contents, "not kept");
    // ENVARC receives "goog+csco" and, after the next change, ENV receives "env only". The two
    // differing texts show later which place a load has read.
    EXPECT_TRUE(DoMethod(s.app, MUIM_Application_Save, MUIV_Application_Save_ENVARC));
    SetAttrs(s.first, MUIA_String_Contents, "env only");
    EXPECT_TRUE(DoMethod(s.app, MUIM_Application_Save, MUIV_Application_Save_ENV));
    // The first set is gone before the second is built, so the loaded values can come only from
    // the store.
    MUI_DisposeObject(s.app);

    Settings t = MakeSettings();
    int fired = 0;
    DoMethod(t.first, MUIM_Notify, MUIA_String_Contents, MUIV_EveryTime, t.app, 2, MUIM_Application_ReturnID, 5);
    DoMethod(t.app, MUIM_Application_Load, MUIV_Application_Load_ENV);
    EXPECT_STREQ(GetText(t.first, MUIA_String_Contents), "env only");
    DoMethod(t.app, MUIM_Application_Load, MUIV_Application_Load_ENVARC);
    EXPECT_STREQ(GetText(t.first, MUIA_String_Contents), "goog+csco") << "the later load wins";
    EXPECT_STREQ(GetText(t.second, MUIA_String_Contents), "snl1");
    EXPECT_STREQ(GetText(t.plain, MUIA_String_Contents), "") << "no identifier, not stored";
    ULONG signals;
    // The loop ends at the first identifier other than 5, which is 0 once the queue is empty. The
    // first field changed twice, from empty to "env only" and then to "goog+csco", so 5 arrives
    // twice; the second field has no notification.
    while (DoMethod(t.app, MUIM_Application_NewInput, &signals) == 5)
        ++fired;
    EXPECT_EQ(fired, 2) << "a load sets as a normal set: notifications fire";
    MUI_DisposeObject(t.app);
}

TEST_F(Application, LoadWithNothingStoredChangesNothing)
{
    Settings s = MakeSettings();
    SetAttrs(s.first, MUIA_String_Contents, "typed");
    // With nothing stored, Load reports FALSE and leaves the typed text alone instead of emptying
    // the field.
    EXPECT_FALSE(DoMethod(s.app, MUIM_Application_Load, MUIV_Application_Load_ENVARC));
    EXPECT_STREQ(GetText(s.first, MUIA_String_Contents), "typed");
    MUI_DisposeObject(s.app);
}

// A checkmark item of the menu strip: choosing it turns the mark over (one
// that does not toggle only sets it), it reaches the store under its
// identifier, and one value saved alone keeps the rest of the stored set.
TEST_F(Application, MenuCheckmarksToggleAndAreKeptWithTheSettings)
{
    // The last member of each entry is its user data: MUIM_FindUData finds the item by it, and
    // choosing the item returns it as the identifier. The table is static, so the lambda below can
    // use it without a capture.
    static const struct NewMenu table[] = {
        {NM_TITLE, "Settings", nullptr, 0, 0, nullptr},
        {NM_ITEM, "Follow", "R", CHECKIT | MENUTOGGLE, 0, reinterpret_cast<APTR>(12)},
        {NM_ITEM, "Sticky", nullptr, CHECKIT | CHECKED, 0, reinterpret_cast<APTR>(13)},
        {NM_ITEM, "Plain", nullptr, 0, 0, reinterpret_cast<APTR>(14)},
        {NM_END, nullptr, nullptr, 0, 0, nullptr},
    };
    auto make = [](struct Object **field) {
        *field = MUI_NewObject(MUIC_BetterString, MUIA_ObjectID, 1);
        struct Object *window = MUI_NewObject(MUIC_Window, MUIA_Window_Menustrip, MUI_MakeObject(MUIO_MenustripNM, table, 0),
                                              MUIA_Window_RootObject, VGroup(*field));
        struct Object *app = MUI_NewObject(MUIC_Application, MUIA_Application_Base, "Tickerlens",
                                           MUIA_Application_Window, window);
        // A NewMenu entry has no place for an object identifier, so the item gets one after the
        // strip is built. Identifier 4 differs from the field's 1, which keeps their stored values
        // apart.
        SetAttrs(reinterpret_cast<struct Object *>(DoMethod(app, MUIM_FindUData, 12)), MUIA_ObjectID, 4);
        return app;
    };
    struct Object *field;
    struct Object *app = make(&field);
    struct Object *follow = reinterpret_cast<struct Object *>(DoMethod(app, MUIM_FindUData, 12));
    struct Object *sticky = reinterpret_cast<struct Object *>(DoMethod(app, MUIM_FindUData, 13));
    struct Object *plain = reinterpret_cast<struct Object *>(DoMethod(app, MUIM_FindUData, 14));
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(DoMethod(app, MUIM_FindUData, 99), 0u);
    EXPECT_EQ(Get(follow, MUIA_Menuitem_Checked), 0u);
    EXPECT_EQ(Get(sticky, MUIA_Menuitem_Checked), 1u) << "CHECKED starts it on";
    // Follow starts unchecked and reads 1, 0, 1 over the three choices, so it is checked when the
    // loop ends; the save below relies on that.
    for (int choice = 1; choice <= 3; choice++) {
        Input_ChooseMenuItem(follow);
        Input_ChooseMenuItem(sticky);
        Input_ChooseMenuItem(plain);
        ULONG signals;
        // This one call applies the three queued choices and returns the first identifier, 12. The
        // inner loop then takes out 13 and 14, or the next pass would start with 13.
        EXPECT_EQ(DoMethod(app, MUIM_Application_NewInput, &signals), 12u) << "the choice still returns its identifier";
        EXPECT_EQ(Get(follow, MUIA_Menuitem_Checked), choice % 2 ? 1u : 0u) << "choice " << choice;
        EXPECT_EQ(Get(sticky, MUIA_Menuitem_Checked), 1u) << "without MENUTOGGLE a choice only sets it";
        EXPECT_EQ(Get(plain, MUIA_Menuitem_Checked), 0u) << "no CHECKIT, no checkmark";
        while (DoMethod(app, MUIM_Application_NewInput, &signals) != 0) {
        }
    }
    SetAttrs(field, MUIA_String_Contents, "saved");
    DoMethod(app, MUIM_Application_Save, MUIV_Application_Save_ENVARC);
    SetAttrs(field, MUIA_String_Contents, "typed, not saved");
    SetAttrs(follow, MUIA_Menuitem_Checked, FALSE);
    // The store holds "saved" and a set checkmark at this point. Only the cleared checkmark is
    // written now, so the text typed since must not reach the store.
    EXPECT_TRUE(DoMethod(app, MUIM_Application_SaveObject, MUIV_Application_Save_ENVARC, follow));
    EXPECT_FALSE(DoMethod(app, MUIM_Application_SaveObject, MUIV_Application_Save_ENVARC, plain)) << "no identifier";
    MUI_DisposeObject(app);

    app = make(&field);
    // The earlier item pointers died with the first application and must be looked up again.
    follow = reinterpret_cast<struct Object *>(DoMethod(app, MUIM_FindUData, 12));
    // A new item starts unchecked, which would look the same as the stored value. Setting it first
    // makes the 0 after the load a proof that the store was read.
    SetAttrs(follow, MUIA_Menuitem_Checked, TRUE);
    DoMethod(app, MUIM_Application_Load, MUIV_Application_Load_ENVARC);
    EXPECT_EQ(Get(follow, MUIA_Menuitem_Checked), 0u) << "the checkmark saved alone";
    EXPECT_STREQ(GetText(field, MUIA_String_Contents), "saved") << "the rest of the set as it was";
    MUI_DisposeObject(app);
}

// A configuration window that the view keeps open is known to the program
// until the view reports its closing, which no sleep drops.
TEST_F(Application, ConfigWindowTheViewKeepsOpenIsKnownUntilItCloses)
{
    // Wraps the current view and overrides a single answer: the configuration window counts as
    // open until its closing is reported.
    struct KeepsOpen : platform::ForwardingView {
        using ForwardingView::ForwardingView;
        bool ConfigWindowOpen() override { return true; }
    } view(platform::CurrentView());
    platform::SetView(&view);
    struct Object *app = App(Window(Text()));
    EXPECT_EQ(Get(app, MUIA_Application_ConfigOpen), 0u);
    DoMethod(app, MUIM_Application_OpenConfigWindow, 0);
    EXPECT_EQ(Get(app, MUIA_Application_ConfigOpen), 1u);
    SetAttrs(app, MUIA_Application_Sleep, TRUE);
    // The closing is reported while the application sleeps and is looked at only after it wakes,
    // when NewInput has run; it must not have been lost in between.
    Input_ConfigWindowClosed(app);
    SetAttrs(app, MUIA_Application_Sleep, FALSE);
    ULONG signals;
    DoMethod(app, MUIM_Application_NewInput, &signals);
    EXPECT_EQ(Get(app, MUIA_Application_ConfigOpen), 0u);
    MUI_DisposeObject(app);
    // The view is a local object, so it has to be taken out of use before this function returns.
    platform::SetView(nullptr);
}

TEST_F(Application, OpenConfigWindowAsksTheView)
{
    struct Object *app = MUI_NewObject(MUIC_Application, TAG_DONE);
    // Emptying the log first makes the count of 1 belong to the call below alone.
    platform::ClearHeadlessLog();
    DoMethod(app, MUIM_Application_OpenConfigWindow, 0);
    // An assertion that stops the test, because back() on the next line needs an event in the log.
    ASSERT_EQ(platform::HeadlessCount(platform::ViewCall::OpenConfigWindow), 1u);
    EXPECT_EQ(platform::HeadlessLog().events.back().object, app);
    MUI_DisposeObject(app);
}

TEST_F(Application, TextsAreCopiedAndReadBack)
{
    char base[16];
    snprintf(base, sizeof base, "%s", "Tickerlens");
    struct Object *app = MUI_NewObject(MUIC_Application, MUIA_Application_Title, "Tickerlens",
                                       MUIA_Application_Version, "$VER: Tickerlens-0.1", MUIA_Application_Base, base,
                                       MUIA_Application_Description, "Connects\n");
    // Overwriting the caller's buffer after creation shows whether the object kept the pointer or
    // its own copy of the text.
    snprintf(base, sizeof base, "%s", "changed");
    EXPECT_STREQ(GetText(app, MUIA_Application_Base), "Tickerlens");
    EXPECT_STREQ(GetText(app, MUIA_Application_Version), "$VER: Tickerlens-0.1");
    EXPECT_STREQ(GetText(app, MUIA_Application_Description), "Connects\n");
    MUI_DisposeObject(app);
}

} // namespace
