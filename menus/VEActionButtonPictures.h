#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QStringList>

// The built-in pictures of action buttons: named "AB" + colour name + number,
// from "ABAqua0" to "ABYellow3" (nine colours, four pictures). Each picture is
// one SVG drawing of the bundle (images/ActionButtons/PictureN.svg) whose
// placeholder colours are replaced by the colour's tint and shade.
namespace VEActionButtonPictures {

inline constexpr int kPictureCount = 4;

// The colour names in the settings pane's order.
QStringList colorNames();
// The swatch colour of a name; invalid for an unknown name.
QColor colorForName(const QString& name);

// "AB" + colour + index.
QString pictureName(const QString& colorName, int index);
// The picture of that name (22 by 22 points); a null picture when the name is
// not one of the 36.
QPixmap pictureNamed(const QString& name);
QPixmap picture(const QString& colorName, int index);

} // namespace VEActionButtonPictures
