// The list as the table viewer uses it: entries stored unchanged, the column
// count of a format, the display hook's request in slot 0 of a cleared column
// array, the compare hook's argument order, the active entry's notifications,
// and which changes draw rows (a disabled list draws nothing on insert).
#include "fixture.h"
#include "recording_view.h"

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace fixture;

namespace {

// Drives a list through its attributes and methods and checks it from three sides: the entries
// read back, what its hooks were called with, and the events logged by the headless view. The
// display hook records into the fixture's Seen through h_Data, so tests reset Seen just before the
// step they measure. The listview owns the list, and disabling it, or a group around it, stops
// inserts from drawing. Most entries are plain numbers that must not be followed as pointers; this
// array's address marks a title request.
const char ListTitle[] = "Tickerlens";

// What the display hook saw each time: slot 0, the message, and the rest of the array.
struct Seen {
    std::vector<IPTR> request;
    std::vector<IPTR> message;
    std::vector<bool> restWasClear;
    // The hook is not told how many columns there are, so the probe takes the count from here. 2
    // fits the fixture's format "BAR,BAR,"; a test that reads wider rows sets it first.
    LONG columns = 2;
    std::vector<std::string> texts; // one per column, built per request
};

// Records the request before it writes any text, because slot 0 is both the input and the place
// for the first column's text. Entry 3 is answered with "3:0" and "3:1", the title with "t:0" and
// "t:1".
IPTR DisplayProbe(struct Hook *hook, APTR object, APTR message)
{
    Seen *seen = static_cast<Seen *>(hook->h_Data);
    const char **slots = static_cast<const char **>(object);
    seen->request.push_back(reinterpret_cast<IPTR>(slots[0]));
    seen->message.push_back(reinterpret_cast<IPTR>(message));
    bool clear = true;
    for (LONG i = 1; i <= seen->columns; ++i) // the extra slot after the columns too
        clear = clear && slots[i] == nullptr;
    seen->restWasClear.push_back(clear);
    // The address is compared, not the text: for an ordinary row slot 0 holds a number such as 2,
    // which would crash if read as a string.
    bool title = slots[0] == ListTitle;
    IPTR entry = reinterpret_cast<IPTR>(slots[0]);
    // Sized before any pointer is handed out. Growing the vector inside the loop could move the
    // short strings and leave earlier slots dangling.
    seen->texts.resize(seen->columns);
    for (LONG i = 0; i < seen->columns; ++i) {
        seen->texts[i] = (title ? "t" : std::to_string(entry)) + ":" + std::to_string(i);
        // The slot only borrows the text, which lasts until the next request rewrites it or Seen
        // is reset.
        slots[i] = seen->texts[i].c_str();
    }
    return 0;
}

// Gives each test an empty two-column list with a title, inside an enabled listview. The hook
// points at this object's own members, so the list has to be gone before they are.
class List : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        display = MakeHook(DisplayProbe, &seen);
        list = MUI_NewObject(MUIC_NList, MUIA_NList_Title, ListTitle, MUIA_NList_DisplayHook, &display,
                             MUIA_NList_Format, "BAR,BAR,");
        view = MUI_NewObject(MUIC_NListview, MUIA_NListview_NList, list);
    }
    void TearDown() override
    {
        // Disposing the listview takes the list with it, so the list is not disposed here. It
        // happens before the base class tears down the platform underneath.
        MUI_DisposeObject(view);
        PlatformTest::TearDown();
    }
    void Insert(IPTR entry, LONG position = MUIV_NList_Insert_Bottom)
    {
        DoMethod(list, MUIM_NList_InsertSingle, entry, position);
    }
    // Reads the list back through its public methods, so a test compares what a caller would get
    // and not how the words are stored.
    std::vector<IPTR> Entries()
    {
        std::vector<IPTR> all;
        for (LONG i = 0; i < GetLong(list, MUIA_NList_Entries); ++i) {
            APTR entry = nullptr;
            DoMethod(list, MUIM_NList_GetEntry, i, &entry);
            all.push_back(reinterpret_cast<IPTR>(entry));
        }
        return all;
    }
    Seen seen;
    struct Hook display;
    struct Object *list, *view;
};

TEST_F(List, EntriesAreStoredUnchanged)
{
    // The values are chosen to expose a trip through 32 bits: -1 and 0xFFFFFFFF differ only in
    // their upper half, and the last number needs the full 64-bit word.
    const IPTR words[] = {2, 3, static_cast<IPTR>(-1), static_cast<IPTR>(static_cast<SIPTR>(INT32_MIN)),
                          0xFFFFFFFFu, 0x123456789ABCDEF0ULL, reinterpret_cast<IPTR>(ListTitle)};
    for (IPTR w : words)
        Insert(w);
    Insert(0); // a null entry is not stored
    EXPECT_EQ(Entries(), std::vector<IPTR>(std::begin(words), std::end(words)));
    // Starts as non-null, so that the null found afterwards proves the failed call wrote it.
    APTR entry = reinterpret_cast<APTR>(1);
    EXPECT_EQ(DoMethod(list, MUIM_NList_GetEntry, 99, &entry), 0u);
    EXPECT_EQ(entry, nullptr) << "out of range gives null";
}

TEST_F(List, InsertPositions)
{
    // Step by step: 10 11, then 12 10 11, then 12 13 10 11, then 14 at the end.
    Insert(10);
    Insert(11);
    Insert(12, MUIV_NList_Insert_Top);
    Insert(13, 1);
    Insert(14, 99); // past the end: at the bottom
    EXPECT_EQ(Entries(), (std::vector<IPTR>{12, 13, 10, 11, 14}));
}

TEST_F(List, ArrayInsertPlacesItsEntriesInOrderAndSkipsNulls)
{
    // A count of 4 takes the whole array and skips its null, giving 5 6 7. A count of -1 stops at
    // the first null, so 8 and 9 go in and 10 is never reached.
    const IPTR first[] = {5, 0, 6, 7}, upToNull[] = {8, 9, 0, 10}, top[] = {1, 2}, middle[] = {3, 4};
    DoMethod(list, MUIM_NList_Insert, first, 4, MUIV_NList_Insert_Bottom);
    DoMethod(list, MUIM_NList_Insert, upToNull, -1, MUIV_NList_Insert_Bottom);
    // The entries are 5 6 7 8 9 here, so index 2 is 7. Two rows put in at the top make it 4, and
    // two more at index 2 make it 6.
    SetAttrs(list, MUIA_NList_Active, 2); // 7
    DoMethod(list, MUIM_NList_Insert, top, 2, MUIV_NList_Insert_Top);
    DoMethod(list, MUIM_NList_Insert, middle, 2, 2);
    EXPECT_EQ(Entries(), (std::vector<IPTR>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(GetLong(list, MUIA_NList_Active), 6) << "the active entry moves with its row";
    EXPECT_EQ(DoMethod(list, MUIM_NList_Insert, nullptr, 3, MUIV_NList_Insert_Bottom), 0u);
}

TEST_F(List, FormatGivesOneColumnPerItem)
{
    // A comma ends an item, and a trailing comma does not start another: "BAR,BAR" and "BAR,BAR,"
    // both give 2. Empty items count, so "a,,b" gives 3 and ",," gives 2, and an empty format
    // still has one column.
    const struct {
        const char *format;
        LONG columns;
    } cases[] = {{"", 1}, {"BAR", 1}, {"BAR,", 1}, {"BAR,BAR,", 2}, {"BAR,BAR", 2}, {"a,,b", 3}, {",", 1}, {",,", 2}};
    for (const auto &c : cases) {
        SetAttrs(list, MUIA_NList_Format, c.format);
        EXPECT_EQ(GetLong(list, MUIA_NList_Columns), c.columns) << '"' << c.format << '"';
    }
    std::string wide;
    for (int i = 0; i < 300; ++i)
        wide += "BAR,";
    SetAttrs(list, MUIA_NList_Format, wide.c_str());
    EXPECT_EQ(GetLong(list, MUIA_NList_Columns), 300) << "any number of columns";
    seen.columns = 300;
    Insert(2);
    CONST_STRPTR texts[300];
    EXPECT_EQ(NList_DisplayRow(list, 0, texts, 300), 300);
    EXPECT_STREQ(texts[299], "2:299");
}

TEST_F(List, FormatIsCopied)
{
    char format[16];
    snprintf(format, sizeof format, "%s", "BAR,BAR,BAR,");
    SetAttrs(list, MUIA_NList_Format, format);
    // Overwrites the caller's buffer after the set. A list that had kept only the pointer would
    // now report "BAR".
    snprintf(format, sizeof format, "%s", "BAR");
    EXPECT_STREQ(GetText(list, MUIA_NList_Format), "BAR,BAR,BAR,");
    EXPECT_EQ(GetLong(list, MUIA_NList_Columns), 3);
}

TEST_F(List, DisplayHookGetsTheRequestInSlotZeroOfAClearedArray)
{
    Insert(2);
    Insert(3);
    // The list is enabled, so the two inserts have already called the hook; those calls must not
    // be counted below.
    seen = Seen();
    CONST_STRPTR texts[4] = {};
    ASSERT_EQ(NList_DisplayRow(list, MUIV_NList_Redraw_Title, texts, 4), 2);
    EXPECT_STREQ(texts[0], "t:0");
    ASSERT_EQ(NList_DisplayRow(list, 1, texts, 4), 2);
    EXPECT_STREQ(texts[1], "3:1");
    // Room for one text only: the hook still fills both columns and the result is still 2, but
    // just texts[0] is written.
    ASSERT_EQ(NList_DisplayRow(list, 0, texts, 1), 2) << "max bounds what is copied, not the columns";

    EXPECT_EQ(seen.request, (std::vector<IPTR>{reinterpret_cast<IPTR>(ListTitle), 3, 2}));
    EXPECT_EQ(seen.message[1], 3u) << "the message is the entry";
    EXPECT_EQ(seen.restWasClear, (std::vector<bool>{true, true, true})) << "cleared before every call";
    EXPECT_EQ(NList_DisplayRow(list, 2, texts, 4), -1) << "no such row";
    EXPECT_EQ(NList_DisplayRow(view, 0, texts, 4), -1) << "not a list";
}

// A hook that answers nothing, so each slot keeps what the list put there before the call.
IPTR LeavesSlotsAlone(struct Hook *, APTR, APTR) { return 0; }

TEST_F(List, SlotsTheHookLeavesReadAsEmptyTexts)
{
    struct Hook idle = MakeHook(LeavesSlotsAlone);
    SetAttrs(list, MUIA_NList_DisplayHook, &idle);
    Insert(2);
    CONST_STRPTR texts[2] = {};
    ASSERT_EQ(NList_DisplayRow(list, 0, texts, 2), 2);
    EXPECT_STREQ(texts[0], "") << "slot 0 still held the entry's value, which is no text";
    EXPECT_STREQ(texts[1], "");
    ASSERT_EQ(NList_DisplayRow(list, MUIV_NList_Redraw_Title, texts, 2), 2);
    // Compared by address: the slot still holds the very pointer that was set as the title.
    EXPECT_EQ(texts[0], ListTitle) << "a title request left alone shows the title";
    SetAttrs(list, MUIA_NList_Title, nullptr);
    EXPECT_EQ(NList_DisplayRow(list, MUIV_NList_Redraw_Title, texts, 2), -1) << "no title row";
}

// One call of the compare hook, kept as the raw words so that the argument order can be checked.
struct CompareCall {
    IPTR object, message;
};

// The first entry arrives as the message and the second as the object; a negative result puts the
// first one ahead. For message 20 and object 50 that is 2 - 5 = -3.
IPTR CompareProbe(struct Hook *hook, APTR object, APTR message)
{
    auto *calls = static_cast<std::vector<CompareCall> *>(hook->h_Data);
    calls->push_back({reinterpret_cast<IPTR>(object), reinterpret_cast<IPTR>(message)});
    // Orders by value / 10, so 21 and 25 are equal and must keep their order.
    LONG first = static_cast<LONG>(reinterpret_cast<IPTR>(message)) / 10;
    LONG second = static_cast<LONG>(reinterpret_cast<IPTR>(object)) / 10;
    // The cast to ULONG drops the sign extension: -3 comes back as 0xFFFFFFFD in a 64-bit word,
    // which is positive if read whole. The list has to take the low 32 bits as a signed number.
    return static_cast<IPTR>(static_cast<ULONG>(first - second)); // a 32-bit result, as a handler returns it
}

TEST_F(List, SortCallsTheCompareHookWithTheFirstEntryAsMessageAndIsStable)
{
    std::vector<CompareCall> calls;
    struct Hook compare = MakeHook(CompareProbe, &calls);
    SetAttrs(list, MUIA_NList_CompareHook, &compare);
    // 21 and 25 both have key 2 and go in in that order, so a stable sort must leave 21 ahead of
    // 25.
    for (IPTR e : {40, 21, 30, 25, 10})
        Insert(e);
    DoMethod(list, MUIM_NList_Sort);
    EXPECT_EQ(Entries(), (std::vector<IPTR>{10, 21, 25, 30, 40}));

    calls.clear();
    // A second list with only two entries leaves a single pair to ask about, so the logged
    // arguments can be read without knowing the sort's steps.
    struct Object *pair = MUI_NewObject(MUIC_NList, MUIA_NList_CompareHook, &compare);
    DoMethod(pair, MUIM_NList_InsertSingle, 50, MUIV_NList_Insert_Bottom);
    DoMethod(pair, MUIM_NList_InsertSingle, 20, MUIV_NList_Insert_Bottom);
    DoMethod(pair, MUIM_NList_Sort);
    // Asking "is 20 before 50?": 20 is the first entry, so it is the message.
    bool sawOrder = false;
    // One matching call is enough. The sort may also ask the question the other way round, which
    // is no error.
    for (const CompareCall &c : calls)
        sawOrder = sawOrder || (c.message == 20 && c.object == 50);
    EXPECT_TRUE(sawOrder);
    APTR first = nullptr;
    DoMethod(pair, MUIM_NList_GetEntry, 0, &first);
    EXPECT_EQ(reinterpret_cast<IPTR>(first), 20u);
    MUI_DisposeObject(pair);
}

TEST_F(List, InsertSortedPlacesByTheCompareHook)
{
    std::vector<CompareCall> calls;
    struct Hook compare = MakeHook(CompareProbe, &calls);
    SetAttrs(list, MUIA_NList_CompareHook, &compare);
    // 25 arrives when 21 is already there with the same key, and goes behind it: a sorted insert
    // places a new entry after its equals.
    for (IPTR e : {30, 10, 21, 25, 40})
        Insert(e, MUIV_NList_Insert_Sorted);
    EXPECT_EQ(Entries(), (std::vector<IPTR>{10, 21, 25, 30, 40}));
}

// Runs of consecutive words, as a table fills the list, take no storage
// until a word breaks them: every mix of single and array inserts, at the
// bottom and elsewhere, clears and sorts keeps the words a plain array holds.
TEST_F(List, EntriesMatchAPlainArrayThroughRunsAndTheirBreaks)
{
    std::vector<CompareCall> calls;
    struct Hook compare = MakeHook(CompareProbe, &calls);
    SetAttrs(list, MUIA_NList_CompareHook, &compare);
    // Keeps the many inserts below from drawing, since only the stored words matter here.
    SetAttrs(view, MUIA_Disabled, TRUE);
    // The fixed seed repeats the same sequence on every run, so the step number in a failure can
    // be reproduced.
    std::mt19937 random(7);
    std::vector<IPTR> model;
    IPTR next = 2;
    for (int step = 0; step < 3000; ++step) {
        int what = static_cast<int>(random() % 100);
        LONG size = static_cast<LONG>(model.size());
        // About a third of the steps pick any position from 0 to size, both included; the others
        // go to the bottom, where runs grow.
        LONG at = size > 0 && what % 3 == 0 ? static_cast<LONG>(random() % (size + 1)) : size;
        IPTR value = random() % 8 == 0 ? 2 + random() % 50 : next; // mostly the run's next word
        if (what < 45) {
            Insert(value, at == size ? MUIV_NList_Insert_Bottom : at);
            model.insert(model.begin() + at, value);
            next = value + 1;
        } else if (what < 90) {
            // The array may come out empty, and the list must then stay as it was.
            std::vector<IPTR> added(random() % 300);
            for (size_t k = 0; k < added.size(); ++k)
                added[k] = random() % 50 == 0 ? 0 : value + k;
            DoMethod(list, MUIM_NList_Insert, added.data(), static_cast<LONG>(added.size()),
                     at == size ? MUIV_NList_Insert_Bottom : at);
            // The list drops nulls, so they are taken out before the model gets the words;
            // otherwise the two would differ in length.
            std::erase(added, IPTR{0});
            model.insert(model.begin() + at, added.begin(), added.end());
            // Leaves a gap of one after an array without nulls: 10 11 12 is followed by 14. The
            // next bottom insert therefore breaks the run, while single inserts carry on without a
            // gap.
            next = value + added.size() + 1;
        } else if (what < 96) {
            DoMethod(list, MUIM_NList_Clear);
            model.clear();
            next = 2 + random() % 1000;
        } else {
            DoMethod(list, MUIM_NList_Sort);
            // Has to use the same key as CompareProbe and be stable too, or entries with equal
            // keys would end in a different order from the list's.
            std::stable_sort(model.begin(), model.end(), [](IPTR a, IPTR b) { return a / 10 < b / 10; });
        }
        ASSERT_EQ(Entries(), model) << "step " << step;
    }
}

// The message points at the words that followed the hook in the notification, here just the new
// value. Narrowing to LONG lets it compare with the signed MUIV_NList_Active constants.
IPTR HearActive(struct Hook *hook, APTR, APTR message)
{
    static_cast<std::vector<LONG> *>(hook->h_Data)->push_back(static_cast<LONG>(*static_cast<IPTR *>(message)));
    return 0;
}

TEST_F(List, ActiveIsClampedAndNotifiesEveryChangeIncludingClearToOff)
{
    std::vector<LONG> heard;
    struct Hook hear = MakeHook(HearActive, &heard);
    // The 3 counts the words after it: the method, the hook and the trigger value, which is
    // replaced by the attribute's new value when the notification fires.
    DoMethod(list, MUIM_Notify, MUIA_NList_Active, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_CallHook, &hear,
             MUIV_TriggerValue);
    for (IPTR e : {2, 3, 4})
        Insert(e);
    EXPECT_EQ(GetLong(list, MUIA_NList_Active), MUIV_NList_Active_Off);
    SetAttrs(list, MUIA_NList_Active, 1);
    SetAttrs(list, MUIA_NList_Active, 1);   // unchanged: nothing
    SetAttrs(list, MUIA_NList_Active, 50);  // clamped to the last
    SetAttrs(list, MUIA_NList_Active, MUIV_NList_Active_Top);
    SetAttrs(list, MUIA_NList_Active, MUIV_NList_Active_Down);
    Insert(9, MUIV_NList_Insert_Top);       // the active entry moves down with its row
    DoMethod(list, MUIM_NList_Clear);
    DoMethod(list, MUIM_NList_Clear);       // already off: nothing
    SetAttrs(list, MUIA_NList_Active, 0);   // no entries: stays off
    // In order: set to 1, 50 clamped to 2, top is 0, down is 1, the insert above moves it to 2,
    // and the clear turns it off. The repeated set, the second clear and the set on an empty list
    // add nothing.
    EXPECT_EQ(heard, (std::vector<LONG>{1, 2, 0, 1, 2, MUIV_NList_Active_Off}));
    EXPECT_EQ(GetLong(list, MUIA_NList_Entries), 0);
}

TEST_F(List, ClearAndFormatDrawTheTitleInsertDrawsTheEntryWhenEnabled)
{
    seen = Seen();
    DoMethod(list, MUIM_NList_Clear);
    SetAttrs(list, MUIA_NList_Format, "BAR,BAR,");
    Insert(2);
    EXPECT_EQ(seen.request, (std::vector<IPTR>{reinterpret_cast<IPTR>(ListTitle), reinterpret_cast<IPTR>(ListTitle), 2}))
        << "clear: title; format (even the same text): title; insert: the new entry";
}

TEST_F(List, DisabledListviewStopsInsertDrawingUntilEnabledAgain)
{
    SetAttrs(view, MUIA_Disabled, TRUE);
    // Taken after disabling, so only what the inserts themselves draw can change the count.
    ULONG before = NList_DisplayCalls(list);
    for (IPTR e = 2; e < 1002; ++e)
        Insert(e);
    EXPECT_EQ(NList_DisplayCalls(list), before) << "a disabled list draws nothing on insert";
    seen = Seen();
    SetAttrs(view, MUIA_Disabled, FALSE);
    // Enabling draws once for all 1000 inserts, and only the first rows. The entries start at 2,
    // so request 1 is entry 2 and request 20 is entry 21.
    ASSERT_EQ(seen.request.size(), 21u) << "the title and the first 20 entries";
    EXPECT_EQ(seen.request[0], reinterpret_cast<IPTR>(ListTitle));
    EXPECT_EQ(seen.request[1], 2u);
    EXPECT_EQ(seen.request[20], 21u);
    SetAttrs(view, MUIA_Disabled, FALSE); // already enabled: no redraw
    EXPECT_EQ(seen.request.size(), 21u);
}

TEST_F(List, EveryChangeIsReportedToTheView)
{
    // Drops what the fixture's own setup reported, so the log starts with the first insert.
    platform::ClearHeadlessLog();
    Insert(2);
    Insert(3, MUIV_NList_Insert_Top);
    DoMethod(list, MUIM_NList_Clear);
    std::vector<std::pair<platform::ListChange, LONG>> changes;
    // Other objects and other kinds of call share this log, so both are filtered out before the
    // order is compared.
    for (const auto &event : platform::HeadlessLog().events)
        if (event.call == platform::ViewCall::ListChanged && event.object == list)
            changes.push_back({event.change, event.position});
    using platform::ListChange;
    EXPECT_EQ(changes, (std::vector<std::pair<ListChange, LONG>>{
                           {ListChange::Inserted, 0}, {ListChange::Inserted, 0}, {ListChange::Cleared, 0}}));
}

} // namespace

// While the list is not drawn, entries added at the bottom reach the view as
// one run: when it is drawn again, or before anything else it is told about
// the list, so the view never hears of a change to entries it has not seen.
TEST_F(List, InsertsWhileHiddenReachTheViewAsOneRun)
{
    struct Object *group = MUI_NewObject(MUIC_Group, Child, view);
    const struct {
        const char *name;
        // The steps run between wiping the log and reading it; what they leave disabled is enabled
        // again before the next case.
        std::function<void(struct Object *, struct Object *)> steps; // list, its listview
        std::vector<std::string> told;
    } cases[] = {
        {"DisabledThenEnabled",
         [&](struct Object *, struct Object *v) {
             SetAttrs(v, MUIA_Disabled, TRUE);
             Insert(2), Insert(3), Insert(4);
             SetAttrs(v, MUIA_Disabled, FALSE);
         },
         {"inserted 0+3", "redraw"}},
        {"AncestorDisabled",
         [&](struct Object *, struct Object *) {
             SetAttrs(group, MUIA_Disabled, TRUE);
             Insert(2), Insert(3);
             SetAttrs(group, MUIA_Disabled, FALSE);
             // The group is enabled again, so this insert is told at once as a run of its own:
             // position 2, one entry.
             Insert(4);
         },
         {"inserted 0+2", "redraw", "inserted 2+1"}},
        {"QuietThenLoud",
         [&](struct Object *l, struct Object *) {
             SetAttrs(l, MUIA_NList_Quiet, TRUE);
             Insert(2), Insert(3);
             SetAttrs(l, MUIA_NList_Quiet, FALSE);
         },
         {"inserted 0+2"}},
        {"InsertElsewhereTellsTheRunFirst",
         [&](struct Object *, struct Object *v) {
             SetAttrs(v, MUIA_Disabled, TRUE);
             // The insert at the top cannot join the run at the bottom, so 2 and 3 are told first
             // and then 9 at position 0. The last insert starts a new run, which is still untold
             // when the steps end because the view stays disabled.
             Insert(2), Insert(3), Insert(9, MUIV_NList_Insert_Top), Insert(4);
         },
         {"inserted 0+2", "inserted 0+1"}},
        {"AttributeChangeTellsTheRunFirst",
         [&](struct Object *l, struct Object *v) {
             SetAttrs(v, MUIA_Disabled, TRUE);
             Insert(2), Insert(3);
             // Without the run told first, the view would hear that row 1 is active while it still
             // knows of no rows.
             SetAttrs(l, MUIA_NList_Active, 1);
         },
         {"inserted 0+2", "active 1"}},
        {"ClearForgetsTheUntoldRun",
         [&](struct Object *, struct Object *v) {
             Insert(2);
             SetAttrs(v, MUIA_Disabled, TRUE);
             Insert(3), Insert(4);
             // Only entry 2 had been told, so the view hears of one cleared entry; 3 and 4 are
             // dropped without a word.
             DoMethod(list, MUIM_NList_Clear);
         },
         {"inserted 0+1", "cleared 1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Enabling both tells any run the previous case left waiting, the clear then empties the
        // list, and the log is wiped last so that none of this counts for the new case.
        SetAttrs(view, MUIA_Disabled, FALSE);
        SetAttrs(group, MUIA_Disabled, FALSE);
        DoMethod(list, MUIM_NList_Clear);
        platform::ClearHeadlessLog();
        c.steps(list, view);
        std::vector<std::string> told;
        for (const auto &event : platform::HeadlessLog().events) {
            if (event.object != list)
                continue;
            // Each event becomes a short text, "inserted position+count" for a run. Events about
            // the list that match none of these branches are left out of the comparison.
            if (event.call == platform::ViewCall::ListChanged && event.change == platform::ListChange::Inserted)
                told.push_back("inserted " + std::to_string(event.position) + "+" + std::to_string(event.count));
            else if (event.call == platform::ViewCall::ListChanged && event.change == platform::ListChange::Cleared)
                told.push_back("cleared " + std::to_string(event.count));
            else if (event.call == platform::ViewCall::ListChanged && event.change == platform::ListChange::Redraw)
                told.push_back("redraw");
            else if (event.call == platform::ViewCall::Changed && event.attribute == MUIA_NList_Active)
                told.push_back("active " + std::to_string(static_cast<LONG>(event.value)));
        }
        EXPECT_EQ(told, c.told);
    }
}

// A list of many entries leaves the heap for storage of its own that grows in
// place; every entry stays where it was put, across a clear and a refill.
TEST_F(List, ManyEntriesKeepTheirOrderAsTheStorageGrows)
{
    SetAttrs(view, MUIA_Disabled, TRUE);
    const IPTR many = 1200000; // 9.6 MB of words: past the heap's share and several steps after it
    // The second fill shifts each word by one, so a word left over from the first fill would show
    // up as wrong.
    for (int fill = 0; fill < 2; ++fill) {
        DoMethod(list, MUIM_NList_Clear);
        for (IPTR e = 2; e < many; ++e)
            Insert(e + fill);
        // Breaks the run of consecutive words, which would otherwise take no storage, and moves
        // all but the first entry up by one. The total is many - 2 from the loop plus this one.
        Insert(1, 1);
        ASSERT_EQ(GetLong(list, MUIA_NList_Entries), static_cast<LONG>(many - 1));
        // Gathers the result in one flag, so a failure gives one message per fill instead of up to
        // a million.
        bool inOrder = true;
        for (LONG i = 0; i < GetLong(list, MUIA_NList_Entries); ++i) {
            APTR entry = nullptr;
            DoMethod(list, MUIM_NList_GetEntry, i, &entry);
            // For fill 0 the rows read 2, 1, 3, 4 and so on: from row 2 onwards the word is the
            // index plus 1, and fill is added for the second round.
            IPTR expected = i == 0 ? 2 + fill : i == 1 ? 1 : static_cast<IPTR>(i) + 1 + fill;
            inOrder = inOrder && reinterpret_cast<IPTR>(entry) == expected;
        }
        EXPECT_TRUE(inOrder) << "fill " << fill;
    }
}
