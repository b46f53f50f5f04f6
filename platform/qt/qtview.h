// The desktop view's inside: one Peer per model object, holding the widget
// that shows it, and the QtView that the object model talks to (view.h).
// Read qtview.cpp first (what happens on Created/Changed/Disposed), then
// build.cpp (which widget each class gets), then the widget files.
// Only platform/qt and its tests include this header.
#pragma once

#include <platform/view.h>

#include <QPointer>
#include <QString>
#include <QWidget>

#include <deque>
#include <string>
#include <unordered_map>

class QAction;
class QAbstractItemModel;

namespace platform::qt {

enum class PeerKind { Other, Application, Window, Group, Label, Button, Field, List, Listview, MenuItem };

class ListModel;
class ListView;

struct Peer {
    struct Object *object = nullptr;
    PeerKind kind = PeerKind::Other;
    QPointer<QWidget> widget;          // what shows the object (null for menus, applications)
    QPointer<QAction> action;          // menu items
    ListModel *model = nullptr;        // lists: owned by their view
    std::deque<std::string> echoes;    // texts this field sent in that the model has not yet set back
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
    void Pump() override; // busy.cpp

    Peer *Find(struct Object *object);
    // Brings every list with pending changes up to date (also done before each wait).
    void SyncLists();
    void ScheduleSync(); // SyncLists when control is back in the event loop
    // The user typed into a field: remember the text so the model's setting it back is not echoed.
    void NoteTyped(struct Object *field, const QString &text);
    QString BaseName() const { return baseName; }
    void SetBaseName(const QString &name) { baseName = name; }

private:
    void Build(Peer &peer);
    void ChangedWindow(Peer &peer, ULONG attribute, IPTR value);
    void ChangedField(Peer &peer, IPTR value);
    void ApplyFonts();

    std::unordered_map<struct Object *, Peer> peers;
    QString baseName = QStringLiteral("Application");
    bool syncScheduled = false;
};

QtView *CurrentQtView(); // null while another view is in use

// An attribute of an object as the model keeps it (0 when it has none).
IPTR Attr(struct Object *object, ULONG attribute);

// For tests and the benchmark: the widget of an object, the model of a list.
QWidget *WidgetOf(struct Object *object);
QAbstractItemModel *ListModelOf(struct Object *list);

// Text of the toolkit's Text class: the escape codes taken out, their alignment kept.
struct ParsedText {
    QString text;
    Qt::Alignment align = Qt::AlignLeft;
};
ParsedText ParseText(CONST_STRPTR preParse, CONST_STRPTR contents);
// "_Save" or hiChar 's' → "&Save" for drawing with Qt::TextShowMnemonic ("&" doubled).
QString MnemonicText(const QString &text, char hiChar);

// Fonts of the configuration window, by role, as stored in "<base>.mui".
enum class FontRole { Text, List, Button };
QFont StoredFont(const QString &baseName, FontRole role);
void ForgetStoredFonts(); // read the set again at the next StoredFont
void ShowConfigWindow(const QString &baseName, QWidget *owner, void (*applied)());

// The place of the window with this identifier: restored before showing (true
// when the user had given it its size), stored on closing. Where the
// windowing system places the windows itself (Wayland) only the size.
bool RecallPlace(QWidget *window, const QString &baseName, ULONG windowId);
void KeepPlace(QWidget *window, const QString &baseName, ULONG windowId, bool userSized);
bool ClientPlacesWindows();
// Makes `window` transient for `owner` (none when null), before it is shown.
void SetTransientOwner(QWidget *window, QWidget *owner);
// The main window (the application's first) of the application that `window`
// belongs to, while it is shown; null for the main window itself.
QWidget *OwnerOf(struct Object *window);
// The main window of an application, while it is shown.
QWidget *MainWindowOf(struct Object *app);

// The requester and the about window.
LONG RunRequester(QWidget *parent, const QString &title, CONST_STRPTR gadgets, CONST_STRPTR text);
QWidget *MakeAboutContents(struct Object *app);

// busy.cpp: the console line in the application's first window (made when
// the application is), and the application's own attributes: the busy
// pointer and input gate while it sleeps, the console line's text.
void AttachConsole(struct Object *app);
void ChangedApplication(struct Object *app, ULONG attribute, IPTR value);

// The application's style (style.cpp), set once the application is made.
void InstallApplicationStyle();

// Installs the key routing on the application (once).
void InstallKeyRouter();

} // namespace platform::qt
