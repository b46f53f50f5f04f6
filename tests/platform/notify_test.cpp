// Notification as the program uses it: trigger values and MUIV_EveryTime,
// MUIV_TriggerValue replaced per firing, no firing on an unchanged value but on
// every set of an event attribute, loops that stop, a notification removed
// from inside its own action, MUIM_CallHook's words, and the hook gate.
#include "fixture.h"

#include <vector>

using namespace fixture;

namespace {

// Records every call of a hook: the object and the words after the hook.
struct Calls {
    // The two vectors grow together in Record3, so index i means the same call in both.
    std::vector<APTR> objects;
    std::vector<std::vector<IPTR>> words;
};

// Works as the hook of any MUIM_CallHook notification here. It reads three words from the message
// without a length check, so each MUIM_CallHook that leads to it must pass three words after the
// hook, padded with zeros where the test does not care.
IPTR Record3(struct Hook *hook, APTR object, APTR message)
{
    Calls *calls = static_cast<Calls *>(hook->h_Data);
    const IPTR *w = static_cast<const IPTR *>(message);
    calls->objects.push_back(object);
    // The words are copied out, so the record can be read after the call that supplied them has
    // returned.
    calls->words.push_back({w[0], w[1], w[2]});
    return 0;
}

class Notify : public PlatformTest {};

// One row gets its own object and its own recorder, so no value or notification carries over from
// the row before. The order in fired counts, since the whole vector is compared.
struct TriggerCase {
    const char *name;
    IPTR trigger;
    std::vector<IPTR> sets;      // values set in turn on MUIA_Weight
    std::vector<IPTR> fired;     // the value the action received each time it ran
};

TEST_F(Notify, TriggerValueOrEveryTime)
{
    // For trigger 5 and sets 1, 5, 7 only the middle set reaches the hook, which then records 5.
    // For MUIV_EveryTime and sets 1, 2, 2, 3 the second 2 changes nothing, so the record is 1, 2,
    // 3.
    const TriggerCase cases[] = {
        {"value matches once", 5, {1, 5, 7}, {5}},
        {"value set twice fires once", 5, {5, 5}, {5}},
        {"every change", MUIV_EveryTime, {1, 2, 2, 3}, {1, 2, 3}},
        {"back to the start value", MUIV_EveryTime, {4, 100}, {4, 100}},
        {"never matches", 9, {1, 2}, {}},
    };
    for (const TriggerCase &c : cases) {
        Calls calls;
        struct Hook hook = MakeHook(Record3, &calls);
        struct Object *o = Text();
        // The count 5 covers the words of the action: the method, the hook, the constant 1 and the
        // two placeholders. The constant stands beside them to show that only placeholders are
        // replaced.
        DoMethod(o, MUIM_Notify, MUIA_Weight, c.trigger, MUIV_Notify_Self, 5, MUIM_CallHook, &hook, 1,
                 MUIV_TriggerValue, MUIV_NotTriggerValue);
        for (IPTR v : c.sets)
            SetAttrs(o, MUIA_Weight, v);
        std::vector<IPTR> fired;
        for (size_t i = 0; i < calls.words.size(); ++i) {
            fired.push_back(calls.words[i][1]);
            EXPECT_EQ(calls.words[i][0], 1u) << c.name << ": the constant word is unchanged";
            // MUIV_NotTriggerValue is the logical opposite of the value: a trigger of 5 gives 0,
            // and only a trigger of 0 would give 1.
            EXPECT_EQ(calls.words[i][2], calls.words[i][1] ? 0u : 1u) << c.name << ": MUIV_NotTriggerValue";
            EXPECT_EQ(calls.objects[i], o) << c.name;
        }
        // Comparing whole vectors also catches a firing too many or too few, and covers the row
        // that expects none, where the loop above has nothing to check.
        EXPECT_EQ(fired, c.fired) << c.name;
        MUI_DisposeObject(o);
    }
}

// The same attribute is set twice, once quietly and once with MUIM_Set. The second set proves that
// the notification was in place all along, so the silence after the first is not due to a missing
// notification.
TEST_F(Notify, NoNotifySetStoresWithoutFiring)
{
    Calls calls;
    struct Hook hook = MakeHook(Record3, &calls);
    struct Object *field = Field();
    DoMethod(field, MUIM_Notify, MUIA_String_Contents, MUIV_EveryTime, field, 5, MUIM_CallHook, &hook, 0, 0, 0);
    DoMethod(field, MUIM_NoNotifySet, MUIA_String_Contents, "quiet");
    EXPECT_STREQ(GetText(field, MUIA_String_Contents), "quiet");
    EXPECT_TRUE(calls.words.empty());
    DoMethod(field, MUIM_Set, MUIA_String_Contents, "loud");
    EXPECT_EQ(calls.words.size(), 1u);
    // MUIM_Get writes the attribute through the pointer as an integer word. For a text that word
    // is the address of the characters, hence the cast back before the comparison.
    IPTR got = 0;
    EXPECT_EQ(DoMethod(field, MUIM_Get, MUIA_String_Contents, &got), static_cast<IPTR>(TRUE));
    EXPECT_STREQ(reinterpret_cast<const char *>(got), "loud");
    MUI_DisposeObject(field);
}

// Event attributes fire on every set with the same value; the input functions produce them.
struct EventCase {
    const char *name;
    ULONG attribute;
    // Both functions get the same four objects and use the ones they need: twice produces the
    // event two times, source names the object whose attribute the notification watches. The
    // lambdas in the table capture nothing, which lets them convert to plain function pointers.
    void (*twice)(struct Object *window, struct Object *field, struct Object *list, struct Object *item);
    struct Object *(*source)(struct Object *window, struct Object *field, struct Object *list, struct Object *item);
};

// Each case builds a complete application, puts one notification on the source, produces the event
// twice and expects two calls. An ordinary attribute set twice to one value would give a single
// call.
TEST_F(Notify, EventAttributesFireOnEverySet)
{
    static const struct NewMenu table[] = {{NM_TITLE, "Project", nullptr, 0, 0, nullptr},
                                           {NM_ITEM, "Quit", "Q", 0, 0, nullptr},
                                           {NM_END, nullptr, nullptr, 0, 0, nullptr}};
    const EventCase cases[] = {
        {"close gadget", MUIA_Window_CloseRequest,
         [](auto w, auto, auto, auto) { Input_CloseRequest(w); Input_CloseRequest(w); },
         [](auto w, auto, auto, auto) { return w; }},
        {"double click", MUIA_NList_DoubleClick,
         [](auto, auto, auto l, auto) { Input_ListDoubleClick(l, 0); Input_ListDoubleClick(l, 0); },
         [](auto, auto, auto l, auto) { return l; }},
        {"menu item", MUIA_Menuitem_Trigger,
         [](auto, auto, auto, auto i) { Input_ChooseMenuItem(i); Input_ChooseMenuItem(i); },
         [](auto, auto, auto, auto i) { return i; }},
        {"return in a field", MUIA_String_Acknowledge,
         [](auto w, auto f, auto, auto) {
             // Keys are sent to the window, not to an object, so the field has to be active first
             // to be the one that receives them.
             Input_Activate(f);
             Input_Key(w, INPUTKEY_RETURN, 0);
             Input_Key(w, INPUTKEY_RETURN, 0);
         },
         [](auto, auto f, auto, auto) { return f; }},
    };
    for (const EventCase &c : cases) {
        struct Object *field = Field();
        struct Object *list = MUI_NewObject(MUIC_NList, TAG_DONE);
        DoMethod(list, MUIM_NList_InsertSingle, 2, MUIV_NList_Insert_Bottom);
        struct Object *window =
            MUI_NewObject(MUIC_Window, MUIA_Window_Menustrip, MUI_MakeObject(MUIO_MenustripNM, table, 0),
                          MUIA_Window_RootObject, MUI_NewObject(MUIC_Group, Child, field, Child, list));
        struct Object *app = App(window);
        // The menu strip is built from the table, so the item's object is not at hand and is
        // looked up by its title. Without it the menu case would have no source, hence the
        // assertion before it is used.
        struct Object *item = Platform_FindMenuItem(window, "Quit");
        ASSERT_NE(item, nullptr);
        struct Object *source = c.source(window, field, list, item);
        Calls calls;
        struct Hook hook = MakeHook(Record3, &calls);
        DoMethod(source, MUIM_Notify, c.attribute, MUIV_EveryTime, app, 5, MUIM_CallHook, &hook, 0, 0, 0);
        c.twice(window, field, list, item);
        // Input is queued and applied later, so the hook has to be given its chance to run before
        // the calls are counted.
        Input_Flush();
        EXPECT_EQ(calls.words.size(), 2u) << c.name;
        MUI_DisposeObject(app);
    }
}

// Setting a to 50 sets b to 50, b's action sets a to 1, and there the chain ends because a's node
// is still running.
TEST_F(Notify, LoopBetweenTwoObjectsStops)
{
    struct Object *a = Text();
    struct Object *b = Text();
    // a's weight drives b's and back: the node that started it is marked while it runs.
    DoMethod(a, MUIM_Notify, MUIA_Weight, MUIV_EveryTime, b, 3, MUIM_Set, MUIA_Weight, MUIV_TriggerValue);
    // The way back carries the constant 1 instead of the trigger value, so the two legs can be
    // told apart: a ends at 1 and b stays at 50. If a's node ran again, b would be 1 as well.
    DoMethod(b, MUIM_Notify, MUIA_Weight, MUIV_EveryTime, a, 3, MUIM_Set, MUIA_Weight, 1);
    SetAttrs(a, MUIA_Weight, 50);
    EXPECT_EQ(Get(b, MUIA_Weight), 50u);
    EXPECT_EQ(Get(a, MUIA_Weight), 1u) << "b's action ran and set a, whose own node did not run again";
    // A second round shows that the mark on the node is taken off once its action is done;
    // otherwise b would stay at 50.
    SetAttrs(a, MUIA_Weight, 60);
    EXPECT_EQ(Get(b, MUIA_Weight), 60u);
    MUI_DisposeObject(a);
    MUI_DisposeObject(b);
}

struct KillInside {
    struct Object *window;
    int runs = 0;
};

// Runs as the action of a notification on MUIA_Window_CloseRequest and removes the notifications
// on that attribute while the window is still working through them. Closing the window then fires
// a further notification from inside this one.
IPTR KillOwnNotify(struct Hook *hook, APTR, APTR)
{
    KillInside *k = static_cast<KillInside *>(hook->h_Data);
    k->runs++;
    DoMethod(k->window, MUIM_KillNotify, MUIA_Window_CloseRequest);
    DoMethod(k->window, MUIM_KillNotify, MUIA_Window_CloseRequest); // twice does no harm
    SetAttrs(k->window, MUIA_Window_Open, FALSE);
    return 0;
}

TEST_F(Notify, KillNotifyFromInsideItsOwnAction)
{
    struct Object *window = Window(Text());
    struct Object *app = App(window);
    KillInside k{window};
    struct Hook hook = MakeHook(KillOwnNotify, &k);
    Calls later;
    struct Hook laterHook = MakeHook(Record3, &later);
    DoMethod(window, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, app, 5, MUIM_CallHook, &hook, 0, 0, 0);
    DoMethod(window, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, app, 5, MUIM_CallHook, &laterHook, 0, 0, 0);
    // This one watches another attribute, so it outlives the kills, and its identifier 7 shows
    // that the hook got as far as closing the window.
    DoMethod(window, MUIM_Notify, MUIA_Window_Open, FALSE, app, 2, MUIM_Application_ReturnID, 7);
    // The window has to be open beforehand: setting MUIA_Window_Open to FALSE on a closed window
    // would change nothing and fire nothing.
    SetAttrs(window, MUIA_Window_Open, TRUE);
    ASSERT_EQ(Platform_NotifyCount(window), 3);

    // The first request runs the hook, which leaves no notification on the attribute, so the
    // second finds nothing to run and k.runs stays at 1.
    Input_CloseRequest(window);
    Input_CloseRequest(window);
    ULONG signals = 0;
    EXPECT_EQ(DoMethod(app, MUIM_Application_NewInput, &signals), 7u);

    EXPECT_EQ(k.runs, 1);
    EXPECT_TRUE(later.words.empty()) << "a node killed by an earlier action does not run";
    EXPECT_EQ(Platform_NotifyCount(window), 1);
    EXPECT_EQ(Get(window, MUIA_Window_Open), 0u);
    MUI_DisposeObject(app);
}

TEST_F(Notify, ActionMayAddNotificationsWhileFiring)
{
    struct Object *a = Text();
    struct Object *b = Text();
    // Each of many notifications on a adds another; the list grows under the walk.
    for (int i = 0; i < 40; ++i)
        DoMethod(a, MUIM_Notify, MUIA_Weight, MUIV_EveryTime, a, 8, MUIM_Notify, MUIA_Weight, 1000, b, 3, MUIM_Set,
                 MUIA_Weight, 9);
    // The value 5 runs the 40 notifications, each of which adds one, giving 80. The new ones wait
    // for 1000 and so do not fire in this round.
    SetAttrs(a, MUIA_Weight, 5);
    EXPECT_EQ(Platform_NotifyCount(a), 80);
    // Now the added notifications match and set b to 9, which shows that nodes appended during a
    // walk are complete and usable.
    SetAttrs(a, MUIA_Weight, 1000);
    EXPECT_EQ(Get(b, MUIA_Weight), 9u);
    MUI_DisposeObject(a);
    MUI_DisposeObject(b);
}

// Three notifications on one attribute differ in their trigger value, so each set picks exactly
// one of them: 1 opens the window, 2 returns the identifier 45, 3 aims at an object that has been
// disposed of by then.
TEST_F(Notify, TargetsResolveAtFiringAndGoneTargetsGetNothing)
{
    struct Object *field = Field();
    struct Object *window = Window(VGroup(field));
    struct Object *app = App(window);
    struct Object *other = Text();
    DoMethod(field, MUIM_Notify, MUIA_Weight, 1, MUIV_Notify_Window, 3, MUIM_Set, MUIA_Window_Open, TRUE);
    DoMethod(field, MUIM_Notify, MUIA_Weight, 2, MUIV_Notify_Application, 2, MUIM_Application_ReturnID, 45);
    DoMethod(field, MUIM_Notify, MUIA_Weight, 3, other, 3, MUIM_Set, MUIA_Weight, 3);
    SetAttrs(field, MUIA_Weight, 1);
    EXPECT_EQ(Get(window, MUIA_Window_Open), static_cast<IPTR>(TRUE));
    SetAttrs(field, MUIA_Weight, 2);
    ULONG signals;
    EXPECT_EQ(DoMethod(app, MUIM_Application_NewInput, &signals), 45u);
    // This object is not part of the application's tree, so it can go on its own while the field
    // and its notification live on.
    MUI_DisposeObject(other);
    SetAttrs(field, MUIA_Weight, 3); // its target is gone: nothing is called
    MUI_DisposeObject(app);
}

struct DisposeInside {
    struct Object *app;
};

IPTR DisposeApp(struct Hook *hook, APTR, APTR)
{
    MUI_DisposeObject(static_cast<DisposeInside *>(hook->h_Data)->app);
    return 0;
}

// The first action disposes of the application, and with it the button and both its notifications,
// while the button is still firing. After that neither the button nor the second notification may
// be touched. The count of live objects shows that the whole tree has gone, which is why no
// disposal follows at the end.
TEST_F(Notify, ActionThatDisposesItsOwnSourceIsSafe)
{
    struct Object *button = MUI_MakeObject(MUIO_Button, "_Go");
    struct Object *app = App(Window(VGroup(button)));
    DisposeInside d{app};
    // The hook and its data live on the stack, not in the tree, so they stay valid while the tree
    // is taken down around the running call.
    struct Hook hook = MakeHook(DisposeApp, &d);
    DoMethod(button, MUIM_Notify, MUIA_Pressed, FALSE, app, 5, MUIM_CallHook, &hook, 0, 0, 0);
    DoMethod(button, MUIM_Notify, MUIA_Pressed, FALSE, app, 2, MUIM_Application_ReturnID, 1);
    Input_Click(button);
    Input_Flush();
    EXPECT_EQ(Platform_LiveObjects(), 0);
}

// Stores its three arguments as integers in the order received. The result 42 lets the caller see
// that the gate's return value is passed through.
IPTR OrderProbe(struct Hook *hook, APTR object, APTR message)
{
    auto *seen = static_cast<std::vector<IPTR> *>(hook->h_Data);
    seen->assign({reinterpret_cast<IPTR>(hook), reinterpret_cast<IPTR>(object), reinterpret_cast<IPTR>(message)});
    return 42;
}

IPTR WrongGate(struct Hook *, APTR, APTR) { return 99; }

TEST_F(Notify, HookGateGetsHookObjectMessageInOrderAndOnlyForTrapLib)
{
    std::vector<IPTR> seen;
    struct Hook hook = MakeHook(OrderProbe, &seen);
    // Plain integers can stand in for the object and the message, because the gate only notes
    // their addresses and does not look inside.
    int object = 0, message = 0;
    EXPECT_EQ(CallHookPkt(&hook, &object, &message), 42u);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], reinterpret_cast<IPTR>(&hook));
    EXPECT_EQ(seen[1], reinterpret_cast<IPTR>(&object));
    EXPECT_EQ(seen[2], reinterpret_cast<IPTR>(&message));

    static const struct EmulLibEntry notLib = {0x4EF9, 0, WrongGate};
    // The copy keeps the data pointer and differs in its entry alone, so the result 0 can only
    // come from the refused descriptor. Had WrongGate been entered, the result would be 99.
    struct Hook other = hook;
    other.h_Entry = reinterpret_cast<HOOKFUNC>(const_cast<struct EmulLibEntry *>(&notLib));
    EXPECT_EQ(CallHookPkt(&other, &object, &message), 0u) << "not a TRAP_LIB descriptor: not entered";
    // A hook filled with zeros has a null entry; both this and a null hook pointer give 0 instead
    // of a jump through null.
    struct Hook empty = {};
    EXPECT_EQ(CallHookPkt(&empty, &object, &message), 0u);
    EXPECT_EQ(CallHookPkt(nullptr, &object, &message), 0u);
}

TEST_F(Notify, CallHookPassesTheObjectAndTheWordsAfterTheHook)
{
    Calls calls;
    struct Hook hook = MakeHook(Record3, &calls);
    struct Object *o = Text();
    // The values test the width of a word: -1 must arrive with its sign spread over the full word,
    // and the large constant would lose its upper half in 32 bits. Read back as a LONG, the second
    // word is -1 again.
    DoMethod(o, MUIM_CallHook, &hook, 1, -1, 0x7FFFFFFFFFFFFFFFULL);
    ASSERT_EQ(calls.words.size(), 1u);
    EXPECT_EQ(calls.objects[0], o);
    EXPECT_EQ(calls.words[0], (std::vector<IPTR>{1, static_cast<IPTR>(-1), 0x7FFFFFFFFFFFFFFFULL}));
    EXPECT_EQ(static_cast<LONG>(calls.words[0][1]), -1);
    MUI_DisposeObject(o);
}

} // namespace
