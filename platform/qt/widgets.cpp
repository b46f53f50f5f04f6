// The small widgets: windows (the close button only asks), groups (frame,
// focus ring), key buttons (drawn with the highlighted character underlined,
// press and release reported) and text fields (whole texts reported), plus the
// two helpers that turn the presentation layer's texts into Qt's.
#include "widgets.h"

#include <platform/input.h>

#include <QCloseEvent>
#include <QMouseEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace platform::qt {

WindowWidget::WindowWidget(struct Object *modelObject, ULONG id) : object(modelObject), windowId(id)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void WindowWidget::closeEvent(QCloseEvent *event)
{
    event->ignore(); // the program decides whether the window goes
    InputFrom own(CurrentQtView());
    if (object)
        Input_CloseRequest(object);
}

GroupBox::GroupBox(struct Object *modelObject) : object(modelObject)
{
    setFocusPolicy(Qt::NoFocus); // only the model's cycle chain gives a group the focus
}

void GroupBox::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (!hasFocus())
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect().adjusted(1, 1, -1, -1);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

void GroupBox::focusInEvent(QFocusEvent *event)
{
    QFrame::focusInEvent(event);
    update();
}

void GroupBox::focusOutEvent(QFocusEvent *event)
{
    QFrame::focusOutEvent(event);
    update();
}

KeyButton::KeyButton(struct Object *modelObject) : object(modelObject)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoDefault(false);
}

void KeyButton::SetLabel(const QString &mnemonicText, Qt::Alignment alignment)
{
    label = mnemonicText;
    align = alignment;
    updateGeometry();
    update();
}

QSize KeyButton::sizeHint() const
{
    // QPushButton's hint without our text would be too small: measure the label.
    QString shown = label;
    shown.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'));
    QStyleOptionButton option;
    option.initFrom(this);
    QSize text = fontMetrics().size(Qt::TextSingleLine, shown.isEmpty() ? QStringLiteral(" ") : shown);
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, text + QSize(12, 2), this);
}

void KeyButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    if (object && Attr(object, MUIA_Selected))
        option.state |= QStyle::State_On | QStyle::State_Sunken; // marked: the chart's range on show
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // TextShowMnemonic underlines without making a Qt shortcut: keys go through the model.
    painter.drawItemText(area, int(align | Qt::AlignVCenter) | Qt::TextShowMnemonic, palette(), isEnabled(),
                         label, QPalette::ButtonText);
}

void KeyButton::mousePressEvent(QMouseEvent *event)
{
    QPushButton::mousePressEvent(event); // the sunken look
    InputFrom own(CurrentQtView());
    if (event->button() == Qt::LeftButton && object)
        Input_Press(object);
}

void KeyButton::mouseReleaseEvent(QMouseEvent *event)
{
    bool over = rect().contains(event->position().toPoint());
    QPushButton::mouseReleaseEvent(event);
    InputFrom own(CurrentQtView());
    if (event->button() == Qt::LeftButton && object)
        Input_Release(object, over ? TRUE : FALSE);
}

TextField::TextField(struct Object *modelObject) : object(modelObject)
{
    // Click focus only: Qt must not give a field the focus when a window opens.
    setFocusPolicy(Qt::ClickFocus);
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!this->object)
            return;
        InputFrom own(CurrentQtView()); // what is typed is shown already
        Input_TypeText(this->object, text.toUtf8().constData());
    });
}

void TextField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Focus set from the model (Tab, activation) is the model's already.
    InputFrom own(CurrentQtView());
    if (event->reason() == Qt::MouseFocusReason && object)
        Input_Activate(object);
}

QString MnemonicText(const std::string &text, size_t key)
{
    auto escaped = [](QString part) { return part.replace(QLatin1Char('&'), QStringLiteral("&&")); };
    if (key >= text.size())
        return escaped(QString::fromUtf8(text.c_str()));
    return escaped(QString::fromUtf8(text.substr(0, key).c_str())) + QLatin1Char('&') +
           escaped(QString::fromUtf8(text.substr(key).c_str()));
}

Qt::Alignment AlignmentOf(present::Align align)
{
    switch (align) {
    case present::Align::Centre: return Qt::AlignHCenter;
    case present::Align::Right: return Qt::AlignRight;
    default: return Qt::AlignLeft;
    }
}

} // namespace platform::qt
