#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class QFont;
class QMenu;
class QWidget;

// How the folder list (VEFolderListView) measures and places itself as the
// menu around it would: the size of one entry in the host menu's style, how
// many entries fit on the screen, the width of the widest of many titles, and
// where a row's submenu opens. Main thread only.
namespace VEFolderListMetrics {

// The side of an entry's icon in the menu's style.
int iconSide(const QMenu* menu);
// The size of one entry of the menu with an icon and this text width, as the
// style makes a menu's own entries.
QSize entrySize(const QMenu* menu, int textWidth, bool submenu);
// How many entries the menu can show on its screen without scrolling.
int rowsThatFit(const QMenu* menu);
// The available part of the widget's screen (the primary screen's without one).
QRect availableGeometry(const QWidget* widget);
// The width of the widest of count titles drawn in the font.
qreal widestTitleWidth(const QFont& font, qsizetype count, const std::function<const QString&(qsizetype)>& titleAt);
// Where the submenu opens for a row of the host whose top is at rowTop (global):
// beside the host on the right, or on the left where the right has no room,
// its first entry level with the row, within the screen.
QPoint submenuPosition(const QMenu* host, const QMenu* submenu, const QPoint& rowTop, const QRect& screen);

} // namespace VEFolderListMetrics
