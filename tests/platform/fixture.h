// Shared pieces of the platform tests: a fixture that starts every test from a
// fresh layer with its own temporary home and runtime folders, and hooks built
// the way the program builds them (an EmulLibEntry gate calling h_SubEntry).
#pragma once

#include <libraries/mui.h>
#include <mui/BetterString_mcc.h>
#include <mui/NList_mcc.h>
#include <platform/input.h>
#include <platform/inspect.h>
#include <platform/testing.h>
#include <platform/view.h>
#include <proto/exec.h>
#include <proto/intuition.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fixture {

// Gives each test a reset layer and a throwaway home, with short helpers that build hooks and
// small object trees and read attributes. A hook made here is entered through GateEntry, whose
// Gate passes the object and message on to the handler in h_SubEntry. The object helpers nest from
// the inside out, as in App(Window(VGroup(Text()))), and disposing of the application frees the
// tree below it.
inline IPTR Gate(struct Hook *hook, APTR object, APTR message) { return hook->h_SubEntry(hook, object, message); }
inline const struct EmulLibEntry GateEntry = {TRAP_LIB, 0, Gate};

inline struct Hook MakeHook(HOOKFUNC handler, APTR data = nullptr)
{
    struct Hook hook = {};
    // Holds the address of the gate's record and not of a function, hence the casts; the handler
    // itself goes into h_SubEntry.
    hook.h_Entry = reinterpret_cast<HOOKFUNC>(const_cast<struct EmulLibEntry *>(&GateEntry));
    hook.h_SubEntry = handler;
    hook.h_Data = data;
    return hook;
}

inline IPTR Get(struct Object *object, ULONG attribute)
{
    // Reads as 0 if GetAttr stores nothing.
    IPTR value = 0;
    GetAttr(attribute, object, &value);
    return value;
}

inline LONG GetLong(struct Object *object, ULONG attribute) { return static_cast<LONG>(Get(object, attribute)); }

inline const char *GetText(struct Object *object, ULONG attribute)
{
    return reinterpret_cast<const char *>(Get(object, attribute));
}

inline struct Object *Text(const char *text = "x") { return MUI_NewObject(MUIC_Text, MUIA_Text_Contents, text); }
inline struct Object *Field() { return MUI_NewObject(MUIC_BetterString, MUIA_Frame, MUIV_Frame_String); }
inline struct Object *VGroup(struct Object *child) { return MUI_NewObject(MUIC_Group, Child, child); }
inline struct Object *Window(struct Object *root) { return MUI_NewObject(MUIC_Window, MUIA_Window_RootObject, root); }
inline struct Object *App(struct Object *window)
{
    return MUI_NewObject(MUIC_Application, MUIA_Application_Base, "PlatformTest", MUIA_Application_Window, window);
}

class PlatformTest : public testing::Test {
protected:
    void SetUp() override
    {
        Platform_Reset();
        // mkdtemp writes the real name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/platform-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
        for (const char *name : {"runtime", "config"})
            std::filesystem::create_directories(home / name);
        // These hold for the whole process, so each SetUp points them at its own folders.
        setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        setenv("HOME", home.c_str(), 1);
    }
    void TearDown() override
    {
        // Objects are counted after the reset, so whatever outlives it fails the test.
        Platform_Reset();
        EXPECT_EQ(Platform_LiveObjects(), 0);
        // With an error code, a failed removal is reported here and not thrown.
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    std::filesystem::path home;
};

} // namespace fixture
