// The view mirrors the model and never changes it: the application's own
// object tree, wired, with a help table shown, the settings window and the
// toolkit's about window open, is described object by object (class,
// notifications, the attributes the view shows) once headless and once
// under the desktop view, and the two descriptions must be the same.
#include "fixture.h"

#include <state/state.h>
#include <table/table.h>
#include <ui/ui.h>

#include <platform/view.h>
#include <platform/testing.h>

#include "qtview.h"

#include <QApplication>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Walk {
    std::map<IPTR, std::string> paths; // object → where it sits in the tree
    std::vector<struct Object *> order;
};

void Visit(struct Object *object, const std::string &path, Walk &walk)
{
    if (!object || walk.paths.count(reinterpret_cast<IPTR>(object)))
        return;
    walk.paths[reinterpret_cast<IPTR>(object)] = path;
    walk.order.push_back(object);
    for (LONG i = 0; i < Platform_ChildCount(object); i++)
        Visit(Platform_Child(object, i), path + "/" + std::to_string(i), walk);
    // What is held by attribute rather than as a child.
    IPTR held = 0;
    if (GetAttr(MUIA_Window_Menustrip, object, &held))
        Visit(reinterpret_cast<struct Object *>(held), path + "/menu", walk);
    if (GetAttr(MUIA_NListview_NList, object, &held))
        Visit(reinterpret_cast<struct Object *>(held), path + "/list", walk);
}

// A word as it reads in either run: objects by their place, anything else as is.
std::string Word(const Walk &walk, IPTR value)
{
    auto found = walk.paths.find(value);
    return found != walk.paths.end() ? found->second : std::to_string(value);
}

struct ShownAttribute {
    ULONG attribute;
    const char *name;
    enum { Number, Text, ObjectRef } kind;
};

const ShownAttribute ShownAttributes[] = {
    {MUIA_Window_Open, "open", ShownAttribute::Number},
    {MUIA_Window_Title, "title", ShownAttribute::Text},
    {MUIA_Window_ActiveObject, "active object", ShownAttribute::ObjectRef},
    {MUIA_Disabled, "disabled", ShownAttribute::Number},
    {MUIA_ShowMe, "shown", ShownAttribute::Number},
    {MUIA_ShortHelp, "help", ShownAttribute::Text},
    {MUIA_CycleChain, "cycle", ShownAttribute::Number},
    {MUIA_Text_Contents, "text", ShownAttribute::Text},
    {MUIA_String_Contents, "contents", ShownAttribute::Text},
    {MUIA_NList_Format, "format", ShownAttribute::Text},
    {MUIA_NList_Entries, "entries", ShownAttribute::Number},
    {MUIA_NList_Active, "active", ShownAttribute::Number},
    {MUIA_Menuitem_Enabled, "enabled", ShownAttribute::Number},
};

std::vector<std::string> Describe(struct Object *app)
{
    Walk walk;
    Visit(app, "app", walk);
    std::vector<std::string> lines;
    for (struct Object *object : walk.order) {
        const std::string &at = walk.paths[reinterpret_cast<IPTR>(object)];
        lines.push_back(at + " " + Platform_ClassName(object));
        for (LONG i = 0; i < Platform_NotifyCount(object); i++) {
            PlatformNotification notification = {};
            if (!Platform_Notification(object, i, &notification))
                continue;
            std::string line = at + " notify " + std::to_string(notification.attribute) + " on " +
                               std::to_string(notification.trigger) + " to " + Word(walk, notification.target) + ":";
            for (LONG w = 0; w < notification.words; w++)
                line += " " + Word(walk, notification.action[w]);
            lines.push_back(line);
        }
        for (const ShownAttribute &shown : ShownAttributes) {
            IPTR value = 0;
            if (!GetAttr(shown.attribute, object, &value))
                continue;
            std::string text = shown.kind == ShownAttribute::Text
                                   ? (value ? std::string(reinterpret_cast<const char *>(value)) : "(none)")
                               : shown.kind == ShownAttribute::ObjectRef ? Word(walk, value)
                                                                         : std::to_string(value);
            lines.push_back(at + " " + shown.name + " = " + text);
        }
    }
    return lines;
}

// The application as the program brings it up, with every window open.
std::vector<std::string> BuildAndDescribe()
{
    std::snprintf(WindowTitle, WINDOW_TITLE_SIZE, "%s", NoFileTitle);
    App = CreateApplication();
    if (!App)
        return {"no application"};
    SetupNotifications(TRUE);
    ShowTable("PROGDIR:data/yahootags.csv");
    SetAttrs(SettingsWindow, MUIA_Window_Open, TRUE);
    struct Object *about = MUI_NewObject(MUIC_Aboutmui, MUIA_Aboutmui_Application, App);
    if (about)
        SetAttrs(about, MUIA_Window_Open, TRUE);
    // Everything the view does once control is back with it: lists caught up, columns sized, windows fitted.
    if (platform::qt::QtView *view = platform::qt::CurrentQtView())
        view->SyncLists();
    for (int i = 0; i < 5; i++)
        QApplication::processEvents();
    std::vector<std::string> lines = Describe(App);
    SetupNotifications(FALSE);
    MUI_DisposeObject(App);
    App = nullptr;
    return lines;
}

TEST_F(QtTest, ViewLeavesTheApplicationsObjectsAsHeadlessDoes)
{
    DisposeTree(); // this test builds the tree twice itself
    platform::SetProgramDir(TICKERLENS_SOURCE_DIR);
    platform::View *desktop = platform::CurrentView();

    platform::SetView(nullptr);
    std::vector<std::string> headless = BuildAndDescribe();
    platform::SetView(desktop);
    std::vector<std::string> shown = BuildAndDescribe();
    platform::SetProgramDir("");

    ASSERT_GT(headless.size(), 100u) << "the tree was not built";
    for (size_t i = 0; i < std::max(headless.size(), shown.size()); i++) {
        std::string left = i < headless.size() ? headless[i] : "(nothing)";
        std::string right = i < shown.size() ? shown[i] : "(nothing)";
        ASSERT_EQ(left, right) << "line " << i << ": headless first, then under the view";
    }
}

} // namespace
