/*
 * Makes sure an installed icon theme is in use at construction and loads icons from it or from
 * image files. Qt's current theme is kept unless it is empty, is hicolor, or has no index.theme in
 * any of Qt's theme search paths; in those cases the first installed theme of kPreferredThemes is
 * taken, and none is set when none is installed. hicolor becomes the fallback only when Qt has no
 * fallback theme yet. Both lookups return a null icon when nothing usable is found.
 */
#include "platform/linux/VELinuxIconTheme.h"

#include <QFileInfo>
#include <QImageReader>
#include <QStringList>

namespace {

// Themes that cover the names the program asks for (places, MIME types,
// applications), in order of preference when the desktop names none.
const QStringList kPreferredThemes = {QStringLiteral("Adwaita"), QStringLiteral("breeze"),
                                      QStringLiteral("Papirus"), QStringLiteral("elementary"),
                                      QStringLiteral("gnome"), QStringLiteral("Tango")};
const QString kFallbackTheme = QStringLiteral("hicolor");

} // namespace

bool VELinuxIconTheme::isThemeInstalled(const QString& theme)
{
    if (theme.isEmpty())
        return false;
    for (const QString& folder : QIcon::themeSearchPaths()) {
        if (QFileInfo::exists(folder + QLatin1Char('/') + theme + QStringLiteral("/index.theme")))
            return true;
    }
    return false;
}

VELinuxIconTheme::VELinuxIconTheme()
{
    const QString current = QIcon::themeName();
    if (current.isEmpty() || current == kFallbackTheme || !isThemeInstalled(current)) {
        for (const QString& theme : kPreferredThemes) {
            if (isThemeInstalled(theme)) {
                QIcon::setThemeName(theme);
                break;
            }
        }
    }
    if (QIcon::fallbackThemeName().isEmpty())
        QIcon::setFallbackThemeName(kFallbackTheme);
}

QIcon VELinuxIconTheme::iconNamed(const QString& name) const
{
    if (name.isEmpty() || !QIcon::hasThemeIcon(name))
        return {};
    return QIcon::fromTheme(name);
}

QIcon VELinuxIconTheme::iconFromFile(const QString& path) const
{
    // canRead opens the file and checks its format, so a missing path or non-image gives a null
    // icon.
    if (path.isEmpty() || !QImageReader(path).canRead())
        return {};
    return QIcon(path);
}
