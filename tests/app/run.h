// Runs the real main in-process as a user would drive it: each time the main
// loop would wait for input, the idle handler performs the next scripted step
// (a click, a key, a menu choice, and the checks of what the step before did).
// A script ends with Quit or the close gadget; one that does not is closed for
// it, and a program that still does not end makes the headless Wait abort.
#pragma once

#include "harness.h"

#include <libraries/mui.h>
#include <mui/BetterString_mcc.h>
#include <platform/input.h>
#include <platform/inspect.h>

#include "state/state.h"
#include "ui/ui.h"

#include <functional>
#include <unistd.h>

int TickerlensMain(int argc, char **argv);

typedef std::function<void()> Step;

struct Script {
    std::vector<Step> steps;
    size_t next = 0;
    int extraWaits = 0;  // waits after the last step
    int console = -1;    // the real standard output, for the steps' own failure messages
    int capture = -1;    // where main's standard output goes meanwhile
};

inline void FeedNextStep(APTR user)
{
    Script *script = static_cast<Script *>(user);
    if (script->next < script->steps.size()) {
        fflush(stdout);
        dup2(script->console, STDOUT_FILENO);
        script->steps[script->next++]();
        fflush(stdout);
        dup2(script->capture, STDOUT_FILENO);
        return;
    }
    if (script->extraWaits++ == 0 && MainWindow)
        Input_CloseRequest(MainWindow);
}

struct Outcome {
    int exitCode;
    size_t stepsRun;
    int extraWaits;
    std::string output; // what main printed
};

// Runs main with the script; main's standard output is caught in a file.
inline Outcome RunMain(std::vector<Step> steps)
{
    Script script;
    script.steps = std::move(steps);
    Input_SetIdleHandler(FeedNextStep, &script);

    fflush(stdout);
    char path[] = "/tmp/tickerlens-stdout-XXXXXX";
    int capture = mkstemp(path);
    script.capture = capture;
    script.console = dup(STDOUT_FILENO);
    dup2(capture, STDOUT_FILENO);
    char name[] = "tickerlens";
    char *argv[] = {name, nullptr};
    int exitCode = TickerlensMain(1, argv);
    fflush(stdout);
    dup2(script.console, STDOUT_FILENO);
    close(script.console);

    std::string output;
    char buffer[256];
    lseek(capture, 0, SEEK_SET);
    for (ssize_t got; (got = read(capture, buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<size_t>(got));
    close(capture);
    unlink(path);

    Input_SetIdleHandler(nullptr, nullptr);
    return {exitCode, script.next, script.extraWaits, output};
}

// The user's moves, as the steps use them.
inline void ChooseMenu(const char *label)
{
    struct Object *item = Platform_FindMenuItem(MainWindow, label);
    ASSERT_NE(item, nullptr) << label;
    Input_ChooseMenuItem(item);
}

inline IPTR Get(struct Object *object, ULONG attribute)
{
    IPTR value = 0;
    GetAttr(attribute, object, &value);
    return value;
}

inline std::string FieldText(struct Object *field)
{
    const char *text = reinterpret_cast<const char *>(Get(field, MUIA_String_Contents));
    return text ? text : "";
}
