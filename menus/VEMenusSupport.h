#pragma once

#include "services/VEPropertyList.h"

#include <QByteArray>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QMenu;

// Small helpers shared by the list menu and the action button.
namespace VEMenusSupport {

// The value under the key, or none.
const VEPlistValue& valueForKey(const VEPlistDictionary& dictionary, const QString& key);
// A boolean stored as a boolean or as a number (non-zero is YES); NO when
// missing or of another type.
bool boolForKey(const VEPlistDictionary& dictionary, const QString& key);
// The strings of an array (other elements skipped); empty for anything else.
QStringList stringList(const VEPlistValue& value);
VEPlistArray plistArray(const QStringList& strings);

// The bytes stored under "Image": the picture as PNG data (what the item base
// decodes when it reads a dictionary); empty for no picture.
QByteArray imageData(const QPixmap& image);

// The path with "~" expanded, and ".", ".." and doubled separators removed.
QString standardizedPath(const QString& path);

// The picture a settings pane makes from a chosen file: the file's image,
// scaled to the small icon size when it is larger than 18 points either way,
// or the file's small icon when it holds no image.
QPixmap pictureFromFile(const QString& path);

// Opens the path: an application's desktop entry is launched, any other file or
// folder opens with its default application. Then the launch feedback shows.
void openPathWithFeedback(const QString& path);

// Gives a list menu its style: a menu taller than its screen scrolls in one
// column rather than spreading into columns past the screen's edge; with
// large icons its entries draw their icons at the large icon size and are made
// high enough to hold them (a style sheet's icon size would draw them larger
// but leave the entries at their small height).
void setListMenuStyle(QMenu* menu, bool largeIcons);
// The same with large icons.
void setUsesLargeIcons(QMenu* menu);

} // namespace VEMenusSupport
