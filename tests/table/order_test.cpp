// When ShowTable talks to the toolkit: a view that draws the whole list at
// every change it is told of shows that the list is cleared with the new text
// in place and no columns, that the title is drawn only once row 0 is
// indexed, that each entry is complete when it is inserted, and that nothing
// the list draws lies outside the text. Start at DrawingView.
#include "table_fixture.h"

#include <mui/NList_mcc.h>
#include <platform/inspect.h>
#include <platform/view.h>
#include <state/state.h>

namespace {

std::vector<std::string> HookFaults;

// QuoteList's display hook for these tests: DisplayRow itself, then a look at
// every slot it may have filled.
IPTR CheckedDisplayRow(struct Hook *, APTR object, APTR message)
{
    CONST_STRPTR *slots = static_cast<CONST_STRPTR *>(object);
    CONST_STRPTR request = slots[0];
    CallHookPkt(&DisplayRowHook, object, message);
    for (LONG j = 0; j < TableInfo.columns; ++j)
        if (slots[j] != nullptr && !(j == 0 && slots[j] == request) && !PointsIntoTable(slots[j]))
            HookFaults.push_back("column " + std::to_string(j) + " outside the text");
    return 0;
}

struct Hook CheckedHook = {{nullptr, nullptr}, reinterpret_cast<HOOKFUNC>(const_cast<struct EmulLibEntry *>(&HookGate)),
                           CheckedDisplayRow, nullptr};

class DrawingView : public platform::View {
public:
    std::vector<std::string> events;
    std::vector<std::string> faults;
    std::vector<std::vector<std::string>> titles;                    // the title at every format set
    std::vector<std::pair<IPTR, std::vector<std::string>>> inserted; // each entry as drawn at its insert

    void Created(struct Object *) override {}
    void Disposed(struct Object *) override {}
    ULONG Wait(ULONG mask) override { return mask; }
    LONG Request(struct Object *, struct Object *, CONST_STRPTR, CONST_STRPTR, CONST_STRPTR) override { return 0; }
    void Beep() override {}
    void OpenConfigWindow(struct Object *) override {}

    void Changed(struct Object *object, ULONG attribute, IPTR value) override
    {
        if (object == MainWindow && attribute == MUIA_Window_Title) {
            events.push_back("title");
        } else if (object == QuoteListview && attribute == MUIA_Disabled) {
            events.push_back(value ? "disable" : "enable");
        } else if (object == EntryList && attribute == MUIA_Disabled) {
            events.push_back(value ? "entry disable" : "entry enable");
        } else if (object == QuoteList && attribute == MUIA_NList_Format) {
            events.push_back("format");
            titles.push_back(Row(MUIV_NList_Redraw_Title));
            DrawAll();
        }
    }

    void ListChanged(struct Object *list, platform::ListChange change, LONG position, LONG count) override
    {
        if (list == EntryList) {
            if (change == platform::ListChange::Cleared)
                events.push_back("entry clear");
            for (LONG k = position; change == platform::ListChange::Inserted && k < position + count; ++k) {
                APTR value = nullptr;
                DoMethod(EntryList, MUIM_NList_GetEntry, k, &value);
                events.push_back("entry insert " + std::to_string(reinterpret_cast<IPTR>(value)));
            }
            return;
        }
        if (list != QuoteList)
            return;
        if (change == platform::ListChange::Cleared) {
            events.push_back("clear");
            if (TableInfo.rows != 0 || TableInfo.columns != 0)
                faults.push_back("cleared with rows or columns set");
        } else if (change == platform::ListChange::Inserted) {
            for (LONG k = position; k < position + count; ++k) {
                APTR value = nullptr;
                DoMethod(QuoteList, MUIM_NList_GetEntry, k, &value);
                events.push_back("insert " + std::to_string(reinterpret_cast<IPTR>(value)));
                inserted.push_back({reinterpret_cast<IPTR>(value), Row(k)});
            }
        }
        DrawAll();
    }

    // One row as the list draws it now.
    std::vector<std::string> Row(LONG position)
    {
        CONST_STRPTR slots[16] = {};
        LONG count = NList_DisplayRow(QuoteList, position, slots, 16);
        std::vector<std::string> texts;
        for (LONG j = 0; j < count && j < 16; ++j)
            texts.push_back(slots[j] != nullptr ? slots[j] : "");
        return texts;
    }

    void DrawAll()
    {
        Row(MUIV_NList_Redraw_Title);
        for (LONG k = 0; k < EntryCount(QuoteList); ++k)
            Row(k);
    }
};

// Each test runs on one thread and with the text cut into stretches of a few
// bytes scanned on several: the toolkit hears the same calls in the same order.
class Order : public TableTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        if (GetParam())
            SetParallelScan(1, 3);
        HookFaults.clear();
        SetAttrs(QuoteList, MUIA_NList_DisplayHook, &CheckedHook, TAG_DONE);
        platform::SetView(&view);
    }
    void TearDown() override
    {
        platform::SetView(nullptr);
        TableTest::TearDown();
    }
    DrawingView view;
};

TEST_P(Order, RefillStepsComeInOrder)
{
    Show("a,b\nd\ne,f\n");
    EXPECT_EQ(view.events, (std::vector<std::string>{"title", "disable", "clear", "format", "insert 2", "insert 3",
                                                     "enable"}));
    EXPECT_EQ(view.faults, std::vector<std::string>{});
    EXPECT_EQ(HookFaults, std::vector<std::string>{});
}

TEST_P(Order, TitleAndEntriesAreCompleteWhenDrawn)
{
    Show("x,y,z\n1,2\n3,4,5\n");
    Show("a,b\n\"q,\nr\",s\nt\n", "second.csv");
    EXPECT_EQ(view.faults, std::vector<std::string>{});
    EXPECT_EQ(HookFaults, std::vector<std::string>{});
    ASSERT_EQ(view.titles.size(), 2u);
    EXPECT_EQ(view.titles[0], (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(view.titles[1], (std::vector<std::string>{"a", "b"}));
    using Drawn = std::pair<IPTR, std::vector<std::string>>;
    EXPECT_EQ(view.inserted, (std::vector<Drawn>{{2, {"1", "2", ""}},
                                                 {3, {"3", "4", "5"}},
                                                 {2, {"\"q,\nr\"", "s"}},
                                                 {3, {"t", ""}}}));
}

// A list that stays enabled draws every entry as it is inserted: each one's
// cells are complete by then, and no text handed out lies outside the table.
TEST_P(Order, AnEnabledListDrawsEachEntryCompleteAtItsInsert)
{
    struct Object *inside = QuoteList;
    QuoteList = MUI_NewObject(MUIC_NList, MUIA_NList_Title, ProgramName, MUIA_NList_DisplayHook, &CheckedHook);
    Show("x,y\n\"1\r\n\",2\r\n\n3,\"4,5\"\n");
    using Drawn = std::pair<IPTR, std::vector<std::string>>;
    EXPECT_EQ(view.inserted, (std::vector<Drawn>{{2, {"\"1\r\n\"", "2\r"}}, {3, {"", ""}}, {4, {"3", "\"4,5\""}}}));
    EXPECT_EQ(view.faults, std::vector<std::string>{});
    EXPECT_EQ(HookFaults, std::vector<std::string>{});
    MUI_DisposeObject(QuoteList);
    QuoteList = inside;
}

// A text without a complete row clears the list and sets no format; a failed
// load makes no toolkit call at all.
TEST_P(Order, NoRowAndFailedLoad)
{
    Show("a,b\n1,2\n");
    view.events.clear();
    Show("p,q", "norow.csv");
    EXPECT_EQ(view.events, (std::vector<std::string>{"title", "disable", "clear", "enable"}));
    view.events.clear();
    ShowTable((home + "/missing.csv").c_str());
    EXPECT_EQ(view.events, std::vector<std::string>{});
    EXPECT_EQ(view.faults, std::vector<std::string>{});
    EXPECT_EQ(HookFaults, std::vector<std::string>{});
}

// The entry view refills its list the same way: disabled, cleared, one line
// per column (cell number + 1), enabled.
TEST_P(Order, EntryViewRefillStepsComeInOrder)
{
    Show("a,b\nd\ne,f\n");
    SetAttrs(QuoteList, MUIA_NList_Active, 1, TAG_DONE);
    view.events.clear();
    ToggleEntryView();
    EXPECT_EQ(view.events, (std::vector<std::string>{"entry disable", "entry clear", "entry insert 5",
                                                     "entry insert 6", "entry enable"}));
    EXPECT_EQ(DrawnLines(EntryList, 2), (std::vector<std::vector<std::string>>{{"a", "e"}, {"b", "f"}}));
}

INSTANTIATE_TEST_SUITE_P(Paths, Order, ::testing::Values(false, true),
                         [](const auto &caseInfo) { return caseInfo.param ? "Stretched" : "OneThread"; });

} // namespace
