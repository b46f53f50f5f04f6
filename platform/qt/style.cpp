// The application's style: the desktop's own, except that the icons of the
// tool buttons that show what does not fit (a menu bar makes one as it is
// made, even when all its menus fit) are looked up when first drawn. Looking
// up an icon file loads every image plugin, which would hold up the first
// paint of the main window for a button that is rarely seen.
#include "qtview.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>

namespace platform::qt {

namespace {

class IconWhenDrawn : public QIconEngine {
public:
    IconWhenDrawn(QStyle *base, QStyle::StandardPixmap pixmap) : style(base), which(pixmap) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return Icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().availableSizes(mode, state);
    }
    bool isNull() override { return false; } // asked when the button is laid out: not yet a reason to look
    QIconEngine *clone() const override { return new IconWhenDrawn(style, which); }
    QString key() const override { return QStringLiteral("IconWhenDrawn"); }

private:
    QIcon &Icon()
    {
        if (!looked && style)
            icon = style->standardIcon(which);
        looked = true;
        return icon;
    }

    QPointer<QStyle> style; // the desktop's style, which draws it
    QStyle::StandardPixmap which;
    QIcon icon;
    bool looked = false;
};

class ApplicationStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption *option, const QWidget *widget) const override
    {
        if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
            return QIcon(new IconWhenDrawn(baseStyle(), which));
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

} // namespace

void InstallApplicationStyle()
{
    QApplication::setStyle(new ApplicationStyle); // without a base it takes the one the desktop asks for
}

} // namespace platform::qt
