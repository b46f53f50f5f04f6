// The file calls on volume paths, used as the program uses them
// (ixemul_fopen, ixemul_freopen, ixemul_remove). Host files are checked with
// open/read, apart from the calls under test.
// Start at IxemulTest; the planted-link table is in PlantedLinkIsNotFollowed.
// The calls' header comes first here, ahead of the standard headers: no
// include order may matter (StandardNamesStayTheLibrarys).
#include <ixemul/stdio.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "temp_env.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <platform/testing.h>
#include <platform/volumes.h>

namespace {

namespace fs = std::filesystem;

class IxemulTest : public TempEnvironment {
protected:
    void SetUp() override
    {
        TempEnvironment::SetUp();
        ram = runtime + "/tickerlens/RAM";
    }
    // Makes the RAM folder by mapping it once, as any first use would.
    void MakeRam()
    {
        FILE *probe = ixemul_fopen("RAM:probe", "w");
        ASSERT_NE(probe, nullptr);
        fclose(probe);
        ASSERT_EQ(unlink((ram + "/probe").c_str()), 0);
    }

    std::string ram;
};

std::string ReadHost(const std::string &path)
{
    std::string bytes;
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return "<missing>";
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<size_t>(n));
    close(fd);
    return bytes;
}

void WriteHost(const std::string &path, const std::string &bytes)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
}

// Runs `body` in a child process, for calls that change standard output or
// leave a stream closed; its result is the child's exit code (-1: no exit).
int InChild(const std::function<int()> &body)
{
    fflush(nullptr);
    pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        alarm(20); // never outlive a stuck run
        _exit(body());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST_F(IxemulTest, VolumeFilesAreWrittenReadAndRemoved)
{
    mode_t previous = umask(0);
    FILE *out = ixemul_fopen("ram:stockquote.csv", "w");
    umask(previous);
    ASSERT_NE(out, nullptr);
    fputs("Name,Price\n\"Apple\",1.5\n", out);
    ASSERT_EQ(fclose(out), 0);
    const std::string host = ram + "/stockquote.csv";
    EXPECT_EQ(ReadHost(host), "Name,Price\n\"Apple\",1.5\n");
    struct stat info;
    ASSERT_EQ(stat(host.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "a new file in RAM: is its owner's only";

    FILE *append = ixemul_fopen("RAM:stockquote.csv", "a");
    ASSERT_NE(append, nullptr);
    fputs("more\n", append);
    fclose(append);
    FILE *in = ixemul_fopen("Ram:stockquote.csv", "r");
    ASSERT_NE(in, nullptr);
    char line[64];
    ASSERT_NE(fgets(line, sizeof line, in), nullptr);
    EXPECT_STREQ(line, "Name,Price\n");
    fclose(in);
    EXPECT_EQ(ReadHost(host), "Name,Price\n\"Apple\",1.5\nmore\n");

    EXPECT_EQ(ixemul_remove("RAM:stockquote.csv"), 0);
    EXPECT_FALSE(fs::exists(host));
}

TEST_F(IxemulTest, OtherVolumesAndPlainPaths)
{
    const std::string data = root + "/prog/data";
    fs::create_directories(data);
    WriteHost(data + "/yahootags.csv", "Tag,Meaning\n");
    platform::SetProgramDir(root + "/prog");
    FILE *help = ixemul_fopen("PROGDIR:data/yahootags.csv", "r");
    platform::SetProgramDir("");
    ASSERT_NE(help, nullptr);
    char line[64];
    ASSERT_NE(fgets(line, sizeof line, help), nullptr);
    EXPECT_STREQ(line, "Tag,Meaning\n");
    fclose(help);

    FILE *plain = ixemul_fopen((root + "/plain.txt").c_str(), "w");
    ASSERT_NE(plain, nullptr);
    fputs("plain", plain);
    fclose(plain);
    EXPECT_EQ(ReadHost(root + "/plain.txt"), "plain");

    FILE *arc = ixemul_fopen("ENVARC:note", "w");
    ASSERT_NE(arc, nullptr);
    fclose(arc);
    EXPECT_TRUE(fs::exists(root + "/config/tickerlens/note"));
}

// Someone who can write in the folder plants a link where the program will
// write its quote file; no mode of opening may reach the link's target.
TEST_F(IxemulTest, PlantedLinkIsNotFollowed)
{
    MakeRam();
    const std::string target = root + "/target";
    const std::string link = ram + "/stockquote.csv";
    const char *const modes[] = {"w", "wb", "a", "w+", "a+", "r+", "r"};
    for (const char *mode : modes) {
        WriteHost(target, "precious");
        unlink(link.c_str());
        fs::create_symlink(target, link);
        errno = 0;
        FILE *opened = ixemul_fopen("RAM:stockquote.csv", mode);
        EXPECT_EQ(opened, nullptr) << "fopen mode " << mode;
        EXPECT_EQ(errno, ELOOP) << "fopen mode " << mode;
        if (opened != nullptr)
            fclose(opened);
        EXPECT_EQ(ReadHost(target), "precious") << "fopen mode " << mode;
        EXPECT_TRUE(fs::is_symlink(link)) << "fopen mode " << mode;
    }
    // The same through freopen onto standard output, as the download does.
    WriteHost(target, "precious");
    EXPECT_EQ(InChild([] { return ixemul_freopen("RAM:stockquote.csv", "w", stdout) == nullptr ? 0 : 1; }), 0);
    EXPECT_EQ(ReadHost(target), "precious");
}

// A FIFO, a device or a folder where a runtime file should be: every mode of
// opening fails at once, as for a missing file, and nothing hangs waiting for
// a FIFO's other end. The watchdog frees a hung open by opening the FIFO.
TEST_F(IxemulTest, OnlyRegularFilesOpenAndNothingWaits)
{
    MakeRam();
    const std::string place = ram + "/stockquote.csv";
    const struct {
        const char *name;
        std::function<bool()> plant; // false: this system cannot make it
    } cases[] = {
        {"Fifo", [&] { return mkfifo(place.c_str(), 0600) == 0; }},
        {"CharacterDevice", [&] { return mknod(place.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; }},
        {"Folder", [&] { return mkdir(place.c_str(), 0700) == 0; }},
    };
    const char *const modes[] = {"w", "a", "r", "r+", "w+"};
    for (const auto &c : cases) {
        fs::remove_all(place);
        if (!c.plant()) {
            if (errno == EPERM)
                continue; // making devices takes a privilege this run lacks
            ADD_FAILURE() << c.name << ": could not be made here (" << strerror(errno) << ")";
            continue;
        }
        for (const char *mode : modes) {
            auto opening = std::async(std::launch::async, [mode] {
                FILE *opened = ixemul_fopen("RAM:stockquote.csv", mode);
                int openError = errno;
                if (opened != nullptr)
                    fclose(opened);
                return std::make_pair(opened != nullptr, openError);
            });
            if (opening.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
                ADD_FAILURE() << c.name << " mode " << mode << ": the open hung";
                int release = open(place.c_str(), O_RDWR | O_NONBLOCK);
                opening.wait();
                close(release);
                continue;
            }
            auto [opened, error] = opening.get();
            EXPECT_FALSE(opened) << c.name << " mode " << mode;
            EXPECT_NE(error, 0) << c.name << " mode " << mode;
        }
    }
}

// The download points standard output at the quote file, writes, closes it,
// and does the same again next time.
TEST_F(IxemulTest, StandardOutputReopenedOntoRamFile)
{
    MakeRam();
    int failures = InChild([] {
        int failed = 0;
        if (ixemul_freopen("ram:stockquote.csv", "w", stdout) != stdout)
            failed |= 1;
        ixemul_printf("first answer\n");
        fclose(stdout);
        if (ixemul_freopen("ram:stockquote.csv", "w", stdout) != stdout)
            failed |= 2;
        ixemul_printf("second\n");
        fclose(stdout);
        return failed;
    });
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(ReadHost(ram + "/stockquote.csv"), "second\n") << "the second answer replaces the first";

    // On a stream of our own, the same object comes back, in the new mode.
    WriteHost(ram + "/stockquote.csv", "old contents");
    FILE *stream = ixemul_fopen((root + "/scratch").c_str(), "w");
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(ixemul_freopen("RAM:stockquote.csv", "r", stream), stream);
    char line[64];
    ASSERT_NE(fgets(line, sizeof line, stream), nullptr);
    EXPECT_STREQ(line, "old contents");
    ASSERT_EQ(ixemul_freopen("RAM:stockquote.csv", "a", stream), stream);
    fputs(", appended", stream);
    fclose(stream);
    EXPECT_EQ(ReadHost(ram + "/stockquote.csv"), "old contents, appended");
}

TEST_F(IxemulTest, UnmappableOrMissingFilesFailQuietly)
{
    // The RAM folder is refused: a link planted where it would be made.
    fs::create_directories(root + "/run/tickerlens");
    fs::create_directory(root + "/elsewhere");
    fs::create_directory_symlink(root + "/elsewhere", ram);
    const struct {
        const char *name;
        std::function<bool()> call;
    } cases[] = {
        {"fopen for writing, refused folder", [] { return ixemul_fopen("RAM:stockquote.csv", "w") == nullptr; }},
        {"fopen for reading, refused folder", [] { return ixemul_fopen("RAM:stockquote.csv", "r") == nullptr; }},
        {"remove, refused folder", [] { return ixemul_remove("RAM:stockquote.csv") == -1; }},
        {"remove of a missing file", [] { return ixemul_remove("ENV:nothing-here") == -1; }},
        {"fopen of a missing file", [] { return ixemul_fopen("ENV:nothing-here", "r") == nullptr; }},
        {"remove of a missing plain path", [&] { return ixemul_remove((root + "/nothing").c_str()) == -1; }},
    };
    for (const auto &c : cases) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        errno = 0;
        bool failed = c.call();
        int error = errno;
        std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_TRUE(failed) << c.name;
        EXPECT_TRUE(error == ENOENT || error == EACCES) << c.name << ": errno " << error;
        EXPECT_EQ(out, "") << c.name;
    }
    EXPECT_TRUE(fs::is_empty(root + "/elsewhere"));
}

// Headers included after the calls' own still declare and use the standard
// names: std::remove of <algorithm>, std::filesystem::remove, the C library's
// remove on a host path.
TEST_F(IxemulTest, StandardNamesStayTheLibrarys)
{
    std::vector<int> numbers = {1, 2, 1, 3};
    numbers.erase(std::remove(numbers.begin(), numbers.end(), 1), numbers.end());
    EXPECT_EQ(numbers, (std::vector<int>{2, 3}));

    std::string host = root + "/host.txt";
    for (int round = 0; round < 2; ++round) {
        FILE *file = ixemul_fopen(host.c_str(), "w");
        ASSERT_NE(file, nullptr);
        fclose(file);
        EXPECT_TRUE(round == 0 ? fs::remove(host) : ::remove(host.c_str()) == 0);
        EXPECT_FALSE(fs::exists(host));
    }
}

} // namespace
