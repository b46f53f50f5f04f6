// The application object: return identifiers first in first out, the signal
// mask NewInput fills (0 while more waits), values of objects with an object
// identifier through the settings store, and the configuration window.
#include "fixture.h"
#include "recording_view.h"

#include <vector>

using namespace fixture;

namespace {

class Application : public PlatformTest {};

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
        ULONG signals = 0xFFFF;
        ids.push_back(static_cast<LONG>(DoMethod(app, MUIM_Application_NewInput, &signals)));
        masks.push_back(signals);
    }
    EXPECT_EQ(ids, (std::vector<LONG>{7, -1, 44, 0})) << "queued first, then what the applied input queued";
    EXPECT_EQ(masks[0], 0u);
    EXPECT_EQ(masks[1], 0u);
    EXPECT_NE(masks[2], 0u) << "nothing more waits after the last identifier";
    EXPECT_NE(masks[3], 0u);
    EXPECT_EQ(masks[3] & SIGBREAKF_CTRL_C, 0u);
    EXPECT_FALSE(platform::InputPending());
    MUI_DisposeObject(app);
}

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

struct Settings {
    struct Object *app, *first, *second, *plain;
};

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
    EXPECT_TRUE(DoMethod(s.app, MUIM_Application_Save, MUIV_Application_Save_ENVARC));
    SetAttrs(s.first, MUIA_String_Contents, "env only");
    EXPECT_TRUE(DoMethod(s.app, MUIM_Application_Save, MUIV_Application_Save_ENV));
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
    while (DoMethod(t.app, MUIM_Application_NewInput, &signals) == 5)
        ++fired;
    EXPECT_EQ(fired, 2) << "a load sets as a normal set: notifications fire";
    MUI_DisposeObject(t.app);
}

TEST_F(Application, LoadWithNothingStoredChangesNothing)
{
    Settings s = MakeSettings();
    SetAttrs(s.first, MUIA_String_Contents, "typed");
    EXPECT_FALSE(DoMethod(s.app, MUIM_Application_Load, MUIV_Application_Load_ENVARC));
    EXPECT_STREQ(GetText(s.first, MUIA_String_Contents), "typed");
    MUI_DisposeObject(s.app);
}

TEST_F(Application, OpenConfigWindowAsksTheView)
{
    struct Object *app = MUI_NewObject(MUIC_Application, TAG_DONE);
    platform::ClearHeadlessLog();
    DoMethod(app, MUIM_Application_OpenConfigWindow, 0);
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
    snprintf(base, sizeof base, "%s", "changed");
    EXPECT_STREQ(GetText(app, MUIA_Application_Base), "Tickerlens");
    EXPECT_STREQ(GetText(app, MUIA_Application_Version), "$VER: Tickerlens-0.1");
    EXPECT_STREQ(GetText(app, MUIA_Application_Description), "Connects\n");
    MUI_DisposeObject(app);
}

} // namespace
