// The settings store against real files in a fresh temporary runtime and
// configuration folder per test: round trips of awkward texts, the two places,
// damaged files that must be refused whole, file modes, and saves that fail
// part way, and updates that keep what others stored. Start at StoreTest; the
// damage table is in DamagedStoreIsRefused.
#include <platform/store.h>

#include <gtest/gtest.h>

#include "temp_env.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::StoreLoad;
using platform::StorePlace;
using platform::StoreSave;
using platform::StoreUpdate;
using Values = std::map<std::string, std::string>;

class StoreTest : public TempEnvironment {
protected:
    // One test takes away the write permission of a folder. It is given back here before the base
    // class cleans up, since files in such a folder could not be removed.
    void Clean() override
    {
        // A test may not have created both folders, so an error for a missing one is of no
        // interest and must not throw.
        std::error_code ignored;
        for (const std::string &folder : {EnvFolder(), ArcFolder()})
            fs::permissions(folder, fs::perms::owner_all, ignored);
        TempEnvironment::Clean();
    }
    std::string EnvFolder() const { return root + "/run/tickerlens/ENV"; }
    std::string ArcFolder() const { return root + "/config/tickerlens"; }
    std::string ArcFile() const { return ArcFolder() + "/Tickerlens"; }
};

// Reads the file byte for byte. A file that cannot be opened gives an empty text, not an error.
std::string ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Replaces the content directly, without going through the store, so a test can put any bytes
// where a stored set is expected.
void WriteBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Sorted, because a directory iterator gives its entries in no fixed order and the tests compare
// whole lists. Hidden files are included, so a leftover with a leading dot would show up too.
std::vector<std::string> FolderEntries(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Uses lstat, so a link is reported as itself and not as its target. The type bits are masked off,
// and a missing file gives 0, which matches none of the expected modes.
mode_t ModeOf(const std::string &path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Holds the 256 byte values in order, NUL and newline among them, and serves both as a key and as
// a value.
std::string AllBytes()
{
    std::string bytes;
    for (int c = 0; c < 256; ++c)
        bytes += static_cast<char>(c);
    return bytes;
}

// Texts that would break a format based on lines, separators or terminators. Those with NUL bytes
// are built with an explicit length, since a plain literal would end at the first NUL. The case
// with the store's own lines requires the reader to go by lengths and not to search for markers.
const struct {
    const char *name;
    std::string key;
    std::string value;
} AwkwardTexts[] = {
    {"empty value", "1", ""},
    {"empty key", "", "value of the empty key"},
    {"one megabyte", "2", std::string(1 << 20, 'x')},
    {"newlines", "3", "first\nsecond\n\nfourth\n"},
    {"carriage returns", "4", "a\r\nb\r"},
    {"equals signs", "a=b", "=c=d="},
    {"NUL bytes", std::string("k\0y", 3), std::string("\0a\0\0b\0", 6)},
    {"UTF-8", "schlüssel", "Börse 東京 €"},
    {"0xFF bytes", "\xff\xfe", "\xff\xff\xff"},
    {"every byte", AllBytes(), AllBytes()},
    {"looks like the store's own lines", "K 3\nabc\nV 1\n", "\nEND 0 0000000000000000\n"},
    {"spaces", " ", "  leading and trailing  "},
};

TEST_F(StoreTest, AwkwardTextsComeBackExactly)
{
    Values all;
    for (const auto &c : AwkwardTexts) {
        all[c.key] = c.value;
        Values one{{c.key, c.value}};
        ASSERT_TRUE(StoreSave("Tickerlens", StorePlace::EnvArc, one)) << c.name;
        Values loaded;
        ASSERT_TRUE(StoreLoad("Tickerlens", StorePlace::EnvArc, loaded)) << c.name;
        // Compared inside EXPECT_TRUE, so a failure prints the name and the size and not a
        // megabyte of text.
        EXPECT_TRUE(loaded == one) << c.name << " (value of " << c.value.size() << " bytes)";
    }
    // Saving the texts together shows that none of them disturbs its neighbours; this time the
    // other place is used, so both are covered.
    ASSERT_TRUE(StoreSave("Tickerlens", StorePlace::Env, all));
    Values loaded;
    ASSERT_TRUE(StoreLoad("Tickerlens", StorePlace::Env, loaded));
    EXPECT_TRUE(loaded == all) << "all awkward texts in one store";
}

TEST_F(StoreTest, ManyKeysAndAnEmptySetRoundTrip)
{
    Values many;
    // Lengths run from 0 to 96 and the letters from a to z. Key 97 has an empty value, and key 100
    // holds three times the letter w.
    for (int i = 0; i < 5000; ++i)
        many[std::to_string(i)] = std::string(static_cast<size_t>(i % 97), static_cast<char>('a' + i % 26));
    ASSERT_TRUE(StoreSave("Tickerlens", StorePlace::EnvArc, many));
    Values loaded;
    ASSERT_TRUE(StoreLoad("Tickerlens", StorePlace::EnvArc, loaded));
    EXPECT_TRUE(loaded == many);

    ASSERT_TRUE(StoreSave("Tickerlens", StorePlace::EnvArc, {}));
    // A successful load of an empty set leaves the map as it was. Success and "nothing stored" are
    // thus two different answers, and a load does not clear the map first.
    Values untouched{{"1", "kept"}};
    EXPECT_TRUE(StoreLoad("Tickerlens", StorePlace::EnvArc, untouched)) << "an empty set is a valid store";
    EXPECT_EQ(untouched, (Values{{"1", "kept"}}));
}

TEST_F(StoreTest, PlacesAndNamesAreKeptApart)
{
    // Three sets use the same key 1 with different values, so a mix-up of places or names would
    // show as the wrong text.
    ASSERT_TRUE(StoreSave("Tickerlens", StorePlace::Env, {{"1", "used"}}));
    ASSERT_TRUE(StoreSave("Tickerlens", StorePlace::EnvArc, {{"1", "saved"}}));
    ASSERT_TRUE(StoreSave("Tickerlens.window", StorePlace::EnvArc, {{"1", "other name"}}));
    const struct {
        const char *name;
        StorePlace place;
        const char *expected;
    } cases[] = {
        {"Tickerlens", StorePlace::Env, "used"},
        {"Tickerlens", StorePlace::EnvArc, "saved"},
        {"Tickerlens.window", StorePlace::EnvArc, "other name"},
    };
    for (const auto &c : cases) {
        Values loaded;
        ASSERT_TRUE(StoreLoad(c.name, c.place, loaded)) << c.name;
        EXPECT_EQ(loaded, (Values{{"1", c.expected}})) << c.name;
    }
    Values none;
    // This name exists in the other place only. The load must fail and not fall back to that one.
    EXPECT_FALSE(StoreLoad("Tickerlens.window", StorePlace::Env, none));
    EXPECT_TRUE(none.empty());
}

TEST_F(StoreTest, SaveReplacesAndLoadSetsOnlyStoredKeys)
{
    ASSERT_TRUE(StoreSave("Tickerlens", StorePlace::EnvArc, {{"1", "old symbols"}, {"2", "old tags"}}));
    // A save writes the whole set and merges nothing: key 1 was in the set before and is gone
    // afterwards.
    ASSERT_TRUE(StoreSave("Tickerlens", StorePlace::EnvArc, {{"2", "new tags"}}));
    Values loaded;
    ASSERT_TRUE(StoreLoad("Tickerlens", StorePlace::EnvArc, loaded));
    EXPECT_EQ(loaded, (Values{{"2", "new tags"}})) << "key 1 is not in the new set";

    // Loading over values already there: the stored keys win, the others stay,
    // so a load of ENVARC after ENV overrides key by key.
    Values present{{"1", "from ENV"}, {"2", "from ENV"}};
    ASSERT_TRUE(StoreLoad("Tickerlens", StorePlace::EnvArc, present));
    EXPECT_EQ(present, (Values{{"1", "from ENV"}, {"2", "new tags"}}));
}

// Each case saves a good set, damages the file and loads it into a map that already holds values.
// The load must return false and leave the map untouched, so nothing may reach the caller's map
// before the whole file has been checked.
TEST_F(StoreTest, DamagedStoreIsRefused)
{
    const Values good{{"1", "AAPL+MSFT"}, {"2", "snl1c1"}};
    // Key 1 is also in the stored set with another value, key 2 is missing here and key 9 is
    // unknown there. A load that stopped half way would show as a changed key 1 or an added key 2.
    const Values before{{"1", "typed"}, {"9", "other"}};
    const struct {
        const char *name;
        std::function<void(const std::string &file, const std::string &stored)> damage;
    } cases[] = {
        {"missing", [](const std::string &file, const std::string &) { fs::remove(file); }},
        {"empty file", [](const std::string &file, const std::string &) { WriteBytes(file, ""); }},
        {"garbage", [](const std::string &file, const std::string &) { WriteBytes(file, "1=AAPL\n2=snl1c1\n"); }},
        {"magic line only", [](const std::string &file, const std::string &) { WriteBytes(file, "TLSTORE 1\n"); }},
        {"no end line",
         [](const std::string &file, const std::string &stored) {
             // Cuts at the last "END ", so the entries before it are complete and only the closing
             // line is missing.
             WriteBytes(file, stored.substr(0, stored.rfind("END ")));
         }},
        {"bytes after the end", [](const std::string &file, const std::string &stored) { WriteBytes(file, stored + "x"); }},
        {"store saved twice in one file",
         [](const std::string &file, const std::string &stored) { WriteBytes(file, stored + stored); }},
        {"length runs past the end",
         [](const std::string &file, const std::string &) {
             // The entry claims far more bytes than the file has, so the length must be checked
             // against what is left before it is used.
             WriteBytes(file, "TLSTORE 1\nK 99999999999\n1\nV 1\nx\nEND 1 0000000000000000\n");
         }},
        {"huge length that would overflow",
         [](const std::string &file, const std::string &) {
             // This is the largest unsigned 64-bit number. Adding 1 to it wraps to 0, so a check
             // of the form position plus length against the file size would let it pass.
             WriteBytes(file, "TLSTORE 1\nK 18446744073709551615\n");
         }},
        {"folder in place of the file",
         [](const std::string &file, const std::string &) {
             fs::remove(file);
             fs::create_directory(file);
         }},
        {"FIFO in place of the file",
         [](const std::string &file, const std::string &) {
             fs::remove(file);
             // The assertion can stand here because the lambda returns nothing. A failure leaves
             // only the lambda, and the test goes on to the load.
             ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
         }},
        {"link to a folder",
         [](const std::string &file, const std::string &) {
             fs::remove(file);
             fs::create_directory_symlink("/", file);
         }},
    };
    for (const auto &c : cases) {
        // Starts from fresh folders, since the case before may have left a folder, a FIFO or a
        // link under the file's name.
        Renew();
        ASSERT_TRUE(StoreSave("Tickerlens", StorePlace::EnvArc, good));
        c.damage(ArcFile(), ReadBytes(ArcFile()));
        Values values = before;
        alarm(20); // a load that blocks (on the FIFO) ends the run instead of hanging it
        bool loaded = StoreLoad("Tickerlens", StorePlace::EnvArc, values);
        alarm(0);
        EXPECT_FALSE(loaded) << c.name;
        EXPECT_EQ(values, before) << c.name;
    }

    // Every shorter file and every single changed byte is refused whole.
    ASSERT_TRUE(StoreSave("Tickerlens", StorePlace::EnvArc, good));
    const std::string stored = ReadBytes(ArcFile());
    // The lengths stop one short of the full size, so the intact file is not among them. Even a
    // file that lacks nothing but its last byte must be refused.
    for (size_t length = 0; length < stored.size(); ++length) {
        WriteBytes(ArcFile(), stored.substr(0, length));
        Values values = before;
        EXPECT_FALSE(StoreLoad("Tickerlens", StorePlace::EnvArc, values)) << "cut to " << length << " bytes";
        EXPECT_EQ(values, before) << "cut to " << length << " bytes";
    }
    for (size_t at = 0; at < stored.size(); ++at) {
        // XOR with a value other than zero changes the byte in any case. The three values flip the
        // lowest bit ('1' becomes '0'), the case of a letter ('A' becomes 'a') and the top bit,
        // which leads out of ASCII. Many of these results still look well formed, so checking the
        // syntax alone would not catch them.
        for (unsigned char flip : {0x01, 0x20, 0x80}) {
            std::string damaged = stored;
            damaged[at] = static_cast<char>(damaged[at] ^ flip);
            WriteBytes(ArcFile(), damaged);
            Values values = before;
            EXPECT_FALSE(StoreLoad("Tickerlens", StorePlace::EnvArc, values))
                << "byte " << at << " ^ " << int(flip) << ": " << damaged;
            EXPECT_EQ(values, before) << "byte " << at;
        }
    }
}

TEST_F(StoreTest, FilesAreReadableByTheOwnerOnly)
{
    mode_t previous = umask(0); // the modes must not depend on the caller's mask
    // The results are kept and checked only after the mask has been restored, because a failed
    // assertion leaves the test at once and would pass the zero mask on to later tests.
    bool envSaved = StoreSave("Tickerlens", StorePlace::Env, {{"1", "x"}});
    bool arcSaved = StoreSave("Tickerlens", StorePlace::EnvArc, {{"1", "x"}});
    umask(previous);
    ASSERT_TRUE(envSaved);
    ASSERT_TRUE(arcSaved);
    EXPECT_EQ(ModeOf(EnvFolder() + "/Tickerlens"), 0600u);
    EXPECT_EQ(ModeOf(ArcFile()), 0600u);
    // The store creates these folders itself, so their modes are part of the promise: with a mask
    // of 0 nothing but the store's own choice limits them.
    EXPECT_EQ(ModeOf(EnvFolder()), 0700u);
    EXPECT_EQ(ModeOf(ArcFolder()), 0700u);
}

TEST_F(StoreTest, SaveLeavesNoTemporaryFile)
{
    ASSERT_TRUE(StoreSave("Tickerlens", StorePlace::EnvArc, {{"1", "a"}}));
    // Saves a second time because replacing an existing file is a different path from creating the
    // first one.
    ASSERT_TRUE(StoreSave("Tickerlens", StorePlace::EnvArc, {{"1", "b"}}));
    EXPECT_EQ(FolderEntries(ArcFolder()), std::vector<std::string>{"Tickerlens"});

    // A rename that cannot replace what is there fails, and cleans up.
    fs::create_directory(ArcFolder() + "/Blocked");
    // A file cannot be renamed over a directory, so this save fails at its last step, when the
    // temporary file has already been written and has to be removed.
    EXPECT_FALSE(StoreSave("Blocked", StorePlace::EnvArc, {{"1", "a"}}));
    EXPECT_EQ(FolderEntries(ArcFolder()), (std::vector<std::string>{"Blocked", "Tickerlens"}));
}

// An update changes its own keys and keeps the others; a set that is missing
// or that no load would take starts afresh.
TEST_F(StoreTest, UpdateKeepsTheKeysItDoesNotChange)
{
    ASSERT_TRUE(StoreSave("Tickerlens", StorePlace::EnvArc, {{"font", "Sans"}, {"colours", "1"}}));
    // One key is changed and one is new, while "font" is not mentioned and must keep its value.
    ASSERT_TRUE(StoreUpdate("Tickerlens", StorePlace::EnvArc, {{"colours", "0"}, {"tints", "rise red"}}));
    Values loaded;
    ASSERT_TRUE(StoreLoad("Tickerlens", StorePlace::EnvArc, loaded));
    EXPECT_EQ(loaded, (Values{{"colours", "0"}, {"font", "Sans"}, {"tints", "rise red"}}));
    EXPECT_EQ(FolderEntries(ArcFolder()), std::vector<std::string>{"Tickerlens"});

    ASSERT_TRUE(StoreUpdate("Tickerlens", StorePlace::Env, {{"colours", "1"}})) << "none there yet";
    loaded.clear();
    ASSERT_TRUE(StoreLoad("Tickerlens", StorePlace::Env, loaded));
    EXPECT_EQ(loaded, (Values{{"colours", "1"}}));

    // The entry itself is well formed, but no closing line follows. The update must not rescue
    // "Sans" from it: the set afterwards holds only the key that was passed in.
    WriteBytes(ArcFile(), "TLSTORE 1\nK 4\nfont\nV 4\nSans\n"); // cut short
    ASSERT_TRUE(StoreUpdate("Tickerlens", StorePlace::EnvArc, {{"colours", "1"}}));
    loaded.clear();
    ASSERT_TRUE(StoreLoad("Tickerlens", StorePlace::EnvArc, loaded));
    EXPECT_EQ(loaded, (Values{{"colours", "1"}}));
}

// Programs updating one set at once, each its own keys: read, change and
// write back happen under one lock, so no update is lost to another's.
TEST_F(StoreTest, UpdatesAtOnceLoseNoKey)
{
    // Four programs with 15 updates each make 60 different keys, such as "2.14". Without a lock
    // around reading and writing back, two programs could start from the same set and the later
    // one would wipe out the other's key.
    const int programs = 4, updates = 15;
    std::vector<pid_t> children;
    // Empties the output buffers before the fork, so a child does not carry a copy of pending text
    // that could appear twice.
    fflush(nullptr);
    for (int p = 0; p < programs; ++p) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A child that waits for a lock for ever is ended by the alarm. It then counts as
            // killed and not as exited, so the check below fails instead of the run hanging.
            alarm(20);
            bool ok = true;
            for (int u = 0; u < updates; ++u)
                if (!StoreUpdate("Tickerlens", StorePlace::EnvArc, {{std::to_string(p) + "." + std::to_string(u), "x"}})) {
                    ok = false;
                    fprintf(stderr, "update failed: %s\n", platform::StoreSaveError().c_str());
                }
            // Leaves without running destructors or exit handlers, since the child shares the
            // temporary folder with its parent and must not clean it up. The result travels in the
            // exit status.
            _exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = -1;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    Values loaded;
    ASSERT_TRUE(StoreLoad("Tickerlens", StorePlace::EnvArc, loaded));
    // The keys are all different, so the count alone shows whether one was lost.
    EXPECT_EQ(loaded.size(), size_t(programs * updates));
}

// A program killed in the middle of a save leaves at most the one temporary
// file, which the next save takes over; the set itself is always whole.
TEST_F(StoreTest, KilledSavesLeaveAtMostOneTemporaryFile)
{
    // Puts a whole set in place first, so there is something to load even if each child is killed
    // before its first save is finished.
    ASSERT_TRUE(StoreSave("Tickerlens", StorePlace::EnvArc, {{"1", "first"}}));
    const std::string big(200000, 'x'); // a save long enough to be caught in the middle
    for (int round = 0; round < 20; ++round) {
        fflush(nullptr);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The loop below has no end. If the parent dies before it can kill the child, the
            // alarm stops it.
            alarm(20);
            for (int k = 0;; ++k)
                StoreSave("Tickerlens", StorePlace::EnvArc, {{"1", big + std::to_string(k)}});
        }
        // The delay grows from 2 ms to 30.5 ms over the 20 rounds, so the kill lands at different
        // points of a save.
        usleep(static_cast<useconds_t>(2000 + round * 1500));
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so that no two children save at once and none is
        // still writing when the folder is examined.
        waitpid(child, &status, 0);
    }
    std::vector<std::string> entries = FolderEntries(ArcFolder());
    // Two entries are the set and one temporary file. If each save chose a new temporary name, 20
    // kills could leave many more.
    EXPECT_LE(entries.size(), 2u) << ::testing::PrintToString(entries);
    Values loaded;
    EXPECT_TRUE(StoreLoad("Tickerlens", StorePlace::EnvArc, loaded));
    // This save has to cope with whatever the last kill left behind, and afterwards only the set
    // itself may remain.
    ASSERT_TRUE(StoreSave("Tickerlens", StorePlace::EnvArc, {{"1", "last"}}));
    EXPECT_EQ(FolderEntries(ArcFolder()), std::vector<std::string>{"Tickerlens"});
}

// A full disk or a folder that cannot be written must leave the old set.
TEST_F(StoreTest, FailedSaveKeepsOldSettings)
{
    const Values old{{"1", "old symbols"}, {"2", "old tags"}};
    const struct {
        const char *name;
        bool needsNonRoot; // root writes into read-only folders anyway
        std::function<void()> block;
        std::function<void()> unblock;
    } cases[] = {
        {"file size limit reached part way", false,
         [] {
             // As a full disk would: the write fails after some bytes.
             signal(SIGXFSZ, SIG_IGN);
             struct rlimit limit = {64 * 1024, RLIM_INFINITY};
             // Fetches the current hard limit, so only the soft limit is lowered. An ordinary user
             // could not raise a lowered hard limit again.
             getrlimit(RLIMIT_FSIZE, &limit);
             limit.rlim_cur = 64 * 1024;
             setrlimit(RLIMIT_FSIZE, &limit);
         },
         [] {
             struct rlimit limit;
             getrlimit(RLIMIT_FSIZE, &limit);
             // Raises the soft limit to the hard one, which needs no privileges.
             limit.rlim_cur = limit.rlim_max;
             setrlimit(RLIMIT_FSIZE, &limit);
             signal(SIGXFSZ, SIG_DFL);
         }},
        {"read-only folder", true, [&] { fs::permissions(ArcFolder(), fs::perms::owner_read | fs::perms::owner_exec); },
         [&] { fs::permissions(ArcFolder(), fs::perms::owner_all); }},
    };
    for (const auto &c : cases) {
        Renew();
        if (c.needsNonRoot && geteuid() == 0) {
            std::cout << "[ SKIPPED  ] " << c.name << ": running as root\n";
            continue;
        }
        ASSERT_TRUE(StoreSave("Tickerlens", StorePlace::EnvArc, old)) << c.name;
        c.block();
        // The value has 1048576 bytes against a limit of 65536, so the write breaks off part way.
        // In the read-only folder the size plays no part.
        bool savedNew = StoreSave("Tickerlens", StorePlace::EnvArc, {{"1", std::string(1 << 20, 'n')}});
        // Lifted before the first check, so the load and the listing run under normal conditions
        // and later tests do not inherit the block.
        c.unblock();
        EXPECT_FALSE(savedNew) << c.name;
        Values loaded;
        EXPECT_TRUE(StoreLoad("Tickerlens", StorePlace::EnvArc, loaded)) << c.name;
        EXPECT_EQ(loaded, old) << c.name;
        EXPECT_EQ(FolderEntries(ArcFolder()), std::vector<std::string>{"Tickerlens"}) << c.name;
    }
}

TEST_F(StoreTest, NamesOutsideTheFolderAreRefused)
{
    // The names cover an empty one, both dot entries, relative and absolute paths, and two dots
    // inside a name. The last has a NUL in the middle and needs its length of 11 spelled out;
    // passed on as a C string it would shrink to "Tick".
    const std::string cases[] = {
        "", ".", "..", "../Tickerlens", "a/b", "/tmp/Tickerlens", "x..y", std::string("Tick\0erlens", 11),
    };
    for (const std::string &name : cases) {
        EXPECT_FALSE(StoreSave(name, StorePlace::EnvArc, {{"1", "x"}})) << "name \"" << name << "\"";
        Values values{{"1", "kept"}};
        EXPECT_FALSE(StoreLoad(name, StorePlace::Env, values)) << "name \"" << name << "\"";
        EXPECT_EQ(values, (Values{{"1", "kept"}}));
    }
    // Searches the whole temporary tree and not just the store's folders, since a name like
    // "../Tickerlens" would put its file one level higher. Folders may have been created; files
    // may not.
    for (const auto &entry : fs::recursive_directory_iterator(root))
        EXPECT_FALSE(entry.is_regular_file()) << entry.path();
}

TEST_F(StoreTest, UnusableFolderFailsBothWays)
{
    ASSERT_TRUE(StoreSave("Tickerlens", StorePlace::Env, {{"1", "x"}}));
    // A link planted in place of the store's folder must not be used.
    fs::create_directory(root + "/elsewhere");
    // The real folder moves away and a link to it takes its place. The set behind the link is
    // intact, so a load that followed the link would succeed, and the refusal can only be due to
    // the link.
    fs::rename(EnvFolder(), root + "/elsewhere/ENV");
    fs::create_directory_symlink(root + "/elsewhere/ENV", EnvFolder());
    const std::string behind = ReadBytes(root + "/elsewhere/ENV/Tickerlens");
    Values values{{"1", "kept"}};
    EXPECT_FALSE(StoreLoad("Tickerlens", StorePlace::Env, values));
    EXPECT_EQ(values, (Values{{"1", "kept"}}));
    EXPECT_FALSE(StoreSave("Tickerlens", StorePlace::Env, {{"1", "y"}}));
    // Compares the bytes behind the link and then the list of entries, so neither a changed set
    // nor a stray temporary file would go unnoticed.
    EXPECT_EQ(ReadBytes(root + "/elsewhere/ENV/Tickerlens"), behind);
    EXPECT_EQ(FolderEntries(root + "/elsewhere/ENV"), std::vector<std::string>{"Tickerlens"});
}

} // namespace
