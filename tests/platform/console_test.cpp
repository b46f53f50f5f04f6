// The console line: what the layer's printf writes goes to standard output
// unchanged and sets MUIA_Application_Console to the line the console shows;
// the view hears each change; a command handed out by NewInput empties it;
// a set shows a line without printing it; a printed line is a message.
#include "fixture.h"
#include "recording_view.h"

#include <ixemul/stdio.h>

#include <string>
#include <vector>

using namespace fixture;

namespace {

// The tests print through ixemul_printf while standard output is captured, then compare the
// captured text with the line the application object holds. A table of print sequences checks the
// final line for each, and the remaining tests walk one application through prints, sets and
// NewInput calls. Capturing starts before the first print in each test. An application shows only
// what is printed during its own life, so most tests build it first, and the last one prints
// before there is any.
class Console : public PlatformTest {};

// A std::string must not be built from a null pointer, so a missing line becomes a text that no
// test expects and fails the comparison.
std::string ConsoleLine(struct Object *app)
{
    const char *line = GetText(app, MUIA_Application_Console);
    return line ? line : "(null)";
}

// The prints go out one call at a time, because a line may be split across calls; shown is what
// remains after the last of them.
struct PrintCase {
    const char *name;
    std::vector<std::string> prints;
    std::string shown;
};

// googletest calls this to print a parameter, so a failure names the row.
void PrintTo(const PrintCase &c, std::ostream *out) { *out << c.name; }

const std::string Long(600, 'x');
// The two-byte character takes bytes 512 and 513, so a plain cut at 512 would keep half of it. The
// row that uses this expects 511 bytes, the cut having moved back to the character's start.
const std::string CutInSequence = std::string(511, 'x') + "\xc3\xa9" + "tail\n";

// In the row with control bytes the tab turns into a space and bytes 01, 1b and 7f vanish, but the
// printable [1m after 1b stays. In the carriage return row 20% replaces 10% though no line ended.
const PrintCase PrintCases[] = {
    {"WholeLine", {"Error connecting...\n"}, "Error connecting..."},
    {"LastLineWins", {"MUI Memory error...\nError connecting...\n"}, "Error connecting..."},
    {"PartialLineShowsAsItGrows", {"Recei", "ving"}, "Receiving"},
    {"PartialLineAfterAWholeOne", {"done\n", "next"}, "next"},
    {"EmptyLineEmptiesIt", {"done\n", "\n"}, ""},
    {"CarriageReturnStartsTheLineOver", {"10%\r20%"}, "20%"},
    {"TabsBecomeSpacesOtherControlBytesGo", {"a\tb\x01\x1b[1mc\x7f\n"}, "a b[1mc"},
    {"LongLineIsCut", {Long + "\n"}, std::string(512, 'x')},
    {"CutNeverSplitsACharacter", {CutInSequence}, std::string(511, 'x')},
};

class ConsolePrint : public PlatformTest, public testing::WithParamInterface<PrintCase> {};

TEST_P(ConsolePrint, ShowsTheLineAndPrintsEverything)
{
    struct Object *app = App(Window(VGroup(Text())));
    std::string all;
    testing::internal::CaptureStdout();
    for (const std::string &text : GetParam().prints) {
        // Going through %s keeps a percent sign in the text, as in 10%, from being read as a
        // format. The count returned covers the whole text even where the console shows less.
        EXPECT_EQ(ixemul_printf("%s", text.c_str()), static_cast<int>(text.size()));
        all += text;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), all);
    EXPECT_EQ(ConsoleLine(app), GetParam().shown);
    MUI_DisposeObject(app);
}

// Test names come from the rows, so those names must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Prints, ConsolePrint, testing::ValuesIn(PrintCases),
                         [](const testing::TestParamInfo<PrintCase> &caseInfo) { return caseInfo.param.name; });

// The log keeps the reported pointers only, so each report is read as it comes.
TEST_F(Console, TheViewHearsEachChangeOnTheApplication)
{
    struct Object *app = App(Window(VGroup(Text())));
    // Goes through the whole log at each call, so the counts run on from the clear below: 1, still
    // 1, then 2.
    auto reports = [app] {
        size_t count = 0;
        for (const platform::ViewEvent &event : platform::HeadlessLog().events)
            if (event.call == platform::ViewCall::Changed && event.attribute == MUIA_Application_Console) {
                EXPECT_EQ(event.object, app);
                count++;
            }
        return count;
    };
    platform::ClearHeadlessLog();
    testing::internal::CaptureStdout();
    ixemul_printf("Error connecting...\n");
    EXPECT_EQ(reports(), 1u);
    ixemul_printf("Error connecting...\n");
    EXPECT_EQ(reports(), 1u) << "the same line again changes nothing";
    ixemul_printf("%s %d\n", "MUI", 2);
    EXPECT_EQ(reports(), 2u);
    EXPECT_EQ(ConsoleLine(app), "MUI 2");
    // Ends the capture even though its text is not needed; googletest allows one capture of
    // standard output at a time.
    testing::internal::GetCapturedStdout();
    MUI_DisposeObject(app);
}

TEST_F(Console, ACommandEmptiesItAndNoInputDoesNot)
{
    struct Object *app = App(Window(VGroup(Text())));
    ULONG signals = 0;
    testing::internal::CaptureStdout();
    ixemul_printf("Error connecting...\n");
    // Nothing is queued yet, so no command is handed out and the line must survive.
    DoMethod(app, MUIM_Application_NewInput, &signals);
    EXPECT_EQ(ConsoleLine(app), "Error connecting...");

    // The line is still unfinished when 44 is handed out. The console then shows just ne, while
    // standard output receives both halves as one line.
    ixemul_printf("half a li");
    DoMethod(app, MUIM_Application_ReturnID, 44);
    EXPECT_EQ(DoMethod(app, MUIM_Application_NewInput, &signals), 44u);
    EXPECT_EQ(ConsoleLine(app), "");
    ixemul_printf("ne\n");
    EXPECT_EQ(ConsoleLine(app), "ne") << "the console starts a fresh line at the command";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error connecting...\nhalf a line\n");
    MUI_DisposeObject(app);
}

TEST_F(Console, ASetShowsALineWithoutPrintingIt)
{
    struct Object *app = App(Window(VGroup(Text())));
    testing::internal::CaptureStdout();
    SetAttrs(app, MUIA_Application_Console, "Receiving: 12 bytes");
    EXPECT_EQ(ConsoleLine(app), "Receiving: 12 bytes");
    // Null must leave an empty text behind; a null pointer would come back from ConsoleLine as
    // (null).
    SetAttrs(app, MUIA_Application_Console, nullptr);
    EXPECT_EQ(ConsoleLine(app), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    MUI_DisposeObject(app);
}

// A printed line is a message, and so is what is set to say more of it;
// emptying the line ends it, and a line only set is a status.
TEST_F(Console, APrintedLineIsAMessageUntilEmptied)
{
    struct Object *app = App(Window(VGroup(Text())));
    auto message = [app] { return Get(app, MUIA_Application_ConsoleMessage) != 0; };
    testing::internal::CaptureStdout();
    SetAttrs(app, MUIA_Application_Console, "Connecting to 127.0.0.1:8642...");
    EXPECT_FALSE(message());
    ixemul_printf("Error connecting...\n");
    EXPECT_TRUE(message());
    SetAttrs(app, MUIA_Application_Console, "Error connecting... cancelled");
    EXPECT_TRUE(message()) << "the printed line, said in more words";
    SetAttrs(app, MUIA_Application_Console, "");
    EXPECT_FALSE(message());
    // The same kind of set kept the message alive after the print, but the line has been emptied
    // since, so this one is a status.
    SetAttrs(app, MUIA_Application_Console, "3 rows at 15:24:03");
    EXPECT_FALSE(message());
    testing::internal::GetCapturedStdout();
    MUI_DisposeObject(app);
}

TEST_F(Console, PrintingBeforeAnyApplicationOnlyReachesStandardOutput)
{
    testing::internal::CaptureStdout();
    ixemul_printf("MUI Application error...\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "MUI Application error...\n");
    // Made only after the print, so a line kept over from before would show up here.
    struct Object *app = App(Window(VGroup(Text())));
    EXPECT_EQ(ConsoleLine(app), "") << "a new application starts with an empty console";
    MUI_DisposeObject(app);
}

} // namespace
