// A fixture base for tests that touch the volume folders: every test gets a
// fresh temporary root with run/, config/, home/ and tmp/ as its
// XDG_RUNTIME_DIR, XDG_CONFIG_HOME, HOME and TMPDIR, and the caller's
// environment comes back afterwards. Renew() starts a case of a table afresh.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <utility>
#include <vector>

class TempEnvironment : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char *name : Names) {
            const char *value = getenv(name);
            saved.emplace_back(value != nullptr, value != nullptr ? value : "");
        }
        Fresh();
    }
    void TearDown() override
    {
        Clean();
        for (size_t i = 0; i < saved.size(); ++i) {
            if (saved[i].first)
                setenv(Names[i], saved[i].second.c_str(), 1);
            else
                unsetenv(Names[i]);
        }
    }
    virtual void Fresh()
    {
        char pattern[] = "/tmp/platform-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        runtime = root + "/run";
        config = root + "/config";
        home = root + "/home";
        tmp = root + "/tmp";
        for (const std::string &folder : {runtime, config, home, tmp})
            ASSERT_EQ(mkdir(folder.c_str(), 0700), 0) << folder;
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        setenv("TMPDIR", tmp.c_str(), 1);
    }
    virtual void Clean()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    void Renew()
    {
        Clean();
        Fresh();
    }

    std::string root, runtime, config, home, tmp;

private:
    static constexpr const char *Names[] = {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "HOME", "TMPDIR"};
    std::vector<std::pair<bool, std::string>> saved;
};
