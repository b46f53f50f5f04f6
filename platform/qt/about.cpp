// The toolkit's about window (Aboutmui.mui): its lines as the presentation
// layer gives them (which application asks, the layer's name and version,
// libcurl's), with Qt's version among what it is built on.
#include "qtview.h"


#include <QLabel>
#include <QVBoxLayout>

namespace platform::qt {

QWidget *MakeAboutContents(struct Object *aboutWindow)
{
    QString qtLine =
        QStringLiteral("Qt %1 (built with %2)").arg(QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR));
    present::About about = present::AboutOf(aboutWindow, "Qt view", {qtLine.toStdString()});
    auto *contents = new QWidget;
    auto *layout = new QVBoxLayout(contents);
    auto *heading = new QLabel(QString::fromUtf8(about.heading.c_str()));
    QFont big = heading->font();
    big.setBold(true);
    heading->setFont(big);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    QStringList lines;
    for (const std::string &line : about.lines)
        lines << QString::fromUtf8(line.c_str());
    auto *details = new QLabel(lines.join(QLatin1Char('\n')));
    details->setObjectName(QStringLiteral("aboutDetails"));
    details->setAlignment(Qt::AlignCenter);
    details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(details);
    return contents;
}

} // namespace platform::qt
