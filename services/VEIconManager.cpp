/*
 * Supplies scaled, optionally dimmed icons for paths and applications, and shows a short launch
 * feedback window. Icons are cached under a key made of a base (a file's extension, shared by
 * every file of that type, or else its whole path) plus size and dimming suffixes, while plain
 * folders skip the cache and use one generic folder picture built once in both sizes. For
 * applications, a desktop entry's own icon comes first, then the window icon from the process
 * service, then the file's icon. fadeOutIconForFile builds the window and its two timers on first
 * use and shows the icon at full opacity. After a single-shot delay, _doFadeOut starts a repeating
 * timer whose ticks lower the opacity until _endFade hides the window.
 */
#include "services/VEIconManager.h"

#include "platform/VECoordinates.h"
#include "platform/VEProcessService.h"
#include "platform/VEScreenService.h"
#include "services/VEFileManagerAdditions.h"
#include "services/VEDesktopIcons.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <cmath>

namespace {

// Every key ends with a size suffix and then a dimming suffix, so one base makes up to four
// entries; the base "pdf" gives keys such as "pdf_SMALL_SZ_DIMMED".
const QString kSmallSuffix = QStringLiteral("_SMALL_SZ");
const QString kLargeSuffix = QStringLiteral("_LARGE_SZ");
const QString kDimmedSuffix = QStringLiteral("_DIMMED");
const QString kUndimmedSuffix = QStringLiteral("_NODIM");
// Extensions that do not make a shared key: applications have icons of their own.
const QString kApplicationExtension = QStringLiteral("app");
// Like applications, desktop entries are keyed by their whole path, so each keeps its own icon
// instead of sharing one per extension.
const QString kDesktopEntryExtension = QStringLiteral("desktop");
// The paths whose icon is the generic folder icon.
const QString kGenericFolderPaths[] = {QStringLiteral("/Volumes/"), QStringLiteral("/System/Library/")};

qreal devicePixelRatio()
{
    // With no application object the ratio is 1, so pictures are made at their size in points.
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

// A transparent picture of the size in points, at the screen's pixel density.
QPixmap transparentImage(int width, int height)
{
    const qreal ratio = devicePixelRatio();
    // Pixel sizes are rounded up: at a ratio of 1.5, a side of 15 points becomes ceil(22.5) = 23
    // pixels. Setting the ratio lets painters keep working in points.
    QPixmap image(static_cast<int>(std::ceil(width * ratio)), static_cast<int>(std::ceil(height * ratio)));
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

// The base of a path's cache key and whether it is a file type (an extension)
// rather than the path itself.
QStringView keyBase(const QString& path, bool* isType)
{
    // Any other extension makes the key shared by all files of that type; no extension, "app" or
    // "desktop" keys by the full path.
    const QStringView extension = VEFileManagerAdditions::realPathExtensionView(path);
    *isType = !extension.isEmpty() && extension != kApplicationExtension && extension != kDesktopEntryExtension;
    return *isType ? extension : QStringView(path);
}

QString keyWithBase(QStringView base, bool small, bool dimmed)
{
    const QString& size = small ? kSmallSuffix : kLargeSuffix;
    const QString& dimming = dimmed ? kDimmedSuffix : kUndimmedSuffix;
    QString key;
    // One allocation for the whole key, which is rebuilt on every lookup.
    key.reserve(base.size() + size.size() + dimming.size());
    key.append(base).append(size).append(dimming);
    return key;
}

} // namespace

VEIconManager& VEIconManager::sharedIconManager()
{
    // Kept for the life of the program, on purpose never destroyed.
    static VEIconManager* manager = new VEIconManager;
    return *manager;
}

// Folders whose last path component is in this list keep their own icon instead of the generic
// one.
VEIconManager::VEIconManager() : mCustomIconFolders(VEDesktopIcons::customIconFolderNames()) {}

VEIconManager::~VEIconManager()
{
    // The label goes with its parent window, and the timers are children of the manager, so only
    // the window is deleted here.
    delete mFadeOutWindow;
}

QPixmap VEIconManager::iconForFileSmall(const QString& path, bool small)
{
    return iconForFileSmallDimmed(path, small, false);
}

bool VEIconManager::isPlainFolder(const QString& path) const
{
    bool isDirectory = false;
    // A plain folder exists, is a directory, has no package extension and is not named in the
    // custom icon folder list.
    return VEFileManagerAdditions::fileExistsAtPathIsDirectory(path, &isDirectory) && isDirectory &&
           !VEFileManagerAdditions::isFilePackageExtension(VEFileManagerAdditions::pathExtension(path)) &&
           !mCustomIconFolders.contains(VEFileManagerAdditions::lastPathComponentView(path));
}

QString VEIconManager::cacheKeyForFile(const QString& path, bool small, bool dimmed)
{
    bool isType = false;
    return keyWithBase(keyBase(path, &isType), small, dimmed);
}

QPixmap VEIconManager::iconForFileSmallDimmed(const QString& path, bool small, bool dimmed)
{
    if (path.isEmpty())
        return {};
    // Checked before the cache, so plain folders never add entries to it.
    if (isPlainFolder(path))
        return defaultFolderImage(small);
    bool isType = false;
    const QStringView base = keyBase(path, &isType);
    const QString key = keyWithBase(base, small, dimmed);
    if (const auto cached = mIconCache.constFind(key); cached != mIconCache.constEnd())
        return *cached;
    // A type key asks for the type's icon once; later files with the same extension are served
    // from the cache.
    const QIcon icon =
        isType ? VEDesktopIcons::iconForFileType(base.toString()) : VEDesktopIcons::iconForFile(path);
    QPixmap scaled = scaledIconSmallDimmed(icon, small, dimmed);
    // Null results are not cached, so a failed lookup is tried again on the next call.
    if (!scaled.isNull())
        mIconCache.insert(key, scaled);
    return scaled;
}

QPixmap VEIconManager::iconForApplication(const QString& path, VEApplicationHandle handle, bool small, bool dimmed)
{
    if (VEFileManagerAdditions::pathExtension(path) == kDesktopEntryExtension) {
        // The first answer for a path is remembered, so ownIconOfDesktopEntry runs at most once
        // per entry path.
        auto known = mEntryHasOwnIcon.constFind(path);
        if (known == mEntryHasOwnIcon.constEnd())
            known = mEntryHasOwnIcon.insert(path, !VEDesktopIcons::ownIconOfDesktopEntry(path).isNull());
        if (*known)
            return iconForFileSmallDimmed(path, small, dimmed);
    }
    // The window icon is asked for in pixels: the side times the density, rounded up. No window
    // icon, or no process service, falls back to the file's icon.
    if (handle != kVENoApplication && handle != kVEThisProgram && VEProcessService::isInstalled()) {
        const int side = small ? kSmallSide : kLargeSide;
        const QImage image = VEProcessService::shared().windowIconOfApplication(
            handle, static_cast<int>(std::ceil(side * devicePixelRatio())));
        if (!image.isNull())
            return scaledIconSmallDimmed(QIcon(QPixmap::fromImage(image)), small, dimmed);
    }
    return iconForFileSmallDimmed(path, small, dimmed);
}

QPixmap VEIconManager::scaledIconSmallDimmed(const QIcon& image, bool small, bool dimmed) const
{
    if (image.isNull())
        return {};
    const int side = small ? kSmallSide : kLargeSide;
    const qreal ratio = devicePixelRatio();
    const QPixmap source = image.pixmap(QSize(side, side), ratio);
    if (source.isNull())
        return {};
    QPixmap result = transparentImage(side, side);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(dimmed ? kDimmedOpacity : 1.0);
    // Scaled to fit the square, keeping its proportions, centred.
    QSizeF size = source.deviceIndependentSize();
    size.scale(side, side, Qt::KeepAspectRatio);
    const QRectF target((side - size.width()) / 2, (side - size.height()) / 2, size.width(), size.height());
    painter.drawPixmap(target, source, QRectF(source.rect()));
    painter.end();
    return result;
}

QPixmap VEIconManager::defaultFolderImage(bool small)
{
    // Built once, in both sizes, from the first generic path that has an icon. If none has one,
    // both stay null and the search runs again on the next call.
    if (mDefaultFolderImage.isNull()) {
        QIcon folder;
        for (const QString& path : kGenericFolderPaths) {
            folder = VEDesktopIcons::iconForFile(path);
            if (!folder.isNull())
                break;
        }
        mDefaultFolderImage = scaledIconSmallDimmed(folder, false, false);
        mSmallDefaultFolderImage = scaledIconSmallDimmed(folder, true, false);
    }
    return small ? mSmallDefaultFolderImage : mDefaultFolderImage;
}

QPixmap VEIconManager::iconForColor(const QColor& color) const
{
    constexpr int kWidth = 16;
    constexpr int kHeight = 12;
    QPixmap swatch = transparentImage(kWidth, kHeight);
    // The box is given in the platform's coordinates and turned into the swatch's local ones using
    // its height of 12.
    const QRectF box = VECoordinates::toQtLocal(VERect(1, 1, 12, 11), kHeight);
    QPainter painter(&swatch);
    painter.fillRect(box, color);
    // A frame one point wide just inside the box.
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    // The half-point inset puts the one-point pen fully inside the filled box instead of
    // straddling its edge.
    painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.end();
    return swatch;
}

QPainterPath VEIconManager::_roundedRectInRectWithRadius(const QRectF& rect, qreal radius)
{
    // The radius is limited to half the shorter side: a 100 by 40 rectangle with radius 30 gets r
    // = 20, so its ends are fully round and no arcs overlap.
    const qreal r = std::min({radius, rect.width() / 2, rect.height() / 2});
    const qreal d = 2 * r;
    QPainterPath path;
    // Starting at the top centre, each arcTo first draws a straight edge to the arc's start, which
    // yields the straight sides.
    path.moveTo(rect.center().x(), rect.top());
    // Arcs tangent to both edges at each corner, counter-clockwise on screen:
    // top-left, bottom-left, bottom-right, top-right.
    path.arcTo(QRectF(rect.left(), rect.top(), d, d), 90, 90);
    path.arcTo(QRectF(rect.left(), rect.bottom() - d, d, d), 180, 90);
    path.arcTo(QRectF(rect.right() - d, rect.bottom() - d, d, d), 270, 90);
    path.arcTo(QRectF(rect.right() - d, rect.top(), d, d), 0, 90);
    path.closeSubpath();
    return path;
}

void VEIconManager::_createFadeOutWindow()
{
    // Above normal windows and panels alike, never focused, never in the way
    // of the mouse, left alone by the window manager.
    mFadeOutWindow = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                              Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus |
                                              Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint);
    mFadeOutWindow->setObjectName(QStringLiteral("VELaunchFeedbackWindow"));
    mFadeOutWindow->setAttribute(Qt::WA_TranslucentBackground);
    mFadeOutWindow->setAttribute(Qt::WA_ShowWithoutActivating);
    mFadeOutWindow->setAttribute(Qt::WA_X11DoNotAcceptFocus);
    mFadeOutWindow->setFixedSize(kFadeWindowWidth, kFadeWindowHeight);
    // The window's shape is the rounded backdrop: without a compositor, which
    // shows the clear parts as black, the corners still stay off the screen.
    mFadeOutWindow->setMask(QRegion(
        _roundedRectInRectWithRadius(QRectF(0, 0, kFadeWindowWidth, kFadeWindowHeight), kFadeCornerRadius)
            .toFillPolygon()
            .toPolygon()));
    mFadeImageView = new QLabel(mFadeOutWindow);
    mFadeImageView->setGeometry(0, 0, kFadeWindowWidth, kFadeWindowHeight);
    mFadeImageView->setAttribute(Qt::WA_TranslucentBackground);

    // Centred on the menu-bar screen.
    const std::vector<VEScreen> screens =
        VEScreenService::isInstalled() ? VEScreenService::shared().screens() : std::vector<VEScreen>();
    if (!screens.empty()) {
        // Example: on a 1920-wide screen at x 0, a 200-wide window gets x = 0 + (1920 - 200) / 2 =
        // 860.
        const VERect screen = screens.front().frame;
        const VERect frame(screen.minX() + (screen.width() - kFadeWindowWidth) / 2,
                           screen.minY() + (screen.height() - kFadeWindowHeight) / 2, kFadeWindowWidth,
                           kFadeWindowHeight);
        mFadeOutWindow->setGeometry(VECoordinates::toQt(frame).toRect());
    }

    // The step timer repeats at the fade interval; the delay timer below fires once before the
    // first step.
    mFadeTimer = new QTimer(this);
    mFadeTimer->setInterval(static_cast<int>(std::lround(kFadeInterval * 1000)));
    connect(mFadeTimer, &QTimer::timeout, this, &VEIconManager::_doFadeOut);
    mFadeDelayTimer = new QTimer(this);
    mFadeDelayTimer->setSingleShot(true);
    mFadeDelayTimer->setInterval(static_cast<int>(std::lround(kFadeDelay * 1000)));
    // Both timers call _doFadeOut, which tells them apart by whether the step timer is running.
    connect(mFadeDelayTimer, &QTimer::timeout, this, &VEIconManager::_doFadeOut);
}

void VEIconManager::fadeOutIconForFile(const QString& path)
{
    if (!mFadeOutWindow)
        _createFadeOutWindow();

    // The backdrop and icon are drawn anew on each call, so a second launch replaces the picture
    // shown.
    QPixmap image = transparentImage(kFadeWindowWidth, kFadeWindowHeight);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QColor shade(Qt::black);
        shade.setAlphaF(static_cast<float>(kFadeBackgroundOpacity));
        painter.fillPath(_roundedRectInRectWithRadius(QRectF(0, 0, kFadeWindowWidth, kFadeWindowHeight),
                                                      kFadeCornerRadius),
                         shade);
        const QIcon icon = VEDesktopIcons::iconForFile(path);
        if (!icon.isNull()) {
            // The icon square is centred in the window, given in platform coordinates and
            // converted with the window's height.
            const QRectF place = VECoordinates::toQtLocal(
                VERect((kFadeWindowWidth - kFadeIconSide) / 2.0F, (kFadeWindowHeight - kFadeIconSide) / 2.0F,
                       kFadeIconSide, kFadeIconSide),
                kFadeWindowHeight);
            const QPixmap picture = icon.pixmap(QSize(kFadeIconSide, kFadeIconSide), image.devicePixelRatio());
            painter.drawPixmap(place, picture, QRectF(picture.rect()));
        }
    }
    mFadeImageView->setPixmap(image);

    // A running fade, or one still waiting for its first step, starts over.
    mFadeTimer->stop();
    mFadeDelayTimer->stop();
    mFadeOpacity = 1.0;
    mFadeOutWindow->setWindowOpacity(mFadeOpacity);
    mFadeOutWindow->show();
    mFadeOutWindow->raise();
    // Nothing fades until the delay has passed; the window stays fully opaque until then.
    mFadeDelayTimer->start();
}

void VEIconManager::_doFadeOut()
{
    if (!mFadeOutWindow)
        return;
    // This is the delay timer's call: it only starts the repeating steps, and the opacity does not
    // change yet.
    if (!mFadeTimer->isActive()) {
        mFadeTimer->start();
        return;
    }
    // Whole tenths, so that ten steps reach 0 exactly.
    mFadeOpacity = std::round((mFadeOpacity - kFadeStep) * 1000) / 1000;
    if (mFadeOpacity <= 0) {
        _endFade();
        return;
    }
    mFadeOutWindow->setWindowOpacity(mFadeOpacity);
}

void VEIconManager::_endFade()
{
    // The window is hidden with its opacity set to 0. The next fadeOutIconForFile sets it back to
    // 1 before showing the window.
    mFadeTimer->stop();
    mFadeOutWindow->hide();
    mFadeOpacity = 0;
    mFadeOutWindow->setWindowOpacity(mFadeOpacity);
}

QPixmap VEIconManager::fadeOutImage() const
{
    // Returns the picture last shown, or a null pixmap before the first fade has built the window.
    return mFadeImageView ? mFadeImageView->pixmap() : QPixmap();
}
