// The tabledump tool, run as a program: its JSON for the worked examples,
// bytes outside printable ASCII, a file that fails to load, the summary form
// and a wrong command line. Start at DumpCases.
#include "table_fixture.h"

#include <sys/wait.h>

#include <cstdio>

namespace {

// status is the exit code, or -1 when the command could not be started or did not exit normally.
// err stays empty unless the caller names a file for it.
struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// A file that cannot be opened gives an empty string, just as an empty file does. Appending by
// count keeps NUL bytes.
std::string ReadFile(const std::string &path)
{
    std::string text;
    if (FILE *file = fopen(path.c_str(), "rb")) {
        char chunk[4096];
        for (size_t got; (got = fread(chunk, 1, sizeof chunk, file)) > 0;)
            text.append(chunk, got);
        fclose(file);
    }
    return text;
}

// Standard error goes to a file beside the test's other files.
ToolRun RunTabledump(const std::string &arguments, const std::string &errPath = "/dev/null")
{
    // popen hands this line to the shell, which splits it at spaces. That is how one string
    // carries several arguments, and why a path in it must hold no spaces or shell characters.
    std::string command = std::string(TABLEDUMP) + " " + arguments + " 2>" + errPath;
    FILE *pipe = popen(command.c_str(), "r");
    ToolRun run{-1, "", ""};
    if (pipe == nullptr)
        return run;
    char chunk[4096];
    // Reads to the end of output before pclose, so the tool never writes into a closed pipe.
    for (size_t got; (got = fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        run.out.append(chunk, got);
    int status = pclose(pipe);
    // An exit code exists only after a normal exit; -1 matches none of the statuses expected
    // below.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read only after pclose has waited for the command, when the error text is complete.
    if (errPath != "/dev/null")
        run.err = ReadFile(errPath);
    return run;
}

struct DumpCase {
    const char *name;
    std::string input;
    std::string json; // FILE stands for the path
};

// In the expected JSON, cells holds rows * columns + 1 positions in the text: each row's cell
// starts, then where the rows end. In MissingCell, a, b and d start at 0, 2 and 4, the absent cell
// gets missingCell (textLength 6 + 1 = 7), and 6 closes the array. An entry's value is its row
// counted from 1, so the first row after the title has 2. A last line without a line end makes no
// row: "a\nb,c,d" gives one row and ends at 2, where that line starts.
const DumpCase DumpCases[] = {
    {"MissingCell", "a,b\nd\n",
     R"({"loadError":0,"windowTitle":"Tickerlens - FILE","rows":2,"columns":2,"textLength":6,"missingCell":7,)"
     R"("titleRow":1,"listFormat":"BAR,BAR,","cells":[0,2,4,7,6],"title":["a","b"],)"
     R"("entries":[{"value":2,"cells":["d",""]}]})"},
    {"FullRows", "a,b\nd,e\n",
     R"({"loadError":0,"windowTitle":"Tickerlens - FILE","rows":2,"columns":2,"textLength":8,"missingCell":9,)"
     R"("titleRow":1,"listFormat":"BAR,BAR,","cells":[0,2,4,6,8],"title":["a","b"],)"
     R"("entries":[{"value":2,"cells":["d","e"]}]})"},
    {"EmptyLine", "a,b\n\nd,e\n",
     R"({"loadError":0,"windowTitle":"Tickerlens - FILE","rows":3,"columns":2,"textLength":9,"missingCell":10,)"
     R"("titleRow":1,"listFormat":"BAR,BAR,","cells":[0,2,4,10,5,7,9],"title":["a","b"],)"
     R"("entries":[{"value":2,"cells":["",""]},{"value":3,"cells":["d","e"]}]})"},
    {"FinalLineWithoutLineEnd", "a\nb,c,d",
     R"({"loadError":0,"windowTitle":"Tickerlens - FILE","rows":1,"columns":2,"textLength":7,"missingCell":8,)"
     R"("titleRow":1,"listFormat":"BAR,BAR,","cells":[0,8,2],"title":["a",""],"entries":[]})"},
    {"NoRow", "a,b",
     R"({"loadError":0,"windowTitle":"Tickerlens - FILE","rows":0,"columns":1,"textLength":3,"missingCell":4,)"
     R"("titleRow":1,"listFormat":"","cells":[0],"title":null,"entries":[]})"},
    {"BytesEscaped", "\"q\\\",\001\377\r\n",
     R"({"loadError":0,"windowTitle":"Tickerlens - FILE","rows":1,"columns":2,"textLength":9,"missingCell":10,)"
     R"("titleRow":1,"listFormat":"BAR,BAR,","cells":[0,5,9],"title":["\"q\\\"","\u0001\u00ff\u000d"],)"
     R"("entries":[]})"},
};

// Shown in test names and failure messages in place of the case's bytes.
void PrintTo(const DumpCase &c, std::ostream *out) { *out << c.name; }

class Dump : public TableTest, public ::testing::WithParamInterface<DumpCase> {};

// Replaces the first FILE only and adds the tool's final line end. The JSON must contain FILE,
// since replace throws when find has no match.
std::string WithPath(std::string json, const std::string &path)
{
    json.replace(json.find("FILE"), 4, path);
    return json + "\n";
}

TEST_P(Dump, PrintsTheTableAsJson)
{
    std::string path = WriteFile("t.csv", GetParam().input);
    ToolRun run = RunTabledump(path);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, WithPath(GetParam().json, path));
}

// The case names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Tabledump, Dump, ::testing::ValuesIn(DumpCases),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

using Tabledump = TableTest;

TEST_F(Tabledump, FailedLoadPrintsTheEmptyTableAndExitsOne)
{
    ToolRun run = RunTabledump(home + "/missing.csv", home + "/err.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tickerlens-tabledump: File not found: " + home + "/missing.csv\n")
        << "one line: what failed and the path";
    // Compared without WithPath, as this title contains no FILE. cells is empty here, whereas a
    // loaded file without rows still gives [0].
    EXPECT_EQ(run.out, R"({"loadError":2,"windowTitle":"Tickerlens - No file loaded","rows":0,"columns":0,)"
                       R"("textLength":0,"missingCell":0,"titleRow":0,"listFormat":"","cells":[],"title":null,)"
                       R"("entries":[]})"
                       "\n");
}

// The option may stand before or after the file.
TEST_F(Tabledump, SummaryLeavesOutCellsTitleAndEntries)
{
    std::string path = WriteFile("t.csv", "a,b\nd\n");
    for (const std::string &arguments : {"--summary " + path, path + " --summary"}) {
        ToolRun run = RunTabledump(arguments);
        EXPECT_EQ(run.status, 0) << arguments;
        EXPECT_EQ(run.out, WithPath(R"({"loadError":0,"windowTitle":"Tickerlens - FILE","rows":2,"columns":2,)"
                                    R"("textLength":6,"missingCell":7,"titleRow":1,"listFormat":"BAR,BAR,"})",
                                    path))
            << arguments;
    }
}

TEST_F(Tabledump, WrongCommandLineExitsTwo)
{
    // Covers no file, an unknown option on either side of the file, and two files, also after
    // "--".
    for (const char *arguments : {"", "--summary", "--bogus x", "x --bogus", "a b", "--summary a b", "-- a b"}) {
        ToolRun run = RunTabledump(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_EQ(run.out, "") << arguments;
    }
}

} // namespace
