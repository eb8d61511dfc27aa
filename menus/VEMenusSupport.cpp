#include "menus/VEMenusSupport.h"

#include "services/VEIconManager.h"

#include <QBuffer>
#include <QDir>
#include <QIcon>
#include <QImageReader>

namespace VEMenusSupport {

const VEPlistValue& valueForKey(const VEPlistDictionary& dictionary, const QString& key)
{
    static const VEPlistValue none;
    const auto it = dictionary.find(key);
    return it == dictionary.end() ? none : it->second;
}

bool boolForKey(const VEPlistDictionary& dictionary, const QString& key)
{
    const VEPlistValue& value = valueForKey(dictionary, key);
    if (value.isBoolean())
        return value.toBool();
    if (value.isNumber())
        return value.toReal() != 0;
    return false;
}

QStringList stringList(const VEPlistValue& value)
{
    QStringList strings;
    if (const VEPlistArray* array = value.arrayValue()) {
        strings.reserve(static_cast<qsizetype>(array->size()));
        for (const VEPlistValue& element : *array)
            if (const QString* string = element.stringValue())
                strings << *string;
    }
    return strings;
}

VEPlistArray plistArray(const QStringList& strings)
{
    VEPlistArray array;
    array.reserve(static_cast<size_t>(strings.size()));
    for (const QString& string : strings)
        array.emplace_back(string);
    return array;
}

QByteArray imageData(const QPixmap& image)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.toImage().save(&buffer, "PNG");
    return bytes;
}

QString standardizedPath(const QString& path)
{
    if (path.isEmpty())
        return path;
    QString expanded = path;
    if (expanded == QLatin1String("~"))
        expanded = QDir::homePath();
    else if (expanded.startsWith(QLatin1String("~/")))
        expanded = QDir::homePath() + expanded.mid(1);
    return QDir::cleanPath(expanded);
}

QPixmap pictureFromFile(const QString& path)
{
    VEIconManager& icons = VEIconManager::sharedIconManager();
    QImageReader reader(path);
    const QImage image = reader.read();
    if (!image.isNull()) {
        const QPixmap picture = QPixmap::fromImage(image);
        if (image.width() > 18 || image.height() > 18)
            return icons.scaledIconSmallDimmed(QIcon(picture), true, false);
        return picture;
    }
    return icons.iconForFileSmall(path, true);
}

} // namespace VEMenusSupport
