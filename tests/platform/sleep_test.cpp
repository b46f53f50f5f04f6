// A sleeping application: MUIA_Application_Sleep nests and reaches the view
// only when the state flips; input that comes while it sleeps is dropped,
// Escape and the close gadget raise the break signal instead; input queued
// before it fell asleep is kept; MUIM_Application_InputBuffered pumps the view
// and applies nothing.
#include "fixture.h"
#include "recording_view.h"

#include <functional>
#include <vector>

using namespace fixture;

namespace {

class Sleep : public PlatformTest {};

// Collects, in order, the values the view was told for the sleep attribute of this application.
// Other calls, objects and attributes in the log are passed over.
std::vector<IPTR> SleepReports(struct Object *app)
{
    std::vector<IPTR> values;
    for (const platform::ViewEvent &event : platform::HeadlessLog().events)
        if (event.call == platform::ViewCall::Changed && event.object == app &&
            event.attribute == MUIA_Application_Sleep)
            values.push_back(event.value);
    return values;
}

// Clears the break signal and tests its state from before, since SetSignal returns the old
// signals. A caller therefore gets true once for each raised break and must keep the result if it
// needs it again.
bool BreakRaised() { return (SetSignal(0, SIGBREAKF_CTRL_C) & SIGBREAKF_CTRL_C) != 0; }

TEST_F(Sleep, NestsAndTheViewHearsOnlyWhenItFlips)
{
    struct Object *app = App(Window(VGroup(Text())));
    std::vector<IPTR> states;
    // The nesting depth runs 1, 2, 1, 0, 0, 1. The attribute reads TRUE while the depth is above
    // zero, so the first FALSE does not wake the application and the third leaves the depth at 0.
    for (BOOL value : {TRUE, TRUE, FALSE, FALSE, FALSE, TRUE}) {
        SetAttrs(app, MUIA_Application_Sleep, value);
        states.push_back(Get(app, MUIA_Application_Sleep));
    }
    EXPECT_EQ(states, (std::vector<IPTR>{TRUE, TRUE, TRUE, FALSE, FALSE, TRUE}))
        << "a FALSE too many does not leave a debt for the next TRUE";
    // Six sets make three reports: the depth leaves zero, returns to it and leaves it again.
    EXPECT_EQ(SleepReports(app), (std::vector<IPTR>{TRUE, FALSE, TRUE}));
    MUI_DisposeObject(app);
}

// One tree for the input cases: a button and a menu item that return 44 and
// 5, a field, and a close gadget that returns the quit identifier.
struct Tree {
    struct Object *app, *window, *button, *field, *item;
};

// The objects hang below t.app, so disposing of that one releases the tree, and the other pointers
// must not be used afterwards.
Tree MakeTree()
{
    Tree t;
    // The underscore marks the G as the button's control key, which the case that sends 'g'
    // depends on.
    t.button = MUI_MakeObject(MUIO_Button, "_Get");
    t.field = Field();
    t.item = MUI_NewObject(MUIC_Menuitem, MUIA_Menuitem_Title, "About", MUIA_UserData, 5);
    struct Object *strip =
        MUI_NewObject(MUIC_Menustrip, MUIA_Family_Child,
                      MUI_NewObject(MUIC_Menu, MUIA_Menu_Title, "Project", MUIA_Family_Child, t.item, TAG_DONE),
                      TAG_DONE);
    t.window = MUI_NewObject(MUIC_Window, MUIA_Window_Menustrip, strip, MUIA_Window_RootObject,
                             MUI_NewObject(MUIC_Group, Child, t.button, Child, t.field, TAG_DONE), TAG_DONE);
    t.app = App(t.window);
    DoMethod(t.button, MUIM_Notify, MUIA_Pressed, FALSE, t.app, 2, MUIM_Application_ReturnID, 44);
    DoMethod(t.window, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, t.app, 2, MUIM_Application_ReturnID,
             MUIV_Application_ReturnID_Quit);
    // A known text to compare with: it must still be there after typing that was dropped.
    SetAttrs(t.field, MUIA_String_Contents, "before");
    return t;
}

// A null function means that the step is left out. A firstId other than 0 has a second effect: the
// test then queues a click on the button before the application falls asleep.
struct AsleepCase {
    const char *name;
    std::function<void(const Tree &)> before; // while awake, applied before it falls asleep
    std::function<void(const Tree &)> asleep; // the user's input while it sleeps
    bool breaks;                              // the break signal is raised
    LONG firstId;                             // what NewInput hands out once it is awake
};

// GoogleTest finds this by its name and prints the case's name in messages, in place of the raw
// bytes of the structure.
void PrintTo(const AsleepCase &c, std::ostream *out) { *out << c.name; }

const AsleepCase AsleepCases[] = {
    {"ClickIsDropped", nullptr, [](const Tree &t) { Input_Click(t.button); }, false, 0},
    {"MenuChoiceIsDropped", nullptr, [](const Tree &t) { Input_ChooseMenuItem(t.item); }, false, 0},
    {"TypingIsDropped", nullptr, [](const Tree &t) { Input_TypeText(t.field, "typed"); }, false, 0},
    {"ControlKeyIsDropped", nullptr, [](const Tree &t) { Input_Key(t.window, 'g', 0); }, false, 0},
    {"EscapeRaisesTheBreak", nullptr, [](const Tree &t) { Input_Key(t.window, INPUTKEY_ESCAPE, 0); }, true, 0},
    {"CloseGadgetRaisesTheBreakAndDoesNotQuit", nullptr, [](const Tree &t) { Input_CloseRequest(t.window); }, true,
     0},
    {"ReleaseLetsGoOfAPressWithoutItsAction", [](const Tree &t) { Input_Press(t.button); },
     [](const Tree &t) { Input_Release(t.button, TRUE); }, false, 0},
    {"ClickQueuedBeforeSleepIsKept", nullptr, nullptr, false, 44},
};

class SleepInput : public PlatformTest, public testing::WithParamInterface<AsleepCase> {};

// The order matters: input while awake, sleep, input while asleep, one pump, then the checks on
// the signal. Only after waking does NewInput show what was kept, which has to be firstId and
// nothing more.
TEST_P(SleepInput, IsHeldOff)
{
    Tree t = MakeTree();
    if (GetParam().before) {
        GetParam().before(t);
        // Applies the press now, so the button is really held down when sleep begins, rather than
        // leaving the press in the queue.
        Input_Flush();
    }
    if (GetParam().firstId != 0)
        Input_Click(t.button); // queued, not yet applied
    SetAttrs(t.app, MUIA_Application_Sleep, TRUE);
    if (GetParam().asleep)
        GetParam().asleep(t);
    DoMethod(t.app, MUIM_Application_InputBuffered);
    EXPECT_EQ(BreakRaised(), GetParam().breaks);
    EXPECT_FALSE(BreakRaised()) << "reading the break clears it";
    SetAttrs(t.app, MUIA_Application_Sleep, FALSE);

    ULONG signals = 0;
    EXPECT_EQ(static_cast<LONG>(DoMethod(t.app, MUIM_Application_NewInput, &signals)), GetParam().firstId);
    // A second identifier would mean that some input from the sleeping time had been stored
    // instead of dropped.
    EXPECT_EQ(static_cast<LONG>(DoMethod(t.app, MUIM_Application_NewInput, &signals)), 0);
    EXPECT_STREQ(GetText(t.field, MUIA_String_Contents), "before");
    // For the press that began while awake, this shows that the release let go of the button
    // although its identifier 44 was not returned.
    EXPECT_EQ(Get(t.button, MUIA_Pressed), static_cast<IPTR>(FALSE));
    EXPECT_EQ(Get(t.button, MUIA_Selected), static_cast<IPTR>(FALSE));
    EXPECT_EQ(Get(t.window, MUIA_Window_CloseRequest), static_cast<IPTR>(FALSE));

    Input_Click(t.button); // awake again: input works as before
    EXPECT_EQ(static_cast<LONG>(DoMethod(t.app, MUIM_Application_NewInput, &signals)), 44);
    MUI_DisposeObject(t.app);
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(WhileAsleep, SleepInput, testing::ValuesIn(AsleepCases),
                         [](const testing::TestParamInfo<AsleepCase> &caseInfo) { return caseInfo.param.name; });

TEST_F(Sleep, InputBufferedPumpsTheViewAndAppliesNothingQueued)
{
    Tree t = MakeTree();
    Input_TypeText(t.field, "queued while awake");
    SetAttrs(t.app, MUIA_Application_Sleep, TRUE);
    // Building the tree may already have pumped the view, so the check below counts from here and
    // expects exactly two more.
    size_t pumps = platform::HeadlessCount(platform::ViewCall::Pump);
    DoMethod(t.app, MUIM_Application_InputBuffered);
    DoMethod(t.app, MUIM_Application_InputBuffered);
    EXPECT_EQ(platform::HeadlessCount(platform::ViewCall::Pump), pumps + 2);
    EXPECT_STREQ(GetText(t.field, MUIA_String_Contents), "before");
    SetAttrs(t.app, MUIA_Application_Sleep, FALSE);
    // The text typed while awake is still in the queue after the sleep and reaches the field only
    // with this flush.
    Input_Flush();
    EXPECT_STREQ(GetText(t.field, MUIA_String_Contents), "queued while awake");
    MUI_DisposeObject(t.app);
}

} // namespace
