// Finding a row and listing the keys, as both views do: a table of find
// cases (the first row at or after the active one, the next, the one before,
// going round the end, no match, letters in either case, the quotes that
// enclose a cell left out), the matches marked in the cells' looks, a row's
// text as it is copied, and the key list made from the key map and the
// menu's command keys, without the keys a terminal cannot send.
#include "fixture.h"

#include <platform/present.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace fixture;
namespace present = platform::present;

namespace {

// A list of fixed rows, two columns each, through a display hook.
const std::vector<std::vector<const char *>> Rows = {
    {"\"GOOG\"", "\"Alphabet Inc\""}, // 0
    {"CSCO", "Cisco Systems"},        // 1
    {"BP.L", "\"BP \"\"plc\"\"\""},   // 2
    {"MSFT", "Microsoft"},            // 3
    {"goog.f", "Alphabet in Frankfurt"}, // 4
};

IPTR ShowRow(struct Hook *, APTR object, APTR message)
{
    CONST_STRPTR *slots = static_cast<CONST_STRPTR *>(object);
    size_t row = reinterpret_cast<IPTR>(message) - 1;
    if (row < Rows.size())
        for (size_t c = 0; c < 2; c++)
            slots[c] = Rows[row][c];
    return 0;
}

class Find : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        hook = MakeHook(ShowRow);
        list = MUI_NewObject(MUIC_NList, MUIA_NList_DisplayHook, &hook, MUIA_NList_Format, "BAR,BAR");
        for (size_t i = 0; i < Rows.size(); i++)
            DoMethod(list, MUIM_NList_InsertSingle, static_cast<IPTR>(i + 1), MUIV_NList_Insert_Bottom);
    }
    void TearDown() override
    {
        present::SetFindText(list, "");
        MUI_DisposeObject(list);
        PlatformTest::TearDown();
    }
    struct Hook hook;
    struct Object *list = nullptr;
};

struct FindCase {
    const char *name;
    const char *text;
    LONG from;
    int step;
    LONG found;
    bool wrapped;
    const char *note;
};

const FindCase FindCases[] = {
    {"FirstFromTheTop", "goog", -1, 0, 0, false, ""},
    {"AtTheActiveRowItself", "goog", 0, 0, 0, false, ""},
    {"FirstAfterTheActiveRow", "goog", 1, 0, 4, false, ""},
    {"NextAfterTheActiveRow", "goog", 0, 1, 4, false, ""},
    {"NextGoesRoundTheEnd", "goog", 4, 1, 0, true, "Found from the top again"},
    {"PreviousBeforeTheActiveRow", "goog", 4, -1, 0, false, ""},
    {"PreviousGoesRoundTheStart", "goog", 0, -1, 4, true, "Found from the bottom again"},
    {"PreviousFromNoRowIsTheLast", "alphabet", -1, -1, 4, false, ""},
    {"TheOnlyMatchFoundAgainFromItself", "cisco", 1, 1, 1, true, "Found from the top again"},
    {"LettersInEitherCase", "MiCrO", -1, 0, 3, false, ""},
    {"InAnyColumn", "systems", -1, 0, 1, false, ""},
    {"EnclosingQuotesDoNotCount", "\"goog", -1, 0, -1, false, "No row holds \"\"goog\""},
    {"ClosingQuoteDoesNotCountEither", "inc\"", -1, 0, -1, false, "No row holds \"inc\"\""},
    {"QuotesInsideACellDo", "\"\"plc", -1, 0, 2, false, ""},
    {"NoMatch", "ibm", 2, 0, -1, false, "No row holds \"ibm\""},
    {"EmptyTextFindsNothing", "", -1, 0, -1, false, ""},
    {"LongerThanEveryCell", "alphabet in frankfurt, germany", -1, 0, -1, false,
     "No row holds \"alphabet in frankfurt, germany\""},
};

void PrintTo(const FindCase &c, std::ostream *out) { *out << c.name; }

class FindRows : public Find, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindRows, FindTheRowThatHoldsTheText)
{
    const FindCase &c = GetParam();
    present::FindResult result = present::FindRow(list, c.text, c.from, c.step);
    EXPECT_EQ(result.position, c.found);
    EXPECT_EQ(result.wrapped, c.wrapped);
    EXPECT_EQ(present::FindNote(result, c.text, c.step), c.note);
}

INSTANTIATE_TEST_SUITE_P(Cases, FindRows, ::testing::ValuesIn(FindCases),
                         [](const ::testing::TestParamInfo<FindCase> &caseInfo) { return caseInfo.param.name; });

TEST_F(Find, MatchesAreMarkedWhileTheFindLineLooksForThem)
{
    auto found = [&](LONG row, LONG column) {
        return present::LookOfCell(list, row, column, Rows[size_t(row)][size_t(column)], present::TableLook()).found;
    };
    EXPECT_FALSE(found(0, 0)) << "nothing looked for";
    present::SetFindText(list, "GOO");
    EXPECT_TRUE(found(0, 0));
    EXPECT_FALSE(found(0, 1));
    EXPECT_TRUE(found(4, 0));
    EXPECT_FALSE(present::LookOfCell(list, -1, 0, "goo", present::TableLook()).found) << "the title row is no match";
    present::SetFindText(list, "");
    EXPECT_FALSE(found(0, 0)) << "closed";
}

TEST_F(Find, RowTextIsTheCellsTabSeparated)
{
    EXPECT_EQ(present::RowText(list, 2), "BP.L\t\"BP \"\"plc\"\"\"");
    EXPECT_EQ(present::RowText(list, 9), "");
}

// The key list of a window like the program's: its menu's command keys one
// by one, then the key map's lines; a terminal's lacks what it cannot send.
TEST_F(Find, KeyListNamesTheMenusCommandKeysAndTheMapsKeys)
{
    static const struct NewMenu menu[] = {
        {NM_TITLE, "Project", nullptr, 0, 0, nullptr},
        {NM_ITEM, "Stock Exchange Help", "L", 0, 0, reinterpret_cast<APTR>(3)},
        {NM_ITEM, "About...", "?", 0, 0, reinterpret_cast<APTR>(5)},
        {NM_ITEM, "Keys...", nullptr, 0, 0, reinterpret_cast<APTR>(13)},
        {NM_TITLE, "Settings", nullptr, 0, 0, nullptr},
        {NM_ITEM, "Refresh Automatically", "R", CHECKIT | MENUTOGGLE, 0, reinterpret_cast<APTR>(12)},
        {NM_END, nullptr, nullptr, 0, 0, nullptr},
    };
    struct Object *window = MUI_NewObject(MUIC_Window, MUIA_Window_Menustrip, MUI_MakeObject(MUIO_MenustripNM, menu, 0),
                                          MUIA_Window_RootObject, VGroup(Text()));
    auto has = [](const std::vector<present::KeyHelp> &lines, const std::string &keys, const std::string &does) {
        for (const present::KeyHelp &line : lines)
            if (line.keys.find(keys) != std::string::npos && (does.empty() || line.does == does))
                return true;
        return false;
    };
    std::vector<present::KeyHelp> desktop = present::KeyListFor(window, true);
    std::vector<present::KeyHelp> terminal = present::KeyListFor(window, false);
    ASSERT_GE(desktop.size(), 3u);
    EXPECT_EQ(desktop[0].keys, "Ctrl+L");
    EXPECT_EQ(desktop[0].does, "Stock Exchange Help");
    EXPECT_EQ(std::string(present::FocusHeading(desktop[0].focus)), "Menu items");
    EXPECT_TRUE(has(desktop, "Ctrl+?", "About..."));
    EXPECT_TRUE(has(desktop, "Ctrl+R", "Refresh Automatically"));
    EXPECT_FALSE(has(terminal, "Ctrl+?", "")) << "a terminal cannot send Ctrl+?";
    EXPECT_TRUE(has(terminal, "Ctrl+R", "Refresh Automatically"));
    EXPECT_FALSE(has(desktop, "Ctrl+key", "")) << "named one by one instead";
    for (const auto *lines : {&desktop, &terminal}) {
        EXPECT_TRUE(has(*lines, "F1", "lists the keys"));
        EXPECT_TRUE(has(*lines, "Ctrl+F", ""));
        EXPECT_TRUE(has(*lines, "Shift+F3", "the row before that holds the text"));
        EXPECT_TRUE(has(*lines, "Return, F3", "the next row that holds the text"));
        for (const present::KeyHelp &line : *lines)
            EXPECT_STRNE(present::FocusHeading(line.focus), "") << line.keys << ": every line has a heading";
        // The views put a heading above each run of lines: one run per heading, or it shows up again and again.
        std::vector<std::string> runs;
        for (const present::KeyHelp &line : *lines)
            if (runs.empty() || runs.back() != present::FocusHeading(line.focus))
                runs.push_back(present::FocusHeading(line.focus));
        for (size_t i = 0; i < runs.size(); ++i)
            EXPECT_EQ(std::count(runs.begin(), runs.end(), runs[i]), 1) << runs[i] << ": its lines come apart";
    }
    EXPECT_TRUE(has(desktop, "Shift+Return", ""));
    EXPECT_FALSE(has(terminal, "Shift+Return", "")) << "a terminal sends Return for it";
    MUI_DisposeObject(window);
}

} // namespace
