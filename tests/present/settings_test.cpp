// The settings both views' configuration windows keep in the application's
// "<base>.mui" set: the set in force is the saved one with the session's over
// it, key by key; a window's save puts its own keys into the places it writes
// and keeps every other key there; a save that cannot write says so on
// standard output and the status line and returns false. Start at SaveCases.
#include "fixture.h"

#include <platform/present.h>
#include <platform/store.h>
#include <platform/volumes.h>

#include <filesystem>
#include <map>
#include <string>

using namespace fixture;

namespace {

using platform::StorePlace;
using Values = std::map<std::string, std::string>;

const char Base[] = "PlatformTest"; // the fixture's application
const char Set[] = "PlatformTest.mui";

Values Stored(StorePlace place)
{
    Values values;
    platform::StoreLoad(Set, place, values);
    return values;
}

class ViewSettings : public PlatformTest {};

TEST_F(ViewSettings, TheSessionsKeysWinOverTheSavedOnesOneByOne)
{
    ASSERT_TRUE(platform::StoreSave(Set, StorePlace::EnvArc, {{"font.list", "Sans,12"}, {"terminal.colours", "1"}}));
    ASSERT_TRUE(platform::StoreSave(Set, StorePlace::Env, {{"terminal.colours", "0"}}));
    EXPECT_EQ(platform::present::LoadViewSettings(Base), (Values{{"font.list", "Sans,12"}, {"terminal.colours", "0"}}));
    EXPECT_EQ(platform::present::LoadViewSettings("Nothing"), Values{});
}

// Both places start with the other view's font and colours on; the window
// saves the colours off and the cells as sent.
const Values Before = {{"font.list", "Sans,12"}, {"terminal.colours", "1"}};
const Values Owned = {{"terminal.colours", "0"}, {"table.cells", "as sent"}};
const Values After = {{"font.list", "Sans,12"}, {"terminal.colours", "0"}, {"table.cells", "as sent"}};

struct SaveCase {
    const char *name;
    bool permanent;      // Save, else Use
    const char *blocked; // the place whose set cannot be written, or null
    bool saved;
    Values env, envArc; // the sets afterwards
};

void PrintTo(const SaveCase &c, std::ostream *out) { *out << c.name; }

const SaveCase SaveCases[] = {
    {"SaveWritesBothPlacesAndKeepsTheRest", true, nullptr, true, After, After},
    {"UseWritesTheSessionsSetOnly", false, nullptr, true, After, Before},
    {"SaveThatCannotWriteTheSavedSetWritesNothing", true, "ENVARC:", false, Before, Before},
    {"SaveThatCannotWriteTheSessionsSetSaysSo", true, "ENV:", false, Before, After},
    {"UseThatCannotWriteSaysSo", false, "ENV:", false, Before, Before},
};

class ViewSettingsSave : public PlatformTest, public testing::WithParamInterface<SaveCase> {};

TEST_P(ViewSettingsSave, KeepsWhatTheWindowDoesNotOwnAndSaysWhenItCannot)
{
    const SaveCase &c = GetParam();
    struct Object *app = App(Window(VGroup(Text())));
    ASSERT_TRUE(platform::StoreSave(Set, StorePlace::Env, Before));
    ASSERT_TRUE(platform::StoreSave(Set, StorePlace::EnvArc, Before));
    std::string message;
    if (c.blocked) {
        // A folder where the new file is made stops root as well.
        std::string planted = platform::MapPath(c.blocked) + "/." + Set + ".new";
        ASSERT_TRUE(std::filesystem::create_directories(planted));
        message = "Settings not saved: " + planted + ": Is a directory";
    }
    testing::internal::CaptureStdout();
    bool saved = platform::present::SaveViewSettings(Base, c.permanent, Owned);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(saved, c.saved);
    EXPECT_EQ(printed, c.saved ? "" : message + "\n");
    EXPECT_STREQ(GetText(app, MUIA_Application_Console), c.saved ? "" : message.c_str());
    EXPECT_EQ(Stored(StorePlace::Env), c.env);
    EXPECT_EQ(Stored(StorePlace::EnvArc), c.envArc);
    MUI_DisposeObject(app);
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewSettingsSave, testing::ValuesIn(SaveCases),
                         [](const testing::TestParamInfo<SaveCase> &caseInfo) { return caseInfo.param.name; });

} // namespace
