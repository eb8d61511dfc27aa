#pragma once

#include "platform/VEProcessTypes.h"

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPainterPath>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QLabel;
class QTimer;
class QWidget;

// The one place where the program obtains icons of files, folders and
// applications: scaled to 16 or 32 points, optionally dimmed, and cached so
// that menus rebuilt on every click cost no icon work after the first time.
// It also makes colour swatches and shows the launch feedback, a large
// translucent icon in the middle of the menu-bar screen that fades away.
//
// Cache keys: the base, then "_SMALL_SZ" or "_LARGE_SZ", then "_DIMMED" or
// "_NODIM". The base is the path's real extension, so that all documents of one
// type share one image per size and dimming; it is the whole path for
// applications ("app" bundles and desktop entries, whose icons are their own),
// files without a real extension and folders with icons of their own. Plain
// folders share the generic folder icon and are never cached. Nothing is ever
// removed from the cache.
//
// Returned images are shared: callers show them and must not change them.
// Main thread only, fade timers included.
class VEIconManager : public QObject {
public:
    // Icon sides in points.
    static constexpr int kSmallSide = 16;
    static constexpr int kLargeSide = 32;
    static constexpr qreal kDimmedOpacity = 0.65;
    // The launch feedback.
    static constexpr int kFadeWindowWidth = 210;
    static constexpr int kFadeWindowHeight = 200;
    static constexpr int kFadeIconSide = 128;
    static constexpr qreal kFadeCornerRadius = 20;
    static constexpr qreal kFadeBackgroundOpacity = 0.15;
    static constexpr double kFadeDelay = 0.4;    // seconds at full opacity
    static constexpr double kFadeInterval = 0.03; // seconds between steps
    static constexpr double kFadeStep = 0.1;     // opacity taken away per step

    // The process-wide manager, created on the first call and never destroyed.
    static VEIconManager& sharedIconManager();

    // A manager of its own (tests); the program uses sharedIconManager().
    VEIconManager();
    ~VEIconManager() override;

    QPixmap iconForFileSmall(const QString& path, bool small);
    // The cached or newly made icon; a null image when the platform has none or
    // the path is empty.
    QPixmap iconForFileSmallDimmed(const QString& path, bool small, bool dimmed);
    // A running application's icon at 16 or 32 points: its desktop entry's own
    // icon; else the icon its windows carry of themselves (_NET_WM_ICON), the
    // image nearest to the side shown at the screen's pixel density; else the
    // generic icon of its path. Window icons are not cached here (the platform
    // keeps them until a window changes its own).
    QPixmap iconForApplication(const QString& path, VEApplicationHandle handle, bool small, bool dimmed);
    // A 16 or 32 point copy of the image, drawn at 0.65 opacity when dimmed; not
    // cached. A null image for a null icon.
    QPixmap scaledIconSmallDimmed(const QIcon& image, bool small, bool dimmed) const;
    // The generic folder icon at 16 or 32 points.
    QPixmap defaultFolderImage(bool small);
    // A 16 by 12 point swatch: the rectangle x 1, y 1, 12 by 11 (from the
    // bottom-left) filled with the colour and framed in black.
    QPixmap iconForColor(const QColor& color) const;
    // Shows the launch feedback for the file: the window comes up at full
    // opacity with the file's icon, waits 0.4 seconds, then fades in steps of
    // 0.1 every 0.03 seconds and leaves the screen. A new call while a fade
    // runs restarts it with the new picture.
    void fadeOutIconForFile(const QString& path);

    // One step of the fade: starts the step timer when no fade is running,
    // otherwise lowers the opacity by one step and ends the fade at 0.
    void _doFadeOut();
    // A closed outline starting in the middle of the top edge, through the
    // top-left, bottom-left, bottom-right and top-right corners, each rounded
    // by an arc of the radius. The rectangle is in the coordinates of the
    // picture it is drawn into.
    static QPainterPath _roundedRectInRectWithRadius(const QRectF& rect, qreal radius);

    // The cache key of a path that is not a plain folder.
    static QString cacheKeyForFile(const QString& path, bool small, bool dimmed);
    // Whether the path is a plain folder: an existing folder that is not a
    // package and has no icon of its own.
    bool isPlainFolder(const QString& path) const;

    // What tests look at.
    qsizetype cacheCount() const { return mIconCache.size(); }
    QWidget* fadeOutWindow() const { return mFadeOutWindow; }
    QTimer* fadeTimer() const { return mFadeTimer; }
    QTimer* fadeDelayTimer() const { return mFadeDelayTimer; }
    double fadeOpacity() const { return mFadeOpacity; }
    // The picture the feedback window shows.
    QPixmap fadeOutImage() const;

private:
    void _createFadeOutWindow();
    void _endFade();

    QHash<QString, QPixmap> mIconCache;
    // Whether a desktop entry names an icon of its own, by path.
    QHash<QString, bool> mEntryHasOwnIcon;
    QStringList mCustomIconFolders;
    QPixmap mDefaultFolderImage;
    QPixmap mSmallDefaultFolderImage;
    QWidget* mFadeOutWindow = nullptr; // owned (deleted with the manager)
    QTimer* mFadeTimer = nullptr;      // the step timer; a fade runs while it is active
    QTimer* mFadeDelayTimer = nullptr; // the pause before the first step
    QLabel* mFadeImageView = nullptr;
    double mFadeOpacity = 0;
};
