// The key router: one event filter on the application that hands the keys of
// our windows to the object model (Input_Key), which owns the Tab order, the
// control characters of buttons and the menu command keys. A text field keeps
// the keys that edit it, the list those that move its cursor; every other
// key, Tab included, never reaches Qt's own handling.
#include "widgets.h"

#include <platform/input.h>

#include <QApplication>
#include <QKeyEvent>

namespace platform::qt {

namespace {

// The character of a key as the model wants it: letters in lower case unless shifted.
LONG KeyCharacter(const QKeyEvent *event)
{
    int key = event->key();
    bool shift = event->modifiers() & Qt::ShiftModifier;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return shift ? key : key - Qt::Key_A + 'a';
    if (key >= 0x20 && key < 0x7f)
        return key;
    QString text = event->text();
    if (text.size() == 1 && text[0].unicode() >= 0x20 && text[0].unicode() < 0x7f)
        return text[0].unicode();
    return 0;
}

LONG NavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
        return INPUTKEY_UP;
    case Qt::Key_Down:
        return INPUTKEY_DOWN;
    case Qt::Key_PageUp:
        return INPUTKEY_PAGEUP;
    case Qt::Key_PageDown:
        return INPUTKEY_PAGEDOWN;
    case Qt::Key_Home:
        return INPUTKEY_HOME;
    case Qt::Key_End:
        return INPUTKEY_END;
    default:
        return 0;
    }
}

class KeyRouter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !receiver->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(receiver);
        auto *window = dynamic_cast<WindowWidget *>(widget->window());
        if (!window || !window->object || QApplication::activePopupWidget())
            return false; // dialogs, menus that are open: Qt's own business
        return Route(window, widget, static_cast<QKeyEvent *>(event));
    }

private:
    static bool Route(WindowWidget *window, QWidget *widget, QKeyEvent *event)
    {
        struct Object *target = window->object;
        int key = event->key();
        bool ctrl = event->modifiers() & Qt::ControlModifier;
        bool shift = event->modifiers() & Qt::ShiftModifier;
        auto *field = dynamic_cast<TextField *>(widget);
        auto *list = dynamic_cast<ListView *>(widget);

        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            Input_Key(target, INPUTKEY_TAB, (shift || key == Qt::Key_Backtab) ? INPUTQUAL_SHIFT : 0);
            return true;
        }
        if (ctrl) {
            LONG character = KeyCharacter(event);
            if (list && key == Qt::Key_C) {
                list->CopyActiveRow();
                return true;
            }
            // In a field, Ctrl keys that are no menu command keep editing (copy, paste, undo).
            if (field && !window->commandKeys.count(char(std::tolower(int(character)))))
                return false;
            if (character)
                Input_Key(target, std::tolower(int(character)), INPUTQUAL_COMMAND);
            return character != 0;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (list && list->currentIndex().isValid())
                Input_ListDoubleClick(list->list, list->currentIndex().row());
            else
                Input_Key(target, INPUTKEY_RETURN, 0);
            return true;
        }
        if (key == Qt::Key_Escape) {
            Input_Key(target, INPUTKEY_ESCAPE, 0);
            return true;
        }
        if (field)
            return false; // the field edits itself and reports the whole text
        if (LONG navigation = NavigationKey(key)) {
            if (list)
                return false; // the list moves its own cursor and reports the new entry
            Input_Key(target, navigation, shift ? INPUTQUAL_SHIFT : 0);
            return true;
        }
        if (event->isAutoRepeat())
            return true; // holding a control key down works its button once
        if (LONG character = KeyCharacter(event)) {
            Input_Key(target, character, shift ? INPUTQUAL_SHIFT : 0);
            return true;
        }
        return false;
    }
};

} // namespace

void InstallKeyRouter()
{
    static KeyRouter *router = nullptr;
    if (router || !QApplication::instance())
        return;
    router = new KeyRouter(QApplication::instance());
    QApplication::instance()->installEventFilter(router);
}

} // namespace platform::qt
