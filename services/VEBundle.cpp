/*
 * Finds the application's resources and turns named drawings into pixmaps. Named images come from
 * compiled-in Qt resources, where an SVG is preferred over a PNG of the same name, and each is
 * rendered once and then kept by name. Other resources are looked up among the compiled-in ones
 * first and then in the Resources folder, which setResourcePath can redirect.
 */
#include "services/VEBundle.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace {
QString& resourcePathOverride()
{
    // A function-local static, so the override exists before any caller reads it; an empty string
    // means no override is set.
    static QString path;
    return path;
}

QPixmap renderImage(const QString& name)
{
    const QString svgPath = QStringLiteral(":/images/%1.svg").arg(name);
    // An SVG wins over a PNG of the same name; an SVG that exists but cannot be opened gives a
    // null pixmap without trying the PNG.
    if (QFileInfo::exists(svgPath)) {
        QFile file(svgPath);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return VEBundle::imageFromSVGData(file.readAll());
    }
    const QString pngPath = QStringLiteral(":/images/%1.png").arg(name);
    if (QFileInfo::exists(pngPath))
        return QPixmap(pngPath);
    return {};
}
} // namespace

namespace VEBundle {

QString resourcePath()
{
    if (!resourcePathOverride().isEmpty())
        return resourcePathOverride();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Resources");
}

void setResourcePath(const QString& path)
{
    resourcePathOverride() = path;
}

QPixmap imageNamed(const QString& name)
{
    // Named images are shared and never change while the program runs.
    static QHash<QString, QPixmap> cache;
    const auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    // Misses are cached too: a name with no image stays a null pixmap and is not looked up again.
    QPixmap pixmap = renderImage(name);
    cache.insert(name, pixmap);
    return pixmap;
}

QPixmap imageFromSVGData(const QByteArray& svg)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    const QSize size = renderer.defaultSize();
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The pixmap is sized in device pixels: a 16x16 drawing at ratio 2 gets 32x32 pixels, which
    // still shows as 16x16 points.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

QString pathForResourceOfType(const QString& name, const QString& type)
{
    // With an empty type the name is used as it stands, so ("Beep", "") looks for "Beep" rather
    // than "Beep.".
    const QString fileName = type.isEmpty() ? name : name + QLatin1Char('.') + type;
    const QString compiled = QStringLiteral(":/") + fileName;
    if (QFileInfo::exists(compiled))
        return compiled;
    const QString onDisk = resourcePath() + QLatin1Char('/') + fileName;
    if (QFileInfo::exists(onDisk))
        return onDisk;
    return {};
}

} // namespace VEBundle
