// Which widget each toolkit class gets (the table Builders), built when the
// model reports the object (its children are reported, and so built, before
// it): windows with their menu bar and root group, groups with their layout
// (rows, columns, same-size children, frames, backgrounds), labels, key
// buttons, text fields and the list. Also the window attributes: title,
// opening, the active object. Building reads the model and never changes it.
#include "widgets.h"

#include <platform/input.h>
#include <platform/inspect.h>

#include <mui/BetterString_mcc.h>
#include <mui/NList_mcc.h>

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>

#include <cstring>

namespace platform::qt {

namespace {

CONST_STRPTR TextAttr(struct Object *object, ULONG attribute)
{
    return reinterpret_cast<CONST_STRPTR>(Attr(object, attribute));
}

const int Spacing = 4;      // between the children of a group
const int FrameMargin = 6;  // inside a group frame

void ApplyBackground(QWidget *widget, IPTR background)
{
    if (background != MUII_GroupBack)
        return; // the others are the widgets' own colours already
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Window).darker(104));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void ApplyCommon(QWidget *widget, struct Object *object)
{
    if (CONST_STRPTR help = TextAttr(object, MUIA_ShortHelp))
        widget->setToolTip(QString::fromUtf8(help));
    if (Attr(object, MUIA_Disabled))
        widget->setEnabled(false);
    IPTR shown = 1;
    if (GetAttr(MUIA_ShowMe, object, &shown) && !shown)
        widget->hide();
}

// The height of a framed text field in the application's font: measured
// on a field made for it, once for each font rather than for every label.
int FieldHeight()
{
    static QString measuredFont;
    static int height = 0;
    QString font = QApplication::font().key();
    if (height == 0 || font != measuredFont) {
        height = QLineEdit().sizeHint().height();
        measuredFont = font;
    }
    return height;
}

QWidget *BuildLabel(struct Object *object)
{
    ParsedText parsed = ParseText(TextAttr(object, MUIA_Text_PreParse), TextAttr(object, MUIA_Text_Contents));
    auto *label = new QLabel(parsed.text);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(parsed.align | Qt::AlignVCenter);
    IPTR frame = Attr(object, MUIA_Frame);
    if (frame == MUIV_Frame_Text || frame == MUIV_Frame_Group)
        label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // As tall as a framed field beside it, so the texts of a row line up.
    label->setMinimumHeight(FieldHeight());
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return label;
}

QWidget *BuildButton(struct Object *object)
{
    auto *button = new KeyButton(object);
    ParsedText parsed = ParseText(TextAttr(object, MUIA_Text_PreParse), TextAttr(object, MUIA_Text_Contents));
    button->SetLabel(MnemonicText(parsed.text, char(Attr(object, MUIA_Text_HiChar))), parsed.align);
    return button;
}

QWidget *BuildGroup(struct Object *object)
{
    auto *box = new GroupBox(object);
    LONG count = Platform_ChildCount(object);
    LONG columns = LONG(Attr(object, MUIA_Group_Columns));
    LONG rows = LONG(Attr(object, MUIA_Group_Rows));
    bool horizontal = Attr(object, MUIA_Group_Horiz) != 0;
    bool sameSize = Attr(object, MUIA_Group_SameSize) != 0;
    IPTR frame = Attr(object, MUIA_Frame);
    if (frame != MUIV_Frame_None)
        box->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    ApplyBackground(box, Attr(object, MUIA_Background));

    std::vector<QWidget *> children;
    for (LONG i = 0; i < count; i++)
        if (QWidget *child = WidgetOf(Platform_Child(object, i)))
            children.push_back(child);

    QLayout *layout;
    if (columns > 1 || rows > 1) {
        auto *grid = new QGridLayout;
        for (size_t i = 0; i < children.size(); i++) {
            int at = int(i);
            if (columns > 1)
                grid->addWidget(children[i], at / columns, at % columns);
            else
                grid->addWidget(children[i], at % rows, at / rows);
        }
        // The text fields take the width that is left over.
        for (int c = 0; c < grid->columnCount(); c++)
            for (int r = 0; r < grid->rowCount(); r++)
                if (QLayoutItem *item = grid->itemAtPosition(r, c))
                    if (dynamic_cast<QLineEdit *>(item->widget()))
                        grid->setColumnStretch(c, 1);
        layout = grid;
    } else {
        auto *line = new QBoxLayout(horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        for (QWidget *child : children)
            line->addWidget(child, sameSize ? 1 : 0);
        layout = line;
        if (!horizontal)
            AlignFormRows(box, children); // rows of columns stacked: one form
    }
    if (sameSize && !children.empty()) {
        // Every child as large as the largest one wants to be.
        int widest = 0, tallest = 0;
        for (QWidget *child : children) {
            widest = std::max(widest, child->sizeHint().width());
            tallest = std::max(tallest, child->sizeHint().height());
        }
        for (QWidget *child : children) {
            if (horizontal)
                child->setMinimumWidth(widest);
            else
                child->setMinimumHeight(tallest);
        }
    }
    layout->setSpacing(Spacing);
    int margin = frame != MUIV_Frame_None ? FrameMargin : 0;
    layout->setContentsMargins(margin, margin, margin, margin);
    box->setLayout(layout);
    return box;
}

QWidget *BuildListview(struct Object *object)
{
    auto *holder = new QFrame;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    struct Object *list = reinterpret_cast<struct Object *>(Attr(object, MUIA_NListview_NList));
    if (QWidget *view = WidgetOf(list))
        layout->addWidget(view);
    return holder;
}

void AddItems(WindowWidget *window, QMenu *menu, struct Object *parent)
{
    for (LONG i = 0; i < Platform_ChildCount(parent); i++) {
        struct Object *item = Platform_Child(parent, i);
        CONST_STRPTR label = TextAttr(item, MUIA_Menuitem_Title);
        if (label == NM_BARLABEL) {
            menu->addSeparator();
            continue;
        }
        QString text = QString::fromUtf8(label ? label : "").replace(QLatin1Char('&'), QStringLiteral("&&"));
        if (Platform_ChildCount(item) > 0) {
            AddItems(window, menu->addMenu(text), item); // an item with sub-items opens them
            continue;
        }
        CONST_STRPTR key = TextAttr(item, MUIA_Menuitem_Shortcut);
        if (key && key[0]) {
            // Shown beside the item; the key itself reaches the model through the key router.
            text += QStringLiteral("\tCtrl+") + QString::fromUtf8(key, 1).toUpper();
            window->commandKeys.insert(char(std::tolower(static_cast<unsigned char>(key[0]))));
        }
        QAction *action = menu->addAction(text);
        IPTR enabled = 1;
        if (GetAttr(MUIA_Menuitem_Enabled, item, &enabled))
            action->setEnabled(enabled != 0);
        QObject::connect(action, &QAction::triggered, action, [item] {
            if (CurrentQtView() && CurrentQtView()->Find(item))
                Input_ChooseMenuItem(item);
        });
        if (Peer *peer = CurrentQtView()->Find(item))
            peer->action = action;
    }
}

void BuildMenus(WindowWidget *window, struct Object *strip)
{
    QMenuBar *bar = window->menuBar();
    for (LONG m = 0; m < Platform_ChildCount(strip); m++) {
        struct Object *menuObject = Platform_Child(strip, m);
        CONST_STRPTR title = TextAttr(menuObject, MUIA_Menu_Title);
        QString menuTitle = QString::fromUtf8(title ? title : "").replace(QLatin1Char('&'), QStringLiteral("&&"));
        AddItems(window, bar->addMenu(menuTitle), menuObject);
    }
}

QWidget *BuildWindow(struct Object *object, bool about)
{
    auto *window = new WindowWidget(object, ULONG(Attr(object, MUIA_Window_ID)));
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(Spacing, Spacing, Spacing, Spacing);
    if (about) {
        layout->addWidget(MakeAboutContents(reinterpret_cast<struct Object *>(Attr(object, MUIA_Aboutmui_Application))));
    } else if (QWidget *root = WidgetOf(reinterpret_cast<struct Object *>(Attr(object, MUIA_Window_RootObject)))) {
        layout->addWidget(root);
    }
    window->setCentralWidget(central);
    if (struct Object *strip = reinterpret_cast<struct Object *>(Attr(object, MUIA_Window_Menustrip)))
        BuildMenus(window, strip);
    CONST_STRPTR title = TextAttr(object, MUIA_Window_Title);
    window->setWindowTitle(title ? QString::fromUtf8(title)
                                 : about ? QStringLiteral("About MUI") : QString());
    return window;
}

QWidget *BuildApplication(QtView &view, Peer &peer)
{
    peer.kind = PeerKind::Application;
    if (CONST_STRPTR base = TextAttr(peer.object, MUIA_Application_Base))
        view.SetBaseName(QString::fromUtf8(base));
    AttachConsole(peer.object); // its windows exist already: children come first
    ForgetStoredFonts();        // a new application reads its fonts afresh
    return nullptr;
}

QWidget *BuildWindowOf(QtView &, Peer &peer)
{
    peer.kind = PeerKind::Window;
    return BuildWindow(peer.object, false);
}

// The toolkit's own window: its contents are the layer's; the model closes it on request.
QWidget *BuildAboutWindow(QtView &, Peer &peer)
{
    peer.kind = PeerKind::Window;
    return BuildWindow(peer.object, true);
}

QWidget *BuildGroupOf(QtView &, Peer &peer)
{
    peer.kind = PeerKind::Group;
    return BuildGroup(peer.object);
}

// A Text object that takes input is a button; any other is a label.
QWidget *BuildText(QtView &view, Peer &peer)
{
    if (Attr(peer.object, MUIA_InputMode) == MUIV_InputMode_None) {
        peer.kind = PeerKind::Label;
        return BuildLabel(peer.object);
    }
    peer.kind = PeerKind::Button;
    QWidget *button = BuildButton(peer.object);
    button->setFont(StoredFont(view.BaseName(), FontRole::Button));
    return button;
}

QWidget *BuildField(QtView &, Peer &peer)
{
    peer.kind = PeerKind::Field;
    auto *field = new TextField(peer.object);
    if (CONST_STRPTR text = TextAttr(peer.object, MUIA_String_Contents))
        field->setText(QString::fromUtf8(text));
    return field;
}

QWidget *BuildList(QtView &view, Peer &peer)
{
    peer.kind = PeerKind::List;
    auto *list = new ListView(peer.object);
    list->setFont(StoredFont(view.BaseName(), FontRole::List));
    peer.model = list->Model();
    return list;
}

QWidget *BuildListviewOf(QtView &, Peer &peer)
{
    peer.kind = PeerKind::Listview;
    return BuildListview(peer.object);
}

// Menu items get their action when their window builds its menu bar.
QWidget *BuildMenuItem(QtView &, Peer &peer)
{
    peer.kind = PeerKind::MenuItem;
    return nullptr;
}

struct ClassBuilder {
    const char *className;
    QWidget *(*build)(QtView &view, Peer &peer);
};

// Menus and menu strips are built with their window; other classes get no widget.
const ClassBuilder Builders[] = {
    {MUIC_Application, BuildApplication},
    {MUIC_Window, BuildWindowOf},
    {MUIC_Aboutmui, BuildAboutWindow},
    {MUIC_Group, BuildGroupOf},
    {MUIC_Text, BuildText},
    {MUIC_BetterString, BuildField},
    {MUIC_NList, BuildList},
    {MUIC_NListview, BuildListviewOf},
    {MUIC_Menuitem, BuildMenuItem},
};

} // namespace

void QtView::Build(Peer &peer)
{
    CONST_STRPTR name = Platform_ClassName(peer.object);
    if (!name)
        return;
    for (const ClassBuilder &builder : Builders) {
        if (std::strcmp(builder.className, name) != 0)
            continue;
        QWidget *widget = builder.build(*this, peer);
        if (peer.kind == PeerKind::Application)
            ApplyFonts();
        if (!widget)
            return;
        peer.widget = widget;
        if (peer.kind != PeerKind::Window)
            ApplyCommon(widget, peer.object);
        return;
    }
}

void QtView::ChangedWindow(Peer &peer, ULONG attribute, IPTR value)
{
    auto *window = dynamic_cast<WindowWidget *>(peer.widget.data());
    if (!window)
        return;
    switch (attribute) {
    case MUIA_Window_Title: {
        // The caller's buffer, read now: it may have been rewritten since the last set.
        CONST_STRPTR title = TextAttr(peer.object, MUIA_Window_Title);
        window->setWindowTitle(title ? QString::fromUtf8(title) : QString());
        break;
    }
    case MUIA_Window_Open:
        if (value && !window->isVisible()) {
            SyncLists();
            SetTransientOwner(window, OwnerOf(peer.object));
            window->SetUserSized(RecallPlace(window, baseName, window->windowId));
            window->show();
            window->NoteOwnSize();
            window->raise();
            window->activateWindow();
            if (struct Object *active = reinterpret_cast<struct Object *>(Attr(peer.object, MUIA_Window_ActiveObject)))
                ChangedWindow(peer, MUIA_Window_ActiveObject, reinterpret_cast<IPTR>(active));
        } else if (!value && window->isVisible()) {
            KeepPlace(window, baseName, window->windowId, window->UserSized());
            window->hide();
        }
        break;
    case MUIA_Window_ActiveObject: {
        QWidget *target = value ? WidgetOf(reinterpret_cast<struct Object *>(value)) : nullptr;
        if (target) {
            if (auto *group = dynamic_cast<GroupBox *>(target))
                group->update(); // its focus ring
            target->setFocus(Qt::OtherFocusReason);
        } else if (QWidget *focused = window->focusWidget()) {
            focused->clearFocus(); // keys now go to the window: control characters work
            window->setFocus(Qt::OtherFocusReason);
        }
        break;
    }
    default:
        break;
    }
}

void QtView::ApplyFonts()
{
    QFont text = StoredFont(baseName, FontRole::Text);
    QFont list = StoredFont(baseName, FontRole::List);
    QFont button = StoredFont(baseName, FontRole::Button);
    for (auto &entry : peers) {
        QWidget *widget = entry.second.widget.data();
        if (!widget)
            continue;
        if (entry.second.kind == PeerKind::Window)
            widget->setFont(text);
        else if (entry.second.kind == PeerKind::List)
            widget->setFont(list);
        else if (entry.second.kind == PeerKind::Button)
            widget->setFont(button);
    }
}

} // namespace platform::qt
