// MUI_RequestA on the desktop: a modal dialog with the text (its escape
// codes read: ESC c centres) and one button per gadget of "A|B|C", left to
// right as given; "*" marks the default gadget, "_" its shortcut letter.
// The answer counts the gadgets 1, 2, ... from the left and 0 for the last,
// which is also what closing the dialog or Escape gives.
#include "qtview.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace platform::qt {

LONG RunRequester(QWidget *parent, const QString &title, CONST_STRPTR gadgets, CONST_STRPTR text)
{
    QDialog dialog(parent && parent->isVisible() ? parent : nullptr);
    dialog.setWindowTitle(title);
    dialog.setModal(true);
    auto *layout = new QVBoxLayout(&dialog);
    ParsedText parsed = ParseText(nullptr, text);
    auto *label = new QLabel(parsed.text);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(parsed.align | Qt::AlignVCenter);
    label->setObjectName(QStringLiteral("requesterText"));
    layout->addWidget(label);

    QStringList names = QString::fromUtf8(gadgets && gadgets[0] ? gadgets : "OK").split(QLatin1Char('|'));
    auto *row = new QHBoxLayout;
    layout->addLayout(row);
    const int count = int(names.size());
    for (int i = 0; i < count; i++) {
        QString name = names[i];
        bool isDefault = name.startsWith(QLatin1Char('*'));
        if (isDefault)
            name.remove(0, 1);
        name.replace(QLatin1Char('&'), QStringLiteral("&&"));
        qsizetype mark = name.indexOf(QLatin1Char('_'));
        if (mark >= 0)
            name[mark] = QLatin1Char('&');
        auto *button = new QPushButton(name);
        button->setAutoDefault(false);
        button->setDefault(isDefault || (count == 1));
        int answer = (i == count - 1) ? 0 : i + 1;
        QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, answer] { dialog.done(answer); });
        if (count > 1 && i > 0)
            row->addStretch(1);
        row->addWidget(button);
        if (count == 1) {
            row->insertStretch(0, 1);
            row->addStretch(1);
        }
    }
    // Escape and the close button reject, which reads as the last gadget (0).
    return LONG(dialog.exec());
}

} // namespace platform::qt
