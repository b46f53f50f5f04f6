// Volume names against real folders: every case runs in a fresh temporary
// folder that stands in for the runtime folder, the configuration folder,
// the home folder and TMPDIR. Start at VolumesTest, then the tables of
// mappings, refused folders and program folders.
#include <platform/testing.h>
#include <platform/volumes.h>

#include <gtest/gtest.h>

#include "temp_env.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Maps paths on RAM:, ENV:, ENVARC: and PROGDIR: to real folders, and checks both the returned
// path and what MapPath made or refused on disk. The fixture adds a known umask and a default
// program folder to the temporary environment, and its Fresh and Clean overrides also run through
// the base's SetUp, TearDown and Renew. Tables whose rows change the environment or plant folders
// call Renew before each row. Because the root changes each time, their paths come from lambdas or
// are joined to root inside the loop. For a volume path, an empty result means refusal.
class VolumesTest : public TempEnvironment {
protected:
    void SetUp() override
    {
        // With 022, folders the tests create through std::filesystem get 0755, which nobody but
        // the owner may write into. A looser mask from the caller could make a planted folder be
        // refused for the wrong reason. TearDown puts the old mask back.
        previousMask = umask(022);
        TempEnvironment::SetUp();
    }
    void TearDown() override
    {
        TempEnvironment::TearDown();
        umask(previousMask);
    }
    // A new temporary folder for the environment, for each case of a table.
    void Fresh() override
    {
        TempEnvironment::Fresh();
        // An empty name returns to the default, the running program's own folder, so no case
        // inherits the program folder of the one before.
        platform::SetProgramDir("");
    }
    void Clean() override
    {
        platform::SetProgramDir("");
        TempEnvironment::Clean();
    }
    // The effective user id, which ends the name of the folder used under TMPDIR when there is no
    // runtime folder.
    std::string Uid() const { return std::to_string(geteuid()); }

    mode_t previousMask = 022;
};

// Gives the permission bits along with set-id and sticky: a folder's 040700 becomes 0700. lstat
// looks at a link itself and not its target. A missing path gives 0, which can't pass for 0700.
mode_t ModeOf(const std::string &path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

TEST_F(VolumesTest, NamesMatchInAnyCase)
{
    // Plain strings do for the expected paths, since this test never calls Renew and the root
    // stays the same. ENVARC: maps straight into tickerlens, without a folder of its own name as
    // RAM: and ENV: have.
    const struct {
        const char *path;
        std::string expected;
    } cases[] = {
        {"ram:stockquote.csv", runtime + "/tickerlens/RAM/stockquote.csv"},
        {"RAM:stockquote.csv", runtime + "/tickerlens/RAM/stockquote.csv"},
        {"Ram:stockquote.csv", runtime + "/tickerlens/RAM/stockquote.csv"},
        {"env:Tickerlens", runtime + "/tickerlens/ENV/Tickerlens"},
        {"Env:Tickerlens", runtime + "/tickerlens/ENV/Tickerlens"},
        {"ENVARC:Tickerlens", config + "/tickerlens/Tickerlens"},
        {"EnvArc:Tickerlens", config + "/tickerlens/Tickerlens"},
        {"ProgDir:data", root + "/data"},
        {"progdir:data", root + "/data"},
        // The case of the rest of the path is kept.
        {"RAM:Sub/File.CSV", runtime + "/tickerlens/RAM/Sub/File.CSV"},
    };
    platform::SetProgramDir(root);
    for (const auto &c : cases)
        EXPECT_EQ(platform::MapPath(c.path), c.expected) << c.path;
}

TEST_F(VolumesTest, OtherPathsStayAsTheyAre)
{
    // A volume name must match whole and stand at the very start: RAMDISK: and RA: are not RAM:,
    // and a colon after a slash names no volume.
    const char *const cases[] = {
        "", "/etc/passwd", "relative/file.csv", "stockquote.csv", "C:file", "RAMDISK:file", "RA:file",
        "dir/ram:file", "/tmp/ENV:x",
    };
    for (const char *path : cases)
        EXPECT_EQ(platform::MapPath(path), path) << path;
    EXPECT_EQ(platform::MapPath(nullptr), "");
}

// Each case changes the environment between calls in one process, so this
// also shows that the environment is read at every call.
TEST_F(VolumesTest, MappingFollowsEnvironment)
{
    // The lambdas hold references to the fixture's members and read them when called. Strings
    // built here would still name the first root after Renew has replaced it.
    const struct {
        const char *name;
        std::function<void()> setup;
        const char *path;
        std::function<std::string()> expected;
    } cases[] = {
        {"ram in the runtime folder", [] {}, "RAM:stockquote.csv",
         [&] { return runtime + "/tickerlens/RAM/stockquote.csv"; }},
        {"env in the runtime folder", [] {}, "ENV:Tickerlens", [&] { return runtime + "/tickerlens/ENV/Tickerlens"; }},
        {"ram without runtime folder", [] { unsetenv("XDG_RUNTIME_DIR"); }, "RAM:stockquote.csv",
         [&] { return tmp + "/tickerlens-" + Uid() + "/RAM/stockquote.csv"; }},
        {"env without runtime folder", [] { unsetenv("XDG_RUNTIME_DIR"); }, "ENV:Tickerlens",
         [&] { return tmp + "/tickerlens-" + Uid() + "/ENV/Tickerlens"; }},
        {"empty runtime folder counts as none", [] { setenv("XDG_RUNTIME_DIR", "", 1); }, "RAM:a",
         [&] { return tmp + "/tickerlens-" + Uid() + "/RAM/a"; }},
        {"relative runtime folder is ignored", [] { setenv("XDG_RUNTIME_DIR", "run", 1); }, "RAM:a",
         [&] { return tmp + "/tickerlens-" + Uid() + "/RAM/a"; }},
        {"envarc in the configuration folder", [] {}, "ENVARC:Tickerlens",
         [&] { return config + "/tickerlens/Tickerlens"; }},
        {"envarc without configuration folder", [] { unsetenv("XDG_CONFIG_HOME"); }, "ENVARC:Tickerlens",
         [&] { return home + "/.config/tickerlens/Tickerlens"; }},
        {"relative configuration folder is ignored", [] { setenv("XDG_CONFIG_HOME", "config", 1); },
         "ENVARC:Tickerlens", [&] { return home + "/.config/tickerlens/Tickerlens"; }},
        {"a new runtime folder is made", [&] { setenv("XDG_RUNTIME_DIR", (root + "/new/run").c_str(), 1); },
         "RAM:a", [&] { return root + "/new/run/tickerlens/RAM/a"; }},
        {"the volume alone is its folder", [] {}, "RAM:", [&] { return runtime + "/tickerlens/RAM"; }},
    };
    for (const auto &c : cases) {
        // Renew sets all four variables again, so what the previous row unset or changed is undone
        // before this row's own setup.
        Renew();
        c.setup();
        std::string mapped = platform::MapPath(c.path);
        EXPECT_EQ(mapped, c.expected()) << c.name << ": " << c.path;
        // Cuts off the file name: .../RAM/a becomes .../RAM. A bare "RAM:" maps to the folder
        // itself, where the cut would leave only its parent, so that row checks the whole path.
        std::string folder = mapped.substr(0, mapped.rfind('/'));
        if (std::string(c.path).back() == ':')
            folder = mapped;
        // Nothing in the test makes this folder; it exists because MapPath creates what it needs
        // on the way.
        EXPECT_TRUE(fs::is_directory(folder)) << c.name << ": " << folder;
    }
}

TEST_F(VolumesTest, FoldersAreMadePrivate)
{
    umask(0); // the modes must not depend on the caller's mask
    const struct {
        const char *path;
        // The runtime volumes have two levels to check. ENVARC: has only one, so its row names the
        // same folder twice.
        std::string folders[2];
    } cases[] = {
        {"RAM:x", {runtime + "/tickerlens", runtime + "/tickerlens/RAM"}},
        {"ENV:x", {runtime + "/tickerlens", runtime + "/tickerlens/ENV"}},
        {"ENVARC:x", {config + "/tickerlens", config + "/tickerlens"}},
    };
    for (const auto &c : cases) {
        ASSERT_FALSE(platform::MapPath(c.path).empty()) << c.path;
        for (const std::string &folder : c.folders)
            EXPECT_EQ(ModeOf(folder), 0700u) << c.path << ": " << folder;
    }
    // Switches to the folder under TMPDIR, where both levels must be just as private.
    unsetenv("XDG_RUNTIME_DIR");
    ASSERT_FALSE(platform::MapPath("RAM:x").empty());
    EXPECT_EQ(ModeOf(tmp + "/tickerlens-" + Uid()), 0700u);
    EXPECT_EQ(ModeOf(tmp + "/tickerlens-" + Uid() + "/RAM"), 0700u);
}

TEST_F(VolumesTest, UnsafeFolderIsRefused)
{
    const struct {
        const char *name;
        const char *path;
        std::function<void()> plant;
    } cases[] = {
        {"base folder is a link", "RAM:x",
         [&] {
             // The link leads to an ordinary folder of the same user, so being a link is the only
             // ground for refusal.
             fs::create_directory(root + "/elsewhere");
             fs::create_directory_symlink(root + "/elsewhere", runtime + "/tickerlens");
         }},
        {"RAM folder is a link", "RAM:x",
         [&] {
             fs::create_directory(root + "/elsewhere");
             // The base folder is a real one here and only the level below is a link, which shows
             // that each level is checked.
             fs::create_directory(runtime + "/tickerlens");
             fs::create_directory_symlink(root + "/elsewhere", runtime + "/tickerlens/RAM");
         }},
        {"shared temporary folder made by a link", "ENV:x",
         [&] {
             // Without a runtime folder MapPath turns to TMPDIR, so the link has to be planted
             // under the name with the user id.
             unsetenv("XDG_RUNTIME_DIR");
             fs::create_directory(root + "/elsewhere");
             fs::create_directory_symlink(root + "/elsewhere", tmp + "/tickerlens-" + Uid());
         }},
        {"configuration folder is a link", "ENVARC:x",
         [&] {
             fs::create_directory(root + "/elsewhere");
             fs::create_directory_symlink(root + "/elsewhere", config + "/tickerlens");
         }},
        {"a file where the folder should be", "RAM:x",
         [&] {
             FILE *f = ::fopen((runtime + "/tickerlens").c_str(), "w");
             ASSERT_NE(f, nullptr);
             fclose(f);
         }},
        {"RAM folder others may write into", "RAM:x",
         [&] {
             fs::create_directories(runtime + "/tickerlens/RAM");
             // Set by chmod because the umask would strip the write bits at creation and leave
             // 0755.
             ASSERT_EQ(chmod((runtime + "/tickerlens/RAM").c_str(), 0777), 0);
         }},
        {"base folder its group may write into", "ENV:x",
         [&] {
             fs::create_directories(runtime + "/tickerlens");
             // Others have no access at all with 0770; write permission for the group alone is
             // enough for refusal.
             ASSERT_EQ(chmod((runtime + "/tickerlens").c_str(), 0770), 0);
         }},
        {"configuration folder others may write into, sticky", "ENVARC:x",
         [&] {
             fs::create_directories(config + "/tickerlens");
             // 01733 is the sticky bit, full rights for the owner, and write and search for group
             // and others. Sticky limits who may delete entries but not who may add them, so the
             // folder is still refused.
             ASSERT_EQ(chmod((config + "/tickerlens").c_str(), 01733), 0);
         }},
    };
    for (const auto &c : cases) {
        Renew();
        c.plant();
        EXPECT_EQ(platform::MapPath(c.path), "") << c.name << ": " << c.path;
        // An empty result is not enough: nothing may have been created through the link either,
        // neither the file nor a RAM folder.
        EXPECT_FALSE(fs::exists(root + "/elsewhere/x")) << c.name;
        EXPECT_FALSE(fs::exists(root + "/elsewhere/RAM")) << c.name;
    }
}

TEST_F(VolumesTest, FolderOwnedByAnotherUserIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    const struct {
        const char *name;
        const char *path;
        // Prepares the environment where the row needs it and returns the folder to give away, so
        // it must run after Renew and before MapPath.
        std::function<std::string()> folder;
    } cases[] = {
        {"shared temporary folder", "RAM:x",
         [&] {
             unsetenv("XDG_RUNTIME_DIR");
             return tmp + "/tickerlens-" + Uid();
         }},
        {"runtime ENV folder", "ENV:x", [&] { return runtime + "/tickerlens/ENV"; }},
        {"configuration folder", "ENVARC:x", [&] { return config + "/tickerlens"; }},
    };
    for (const auto &c : cases) {
        Renew();
        std::string folder = c.folder();
        // Parents made on the way stay with the current user; only the last folder changes owner.
        fs::create_directories(folder);
        ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0) << folder; // nobody
        EXPECT_EQ(platform::MapPath(c.path), "") << c.name << ": " << c.path;
    }
}

TEST_F(VolumesTest, ProgramFolderAndInstalledData)
{
    // Data beside the program wins when both places have it. The installed place counts only if
    // its data folder exists, so a bare share/tickerlens falls back to the program's folder. The
    // ".." stays in the returned path as written.
    const struct {
        const char *name;
        std::vector<std::string> dataFolders; // all paths below the case's root
        const char *programDir;
        const char *expected;
    } cases[] = {
        {"data beside the program", {"bin/data", "share/tickerlens/data"}, "bin", "bin/data/x.csv"},
        {"installed data", {"share/tickerlens/data"}, "bin", "bin/../share/tickerlens/data/x.csv"},
        {"no data anywhere", {}, "bin", "bin/data/x.csv"},
        {"installed share without data", {"share/tickerlens"}, "bin", "bin/data/x.csv"},
    };
    for (const auto &c : cases) {
        Renew();
        // Made for every row, so that bin/.. can be resolved even where the row lists no folder
        // inside bin.
        fs::create_directories(root + "/bin");
        for (const std::string &folder : c.dataFolders)
            fs::create_directories(root + "/" + folder);
        platform::SetProgramDir(root + "/" + c.programDir);
        EXPECT_EQ(platform::MapPath("PROGDIR:data/x.csv"), root + "/" + c.expected) << c.name;
    }
}

TEST_F(VolumesTest, ProgramFolderDefaultsToTheRunningProgram)
{
    // On Linux this link names the running executable, which gives the expected folder
    // independently of MapPath.
    fs::path exe = fs::read_symlink("/proc/self/exe");
    std::string folder = exe.parent_path().string();
    std::string mapped = platform::MapPath("PROGDIR:data/x.csv");
    // The build folder holds data/ beside the program; without it the
    // installed folder is the only other answer.
    EXPECT_TRUE(mapped == folder + "/data/x.csv" || mapped == folder + "/../share/tickerlens/data/x.csv") << mapped;
    platform::SetProgramDir(root);
    EXPECT_EQ(platform::MapPath("PROGDIR:x"), root + "/x");
    platform::SetProgramDir("");
    // Equal to the first answer, so the empty name really restores the default and does not leave
    // the root set above in force.
    EXPECT_EQ(platform::MapPath("PROGDIR:data/x.csv"), mapped);
}

} // namespace
