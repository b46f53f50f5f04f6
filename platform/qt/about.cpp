// The toolkit's about window (Aboutmui.mui): which application asks, and what
// this layer is built on: its own name and version, Qt's and libcurl's.
#include "qtview.h"

#include <curl/curl.h>
#include <libraries/mui.h>

#include <QLabel>
#include <QVBoxLayout>

#ifndef TICKERLENS_VERSION
#define TICKERLENS_VERSION "0.1"
#endif

namespace platform::qt {

QWidget *MakeAboutContents(struct Object *app)
{
    IPTR title = 0, version = 0;
    if (app) {
        GetAttr(MUIA_Application_Title, app, &title);
        GetAttr(MUIA_Application_Version, app, &version);
    }
    QString application = title ? QString::fromUtf8(reinterpret_cast<CONST_STRPTR>(title)) : QString();
    QString applicationVersion = version ? QString::fromUtf8(reinterpret_cast<CONST_STRPTR>(version)) : QString();
    if (applicationVersion.startsWith(QStringLiteral("$VER: ")))
        applicationVersion.remove(0, 6);

    auto *contents = new QWidget;
    auto *layout = new QVBoxLayout(contents);
    auto *heading = new QLabel(QStringLiteral("Tickerlens toolkit layer (Qt view) " TICKERLENS_VERSION));
    QFont big = heading->font();
    big.setBold(true);
    heading->setFont(big);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    QStringList lines;
    if (!application.isEmpty())
        lines << QStringLiteral("Showing: %1").arg(applicationVersion.isEmpty() ? application : applicationVersion);
    lines << QStringLiteral("Qt %1 (built with %2)").arg(QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR));
    lines << QString::fromLatin1(curl_version());
    auto *details = new QLabel(lines.join(QLatin1Char('\n')));
    details->setObjectName(QStringLiteral("aboutDetails"));
    details->setAlignment(Qt::AlignCenter);
    details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(details);
    return contents;
}

} // namespace platform::qt
