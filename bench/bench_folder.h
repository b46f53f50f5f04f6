// A benchmark's own folder under /tmp: its tables go there, and so do the
// program's runtime and configuration folders, so that a run touches none
// of the user's. It is removed when the benchmark ends, on every way out.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

class BenchFolder {
public:
    explicit BenchFolder(const char *name) : path(std::string("/tmp/") + name + "-XXXXXX")
    {
        if (!mkdtemp(path.data())) {
            path.clear();
            return;
        }
        setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
        setenv("XDG_CONFIG_HOME", path.c_str(), 1);
    }
    BenchFolder(const BenchFolder &) = delete;
    BenchFolder &operator=(const BenchFolder &) = delete;
    ~BenchFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    bool Made() const { return !path.empty(); }
    std::string File(const std::string &name) const { return path + "/" + name; }

    std::string path;
};
