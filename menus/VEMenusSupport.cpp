/*
 * Small stateless helpers for the menus code: they read booleans and string lists out of
 * property-list dictionaries and build arrays back, encode a picture as PNG bytes, and expand and
 * clean paths. They also turn a chosen file into an icon picture, open a path with launch
 * feedback, and give list menus a proxy style. The only shared state is the pair of style objects
 * that setListMenuStyle creates once and hands to every list menu.
 */
#include "menus/VEMenusSupport.h"

#include "services/VEFileManagerAdditions.h"
#include "services/VEIconManager.h"
#include "services/VEDesktop.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QImageReader>
#include <QMenu>
#include <QPointer>
#include <QProxyStyle>

namespace VEMenusSupport {

const VEPlistValue& valueForKey(const VEPlistDictionary& dictionary, const QString& key)
{
    // A static empty value lets a missing key return a reference that stays valid for the
    // program's life.
    static const VEPlistValue none;
    const auto it = dictionary.find(key);
    return it == dictionary.end() ? none : it->second;
}

bool boolForKey(const VEPlistDictionary& dictionary, const QString& key)
{
    const VEPlistValue& value = valueForKey(dictionary, key);
    if (value.isBoolean())
        return value.toBool();
    // A number counts as true when it is not zero, so 2 and 0.5 read YES and 0 reads NO.
    if (value.isNumber())
        return value.toReal() != 0;
    return false;
}

QStringList stringList(const VEPlistValue& value)
{
    QStringList strings;
    // Anything but an array gives an empty list, and non-string elements are dropped.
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
    // Only "~" on its own or a "~/" prefix is expanded; "~name" is left as written. For example,
    // "~/a//b/../c" becomes the home path followed by "/a/c".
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
        // An image larger than 18 in either dimension (32 by 16, for example) goes through the
        // icon manager's small scaling; smaller images are used as they are.
        if (image.width() > 18 || image.height() > 18)
            return icons.scaledIconSmallDimmed(QIcon(picture), true, false);
        return picture;
    }
    // A file that cannot be read as an image falls back to its small file icon.
    return icons.iconForFileSmall(path, true);
}

void openPathWithFeedback(const QString& path)
{
    VEDesktop& desktop = VEDesktop::sharedDesktop();
    // Opening a desktop entry would show the entry's text in an editor.
    if (VEFileManagerAdditions::isApplicationDesktopEntryAtPath(path))
        desktop.launchApplication(path);
    else
        desktop.openFile(path);
    VEIconManager::sharedIconManager().fadeOutIconForFile(path);
}

namespace {

// The application's style for list menus: scrolling when taller than the
// screen, and optionally the large icon size for menu entries.
class VEListMenuStyle final : public QProxyStyle {
public:
    explicit VEListMenuStyle(bool largeIcons) : mLargeIcons(largeIcons) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        // Menus size their entries' icons by PM_SmallIconSize, so raising this metric alone
        // enlarges both the icons and the entry height.
        if (mLargeIcons && metric == PM_SmallIconSize)
            return VEIconManager::kLargeSide;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // A menu taller than its screen scrolls in one column: laid out in
        // columns, the columns past the screen's edge could not be reached.
        if (hint == SH_Menu_Scrollable)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    const bool mLargeIcons;
};

} // namespace

void setListMenuStyle(QMenu* menu, bool largeIcons)
{
    if (!menu)
        return;
    // One style of each kind for every such menu, kept until the application goes.
    static QPointer<QStyle> styles[2];
    // Slot 0 holds the small-icon style and slot 1 the large one. The QPointer turns null if the
    // style is deleted, and a new one is then made.
    QPointer<QStyle>& style = styles[largeIcons ? 1 : 0];
    if (!style) {
        style = new VEListMenuStyle(largeIcons);
        // QMenu::setStyle does not take ownership, so the application object is made the parent
        // and deletes the style.
        style->setParent(QCoreApplication::instance());
    }
    menu->setStyle(style);
}

void setUsesLargeIcons(QMenu* menu)
{
    setListMenuStyle(menu, true);
}

} // namespace VEMenusSupport
