// Volume names: turns "RAM:x", "ENV:x", "ENVARC:x" and "PROGDIR:x" (any case)
// into host paths and makes the private folders behind them on first use.
// Start at MapPath; VolumeFolder picks the folder, PrivateFolder makes and
// checks it (ours, a real folder, not a symbolic link, writable by us alone). The environment is
// read at every call, so a test may point the folders elsewhere at any time.
#include "layer.h"

#include <platform/volumes.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <pwd.h>

namespace platform {
namespace {

// An environment folder counts only when it is set and absolute, as the XDG
// rules ask; a relative value is ignored rather than resolved against the cwd.
std::string AbsoluteEnv(const char *variable)
{
    const char *value = getenv(variable);
    if (value == nullptr || value[0] != '/')
        return std::string();
    return std::string(value);
}

// Makes every missing folder on the way with mode 0700. Errors are ignored:
// the parents (/tmp, the home folder) are not ours, and the check of the
// folder itself decides.
void MakeParents(const std::string &folder)
{
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        mkdir(folder.substr(0, slash).c_str(), 0700);
}

// The folder itself must be a real folder owned by us: in a shared temporary
// folder another user could have made it first, or planted a symbolic link.
bool PrivateFolder(const std::string &folder)
{
    MakeParents(folder);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0)
        return false;
    // A folder others may write into is no more ours than one they own.
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        errno = EACCES;
        return false;
    }
    return true;
}

// ENV: and RAM: share one base: the runtime folder, or failing that a folder of
// our own in the temporary directory.
std::string RuntimeFolder(const char *sub)
{
    std::string base = AbsoluteEnv("XDG_RUNTIME_DIR");
    if (!base.empty()) {
        base += "/tickerlens";
    } else {
        base = AbsoluteEnv("TMPDIR");
        if (base.empty())
            base = "/tmp";
        base += "/tickerlens-" + std::to_string(static_cast<unsigned long>(geteuid()));
    }
    std::string folder = base + "/" + sub;
    if (!PrivateFolder(base) || !PrivateFolder(folder))
        return std::string();
    return folder;
}

std::string ConfigFolder()
{
    std::string base = AbsoluteEnv("XDG_CONFIG_HOME");
    if (base.empty()) {
        std::string home = AbsoluteEnv("HOME");
        if (home.empty()) {
            const struct passwd *user = getpwuid(geteuid());
            if (user == nullptr || user->pw_dir == nullptr || user->pw_dir[0] != '/')
                return std::string();
            home = user->pw_dir;
        }
        base = home + "/.config";
    }
    std::string folder = base + "/tickerlens";
    if (!PrivateFolder(folder))
        return std::string();
    return folder;
}

bool HasDataFolder(const std::string &folder)
{
    struct stat info;
    return stat((folder + "/data").c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The install rules say where the data folder lies from the program's own
// folder (bin/ to share/tickerlens); the checkout and build layouts keep data/
// beside the program itself.
#ifndef TICKERLENS_INSTALLED_DATA
#define TICKERLENS_INSTALLED_DATA "../share/tickerlens"
#endif

// The folder of the running program's file.
std::string ExecutableFolder()
{
    char exe[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0)
        return std::string();
    exe[length] = '\0';
    char *slash = strrchr(exe, '/');
    if (slash == nullptr)
        return std::string();
    return std::string(exe, slash == exe ? 1 : static_cast<size_t>(slash - exe));
}

// The program's folder, or the installed data folder found from it when the
// data files are not next to the program. Nothing here is created.
std::string ProgramFolder()
{
    std::string folder = ProgramFolderVector();
    if (folder.empty())
        return folder;
    if (!HasDataFolder(folder)) {
        std::string installed = folder + "/" + TICKERLENS_INSTALLED_DATA;
        if (TICKERLENS_INSTALLED_DATA[0] != '\0' && HasDataFolder(installed))
            return installed;
    }
    return folder;
}

struct Volume {
    const char *name;
    std::string (*folder)();
};

std::string RamFolder() { return RuntimeFolder("RAM"); }
std::string EnvFolder() { return RuntimeFolder("ENV"); }

const Volume Volumes[] = {
    {"RAM", RamFolder},
    {"ENV", EnvFolder},
    {"ENVARC", ConfigFolder},
    {"PROGDIR", ProgramFolder},
};

} // namespace

constinit ProgramFolderEntry *ProgramFolderVector = ExecutableFolder;

std::string MapPath(CONST_STRPTR path)
{
    if (path == nullptr)
        return std::string();
    const char *colon = strchr(path, ':');
    if (colon == nullptr)
        return std::string(path);
    size_t nameLength = static_cast<size_t>(colon - path);
    for (const Volume &volume : Volumes) {
        if (strlen(volume.name) != nameLength || strncasecmp(path, volume.name, nameLength) != 0)
            continue;
        std::string folder = volume.folder();
        if (folder.empty())
            return folder;
        const char *rest = colon + 1;
        if (*rest == '\0')
            return folder;
        return folder + "/" + rest;
    }
    return std::string(path);
}

} // namespace platform
