// QtView: what the object model tells the desktop view. Created notes the
// object (a window's widgets are built when it first opens, build.cpp),
// Changed mirrors one attribute into a widget that is built, ListChanged only
// notes the change (lists catch up before the next wait), Disposed takes the
// widget down. Wait sleeps in Qt's event loop until the user's input is queued
// or a signal it waits for arrives (the layer's timer descriptor wakes it).
// A widget's own change is not echoed back to it: the widgets queue their
// input as this view's (InputFrom), and the model reports none of it back.
#include "chart.h"
#include "widgets.h"

#include <platform/input.h>
#include <platform/inspect.h>
#include <platform/view.h>

#include <mui/BetterString_mcc.h>
#include <mui/NList_mcc.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QSocketNotifier>
#include <QTimer>

namespace platform::qt {

namespace {

QtView *Current = nullptr;

bool IsWindow(const Peer &peer)
{
    return peer.kind == present::ViewKind::Window || peer.kind == present::ViewKind::About;
}

} // namespace

IPTR Attr(struct Object *object, ULONG attribute)
{
    IPTR value = 0;
    GetAttr(attribute, object, &value);
    return value;
}

QtView *CurrentQtView()
{
    return CurrentView() == Current ? Current : nullptr;
}

QWidget *BuiltWidgetOf(struct Object *object)
{
    QtView *view = CurrentQtView();
    Peer *peer = view ? view->Find(object) : nullptr;
    return peer ? peer->widget.data() : nullptr;
}

QWidget *WidgetOf(struct Object *object)
{
    QtView *view = CurrentQtView();
    Peer *peer = view ? view->Find(object) : nullptr;
    if (peer && !peer->widget)
        view->BuildWidgetsOf(object);
    return peer ? peer->widget.data() : nullptr;
}

QAbstractItemModel *ListModelOf(struct Object *list)
{
    QtView *view = CurrentQtView();
    Peer *peer = view ? view->Find(list) : nullptr;
    if (peer && !peer->model)
        view->BuildWidgetsOf(list);
    return peer ? peer->model : nullptr;
}

QWidget *MainWindowOf(struct Object *app)
{
    struct Object *first = app && Platform_ChildCount(app) > 0 ? Platform_Child(app, 0) : nullptr;
    QWidget *window = first ? BuiltWidgetOf(first) : nullptr;
    return window && window->isVisible() ? window : nullptr;
}

QWidget *OwnerOf(struct Object *window)
{
    // The toolkit's about window names its application; the others are its children.
    struct Object *app = reinterpret_cast<struct Object *>(Attr(window, MUIA_Aboutmui_Application));
    if (!app)
        app = Platform_Parent(window);
    QWidget *owner = MainWindowOf(app);
    return owner && owner != BuiltWidgetOf(window) ? owner : nullptr;
}

QtView::QtView()
{
    Current = this;
    InstallKeyRouter();
    if (SignalFd() >= 0) {
        // Taking what is due also empties the descriptor, so it does not fire again
        // in a nested event loop (a requester) where no Wait looks.
        timers = new QSocketNotifier(SignalFd(), QSocketNotifier::Read);
        QObject::connect(timers, &QSocketNotifier::activated, [] { SignalsArrived(0); });
    }
}

QtView::~QtView()
{
    for (auto &entry : peers)
        if (IsWindow(entry.second) && entry.second.widget)
            delete entry.second.widget.data();
    delete timers;
    if (Current == this)
        Current = nullptr;
}

Peer *QtView::Find(struct Object *object)
{
    auto found = peers.find(object);
    return found == peers.end() ? nullptr : &found->second;
}

// Only the application is built now (its attributes are the view's own);
// the objects of a window wait for it to open.
void QtView::Created(struct Object *object)
{
    Peer &peer = peers[object];
    peer = Peer();
    peer.object = object;
    peer.kind = present::ViewKindOf(object);
    if (peer.kind == present::ViewKind::Application)
        Build(peer);
}

void QtView::Changed(struct Object *object, ULONG attribute, IPTR value)
{
    Peer *peer = Find(object);
    if (!peer)
        return;
    QWidget *widget = peer->widget.data();
    switch (attribute) {
    case MUIA_Disabled:
        if (widget && !IsWindow(*peer))
            widget->setEnabled(!value);
        if (!value && peer->kind == present::ViewKind::Listview)
            ScheduleSync(); // the refill is done: show it in one go once the program lets go
        return;
    case MUIA_ShowMe:
        if (value && peer->place) {
            BuildInPlace(*peer);
            widget = peer->widget.data();
        }
        // A widget still waiting for its group must not become a window of its own.
        if (widget && !IsWindow(*peer) && (widget->parentWidget() || !value))
            widget->setVisible(value != 0);
        return;
    case MUIA_ShortHelp:
        if (widget)
            widget->setToolTip(value ? QString::fromUtf8(reinterpret_cast<CONST_STRPTR>(value)) : QString());
        return;
    default:
        break;
    }
    switch (peer->kind) {
    case present::ViewKind::Application:
        ChangedApplication(object, attribute, value);
        break;
    case present::ViewKind::Window:
    case present::ViewKind::About:
        ChangedWindow(*peer, attribute, value);
        break;
    case present::ViewKind::Field:
        if (attribute == MUIA_String_Contents)
            ChangedField(*peer, value);
        break;
    case present::ViewKind::Label:
    case present::ViewKind::Button:
        if (attribute == MUIA_Text_Contents || attribute == MUIA_Text_PreParse || attribute == MUIA_Text_HiChar) {
            present::ParsedText parsed = present::TextOf(object);
            if (auto *button = dynamic_cast<KeyButton *>(widget))
                button->SetLabel(MnemonicText(parsed.text, parsed.key), AlignmentOf(parsed.align));
            else if (auto *label = dynamic_cast<QLabel *>(widget))
                label->setText(QString::fromUtf8(parsed.text.c_str()));
        } else if (attribute == MUIA_Selected && widget) {
            widget->update(); // a button marked by the program (the chart's range)
        }
        break;
    case present::ViewKind::Chart:
        if (auto *chart = dynamic_cast<ChartWidget *>(widget))
            chart->Refresh();
        break;
    case present::ViewKind::List:
        if (auto *view = dynamic_cast<ListView *>(widget)) {
            if (attribute == MUIA_NList_Active)
                view->ShowActive(LONG(SIPTR(value)));
            else if (attribute == MUIA_NList_First)
                view->ShowFirst(LONG(SIPTR(value)));
            else if (attribute == MUIA_NList_Format || attribute == MUIA_NList_Title)
                view->Model()->NoteLayout();
        }
        break;
    case present::ViewKind::MenuItem:
        if (attribute == MUIA_Menuitem_Enabled && peer->action)
            peer->action->setEnabled(value != 0);
        if (attribute == MUIA_Menuitem_Checked && peer->action)
            peer->action->setChecked(value != 0);
        break;
    default:
        break;
    }
}

// The program's text for the field (what the user typed is not reported back).
void QtView::ChangedField(Peer &peer, IPTR value)
{
    auto *field = dynamic_cast<QLineEdit *>(peer.widget.data());
    QString shown = QString::fromUtf8(value ? reinterpret_cast<CONST_STRPTR>(value) : "");
    if (field && field->text() != shown)
        field->setText(shown);
}

void QtView::ListChanged(struct Object *list, ListChange change, LONG position, LONG count)
{
    Peer *peer = Find(list);
    if (peer && peer->model)
        peer->model->Note(change, position, count);
}

void QtView::SyncLists()
{
    for (auto &entry : peers) {
        Peer &peer = entry.second;
        if (peer.kind != present::ViewKind::List || !peer.model || !peer.model->Pending())
            continue;
        if (auto *view = dynamic_cast<ListView *>(peer.widget.data()))
            view->Sync();
    }
}

void QtView::ScheduleSync()
{
    if (syncScheduled)
        return;
    syncScheduled = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        if (QtView *view = CurrentQtView()) {
            view->syncScheduled = false;
            view->SyncLists();
        }
    });
}

void QtView::Disposed(struct Object *object)
{
    auto found = peers.find(object);
    if (found == peers.end())
        return;
    Peer &peer = found->second;
    if (IsWindow(peer))
        if (auto *window = dynamic_cast<WindowWidget *>(peer.widget.data())) {
            if (window->isVisible())
                KeepPlace(window, baseName, window->windowId, window->UserSized());
            window->object = nullptr;
        }
    delete peer.place.data();
    if (peer.widget) {
        if (auto *button = dynamic_cast<KeyButton *>(peer.widget.data()))
            button->object = nullptr;
        if (auto *field = dynamic_cast<TextField *>(peer.widget.data()))
            field->object = nullptr;
        delete peer.widget.data();
    }
    peers.erase(found);
}

ULONG QtView::Wait(ULONG mask)
{
    SyncLists();
    while (!InputPending() && !SignalsArrived(mask))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return InputPending() ? mask & InputSignal : 0;
}

LONG QtView::Request(struct Object *app, struct Object *window, CONST_STRPTR title, CONST_STRPTR gadgets,
                     CONST_STRPTR text)
{
    SyncLists(); // the table behind the requester is drawn while it waits
    Peer *parent = window ? Find(window) : nullptr;
    QWidget *parentWidget = parent ? parent->widget.data() : nullptr;
    if (!parentWidget || !parentWidget->isVisible())
        parentWidget = MainWindowOf(app); // over the main window rather than anywhere
    QString shownTitle = title ? QString::fromUtf8(title) : baseName;
    return RunRequester(parentWidget, shownTitle, gadgets, text);
}

void QtView::Beep()
{
    QApplication::beep();
}

bool QtView::ConfigWindowOpen() { return ConfigWindowShown(); }

void QtView::ShowKeys(struct Object *window)
{
    Peer *peer = window ? Find(window) : nullptr;
    RunKeyList(peer ? peer->widget.data() : nullptr, window);
}

// The window stays open beside the others: its closing is the user's input,
// which the program may wait for (an automatic refresh does).
void QtView::OpenConfigWindow(struct Object *app)
{
    QDialog *dialog = ShowConfigWindow(baseName, MainWindowOf(app), [] {
        if (QtView *view = CurrentQtView())
            view->ApplyFonts();
    });
    if (dialog)
        QObject::connect(dialog, &QObject::destroyed, [app] {
            QtView *view = CurrentQtView();
            if (view && view->Find(app))
                Input_ConfigWindowClosed(app);
        });
}

} // namespace platform::qt
