// The toolkit's configuration window for one application: the fonts of
// texts, lists and buttons, and how tables show their cells (tidy or as
// sent, rises green or red). Save keeps them in ENVARC: and ENV:, Use in
// ENV: only (this session), Cancel leaves everything as it was. They live in
// the application's "<base>.mui" set beside the terminal's colours; ENV: wins
// over ENVARC: key by key. A save that cannot write keeps the window open.
#include "qtview.h"


#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>

namespace platform::qt {

namespace {

struct RoleInfo {
    FontRole role;
    const char *key;
    const char *label;
};
const RoleInfo Roles[] = {
    {FontRole::Text, "font.text", "Text font:"},
    {FontRole::List, "font.list", "List font:"},
    {FontRole::Button, "font.button", "Button font:"},
};

QPointer<QDialog> Open; // one configuration window at a time

// The last set read: every widget asks for its font, the set is read once.
std::string CachedSet;
std::map<std::string, std::string> CachedFonts;

const std::map<std::string, std::string> &StoredFonts(const QString &baseName)
{
    std::string name = baseName.toStdString() + ".mui";
    if (name != CachedSet) {
        CachedFonts = present::LoadViewSettings(baseName.toStdString());
        CachedSet = name;
    }
    return CachedFonts;
}

} // namespace

void ForgetStoredFonts()
{
    CachedSet.clear();
    CachedFonts.clear();
}

QFont StoredFont(const QString &baseName, FontRole role)
{
    QFont font = QApplication::font();
    const std::map<std::string, std::string> &values = StoredFonts(baseName);
    for (const RoleInfo &info : Roles) {
        auto found = values.find(info.key);
        if (info.role == role && found != values.end()) {
            QFont stored;
            if (stored.fromString(QString::fromStdString(found->second)))
                font = stored;
        }
    }
    return font;
}

present::TableLook StoredTableLook(const QString &baseName)
{
    return present::TableLookFrom(StoredFonts(baseName));
}

namespace {

// The table settings' two rows under the fonts; their widgets are read on Save and Use.
struct TableChoices {
    QComboBox *cells;
    QCheckBox *swapped;
};

TableChoices AddTableChoices(QGridLayout *grid, int row, const present::TableLook &look)
{
    TableChoices choices{new QComboBox, new QCheckBox(QString::fromUtf8(present::SwapTintsLabel))};
    choices.cells->setObjectName(QStringLiteral("table.cells"));
    choices.cells->addItem(QString::fromUtf8(present::TidyChoice));
    choices.cells->addItem(QString::fromUtf8(present::AsSentChoice));
    choices.cells->setCurrentIndex(look.tidy ? 0 : 1);
    choices.swapped->setObjectName(QStringLiteral("table.tints"));
    choices.swapped->setChecked(look.swapTints);
    grid->addWidget(new QLabel(QString::fromUtf8(present::TableCellsLabel)), row, 0, Qt::AlignRight);
    grid->addWidget(choices.cells, row, 1);
    grid->addWidget(choices.swapped, row + 1, 1, 1, 2);
    return choices;
}

} // namespace

bool ConfigWindowShown() { return !Open.isNull(); }

QDialog *ShowConfigWindow(const QString &baseName, QWidget *owner, void (*applied)())
{
    if (Open) {
        Open->raise();
        Open->activateWindow();
        return nullptr;
    }
    auto *dialog = new QDialog(owner); // transient for the main window: placed over it
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("configWindow"));
    dialog->setWindowTitle(QStringLiteral("MUI - %1").arg(baseName));
    auto *layout = new QVBoxLayout(dialog);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    std::vector<std::pair<QFontComboBox *, QSpinBox *>> pickers;
    int row = 0;
    for (const RoleInfo &info : Roles) {
        QFont font = StoredFont(baseName, info.role);
        auto *family = new QFontComboBox;
        family->setObjectName(QString::fromLatin1(info.key));
        family->setCurrentFont(font);
        auto *size = new QSpinBox;
        size->setRange(4, 72);
        size->setValue(font.pointSize() > 0 ? font.pointSize() : 10);
        size->setObjectName(QString::fromLatin1(info.key) + QStringLiteral(".size"));
        grid->addWidget(new QLabel(QString::fromLatin1(info.label)), row, 0, Qt::AlignRight);
        grid->addWidget(family, row, 1);
        grid->addWidget(size, row, 2);
        pickers.push_back({family, size});
        row++;
    }
    TableChoices table = AddTableChoices(grid, row, StoredTableLook(baseName));
    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    const char *names[] = {"&Save", "&Use", "&Cancel"};
    for (int i = 0; i < 3; i++) {
        auto *button = new QPushButton(QString::fromLatin1(names[i]));
        button->setAutoDefault(false);
        buttons->addWidget(button, 1);
        QObject::connect(button, &QPushButton::clicked, dialog, [=] {
            if (i < 2) {
                std::map<std::string, std::string> values;
                for (size_t r = 0; r < pickers.size(); r++) {
                    QFont font = pickers[r].first->currentFont();
                    font.setPointSize(pickers[r].second->value());
                    values[Roles[r].key] = font.toString().toStdString();
                }
                present::TableLook look;
                look.tidy = table.cells->currentIndex() == 0;
                look.swapTints = table.swapped->isChecked();
                present::PutTableLook(values, look);
                if (!present::SaveViewSettings(baseName.toStdString(), i == 0, values))
                    return; // the status line says why; the choices stay on show
                ForgetStoredFonts();
                applied();
            }
            dialog->close();
        });
    }
    Open = dialog;
    dialog->show();
    return dialog;
}

} // namespace platform::qt
