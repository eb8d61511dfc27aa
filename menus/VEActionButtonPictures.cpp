/*
 * Builds the action-button pictures by tinting SVG drawings from the resources. kColors pairs each
 * colour name with RGB fractions, and colorForName looks a name up there. pictureNamed splits a
 * picture name into colour and index and validates both. It then renders through render and keeps
 * the result in a process-wide cache keyed by the full name.
 */
#include "menus/VEActionButtonPictures.h"

#include "services/VEBundle.h"

#include <QFile>
#include <QHash>
#include <array>

namespace {

struct ButtonColor {
    const char* name;
    double red, green, blue;
};

// Names are marked for translation but stored and compared in English; colorNames and colorForName
// use them as they stand.
constexpr std::array<ButtonColor, 9> kColors = {{
    {QT_TRANSLATE_NOOP("VEActionButtonPictures", "Aqua"), 0.40, 0.78, 0.94},
    {QT_TRANSLATE_NOOP("VEActionButtonPictures", "Blue"), 0.62, 0.66, 1.00},
    {QT_TRANSLATE_NOOP("VEActionButtonPictures", "Gold"), 0.84, 0.67, 0.35},
    {QT_TRANSLATE_NOOP("VEActionButtonPictures", "Green"), 0.63, 0.85, 0.35},
    {QT_TRANSLATE_NOOP("VEActionButtonPictures", "Pink"), 0.99, 0.50, 0.84},
    {QT_TRANSLATE_NOOP("VEActionButtonPictures", "Purple"), 0.82, 0.56, 1.00},
    {QT_TRANSLATE_NOOP("VEActionButtonPictures", "Red"), 0.89, 0.41, 0.36},
    {QT_TRANSLATE_NOOP("VEActionButtonPictures", "Silver"), 0.69, 0.69, 0.69},
    {QT_TRANSLATE_NOOP("VEActionButtonPictures", "Yellow"), 0.99, 0.83, 0.39},
}};

// The drawings' placeholder colours: the body, its darker rim and its light top.
const QByteArray kTintPlaceholder = "#00ff01";
const QByteArray kShadePlaceholder = "#00ff02";
const QByteArray kLightPlaceholder = "#00ff03";

QByteArray hex(const QColor& color)
{
    return color.name(QColor::HexRgb).toLatin1();
}

// Reads PictureN.svg and swaps each placeholder for the tint, the tint darkened by QColor factor
// 160 and lightened by factor 135, then rasterises it. A resource that will not open gives a null
// pixmap.
QPixmap render(const QColor& tint, int index)
{
    QFile file(QStringLiteral(":/images/ActionButtons/Picture%1.svg").arg(index));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = file.readAll();
    svg.replace(kTintPlaceholder, hex(tint));
    svg.replace(kShadePlaceholder, hex(tint.darker(160)));
    svg.replace(kLightPlaceholder, hex(tint.lighter(135)));
    return VEBundle::imageFromSVGData(svg);
}

} // namespace

namespace VEActionButtonPictures {

QStringList colorNames()
{
    QStringList names;
    for (const ButtonColor& color : kColors)
        names << QString::fromLatin1(color.name);
    return names;
}

QColor colorForName(const QString& name)
{
    for (const ButtonColor& color : kColors)
        if (name == QLatin1String(color.name))
            return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                                    static_cast<float>(color.blue), 1.0f);
    return {};
}

QString pictureName(const QString& colorName, int index)
{
    return QStringLiteral("AB%1%2").arg(colorName).arg(index);
}

QPixmap pictureNamed(const QString& name)
{
    // A name shorter than four characters cannot hold "AB", one colour letter and a digit.
    if (!name.startsWith(QLatin1String("AB")) || name.size() < 4)
        return {};
    const QChar digit = name.back();
    const int index = digit.digitValue();
    if (index < 0 || index >= kPictureCount)
        return {};
    // The colour is whatever lies between "AB" and the last character, so "ABAqua0" gives "Aqua"
    // and index 0; the comparison is case-sensitive.
    const QColor tint = colorForName(name.mid(2, name.size() - 3));
    if (!tint.isValid())
        return {};
    // Only names that passed both checks reach the cache, so it holds at most one entry per
    // picture.
    static QHash<QString, QPixmap> cache;
    const auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    const QPixmap pixmap = render(tint, index);
    cache.insert(name, pixmap);
    return pixmap;
}

QPixmap picture(const QString& colorName, int index)
{
    return pictureNamed(pictureName(colorName, index));
}

} // namespace VEActionButtonPictures
