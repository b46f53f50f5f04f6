// Application.mui: the root of the tree. It owns the windows, hands out the
// return identifiers that notifications and menu items queue, applies the
// queued user input inside NewInput, and keeps the values of objects that carry
// MUIA_ObjectID in the settings store under its base name.
//   MUIA_Application_Title, _Version, _Copyright, _Author, _Description, _Base  i.g  text, copied
//   MUIA_Application_Window  i..  Object*, one tag per window (null fails the application)
//   MUIA_Application_Sleep   isg  BOOL, nested: a count of TRUEs not yet matched by a FALSE
//   MUIA_Application_Console isg  text, copied: the console line (console.cpp sets it on printf)
//   MUIA_Application_ConsoleMessage ..g  BOOL: the console line tells what was printed, not a status set
//   MUIA_Application_SaveError ..g  text: why the last MUIM_Application_Save failed ("" after one that did not)
//   MUIA_Application_ConfigOpen ..g BOOL: the view keeps its configuration window open
//   MUIM_Application_NewInput (ULONG *signals)
//   MUIM_Application_ReturnID (LONG id)
//   MUIM_Application_Load / _Save (MUIV_Application_Load_ENV / _ENVARC): fields,
//       lists and menu items that carry an identifier (menu strips included)
//   MUIM_Application_SaveObject (MUIV_Application_Save_*, Object *): that one value
//   MUIM_Application_OpenConfigWindow (ULONG flags)
//   MUIM_Application_ShowKeys (Object *window): the view's list of its keys
//   MUIM_Application_InputBuffered (): the view's Pump, during a long operation
#include "layer.h"
#include "object.h"
#include <platform/store.h>

#include <mui/BetterString_mcc.h>
#include <mui/NList_mcc.h>
#include <platform/view.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace platform {

namespace {

struct ApplicationData {
    std::string title, version, copyright, author, description, base, console;
    std::string saveError; // "PATH: REASON"
    bool message = false;  // MUIA_Application_ConsoleMessage
    LONG sleeping = 0; // TRUEs not yet matched by a FALSE
    bool configOpen = false;
};

class ApplicationObject : public Object {
public:
    const char *ClassName() const override { return MUIC_Application; }
    Kind GetKind() const override { return Kind::Application; }
    bool IsA(Kind kind) const override { return kind == Kind::Application || Object::IsA(kind); }
    IPTR Dispatch(Msg message) override;
    SetResult Set(ULONG attribute, IPTR &value, bool initial) override;
    bool Get(ULONG attribute, IPTR *storage) override;

    ApplicationData data;
};

std::string *Application_Text(ApplicationObject *app, ULONG attribute)
{
    switch (attribute) {
    case MUIA_Application_Title: return &app->data.title;
    case MUIA_Application_Version: return &app->data.version;
    case MUIA_Application_Copyright: return &app->data.copyright;
    case MUIA_Application_Author: return &app->data.author;
    case MUIA_Application_Description: return &app->data.description;
    case MUIA_Application_Base: return &app->data.base;
    case MUIA_Application_Console: return &app->data.console;
    default: return nullptr;
    }
}

IPTR Application_NewInput(ApplicationObject *app, ULONG *signals)
{
    Input_ApplyQueued();
    LONG id = 0;
    Input_NextReturnId(&id);
    // A command begins: what the console showed belonged to the one before.
    if (id != 0 && IsLive(app)) {
        Console_Clear();
        SetOne(app, MUIA_Application_Console, reinterpret_cast<IPTR>(""), true);
    }
    // 0 while more waits, so the main loop asks again at once instead of waiting.
    if (signals)
        *signals = InputPending() ? 0 : InputSignal;
    return static_cast<IPTR>(static_cast<SIPTR>(id));
}

IPTR Application_ReturnID(IPTR id)
{
    Input_QueueReturnId(static_cast<LONG>(id));
    return TRUE;
}

const std::string &Application_StoreName(ApplicationObject *app)
{
    return app->data.base.empty() ? app->data.title : app->data.base;
}

StorePlace Application_Place(IPTR which) { return which == 0 ? StorePlace::Env : StorePlace::EnvArc; }

// Every object the application owns, depth first: group children, and a
// window's menu strip with its menus and items.
void Application_WalkOwned(Object *object, std::vector<Object *> &out)
{
    out.push_back(object);
    std::vector<Object *> owned;
    object->Owned(owned);
    for (Object *child : owned)
        Application_WalkOwned(child, out);
}

std::vector<Object *> Application_Keyed(ApplicationObject *app)
{
    std::vector<Object *> all, keyed;
    Application_WalkOwned(app, all);
    for (Object *o : all)
        if (o->objectId != 0)
            keyed.push_back(o);
    return keyed;
}

// One object's value as text (fields: their text; lists: the active position;
// menu items: their checkmark), or false when it has none to store.
bool Application_ValueOf(Object *o, std::string &out)
{
    IPTR value = 0;
    if (const char *text = String_Text(o))
        out = text;
    else if (o->Get(MUIA_NList_Active, &value))
        out = std::to_string(static_cast<LONG>(value));
    else if (o->Get(MUIA_Menuitem_Checked, &value) || o->Get(MUIA_Selected, &value))
        out = std::to_string(static_cast<LONG>(value));
    else
        return false;
    return true;
}

IPTR Application_Save(ApplicationObject *app, IPTR which)
{
    const std::string &name = Application_StoreName(app);
    app->data.saveError.clear();
    if (name.empty()) {
        app->data.saveError = "the application has no base name";
        return FALSE;
    }
    std::map<std::string, std::string> values;
    for (Object *o : Application_Keyed(app)) {
        std::string value;
        if (Application_ValueOf(o, value))
            values[std::to_string(o->objectId)] = value;
    }
    if (StoreSave(name, Application_Place(which), values))
        return TRUE;
    app->data.saveError = StoreSaveError();
    return FALSE;
}

// The stored set as it is (none yet: an empty one), with this object's value put in.
IPTR Application_SaveObject(ApplicationObject *app, IPTR which, Object *object)
{
    const std::string &name = Application_StoreName(app);
    std::string value;
    app->data.saveError.clear();
    if (name.empty() || !IsLive(object) || object->objectId == 0 || ApplicationOf(object) != app
        || !Application_ValueOf(object, value))
        return FALSE;
    if (StoreUpdate(name, Application_Place(which), {{std::to_string(object->objectId), value}}))
        return TRUE;
    app->data.saveError = StoreSaveError();
    return FALSE;
}

// Only keys present change their object, as a normal set: notifications fire.
IPTR Application_Load(ApplicationObject *app, IPTR which)
{
    const std::string &name = Application_StoreName(app);
    std::map<std::string, std::string> values;
    if (name.empty() || !StoreLoad(name, Application_Place(which), values))
        return FALSE;
    for (Object *o : Application_Keyed(app)) {
        if (!IsLive(o))
            continue; // a notification of an earlier field took it away
        auto found = values.find(std::to_string(o->objectId));
        if (found == values.end())
            continue;
        const std::string &text = found->second;
        if (String_Text(o))
            SetOne(o, MUIA_String_Contents, reinterpret_cast<IPTR>(text.c_str()), true);
        else {
            IPTR number = static_cast<IPTR>(static_cast<SIPTR>(std::strtol(text.c_str(), nullptr, 10)));
            if (!SetOne(o, MUIA_NList_Active, number, true) && !SetOne(o, MUIA_Menuitem_Checked, number, true))
                SetOne(o, MUIA_Selected, number, true);
        }
    }
    return TRUE;
}

IPTR ApplicationObject::Dispatch(Msg message)
{
    switch (message[0]) {
    case MUIM_Application_NewInput:
        return Application_NewInput(this, reinterpret_cast<ULONG *>(message[1]));
    case MUIM_Application_ReturnID:
        return Application_ReturnID(message[1]);
    case MUIM_Application_Load:
        return Application_Load(this, message[1]);
    case MUIM_Application_Save:
        return Application_Save(this, message[1]);
    case MUIM_Application_ShowKeys:
        CurrentView()->ShowKeys(reinterpret_cast<Object *>(message[1]));
        return TRUE;
    case MUIM_Application_SaveObject:
        return Application_SaveObject(this, message[1], reinterpret_cast<Object *>(message[2]));
    case MUIM_Application_OpenConfigWindow:
        CurrentView()->OpenConfigWindow(this);
        if (IsLive(this) && CurrentView()->ConfigWindowOpen())
            SetOne(this, MUIA_Application_ConfigOpen, TRUE, true);
        return TRUE;
    case MUIM_Application_InputBuffered:
        CurrentView()->Pump();
        return 0;
    default:
        return Object::Dispatch(message);
    }
}

SetResult ApplicationObject::Set(ULONG attribute, IPTR &value, bool initial)
{
    if (attribute == MUIA_Application_Window) {
        if (!initial)
            return SetResult::NotMine;
        Object *window = reinterpret_cast<Object *>(value);
        if (!window || !IsLive(window) || !window->IsA(Kind::Window))
            failed = true;
        if (window && IsLive(window))
            Adopt(this, window); // a refused one still goes with the failed application
        return SetResult::Changed;
    }
    if (attribute == MUIA_Application_ConfigOpen) {
        bool open = value != 0;
        value = open ? TRUE : FALSE;
        if (open == data.configOpen)
            return SetResult::Same;
        data.configOpen = open;
        return SetResult::Changed;
    }
    if (attribute == MUIA_Application_Sleep) {
        bool was = data.sleeping > 0;
        if (value)
            data.sleeping++;
        else if (data.sleeping > 0)
            data.sleeping--;
        bool now = data.sleeping > 0;
        value = now ? TRUE : FALSE;
        return was == now ? SetResult::Same : SetResult::Changed;
    }
    if (std::string *text = Application_Text(this, attribute)) {
        const char *given = reinterpret_cast<const char *>(value);
        std::string next = given ? given : "";
        // A printed line is a message; a line set after it says more of it,
        // until the line is emptied.
        if (attribute == MUIA_Application_Console)
            data.message = Console_Printing() || (data.message && !next.empty());
        bool same = next == *text;
        text->swap(next);
        value = reinterpret_cast<IPTR>(text->c_str());
        return same ? SetResult::Same : SetResult::Changed;
    }
    return Object::Set(attribute, value, initial);
}

bool ApplicationObject::Get(ULONG attribute, IPTR *storage)
{
    if (attribute == MUIA_Application_Sleep) {
        *storage = data.sleeping > 0 ? TRUE : FALSE;
        return true;
    }
    if (attribute == MUIA_Application_ConsoleMessage) {
        *storage = data.message ? TRUE : FALSE;
        return true;
    }
    if (attribute == MUIA_Application_SaveError) {
        *storage = reinterpret_cast<IPTR>(data.saveError.c_str());
        return true;
    }
    if (attribute == MUIA_Application_ConfigOpen) {
        *storage = data.configOpen ? TRUE : FALSE;
        return true;
    }
    if (std::string *text = Application_Text(this, attribute)) {
        *storage = reinterpret_cast<IPTR>(text->c_str());
        return true;
    }
    return Object::Get(attribute, storage);
}

} // namespace

Object *MakeApplication() { return new ApplicationObject; }

bool Application_Sleeping(Object *object)
{
    Object *app = object && IsLive(object) ? ApplicationOf(object) : nullptr;
    return app && static_cast<ApplicationObject *>(app)->data.sleeping > 0;
}

} // namespace platform
