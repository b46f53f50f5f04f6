// The settings window in use: Save, Use, Cancel and its close gadget (what
// each leaves open, how many downloads it starts, where it stores the
// defaults and what the next start shows), the permanent settings winning
// over the session's, and texts typed before a Cancel kept for a later Save.
#include "run.h"

#include "state/state.h"

namespace {

class Settings : public FreshProcess {
protected:
    // What a reboot does to the stored settings: the running system's (ENV:) are gone.
    void Reboot() { std::filesystem::remove_all(root / "runtime" / "tickerlens" / "ENV"); }

    // The four fields at the next start.
    std::vector<std::string> FieldsAtNextStart()
    {
        std::vector<std::string> fields;
        Platform_Reset();
        RunMain({[&] {
            for (struct Object *field : {SymbolField, TagField, DefaultSymbolField, DefaultTagField})
                fields.push_back(FieldText(field));
            ChooseMenu("Quit");
        }});
        return fields;
    }
};

struct SettingsCase {
    const char *name;
    void (*act)(void);
    bool windowOpenAfter;
    size_t downloads;
    const char *mainFieldsAfter;  // symbols text now in the main window
    const char *nextStart;        // symbols text at the next start
    const char *afterReboot;      // and after a reboot
};

const SettingsCase SettingsCases[] = {
    {"Save", [] { Input_Click(SaveButton); }, false, 1, "goog", "goog", "goog"},
    {"Use", [] { Input_Click(UseButton); }, true, 1, "goog", "goog", ""},
    {"Cancel", [] { Input_Click(CancelButton); }, false, 0, "main", "", ""},
    {"CloseGadget", [] { Input_CloseRequest(SettingsWindow); }, false, 0, "main", "", ""},
};

// Shown in test names and failure messages in place of the case's bytes.
void PrintTo(const SettingsCase &c, std::ostream *out) { *out << c.name; }

class SettingsButtons : public Settings, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(SettingsButtons, ApplyStoreAndFetchAsTheirRoleSays)
{
    const SettingsCase &settings = GetParam();
    QuoteServer server;
    Outcome run = RunMain({
        [] {
            Input_TypeText(SymbolField, "main");
            ChooseMenu("Preferences...");
        },
        [&] {
            Input_TypeText(DefaultSymbolField, "goog");
            Input_TypeText(DefaultTagField, "sl1");
            settings.act();
        },
        [&] {
            EXPECT_EQ(Get(SettingsWindow, MUIA_Window_Open) != 0, settings.windowOpenAfter);
            EXPECT_NE(Get(MainWindow, MUIA_Window_Open), 0u);
            EXPECT_EQ(server.Requests().size(), settings.downloads);
            if (settings.downloads) {
                EXPECT_EQ(server.Requests()[0], "s=goog&f=sl1");
            }
            EXPECT_EQ(FieldText(SymbolField), settings.mainFieldsAfter);
            EXPECT_EQ(FieldText(DefaultSymbolField), "goog") << "the settings fields keep what was typed";
            ChooseMenu("Quit");
        },
    });
    EXPECT_EQ(run.stepsRun, 3u);
    EXPECT_EQ(run.exitCode, 0);

    std::vector<std::string> next = FieldsAtNextStart();
    ASSERT_EQ(next.size(), 4u);
    EXPECT_EQ(next[0], settings.nextStart) << "main symbols field at the next start";
    EXPECT_EQ(next[2], settings.nextStart) << "settings symbols field at the next start";
    Reboot();
    next = FieldsAtNextStart();
    ASSERT_EQ(next.size(), 4u);
    EXPECT_EQ(next[0], settings.afterReboot) << "after a reboot";
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsButtons, ::testing::ValuesIn(SettingsCases),
                         [](const ::testing::TestParamInfo<SettingsCase> &caseInfo) { return caseInfo.param.name; });

// A set that cannot be written (a folder planted where the new file is made,
// which stops root as well): the message on standard output and the status
// line, the window left open, nothing fetched, and nothing stored.
struct UnsavedCase {
    const char *name;
    struct Object *const *button;
    const char *folder; // where the set is written
};

void PrintTo(const UnsavedCase &c, std::ostream *out) { *out << c.name; }

const UnsavedCase UnsavedCases[] = {
    {"Save", &SaveButton, "ENVARC:"},
    {"Use", &UseButton, "ENV:"},
};

class SettingsUnsaved : public Settings, public ::testing::WithParamInterface<UnsavedCase> {};

TEST_P(SettingsUnsaved, SaysSoAndKeepsTheWindowOpen)
{
    const UnsavedCase &c = GetParam();
    QuoteServer server;
    const std::string planted = HostPath(c.folder) + "/.Tickerlens.new";
    ASSERT_TRUE(std::filesystem::create_directories(planted));
    const std::string message = "Settings not saved: " + planted + ": Is a directory";
    Outcome run = RunMain({
        [] { ChooseMenu("Preferences..."); },
        [&] {
            Input_TypeText(DefaultSymbolField, "goog");
            Input_Click(*c.button);
        },
        [&] {
            EXPECT_STREQ(reinterpret_cast<const char *>(Get(App, MUIA_Application_Console)), message.c_str());
            EXPECT_NE(Get(SettingsWindow, MUIA_Window_Open), 0u);
            EXPECT_TRUE(server.Requests().empty());
            EXPECT_EQ(FieldText(SymbolField), "goog") << "the defaults still reach the main window";
            ChooseMenu("Quit");
        },
    });
    EXPECT_EQ(run.stepsRun, 3u);
    EXPECT_EQ(run.output, message + "\n");
    EXPECT_EQ(FieldsAtNextStart()[2], "");
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsUnsaved, ::testing::ValuesIn(UnsavedCases),
                         [](const ::testing::TestParamInfo<UnsavedCase> &caseInfo) { return caseInfo.param.name; });

TEST_F(Settings, SaveWithEmptyDefaultsEmptiesTheFieldsAndStillFetches)
{
    QuoteServer server;
    Outcome run = RunMain({
        [] {
            Input_TypeText(SymbolField, "goog");
            Input_TypeText(TagField, "sl1");
            ChooseMenu("Preferences...");
        },
        [] { Input_Click(SaveButton); },
        [&] {
            EXPECT_EQ(FieldText(SymbolField), "");
            EXPECT_EQ(FieldText(TagField), "");
            EXPECT_EQ(server.Requests(), (std::vector<std::string>{"s=&f="}));
            ChooseMenu("Quit");
        },
    });
    EXPECT_EQ(run.stepsRun, 3u);
}

TEST_F(Settings, PermanentDefaultsWinOverTheSessionsAtTheNextStart)
{
    QuoteServer server;
    auto store = [](const char *symbols, const char *tags, struct Object *const *button) {
        return std::vector<Step>{
            [] { ChooseMenu("Preferences..."); },
            [=] {
                Input_TypeText(DefaultSymbolField, symbols);
                Input_TypeText(DefaultTagField, tags);
                Input_Click(*button);
            },
            [=] {
                EXPECT_EQ(FieldText(SymbolField), symbols);
                EXPECT_EQ(FieldText(TagField), tags);
                ChooseMenu("Quit");
            },
        };
    };
    EXPECT_EQ(RunMain(store("goog", "sl1", &SaveButton)).stepsRun, 3u);
    Platform_Reset();
    EXPECT_EQ(RunMain(store("bp", "nd1", &UseButton)).stepsRun, 3u);
    EXPECT_EQ(FieldsAtNextStart(), (std::vector<std::string>{"goog", "sl1", "goog", "sl1"}));
}

TEST_F(Settings, TextsTypedBeforeCancelAreStoredByALaterSave)
{
    QuoteServer server;
    Outcome run = RunMain({
        [] { ChooseMenu("Preferences..."); },
        [] {
            Input_TypeText(DefaultSymbolField, "typed");
            Input_Click(CancelButton);
        },
        [] {
            EXPECT_EQ(FieldText(SymbolField), "");
            ChooseMenu("Preferences...");
        },
        [] {
            EXPECT_EQ(FieldText(DefaultSymbolField), "typed");
            Input_Key(SettingsWindow, INPUTKEY_ESCAPE, 0); // out of the field, so that the key works the button
            Input_Key(SettingsWindow, 's', 0);
        },
        [&] {
            EXPECT_EQ(FieldText(SymbolField), "typed");
            EXPECT_EQ(server.Requests().size(), 1u);
            ChooseMenu("Quit");
        },
    });
    EXPECT_EQ(run.stepsRun, 5u);
    EXPECT_EQ(FieldsAtNextStart()[0], "typed");
}

} // namespace
