// The key router: one event filter on the application that turns each key
// pressed in our windows into the platform's key code (PlatformKey) and
// routes it through the presentation layer's key map, by the focus that the
// input before it leaves; the view then does what the route names. The
// model's share goes to the model; a field edits itself (Qt's handling, on
// the widget the route names: a key typed right after Tab goes to the field
// the Tab reaches, even before the program has taken the Tab); the view moves
// the list's cursor by the layer's rule, copies a row, scrolls the table
// sideways and opens a menu. Every other key, Tab included, never reaches Qt's handling.
#include "widgets.h"

#include <platform/input.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScrollBar>

namespace platform::qt {

namespace {

struct QtKey {
    int key;
    LONG code;
    ULONG qualifiers;
};

const QtKey SpecialKeys[] = {
    {Qt::Key_Tab, INPUTKEY_TAB, 0},           {Qt::Key_Backtab, INPUTKEY_TAB, INPUTQUAL_SHIFT},
    {Qt::Key_Return, INPUTKEY_RETURN, 0},     {Qt::Key_Enter, INPUTKEY_RETURN, 0},
    {Qt::Key_Escape, INPUTKEY_ESCAPE, 0},     {Qt::Key_Backspace, INPUTKEY_BACKSPACE, 0},
    {Qt::Key_Delete, INPUTKEY_DELETE, 0},     {Qt::Key_Up, INPUTKEY_UP, 0},
    {Qt::Key_Down, INPUTKEY_DOWN, 0},         {Qt::Key_PageUp, INPUTKEY_PAGEUP, 0},
    {Qt::Key_PageDown, INPUTKEY_PAGEDOWN, 0}, {Qt::Key_Home, INPUTKEY_HOME, 0},
    {Qt::Key_End, INPUTKEY_END, 0},           {Qt::Key_Left, INPUTKEY_LEFT, 0},
    {Qt::Key_Right, INPUTKEY_RIGHT, 0},
};

// The character of a key: letters in lower case unless shifted; 0 for none.
LONG KeyCharacter(const QKeyEvent *event, bool shift)
{
    int key = event->key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return shift ? key : key - Qt::Key_A + 'a';
    if (key >= 0x20 && key < 0x7f)
        return key;
    QString text = event->text();
    char32_t code = text.isEmpty() ? 0 : text.toUcs4().value(0);
    return code >= 0xA0 && text.toUcs4().size() == 1 ? static_cast<LONG>(code) : 0;
}

// A key handed on by Deliver is being handled: Qt's own, not routed again
// (nor where Qt passes a key the widget did not want on to its parents).
bool Delivering = false;

// Hands a key to the widget the route names, for Qt's own handling there: the
// widget it came to keeps it; another takes the focus first and is sent the key.
bool Deliver(QWidget *target, QWidget *receiver, QKeyEvent *event)
{
    if (!target || target == receiver)
        return target == nullptr;
    target->setFocus(Qt::OtherFocusReason);
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->nativeScanCode(), event->nativeVirtualKey(),
                   event->nativeModifiers(), event->text(), event->isAutoRepeat(), event->count());
    Delivering = true;
    QCoreApplication::sendEvent(target, &copy);
    Delivering = false;
    return true;
}

// The table scrolled sideways so that the column beside the first one shown comes first.
void ScrollColumns(ListView *list, LONG key)
{
    QHeaderView *header = list->horizontalHeader();
    QScrollBar *bar = list->horizontalScrollBar();
    int first = std::max(header->logicalIndexAt(0), 0);
    bool clean = header->sectionViewportPosition(first) == 0; // the first column starts at the left edge
    int next = key == INPUTKEY_RIGHT ? first + 1 : (clean ? first - 1 : first);
    if (next >= 0 && next < header->count())
        bar->setValue(header->sectionPosition(next));
}

void OpenMenu(WindowWidget *window, int menu)
{
    QList<QAction *> menus = window->menuBar()->actions();
    if (menu >= 0 && menu < menus.size())
        window->menuBar()->setActiveAction(menus[menu]);
}

class KeyRouter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !receiver->isWidgetType() || QApplication::activePopupWidget() ||
            Delivering)
            return false; // menus that are open: Qt's own business
        present::KeyRoute route;
        return HandleKey(static_cast<QWidget *>(receiver), static_cast<QKeyEvent *>(event), route);
    }
};

} // namespace

bool PlatformKey(const QKeyEvent *event, LONG &code, ULONG &qualifiers)
{
    Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers & Qt::MetaModifier)
        return false; // the desktop's own keys
    qualifiers = ((modifiers & Qt::ShiftModifier) ? INPUTQUAL_SHIFT : 0) |
                 ((modifiers & Qt::ControlModifier) ? INPUTQUAL_COMMAND : 0) |
                 ((modifiers & Qt::AltModifier) ? INPUTQUAL_ALT : 0);
    int key = event->key();
    for (const QtKey &special : SpecialKeys)
        if (special.key == key) {
            code = special.code;
            qualifiers |= special.qualifiers;
            return true;
        }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        code = INPUTKEY_F(key - Qt::Key_F1 + 1);
        return true;
    }
    code = KeyCharacter(event, modifiers & Qt::ShiftModifier);
    return code != 0;
}

bool HandleKey(QWidget *receiver, QKeyEvent *event, present::KeyRoute &route)
{
    auto *window = dynamic_cast<WindowWidget *>(receiver->window());
    LONG code = 0;
    ULONG qualifiers = 0;
    if (!window || !window->object || !PlatformKey(event, code, qualifiers))
        return false; // dialogs of Qt's own, keys of no use here
    FindBar *find = FindBarOf(receiver);
    route = present::RouteKey(window->object, code, qualifiers, false, find && find->HasKeys());
    InputFrom own(CurrentQtView());
    // What the view said of the key before is done with. The note lives on the
    // main window's status line; asking this window for one would make it one.
    if (!find)
        ShowNote(window, QString());
    // Holding a control key down works its button once.
    if (route.action == present::Action::ToModel && event->isAutoRepeat() && code >= INPUTKEY_SPACE)
        return true;
    if (present::HandToModel(route))
        return true;
    switch (route.action) {
    case present::Action::EditField: return Deliver(WidgetOf(route.target), receiver, event);
    case present::Action::MoveInList:
        if (auto *list = dynamic_cast<ListView *>(WidgetOf(route.target))) {
            if (list != receiver)
                list->setFocus(Qt::OtherFocusReason);
            list->MoveCursor(code);
        }
        return true;
    case present::Action::ScrollColumns:
        if (auto *list = dynamic_cast<ListView *>(WidgetOf(route.target)))
            ScrollColumns(list, code);
        return true;
    case present::Action::CopyRow:
        if (auto *list = dynamic_cast<ListView *>(WidgetOf(route.target)))
            list->CopyActiveRow();
        return true;
    case present::Action::OpenMenu: OpenMenu(window, route.menu); return true;
    case present::Action::ShowKeys:
        if (QtView *view = CurrentQtView())
            view->ShowKeys(window->object);
        return true;
    case present::Action::FindOpen:
        if (auto *list = dynamic_cast<ListView *>(WidgetOf(route.target)); list && list->findBar)
            list->findBar->Open();
        return true;
    case present::Action::FindEdit: return false; // the find line's field edits itself
    case present::Action::FindNext:
    case present::Action::FindPrevious:
        if (find)
            find->Step(route.action == present::Action::FindNext ? 1 : -1);
        return true;
    case present::Action::FindClose:
        if (find)
            find->Close();
        return true;
    default: return false; // not a key of the layer's: Qt's own handling
    }
}

void InstallKeyRouter()
{
    static KeyRouter *router = nullptr;
    if (router || !QApplication::instance())
        return;
    router = new KeyRouter(QApplication::instance());
    QApplication::instance()->installEventFilter(router);
}

} // namespace platform::qt
