// The small widgets: windows (the close button only asks), groups (frame,
// focus ring), key buttons (drawn with the highlighted character underlined,
// press and release reported) and text fields (whole texts reported), plus the
// two helpers that turn toolkit texts into Qt ones.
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
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // TextShowMnemonic underlines without making a Qt shortcut: keys go through the model.
    painter.drawItemText(area, int(align | Qt::AlignVCenter) | Qt::TextShowMnemonic, palette(), isEnabled(),
                         label, QPalette::ButtonText);
}

void KeyButton::mousePressEvent(QMouseEvent *event)
{
    QPushButton::mousePressEvent(event); // the sunken look
    if (event->button() == Qt::LeftButton && object)
        Input_Press(object);
}

void KeyButton::mouseReleaseEvent(QMouseEvent *event)
{
    bool over = rect().contains(event->position().toPoint());
    QPushButton::mouseReleaseEvent(event);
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
        QByteArray bytes = text.toUtf8();
        if (QtView *view = CurrentQtView())
            view->NoteTyped(this->object, text);
        Input_TypeText(this->object, bytes.constData());
    });
}

void TextField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Focus set from the model (Tab, activation) is the model's already.
    if (event->reason() == Qt::MouseFocusReason && object)
        Input_Activate(object);
}

ParsedText ParseText(CONST_STRPTR preParse, CONST_STRPTR contents)
{
    ParsedText parsed;
    QByteArray all = QByteArray(preParse ? preParse : "") + QByteArray(contents ? contents : "");
    QByteArray out;
    for (qsizetype i = 0; i < all.size(); i++) {
        if (all[i] != '\033' || i + 1 >= all.size()) {
            out += all[i];
            continue;
        }
        char code = all[++i];
        if (code == 'c')
            parsed.align = Qt::AlignHCenter;
        else if (code == 'r')
            parsed.align = Qt::AlignRight;
        else if (code == 'l')
            parsed.align = Qt::AlignLeft;
        else if ((code == 'I' || code == 'P') && i + 1 < all.size() && all[i + 1] == '[') {
            qsizetype end = all.indexOf(']', i);
            i = end < 0 ? all.size() : end; // images and pens: nothing to show here
        }
        // other codes (bold, italic, pens) only change the look: dropped
    }
    parsed.text = QString::fromUtf8(out);
    return parsed;
}

QString MnemonicText(const QString &text, char hiChar)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    qsizetype mark = escaped.indexOf(QLatin1Char('_'));
    if (mark >= 0 && mark + 1 < escaped.size()) {
        escaped[mark] = QLatin1Char('&');
        return escaped;
    }
    if (hiChar) {
        qsizetype at = escaped.indexOf(QChar(QLatin1Char(hiChar)), 0, Qt::CaseInsensitive);
        if (at >= 0)
            escaped.insert(at, QLatin1Char('&'));
    }
    return escaped;
}

} // namespace platform::qt
