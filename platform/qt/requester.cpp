// MUI_RequestA on the desktop: a modal dialog with the text and one button
// per gadget, left to right, as the presentation layer reads them ("*" the
// default gadget, "_" its key letter, the answers 1, 2, ... from the left and
// 0 for the last, which is also what closing the dialog or Escape gives).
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
    present::ParsedText parsed = present::ParseText(nullptr, text);
    auto *label = new QLabel(QString::fromUtf8(parsed.text.c_str()));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(AlignmentOf(parsed.align) | Qt::AlignVCenter);
    label->setObjectName(QStringLiteral("requesterText"));
    layout->addWidget(label);

    present::Gadgets parsedGadgets = present::ParseGadgets(gadgets);
    auto *row = new QHBoxLayout;
    layout->addLayout(row);
    const int count = int(parsedGadgets.gadgets.size());
    for (int i = 0; i < count; i++) {
        const present::Gadget &gadget = parsedGadgets.gadgets[size_t(i)];
        auto *button = new QPushButton(MnemonicText(gadget.label, gadget.key));
        button->setAutoDefault(false);
        button->setDefault(i == parsedGadgets.chosen);
        LONG answer = gadget.answer;
        QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, answer] { dialog.done(int(answer)); });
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
