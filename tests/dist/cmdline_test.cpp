// The command lines of the three programs, run as real processes without any
// display in their environment: --help and --version answer on standard
// output with exit 0, an unknown option gives one line of usage on standard
// error and exit 2, and tickerlens without a display says on the line after
// its start-up message which setting is missing and how to run it. Start at CommandCases.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Runs each program as a child process and compares its exit code and its two output streams with
// a row of CommandCases. RunProgram builds a private folder, a filtered environment and the
// argument list, starts the child, waits for it, and returns what it wrote as a ProgramRun. The
// parameterised test then picks the stream that should hold the answer, splits it with Lines and
// checks the first line, the required texts and the number of lines. Cases share no files, since
// each run has its own folder, removed at the end.
extern char **environ;

namespace {

// The status also stays -1 when the folder cannot be made or the child cannot be started, so such
// a run matches no row of the table, whose codes are 0, 1 and 2.
struct ProgramRun {
    int status = -1; // the exit code, or -1 when the program did not exit
    std::string out, err;
};

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadAll(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Runs `program` with `arguments` under `timeout`, with the display settings
// removed from the environment and `settings` (NAME=value) added, and fresh
// folders for the volumes.
ProgramRun RunProgram(const std::string &program, const std::vector<std::string> &arguments,
               const std::vector<std::string> &settings)
{
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/tickerlens-cmdline-XXXXXX";
    ProgramRun run;
    if (mkdtemp(folder) == nullptr)
        return run;
    std::string root = folder;
    std::filesystem::create_directory(root + "/run");
    // The runtime folder is meant for its owner alone, hence mode 0700. The config folder is only
    // named in the environment below and not created here.
    std::filesystem::permissions(root + "/run", std::filesystem::perms::owner_all);

    std::vector<std::string> env;
    for (char **e = environ; *e; e++) {
        std::string entry = *e;
        bool display = false;
        // Each name ends in '=' and is matched at position 0 only. So "DISPLAY=" does not catch
        // WAYLAND_DISPLAY, which needs its own entry, nor a longer name that merely starts with
        // DISPLAY.
        for (const char *name : {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "TICKERLENS_HEADLESS=",
                                 "XDG_RUNTIME_DIR=", "XDG_CONFIG_HOME="})
            display = display || entry.rfind(name, 0) == 0;
        if (!display)
            env.push_back(entry);
    }
    env.push_back("XDG_RUNTIME_DIR=" + root + "/run");
    env.push_back("XDG_CONFIG_HOME=" + root + "/config");
    // The inherited display settings are gone by now, so a case's "DISPLAY=:4711" is the single
    // DISPLAY entry the child sees.
    env.insert(env.end(), settings.begin(), settings.end());
    // These pointers lead into the strings of env, so env must not grow or change until the child
    // has been started. The list ends with a null pointer, as posix_spawnp requires; argv below
    // follows the same two rules.
    std::vector<char *> envp;
    for (std::string &entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    // timeout passes on the program's own exit code. A program that hangs is stopped after 60
    // seconds and gives 124, which no case expects.
    std::vector<std::string> words = {"timeout", "60", program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    std::string outPath = root + "/out", errPath = root + "/err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Output goes to files and not to pipes, so the child cannot block on a full pipe while the
    // parent is still in waitpid, and both streams can be read one after the other afterwards.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    // posix_spawnp returns an error number instead of setting errno; on failure there is no child
    // to wait for and the status keeps its -1.
    if (posix_spawnp(&pid, "timeout", &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = ReadAll(outPath);
    run.err = ReadAll(errPath);
    std::error_code ignored;
    // The overload with an error code does not throw for a file system error, so a folder that
    // cannot be removed does not fail the test.
    std::filesystem::remove_all(root, ignored);
    return run;
}

// A newline at the end adds no empty line: "a\nb\n" and "a\nb" both give two lines, and an empty
// text gives none. The test therefore checks the last newline separately.
std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

enum Stream { None, Out, Err };

struct CommandCase {
    const char *name;
    const char *program;
    std::vector<std::string> arguments;
    std::vector<std::string> settings;
    int status;
    Stream answer;                  // where the answer goes; the other stream stays empty
    const char *firstLine;          // the answer's first line, whole
    std::vector<const char *> says; // texts the answer must hold somewhere
    size_t lineCount;               // the answer's lines (0: any number)
};

void PrintTo(const CommandCase &c, std::ostream *out) { *out << c.name; }

const char HeadlessHint[] = "xvfb-run";

// The version rows rely on the compiler joining adjacent string literals, so TICKERLENS_VERSION
// must be a literal itself. A null first line leaves that line unchecked. In the row with "--",
// the word after it is no longer an option, so the program starts normally, headless, and ends
// with 0 instead of the usage error.
const CommandCase CommandCases[] = {
    {"TickerlensHelp", TICKERLENS_PATH, {"--help"}, {}, 0, Out, "usage: tickerlens [--help | --version]",
     {"TICKERLENS_QUOTE_HOST", "unix:PATH", "tickerlens/quotes.sock", "127.0.0.1:8642", "TICKERLENS_QUOTE_TIMEOUT",
      "TICKERLENS_HEADLESS", "TICKERLENS_VIEW", "DISPLAY", "WAYLAND_DISPLAY", "TERM", "NO_COLOR", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "TMPDIR"},
     0},
    {"TickerlensHelpAfterAWord", TICKERLENS_PATH, {"word", "-h"}, {}, 0, Out, "usage: tickerlens [--help | --version]",
     {}, 0},
    {"TickerlensVersion", TICKERLENS_PATH, {"--version"}, {}, 0, Out, "Tickerlens " TICKERLENS_VERSION, {}, 1},
    {"TickerlensUnknownOption", TICKERLENS_PATH, {"--bogus"}, {}, 2, Err,
     "tickerlens: unknown option --bogus; usage: tickerlens [--help | --version]", {}, 1},
    {"TickerlensOptionAfterEndOfOptionsIsIgnored", TICKERLENS_PATH, {"--", "--bogus"}, {"TICKERLENS_HEADLESS=1"}, 0,
     None, nullptr, {}, 0},
    {"TickerlensWithoutAnyDisplay", TICKERLENS_PATH, {}, {}, 1, Out, "MUI Library error...",
     {"No display: DISPLAY is not set", HeadlessHint, "TICKERLENS_HEADLESS=1"}, 2},
    {"TickerlensWithASilentDisplay", TICKERLENS_PATH, {}, {"DISPLAY=:4711"}, 1, Out, "MUI Library error...",
     {"No display: DISPLAY=:4711 does not answer", HeadlessHint}, 2},
    {"TickerlensWithAnUnknownPlatform", TICKERLENS_PATH, {}, {"QT_QPA_PLATFORM=tickerlens-nowhere"}, 1, Out,
     "MUI Library error...", {"QT_QPA_PLATFORM=tickerlens-nowhere", HeadlessHint}, 2},
    {"QuoteserverHelp", QUOTESERVER_PATH, {"--help"}, {}, 0, Out, nullptr,
     {"usage: tickerlens-quoteserver", "--port", "--bind", "--no-title", "--version"}, 0},
    {"QuoteserverVersion", QUOTESERVER_PATH, {"--version"}, {}, 0, Out, "tickerlens-quoteserver " TICKERLENS_VERSION,
     {}, 1},
    {"QuoteserverUnknownOption", QUOTESERVER_PATH, {"--bogus"}, {}, 2, Err, nullptr,
     {"--bogus", "usage: tickerlens-quoteserver"}, 1},
    {"TabledumpHelp", TABLEDUMP_PATH, {"--help"}, {}, 0, Out, "usage: tickerlens-tabledump [--summary] FILE",
     {"--summary", "--version", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "PROGDIR:"}, 0},
    {"TabledumpVersion", TABLEDUMP_PATH, {"x.csv", "--version"}, {}, 0, Out,
     "tickerlens-tabledump " TICKERLENS_VERSION, {}, 1},
    {"TabledumpUnknownOption", TABLEDUMP_PATH, {"x.csv", "--bogus"}, {}, 2, Err,
     "tickerlens-tabledump: unknown option --bogus; usage: tickerlens-tabledump [--summary] FILE", {}, 1},
    {"TabledumpWithoutFile", TABLEDUMP_PATH, {"--summary"}, {}, 2, Err,
     "usage: tickerlens-tabledump [--summary] FILE", {}, 1},
};

class CommandLine : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandLine, AnswersWithoutADisplay)
{
    const CommandCase &c = GetParam();
    ProgramRun run = RunProgram(c.program, c.arguments, c.settings);
    EXPECT_EQ(run.status, c.status);
    // For None only standard output is compared; the return also keeps the null first line of such
    // a case from being used.
    if (c.answer == None) {
        EXPECT_EQ(run.out, "");
        return;
    }
    const std::string &answer = c.answer == Err ? run.err : run.out;
    const std::string &other = c.answer == Err ? run.out : run.err;
    EXPECT_EQ(other, "");
    std::vector<std::string> lines = Lines(answer);
    // This has to stop the test on an empty answer, because back() and lines[0] below need at
    // least one character and one line.
    ASSERT_FALSE(lines.empty()) << "no answer";
    EXPECT_EQ(answer.back(), '\n');
    if (c.firstLine != nullptr) {
        EXPECT_EQ(lines[0], c.firstLine);
    }
    for (const char *text : c.says)
        EXPECT_NE(answer.find(text), std::string::npos) << "does not say " << text << ":\n" << answer;
    // For a start without a display the count is 2: the start-up message and the one line that
    // explains it.
    if (c.lineCount > 0) {
        EXPECT_EQ(lines.size(), c.lineCount) << answer;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, CommandLine, ::testing::ValuesIn(CommandCases),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
