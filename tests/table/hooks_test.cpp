// The list hooks: the gate that every hook record enters through, the title
// request before any table and without a title row, and CompareRows on a
// table of named pairs, through the list's own sort as well. Start at
// CompareCases.
#include "table_fixture.h"

#include <mui/NList_mcc.h>
#include <table/internal.h>
#include <state/state.h>

#include <cstring>

namespace {

struct GateCall {
    struct Hook *hook;
    APTR object, message;
};
GateCall LastCall;

IPTR Recorder(struct Hook *hook, APTR object, APTR message)
{
    LastCall = {hook, object, message};
    return 0x1234;
}

TEST(Hooks, GatePassesHookObjectAndMessageInOrder)
{
    int object = 0, message = 0;
    struct Hook hook = {{nullptr, nullptr}, reinterpret_cast<HOOKFUNC>(const_cast<struct EmulLibEntry *>(&HookGate)),
                        Recorder, nullptr};
    EXPECT_EQ(CallHookPkt(&hook, &object, &message), 0x1234u);
    EXPECT_EQ(LastCall.hook, &hook);
    EXPECT_EQ(LastCall.object, &object);
    EXPECT_EQ(LastCall.message, &message);
    EXPECT_EQ(HookGate.Trap, TRAP_LIB);
    EXPECT_EQ(HookGate.Extension, 0);
    for (struct Hook *record : {&DisplayRowHook, &CompareRowsHook}) {
        EXPECT_EQ(reinterpret_cast<const void *>(record->h_Entry), static_cast<const void *>(&HookGate));
        EXPECT_EQ(record->h_Data, nullptr);
    }
}

void CheckUntouchedAndExit()
{
    CONST_STRPTR slots[3] = {ProgramName, "one", "two"};
    CallHookPkt(&DisplayRowHook, slots, nullptr);
    bool untouched = slots[0] == ProgramName && strcmp(slots[1], "one") == 0 && strcmp(slots[2], "two") == 0;
    bool initial = TableInfo.rows == 0 && TableInfo.columns == 0 && TableInfo.titleRow == 0 &&
                   strcmp(TableInfo.text, "No File Loaded\n") == 0 && SortColumn == 0;
    exit(untouched && initial ? 0 : 1);
}

// A process of its own, so that no earlier test has loaded a table.
TEST(Hooks, TitleRequestBeforeAnyTableLeavesTheSlots)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CheckUntouchedAndExit(), ::testing::ExitedWithCode(0), "");
}

using HookTable = TableTest;

TEST_F(HookTable, NoTitleRowShowsTheProgramName)
{
    Show("a,b,c\n1,2,3\n");
    TableInfo.titleRow = 0;
    CONST_STRPTR slots[3] = {ProgramName, nullptr, nullptr};
    CallHookPkt(&DisplayRowHook, slots, nullptr);
    TableInfo.titleRow = 1;
    for (CONST_STRPTR slot : slots)
        EXPECT_EQ(slot, ProgramName);
}

// Entry values outside the table (0, past the last row) give empty texts and
// read nothing of the index.
TEST_F(HookTable, ValuesOutsideTheTableGiveEmptyTexts)
{
    Show("a,b\n1,2\n");
    for (IPTR value : {IPTR(0), IPTR(3), IPTR(1000000), ~IPTR(0)}) {
        CONST_STRPTR slots[2] = {reinterpret_cast<CONST_STRPTR>(value), nullptr};
        CallHookPkt(&DisplayRowHook, slots, nullptr);
        EXPECT_EQ(slots[0], EmptyText) << value;
        EXPECT_EQ(slots[1], EmptyText) << value;
    }
}

// Keys of 255 characters compare in full; a 256th character is cut off.
const std::string Long255A = std::string(254, 'k') + "a";
const std::string Long255B = std::string(254, 'k') + "b";
const std::string Long256A = std::string(255, 'k') + "a";
const std::string Long256B = std::string(255, 'k') + "b";

// Row 0 is the title; entry value = row + 1.
const std::string CompareTable = "key,other\n"  // row 0
                                 "b,1\n"        // row 1, entry 2
                                 "a,2\n"        // row 2, entry 3
                                 "b,3\n"        // row 3, entry 4
                                 "\n"           // row 4, entry 5: first cell empty, second missing
                                 + Long255A + "\n" + Long255B + "\n"  // entries 6, 7
                                 + Long256A + "\n" + Long256B + "\n"  // entries 8, 9
                                 + "B\n"                              // entry 10: byte order, not folded
                                 + "0\n";                             // entry 11, the last row

struct CompareCase {
    const char *name;
    IPTR first, second;
    int sign;
};

const CompareCase CompareCases[] = {
    {"EqualKeysCompareZero", 2, 4, 0},
    {"FirstBeforeSecond", 3, 2, -1},
    {"FirstAfterSecond", 2, 3, 1},
    {"EmptyKeyFirst", 5, 3, -1},
    {"Key255ComparedInFull", 6, 7, -1},
    {"KeyCutAt255", 8, 9, 0},
    {"ByteOrderPutsUpperCaseFirst", 10, 3, -1},
    {"LastRowByItsOwnCell", 11, 3, -1},
    {"LastRowEqualToItself", 11, 11, 0},
};

// Shown in test names and failure messages in place of the case's bytes.
void PrintTo(const CompareCase &c, std::ostream *out) { *out << c.name; }

class CompareRowsCase : public TableTest, public ::testing::WithParamInterface<CompareCase> {};

TEST_P(CompareRowsCase, OrdersByTheSortColumn)
{
    Show(CompareTable);
    const CompareCase &c = GetParam();
    // The toolkit passes the second entry as the object and the first as the message.
    LONG result = static_cast<LONG>(CallHookPkt(&CompareRowsHook, reinterpret_cast<APTR>(c.second),
                                                reinterpret_cast<APTR>(c.first)));
    int sign = (result > 0) - (result < 0);
    EXPECT_EQ(sign, c.sign) << "first " << c.first << ", second " << c.second;
}

INSTANTIATE_TEST_SUITE_P(Hooks, CompareRowsCase, ::testing::ValuesIn(CompareCases),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(HookTable, ListSortsRowsByAscendingKey)
{
    Show("name,n\ncherry,1\napple,2\nbanana,3\napple,4\n");
    DoMethod(QuoteList, MUIM_NList_Sort);
    std::vector<std::string> keys;
    for (const DrawnEntry &entry : DrawnEntries())
        keys.push_back(entry.cells.at(0));
    EXPECT_EQ(keys, (std::vector<std::string>{"apple", "apple", "banana", "cherry"}));
    // The title row stays the title row.
    EXPECT_EQ(DrawnTitle(), (std::vector<std::string>{"name", "n"}));
}

} // namespace
