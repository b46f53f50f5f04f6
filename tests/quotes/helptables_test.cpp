// The two help tables as the viewer shows them from the menu: every row
// complete (no missing cell), no quote characters left in the cells, and
// the facts a user looks them up for.
#include "harness.h"

#include <platform/testing.h>
#include <platform/volumes.h>
#include <table/table.h>

#include <fstream>
#include <sstream>

namespace {

class HelpTable : public QuoteTest {
protected:
    void SetUp() override
    {
        QuoteTest::SetUp();
        platform::SetProgramDir(TICKERLENS_SOURCE_DIR);
    }
    void TearDown() override
    {
        platform::SetProgramDir("");
        QuoteTest::TearDown();
    }

    // Shows the table and checks what every help table must be.
    std::vector<std::string> ShowHelp(const char *name)
    {
        std::string path = std::string("PROGDIR:data/") + name;
        std::ifstream file(platform::MapPath(path.c_str()), std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        std::string text = bytes.str();
        EXPECT_FALSE(text.empty()) << name;
        EXPECT_EQ(text.back(), '\n') << name << ": the last row ends with a line end";
        EXPECT_EQ(text.find_first_of("\"\r"), std::string::npos) << name << ": quotes or carriage returns";

        ShowTable(path.c_str());
        EXPECT_EQ(Title(), "Tickerlens - " + path);
        EXPECT_GT(TableInfo.rows, 1);
        for (LONG i = 0; i < TableInfo.rows * TableInfo.columns; i++)
            EXPECT_LT(TableInfo.cells[i], TableInfo.textLength)
                << name << ": row " << i / TableInfo.columns << " lacks cell " << i % TableInfo.columns;
        return ShownRows();
    }
};

bool Contains(const std::vector<std::string> &rows, const std::string &part)
{
    for (const std::string &row : rows)
        if (row.find(part) != std::string::npos)
            return true;
    return false;
}

TEST_F(HelpTable, StockMarketsNameExchangesAndSymbolForms)
{
    std::vector<std::string> rows = ShowHelp("stockmarkets.csv");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], "Country|Exchange|Suffix|Delay|Example or note");

    int exchanges = 0;
    for (size_t i = 1; i < rows.size(); i++)
        exchanges += rows[i].rfind("Symbol form|", 0) != 0;
    EXPECT_GE(exchanges, 40);

    const char *facts[] = {"United Kingdom|London Stock Exchange|.L|", "Germany|Deutsche Boerse XETRA|.DE|",
                           "France|Euronext Paris|.PA|",           "Canada|Toronto Stock Exchange (TSX)|.TO|",
                           "Australia|Australian Securities Exchange (ASX)|.AX|",
                           "Hong Kong|Hong Kong Stock Exchange (HKEX)|.HK|",
                           "Japan|Tokyo Stock Exchange|.T|",      "|^ before the name|",
                           "|=X after both currency codes|",      "|BRK-B"};
    for (const char *fact : facts)
        EXPECT_TRUE(Contains(rows, fact)) << fact;
}

TEST_F(HelpTable, YahooTagsNameEveryCode)
{
    std::vector<std::string> rows = ShowHelp("yahootags.csv");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], "Tag|Name|Group|Returns");
    for (const char *fact : {"x|Stock Exchange|", "n|Name|", "s|Symbol|", "d1|Last Trade Date|", "t1|Last Trade Time|",
                             "c|Change & Percent Change|", "l1|Last Trade (Price Only)|"})
        EXPECT_TRUE(Contains(rows, fact)) << fact;
}

} // namespace
