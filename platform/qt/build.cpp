// Which widget each kind of object gets (the table Builders, keyed by the
// presentation layer's ViewKind), built for a whole window when it first
// opens or one of its widgets is asked for (BuildWindowWidgets: children
// before their parents, as the model reported them; a part of a group that
// is hidden then, when it is first shown): windows with their
// menu bar and root group, groups laid out as the form plan says (rows,
// columns, weights, same-size children, the rows of a form, frames,
// backgrounds), labels, key buttons, text fields, the list and the chart. Also the
// window attributes: title, opening, the active object. Building reads the
// model as it is then, so what changed while a window had no widgets shows,
// and never changes it.
#include "chart.h"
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
#include <QStyle>


namespace platform::qt {

namespace {

CONST_STRPTR TextAttr(struct Object *object, ULONG attribute)
{
    return reinterpret_cast<CONST_STRPTR>(Attr(object, attribute));
}

// What stands for a child in its group's layout: its widget, or the place
// kept for a part not built until it is shown.
QWidget *InLayout(struct Object *object)
{
    QtView *view = CurrentQtView();
    Peer *peer = view ? view->Find(object) : nullptr;
    return !peer ? nullptr : peer->widget ? peer->widget.data() : peer->place.data();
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
    present::ParsedText parsed = present::TextOf(object);
    auto *label = new QLabel(QString::fromUtf8(parsed.text.c_str()));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(AlignmentOf(parsed.align) | Qt::AlignVCenter);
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
    present::ParsedText parsed = present::TextOf(object);
    button->SetLabel(MnemonicText(parsed.text, parsed.key), AlignmentOf(parsed.align));
    return button;
}

// A grid of the plan's cells; the columns with a child that grows take the width left over.
QLayout *GridLayout(const present::GroupPlan &plan)
{
    auto *grid = new QGridLayout;
    for (const present::PlanChild &child : plan.children)
        if (QWidget *widget = InLayout(child.object))
            grid->addWidget(widget, child.row, child.column);
    for (size_t c = 0; c < plan.growColumns.size(); c++)
        if (plan.growColumns[c])
            grid->setColumnStretch(int(c), 1);
    return grid;
}

// A row or a column: the children that grow along it share what is left by
// weight; in a same-size group all share alike.
QLayout *LineLayout(const present::GroupPlan &plan)
{
    bool horizontal = plan.arrange == present::Arrange::Row;
    auto *line = new QBoxLayout(horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    for (const present::PlanChild &child : plan.children) {
        QWidget *widget = InLayout(child.object);
        if (!widget)
            continue;
        bool grows = horizontal ? child.growth.x : child.growth.y;
        line->addWidget(widget, plan.sameSize ? 1 : grows ? int(std::max<LONG>(child.weight, 0)) : 0);
    }
    return line;
}

// Every child as large as the largest one wants to be.
void MakeSameSize(const present::GroupPlan &plan)
{
    int widest = 0, tallest = 0;
    std::vector<QWidget *> children;
    for (const present::PlanChild &child : plan.children)
        if (QWidget *widget = WidgetOf(child.object)) {
            children.push_back(widget);
            widest = std::max(widest, widget->sizeHint().width());
            tallest = std::max(tallest, widget->sizeHint().height());
        }
    for (QWidget *child : children) {
        if (plan.arrange == present::Arrange::Row)
            child->setMinimumWidth(widest);
        else
            child->setMinimumHeight(tallest);
    }
}

QWidget *BuildGroup(struct Object *object)
{
    auto *box = new GroupBox(object);
    present::GroupPlan plan = present::PlanGroup(object);
    if (plan.framed)
        box->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    ApplyBackground(box, Attr(object, MUIA_Background));
    QLayout *layout = plan.arrange == present::Arrange::Grid ? GridLayout(plan) : LineLayout(plan);
    if (plan.sameSize)
        MakeSameSize(plan);
    // The rows of a form keep their columns lined up while their contents change.
    std::vector<QWidget *> rows;
    for (struct Object *row : present::FormRows(object))
        if (QWidget *widget = WidgetOf(row))
            rows.push_back(widget);
    AlignFormRows(box, rows);
    layout->setSpacing(Spacing);
    int margin = plan.framed ? FrameMargin : 0;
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
    if (QWidget *view = WidgetOf(list)) {
        layout->addWidget(view);
        if (auto *table = dynamic_cast<ListView *>(view))
            layout->addWidget(new FindBar(table)); // under the table, hidden until asked for
    }
    return holder;
}

void AddItems(QMenu *menu, struct Object *parent)
{
    for (LONG i = 0; i < Platform_ChildCount(parent); i++) {
        struct Object *item = Platform_Child(parent, i);
        if (present::IsSeparator(item)) {
            menu->addSeparator();
            continue;
        }
        CONST_STRPTR label = TextAttr(item, MUIA_Menuitem_Title);
        QString text = QString::fromUtf8(label ? label : "").replace(QLatin1Char('&'), QStringLiteral("&&"));
        if (Platform_ChildCount(item) > 0) {
            AddItems(menu->addMenu(text), item); // an item with sub-items opens them
            continue;
        }
        // Shown beside the item; the key itself reaches the model through the key router.
        if (std::string key = present::CommandKeyText(item); !key.empty())
            text += QLatin1Char('\t') + QString::fromStdString(key);
        QAction *action = menu->addAction(text);
        IPTR enabled = 1;
        if (GetAttr(MUIA_Menuitem_Enabled, item, &enabled))
            action->setEnabled(enabled != 0);
        // The checkmark shows the model's; Qt's own turn of it is taken back at once.
        action->setCheckable(Attr(item, MUIA_Menuitem_Checkit) != 0);
        action->setChecked(Attr(item, MUIA_Menuitem_Checked) != 0);
        QObject::connect(action, &QAction::triggered, action, [item, action] {
            action->setChecked(Attr(item, MUIA_Menuitem_Checked) != 0);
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
        AddItems(bar->addMenu(menuTitle), menuObject);
    }
}

// The fields the plan wants to show some characters at least, now that their window is known.
void WidenFields(struct Object *object)
{
    if (!object)
        return;
    if (int chars = present::FieldChars(object))
        if (auto *field = dynamic_cast<TextField *>(BuiltWidgetOf(object))) { // a hidden part: when built
            QMargins margins = field->textMargins();
            int frame = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field);
            field->setMinimumWidth(field->fontMetrics().averageCharWidth() * chars + margins.left() +
                                   margins.right() + 2 * frame + 4);
        }
    for (LONG i = 0; i < Platform_ChildCount(object); i++)
        WidenFields(Platform_Child(object, i));
}

QWidget *BuildWindow(struct Object *object, bool about)
{
    auto *window = new WindowWidget(object, ULONG(Attr(object, MUIA_Window_ID)));
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(Spacing, Spacing, Spacing, Spacing);
    if (about) {
        layout->addWidget(MakeAboutContents(object));
    } else if (QWidget *root = WidgetOf(reinterpret_cast<struct Object *>(Attr(object, MUIA_Window_RootObject)))) {
        layout->addWidget(root);
    }
    window->setCentralWidget(central);
    if (struct Object *strip = reinterpret_cast<struct Object *>(Attr(object, MUIA_Window_Menustrip)))
        BuildMenus(window, strip);
    WidenFields(reinterpret_cast<struct Object *>(Attr(object, MUIA_Window_RootObject)));
    CONST_STRPTR title = TextAttr(object, MUIA_Window_Title);
    window->setWindowTitle(title ? QString::fromUtf8(title)
                                 : about ? QStringLiteral("About MUI") : QString());
    return window;
}

QWidget *BuildApplication(QtView &view, Peer &peer)
{
    if (CONST_STRPTR base = TextAttr(peer.object, MUIA_Application_Base))
        view.SetBaseName(QString::fromUtf8(base));
    ForgetStoredFonts();        // a new application reads its fonts afresh
    AttachConsole(peer.object); // the busy state now; the console line once its first window is built
    return nullptr;
}

QWidget *BuildWindowOf(QtView &view, Peer &peer)
{
    QWidget *window = BuildWindow(peer.object, false);
    window->setFont(StoredFont(view.BaseName(), FontRole::Text));
    return window;
}

// The toolkit's own window: its contents are the layer's; the model closes it on request.
QWidget *BuildAboutWindow(QtView &view, Peer &peer)
{
    QWidget *window = BuildWindow(peer.object, true);
    window->setFont(StoredFont(view.BaseName(), FontRole::Text));
    return window;
}

QWidget *BuildGroupOf(QtView &, Peer &peer)
{
    return BuildGroup(peer.object);
}

QWidget *BuildLabelOf(QtView &, Peer &peer)
{
    return BuildLabel(peer.object);
}

QWidget *BuildButtonOf(QtView &view, Peer &peer)
{
    QWidget *button = BuildButton(peer.object);
    button->setFont(StoredFont(view.BaseName(), FontRole::Button));
    return button;
}

QWidget *BuildField(QtView &, Peer &peer)
{
    auto *field = new TextField(peer.object);
    if (CONST_STRPTR text = TextAttr(peer.object, MUIA_String_Contents))
        field->setText(QString::fromUtf8(text));
    return field;
}

QWidget *BuildList(QtView &view, Peer &peer)
{
    auto *list = new ListView(peer.object);
    list->setFont(StoredFont(view.BaseName(), FontRole::List));
    list->Model()->SetTableLook(StoredTableLook(view.BaseName()));
    peer.model = list->Model();
    // A list built after it was filled and scrolled: the rows come with the
    // first sync (the active one with them), then the first row shown.
    if (LONG first = LONG(SIPTR(Attr(peer.object, MUIA_NList_First))); first > 0)
        list->ShowFirst(first);
    return list;
}

QWidget *BuildListviewOf(QtView &, Peer &peer)
{
    return BuildListview(peer.object);
}

QWidget *BuildChart(QtView &, Peer &peer)
{
    return new ChartWidget(peer.object);
}

// Menu items get their action when their window builds its menu bar.
QWidget *BuildMenuItem(QtView &, Peer &)
{
    return nullptr;
}

struct KindBuilder {
    present::ViewKind kind;
    QWidget *(*build)(QtView &view, Peer &peer);
};

// Menus and menu strips are built with their window; other kinds get no widget.
const KindBuilder Builders[] = {
    {present::ViewKind::Application, BuildApplication},
    {present::ViewKind::Window, BuildWindowOf},
    {present::ViewKind::About, BuildAboutWindow},
    {present::ViewKind::Group, BuildGroupOf},
    {present::ViewKind::Label, BuildLabelOf},
    {present::ViewKind::Button, BuildButtonOf},
    {present::ViewKind::Field, BuildField},
    {present::ViewKind::List, BuildList},
    {present::ViewKind::Listview, BuildListviewOf},
    {present::ViewKind::Chart, BuildChart},
    {present::ViewKind::MenuItem, BuildMenuItem},
};

} // namespace

void QtView::Build(Peer &peer)
{
    for (const KindBuilder &builder : Builders) {
        if (builder.kind != peer.kind)
            continue;
        QWidget *widget = builder.build(*this, peer);
        if (peer.kind == present::ViewKind::Application)
            ApplyFonts();
        if (!widget)
            return;
        peer.widget = widget;
        if (peer.kind != present::ViewKind::Window && peer.kind != present::ViewKind::About)
            ApplyCommon(widget, peer.object);
        return;
    }
}

// A hidden child of a group waits to be shown, unless the group makes its
// children as large as the largest (it measures them all when it is built).
bool QtView::WaitsToBeShown(const Peer &peer) const
{
    if (peer.kind == present::ViewKind::Window || peer.kind == present::ViewKind::About ||
        peer.kind == present::ViewKind::Application || peer.kind == present::ViewKind::Other ||
        !present::Hidden(peer.object))
        return false;
    struct Object *group = Platform_Parent(peer.object);
    return present::ViewKindOf(group) == present::ViewKind::Group && !present::PlanGroup(group).sameSize;
}

void QtView::BuildTree(struct Object *object, bool mayWait)
{
    Peer *peer = Find(object);
    if (peer && !peer->widget && mayWait && WaitsToBeShown(*peer)) {
        if (!peer->place) {
            peer->place = new QWidget;
            peer->place->hide();
        }
        return;
    }
    for (LONG i = 0; i < Platform_ChildCount(object); i++)
        BuildTree(Platform_Child(object, i));
    if (peer && !peer->widget)
        Build(*peer);
}

// The part's widgets take the place kept for them in their group's layout
// (its cell or its stretch in the line stay as they were).
void QtView::BuildInPlace(Peer &peer)
{
    QPointer<QWidget> place = peer.place;
    peer.place = nullptr;
    BuildTree(peer.object, false);
    if (QWidget *widget = peer.widget.data()) {
        WidenFields(peer.object);
        if (place && place->parentWidget() && place->parentWidget()->layout())
            delete place->parentWidget()->layout()->replaceWidget(place, widget);
    }
    delete place.data();
}

void QtView::BuildWindowWidgets(Peer &window)
{
    if (window.built)
        return;
    window.built = true;
    BuildTree(window.object);
    // The console line lives in the application's first window.
    struct Object *app = Platform_Parent(window.object);
    if (app && Platform_Child(app, 0) == window.object)
        AttachConsole(app);
}

void QtView::BuildWidgetsOf(struct Object *object)
{
    struct Object *top = object;
    for (struct Object *at = object; at; at = Platform_Parent(at)) {
        Peer *peer = Find(at);
        if (peer && (peer->kind == present::ViewKind::Window || peer->kind == present::ViewKind::About)) {
            BuildWindowWidgets(*peer);
            // Then the hidden parts around the object, the outermost first.
            for (Peer *part = Find(object); part && !part->widget;) {
                Peer *waiting = nullptr;
                for (struct Object *up = object; up && up != at; up = Platform_Parent(up))
                    if (Peer *held = Find(up); held && held->place)
                        waiting = held;
                if (!waiting)
                    break;
                BuildInPlace(*waiting);
            }
            return;
        }
        if (peer && peer->kind == present::ViewKind::Application)
            return; // the application has no widget, and its windows wait to be opened
        top = at;
    }
    BuildTree(top); // in no window (a test shows an object alone): its own tree
}

void QtView::ChangedWindow(Peer &peer, ULONG attribute, IPTR value)
{
    if (attribute == MUIA_Window_Open && value)
        BuildWindowWidgets(peer);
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
            QWidget *owner = OwnerOf(peer.object);
            SetTransientOwner(window, owner);
            bool placed = false;
            window->SetUserSized(RecallPlace(window, baseName, window->windowId, &placed));
            if (!placed)
                CentreOver(window, owner); // the first time; then where the user left it
            window->show();
            if (!placed)
                CentreOver(window, owner); // at the size showing it settled on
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
    present::TableLook table = StoredTableLook(baseName);
    for (auto &entry : peers) {
        if (entry.second.model) { // a list shows its cells the new way from its next sync
            entry.second.model->SetTableLook(table);
            ScheduleSync();
        }
        QWidget *widget = entry.second.widget.data();
        if (!widget)
            continue;
        present::ViewKind kind = entry.second.kind;
        if (kind == present::ViewKind::Window || kind == present::ViewKind::About)
            widget->setFont(text);
        else if (kind == present::ViewKind::List)
            widget->setFont(list);
        else if (kind == present::ViewKind::Button)
            widget->setFont(button);
    }
}

} // namespace platform::qt
