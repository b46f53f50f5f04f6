// The desktop view's inside: one Peer per model object, holding the widget
// that shows it, and the QtView that the object model talks to (view.h).
// The rules it shares with the terminal view (what an object is, the key
// map, the form plan, the toolkit's texts) are the presentation layer's
// (present.h). Read qtview.cpp first (what happens on Created/Changed/
// Disposed), then build.cpp (which widget each kind gets), then keys.cpp and
// the widget files. Only platform/qt and its tests include this header.
#pragma once

#include <platform/present.h>
#include <platform/view.h>

#include <QPointer>
#include <QString>
#include <QWidget>

#include <string>
#include <unordered_map>

class QAction;
class QAbstractItemModel;
class QKeyEvent;
class QDialog;
class QSocketNotifier;

namespace platform::qt {

class ListModel;
class ListView;

// A window's widgets are made when it first opens (or one of them is asked
// for), not when the model reports the objects, and a part hidden then when
// it is first shown: what nobody sees costs nothing, and the widgets read
// the model's state as it is by then.
struct Peer {
    struct Object *object = nullptr;
    present::ViewKind kind = present::ViewKind::Other;
    QPointer<QWidget> widget;          // what shows the object (null for menus, applications, until built)
    QPointer<QAction> action;          // menu items
    ListModel *model = nullptr;        // lists: owned by their view
    bool built = false;                // windows: their widgets are made
    // A part of a group hidden when its window was built: an empty widget
    // holds its place in the group until it is first shown (or asked for).
    QPointer<QWidget> place;
};

class QtView : public View {
public:
    QtView();
    ~QtView() override;

    void Created(struct Object *object) override;
    void Changed(struct Object *object, ULONG attribute, IPTR value) override;
    void ListChanged(struct Object *list, ListChange change, LONG position, LONG count) override;
    void Disposed(struct Object *object) override;
    ULONG Wait(ULONG mask) override;
    LONG Request(struct Object *app, struct Object *window, CONST_STRPTR title, CONST_STRPTR gadgets,
                 CONST_STRPTR text) override;
    void Beep() override;
    void OpenConfigWindow(struct Object *app) override;
    bool ConfigWindowOpen() override;
    void ShowKeys(struct Object *window) override;
    void Pump() override; // busy.cpp

    Peer *Find(struct Object *object);
    // Makes the widgets of the window that holds `object` (of the tree it is
    // in when no window holds it), unless they are made.
    void BuildWidgetsOf(struct Object *object);
    // Brings every list with pending changes up to date (also done before each wait).
    void SyncLists();
    void ScheduleSync(); // SyncLists when control is back in the event loop
    QString BaseName() const { return baseName; }
    void SetBaseName(const QString &name) { baseName = name; }

private:
    void Build(Peer &peer);
    void BuildTree(struct Object *object, bool mayWait = true);
    void BuildWindowWidgets(Peer &window);
    bool WaitsToBeShown(const Peer &peer) const;
    void BuildInPlace(Peer &peer);
    void ChangedWindow(Peer &peer, ULONG attribute, IPTR value);
    void ChangedField(Peer &peer, IPTR value);
    void ApplyFonts();

    std::unordered_map<struct Object *, Peer> peers;
    QSocketNotifier *timers = nullptr; // the layer's timer descriptor: wakes the event loop when one is due
    QString baseName = QStringLiteral("Application");
    bool syncScheduled = false;
};

QtView *CurrentQtView(); // null while another view is in use

// An attribute of an object as the model keeps it (0 when it has none).
IPTR Attr(struct Object *object, ULONG attribute);

// The widget of an object, the model of a list: made with their window
// when they have none yet (so a window not opened yet is built).
QWidget *WidgetOf(struct Object *object);
QAbstractItemModel *ListModelOf(struct Object *list);
// The widget only if its window's widgets are made: for questions that a
// window not built yet answers with no (is it shown, who owns it).
QWidget *BuiltWidgetOf(struct Object *object);

// A toolkit text for drawing with Qt::TextShowMnemonic: its own "&" doubled,
// one before the character at byte `key` (none for std::string::npos).
QString MnemonicText(const std::string &text, size_t key);
Qt::Alignment AlignmentOf(present::Align align);

// Fonts of the configuration window, by role, as stored in "<base>.mui".
enum class FontRole { Text, List, Button };
QFont StoredFont(const QString &baseName, FontRole role);
// The configuration window's table settings, from the same set.
present::TableLook StoredTableLook(const QString &baseName);
void ForgetStoredFonts(); // read the set again at the next StoredFont
// The configuration window beside the others; returns it when it was made now,
// null when the one already open was raised.
QDialog *ShowConfigWindow(const QString &baseName, QWidget *owner, void (*applied)());
bool ConfigWindowShown();

// The place of the window with this identifier: restored before showing (true
// when the user had given it its size), stored on closing. Where the
// windowing system places the windows itself (Wayland) only the size.
// `placed`, when given, says whether a place was stored for it at all.
bool RecallPlace(QWidget *window, const QString &baseName, ULONG windowId, bool *placed = nullptr);
// A window that has no place yet opens centred over its owner (where the view places windows).
void CentreOver(QWidget *window, QWidget *owner);
void KeepPlace(QWidget *window, const QString &baseName, ULONG windowId, bool userSized);
bool ClientPlacesWindows();
// Makes `window` transient for `owner` (none when null), before it is shown.
void SetTransientOwner(QWidget *window, QWidget *owner);
// The main window (the application's first) of the application that `window`
// belongs to, while it is shown; null for the main window itself.
QWidget *OwnerOf(struct Object *window);
// The main window of an application, while it is shown.
QWidget *MainWindowOf(struct Object *app);

// The requester and the about window's contents.
LONG RunRequester(QWidget *parent, const QString &title, CONST_STRPTR gadgets, CONST_STRPTR text);
QWidget *MakeAboutContents(struct Object *aboutWindow);

// busy.cpp: the console line in the application's first window (attached
// when the application is made and again when that window is built), and
// the application's own attributes: the busy pointer and input gate while
// it sleeps, the console line's text.
void AttachConsole(struct Object *app);
void ChangedApplication(struct Object *app, ULONG attribute, IPTR value);

// The application's style (style.cpp), set once the application is made.
void InstallApplicationStyle();

// Installs the key routing on the application (once).
void InstallKeyRouter();
// keys.cpp: the platform's key code and qualifiers for a Qt key; false for a
// key that is none of the platform's (Qt's own handling takes it).
bool PlatformKey(const QKeyEvent *event, LONG &code, ULONG &qualifiers);
// keys.cpp: a key pressed in one of the view's windows, as the key router
// takes it: routed through the key map and done; true when the view took it
// (Qt must not handle it), `route` the route it took.
bool HandleKey(QWidget *receiver, QKeyEvent *event, present::KeyRoute &route);

} // namespace platform::qt
