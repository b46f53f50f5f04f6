// The entry view: hidden it changes nothing; shown it holds one line per
// column of the active row (the title row's cell, the row's cell) and follows
// every move of QuoteList's active entry, including those that ShowTable's
// own clear causes. Moves reach ShowEntry through a notification as the
// program wires it. Start at EntryView.ShowingFillsFromTheActiveRow.
#include "table_fixture.h"

#include <mui/NList_mcc.h>
#include <table/internal.h>
#include <platform/inspect.h>
#include <platform/input.h>
#include <platform/testing.h>
#include <state/state.h>

namespace {

using Lines = std::vector<std::vector<std::string>>;

IPTR ActiveMoved(struct Hook *, APTR, APTR message)
{
    ShowEntry(static_cast<LONG>(static_cast<IPTR *>(message)[0]));
    return 0;
}

struct Hook ActiveHook = {{nullptr, nullptr}, reinterpret_cast<HOOKFUNC>(const_cast<struct EmulLibEntry *>(&HookGate)),
                          ActiveMoved, nullptr};

class EntryView : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        ASSERT_NE(EntryList, nullptr);
        DoMethod(QuoteList, MUIM_Notify, MUIA_NList_Active, MUIV_EveryTime, App, 3, MUIM_CallHook, &ActiveHook,
                 MUIV_TriggerValue);
    }
    static Lines Shown() { return DrawnLines(EntryList, 2); }
    static bool Visible()
    {
        IPTR show = FALSE;
        GetAttr(MUIA_ShowMe, Platform_Parent(EntryList), &show);
        return show != FALSE;
    }
    static void MoveTo(LONG position)
    {
        Input_ListActivate(QuoteList, position);
        Input_Flush();
    }
};

const char *const Table = "sym,price,name\nAAPL,170,Apple\nGOOG,140\nBP,5,\"B,P\"\n";

TEST_F(EntryView, HiddenAtFirstAndChangesNothing)
{
    Show(Table);
    EXPECT_FALSE(EntryViewShown());
    EXPECT_FALSE(Visible());
    MoveTo(1);
    ShowEntry(1);
    EXPECT_EQ(EntryCount(EntryList), 0);
}

TEST_F(EntryView, ShowingFillsFromTheActiveRow)
{
    Show(Table);
    MoveTo(1);
    ToggleEntryView();
    EXPECT_TRUE(EntryViewShown());
    EXPECT_TRUE(Visible());
    EXPECT_EQ(Shown(), (Lines{{"sym", "GOOG"}, {"price", "140"}, {"name", ""}}));
    // Cell numbers of row 2 in the per-column array, entry values one more.
    EXPECT_EQ(std::vector<LONG>(EntryCells, EntryCells + 3), (std::vector<LONG>{6, 7, 8}));
    for (LONG k = 0; k < 3; ++k) {
        APTR value = nullptr;
        DoMethod(EntryList, MUIM_NList_GetEntry, k, &value);
        EXPECT_EQ(reinterpret_cast<IPTR>(value), static_cast<IPTR>(7 + k));
    }
}

TEST_F(EntryView, FollowsEveryMove)
{
    Show(Table);
    MoveTo(0);
    ToggleEntryView();
    EXPECT_EQ(Shown(), (Lines{{"sym", "AAPL"}, {"price", "170"}, {"name", "Apple"}}));
    MoveTo(2);
    EXPECT_EQ(Shown(), (Lines{{"sym", "BP"}, {"price", "5"}, {"name", "\"B,P\""}}));
    // The table itself is untouched by the view.
    EXPECT_EQ(DrawnEntries().size(), 3u);
    EXPECT_EQ(DrawnTitle(), (std::vector<std::string>{"sym", "price", "name"}));
}

// No active entry, the title row's position, and positions past the table
// leave the view empty.
TEST_F(EntryView, PositionsWithoutARowShowNothing)
{
    Show(Table);
    MoveTo(0);
    ToggleEntryView();
    for (LONG position : {LONG(MUIV_NList_Active_Off), LONG(3), LONG(4), LONG(0x7fffffff), LONG(-2)}) {
        ShowEntry(position);
        EXPECT_EQ(EntryCount(EntryList), 0) << position;
        ShowEntry(0);
        EXPECT_EQ(EntryCount(EntryList), 3) << position;
    }
}

// ShowTable's clear turns the active entry off while columns is 0; the view
// empties and the new table shows once the user moves again.
TEST_F(EntryView, RefillWhileShown)
{
    Show(Table);
    MoveTo(1);
    ToggleEntryView();
    ASSERT_EQ(EntryCount(EntryList), 3);
    Show("k,v\nx,1\ny,2\n", "second.csv");
    EXPECT_EQ(EntryCount(EntryList), 0);
    MoveTo(1);
    EXPECT_EQ(Shown(), (Lines{{"k", "y"}, {"v", "2"}}));
}

// Lines left from an earlier table while the view was hidden read nothing
// of the new, smaller one.
TEST_F(EntryView, StaleLinesReadNothing)
{
    Show(Table);
    MoveTo(2);
    ToggleEntryView();
    HideEntryView();
    Show("k\n", "small.csv");
    for (const auto &line : DrawnLines(EntryList, 2))
        EXPECT_EQ(line, (std::vector<std::string>{"", ""}));
}

TEST_F(EntryView, ToggleAndEscape)
{
    Show(Table);
    MoveTo(0);
    HideEntryView(); // Escape while hidden does nothing
    EXPECT_FALSE(EntryViewShown());
    ToggleEntryView();
    EXPECT_TRUE(Visible());
    HideEntryView();
    EXPECT_FALSE(EntryViewShown());
    EXPECT_FALSE(Visible());
    ToggleEntryView();
    ToggleEntryView();
    EXPECT_FALSE(Visible());
    MoveTo(1);
    EXPECT_EQ(Shown(), (Lines{{"sym", "AAPL"}, {"price", "170"}, {"name", "Apple"}})) << "hidden view kept its lines";
}

} // namespace
