/*
 * Implements the strip item widget. It measures a title and an image to get the item's width, and
 * paints a pressed highlight, an optional drop shadow, the image and the title. A left click pops
 * up the item's menu between a will-begin and a did-end tracking notification. A shared tracker in
 * the anonymous namespace watches those notifications and makes every other tracking item close
 * its menu and pop-ups. Drawing helpers work only while paintEvent has set the pass painter, or
 * while a shadow layer is open.
 */
#include "strip/VEMenuItem.h"

#include "platform/VECoordinates.h"
#include "platform/VEToolkit.h"
#include "services/VEBundle.h"
#include "services/VENotificationCenter.h"
#include "services/VERunLoop.h"
#include "services/VEUserDefaults.h"
#include "strip/VECustomWindow.h"
#include "strip/VEMenuItemAccessible.h"
#include "strip/VEMenuItemRegistry.h"
#include "strip/VEMenuView.h"
#include "strip/VEScreenAdditions.h"
#include "strip/VEShadow.h"
#include "strip/VEStripNotifications.h"
#include "strip/VEViewFrame.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace {

// The title font: the platform's menu font at 14 points, without font smoothing.
QFont titleFont()
{
    QFont font = QApplication::font("QMenu");
    font.setPixelSize(14);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// A null pixmap measures as an empty size; otherwise the device-independent size is used, so a
// 40×40 pixel pixmap at ratio 2 measures 20×20 points.
VESize pointSize(const QPixmap& image)
{
    if (image.isNull())
        return {};
    const QSizeF size = image.deviceIndependentSize();
    return {static_cast<float>(size.width()), static_cast<float>(size.height())};
}

// The items that are tracking, in the order they began: when another one
// begins, those close what they have open, so that one menu or pop-up is open
// at a time and one item is highlighted.
class VETrackingItems final : public QObject {
public:
    // Created on first use as a child of the application object; the QPointer makes a later call
    // build a new instance once that one is destroyed.
    static VETrackingItems& shared()
    {
        static QPointer<VETrackingItems> instance;
        if (!instance)
            instance = new VETrackingItems(QCoreApplication::instance());
        return *instance;
    }

    // Closes from a snapshot, so mTrackers may change while items close what they have open;
    // trackers that are not VEMenuItems are passed over.
    void closeAllBut(const QObject* opening)
    {
        QList<QPointer<QObject>> others;
        for (const QPointer<QObject>& tracker : std::as_const(mTrackers))
            if (tracker && tracker.data() != opening)
                others.append(tracker);
        for (const QPointer<QObject>& tracker : std::as_const(others))
            if (auto* item = qobject_cast<VEMenuItem*>(tracker.data()))
                item->closeOpenWindows();
    }

private:
    explicit VETrackingItems(QObject* parent) : QObject(parent)
    {
        // A null object means notifications from any sender are observed.
        VENotificationCenter& center = VENotificationCenter::defaultCenter();
        center.addObserver(this, kVEMenuItemWillBeginTrackingNotification, nullptr,
                           [this](const VENotification& notification) { _began(notification.object); });
        center.addObserver(this, kVEMenuItemDidEndTrackingNotification, nullptr,
                           [this](const VENotification& notification) { _ended(notification.object); });
    }
    ~VETrackingItems() override { VENotificationCenter::defaultCenter().removeObserver(this); }

    // Others close first; then any earlier entry for the same item is dropped, so an item appears
    // once and the list keeps the order in which tracking began.
    void _began(QObject* item)
    {
        closeAllBut(item);
        _ended(item);
        mTrackers.append(item);
    }
    void _ended(QObject* item)
    {
        // Destroyed items, whose QPointer is null, are pruned on every begin or end.
        mTrackers.removeIf([item](const QPointer<QObject>& tracker) { return !tracker || tracker.data() == item; });
    }

    QList<QPointer<QObject>> mTrackers;
};

} // namespace

// Every constructor reaches _commonInit through this one; the others start with width 0, and their
// setter computes the length.
VEMenuItem::VEMenuItem(const VERect& frame)
{
    VEViewFrame::setFrame(this, frame);
    _commonInit();
}

VEMenuItem::VEMenuItem(const QString& title) : VEMenuItem(VERect(0, 0, 0, kItemHeight))
{
    setTitle(title);
}

VEMenuItem::VEMenuItem(const QPixmap& image) : VEMenuItem(VERect(0, 0, 0, kItemHeight))
{
    setImage(image);
}

// The image goes straight into mImage rather than through setImage, so the length is computed
// once, at the end, with both title and image.
VEMenuItem::VEMenuItem(const VEPlistDictionary* dictionary) : VEMenuItem(VERect(0, 0, 0, kItemHeight))
{
    if (dictionary) {
        const auto image = dictionary->find(QStringLiteral("Image"));
        if (image != dictionary->end() && image->second.isData()) {
            // An undecodable image leaves the item without one.
            const QImage decoded = QImage::fromData(image->second.toData());
            if (!decoded.isNull())
                mImage = QPixmap::fromImage(decoded);
        }
        const auto title = dictionary->find(QStringLiteral("Title"));
        setTitle(title != dictionary->end() ? title->second.toString() : QString());
        const auto enabled = dictionary->find(QStringLiteral("Enabled"));
        // A dictionary without "Enabled" yields a disabled item, unlike the null dictionary, which
        // yields an enabled one; "DropShadow" likewise defaults to off.
        mEnabled = enabled != dictionary->end() && enabled->second.toBool(false);
        const auto shadow = dictionary->find(QStringLiteral("DropShadow"));
        mDrawShadow = shadow != dictionary->end() && shadow->second.toBool(false);
    } else {
        mDrawShadow = false;
        mEnabled = true;
        setTitle(QStringLiteral("No Title"));
    }
    // Virtual calls in a base constructor reach the base: subclasses with their own
    // geometry call their _updateLength in their constructor.
    VEMenuItem::_updateLength();
}

VEMenuItem::~VEMenuItem()
{
    VENotificationCenter::defaultCenter().removeObserver(this);
}

// Creating the tracker here ensures that it observes the tracking notifications before any item
// can post one.
void VEMenuItem::_commonInit()
{
    // A click acts at once: no focus or activation is needed first.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    mEnabled = true;
    VETrackingItems::shared();
    VEMenuItem::_updateHilightImage();
    VEMenuItemAccessible::installFactory();
}

void VEMenuItem::registerClass()
{
    VEMenuItemRegistry::shared().registerItemClass<VEMenuItem>(QStringLiteral("VEMenuItem"));
}

QString VEMenuItem::className() const
{
    return QStringLiteral("VEMenuItem");
}

VEPlistDictionary VEMenuItem::saveDictionary() const
{
    VEPlistDictionary dictionary;
    dictionary[QStringLiteral("ClassName")] = className();
    dictionary[QStringLiteral("Enabled")] = mEnabled;
    dictionary[QStringLiteral("DropShadow")] = mDrawShadow;
    return dictionary;
}

void VEMenuItem::setImage(const QPixmap& image)
{
    mImage = image;
    _updateLength();
    QWidget::update();
}

void VEMenuItem::setTitle(const QString& title)
{
    // Reset first, so that an empty title leaves no title at all; the colour is black here and is
    // set again on every drawing pass.
    mAttributedTitle.reset();
    if (!title.isEmpty())
        mAttributedTitle = VEAttributedString{title, titleFont(), Qt::black};
    _updateLength();
    QWidget::update();
}

std::optional<QString> VEMenuItem::title() const
{
    if (!mAttributedTitle)
        return std::nullopt;
    return mAttributedTitle->string;
}

// The same menu returns early, which keeps it from being deleted below.
void VEMenuItem::setMenu(QMenu* menu)
{
    if (menu == mMenu.data())
        return;
    QMenu* old = mMenu.data();
    mMenu = menu;
    // Reparenting with the menu's own window flags keeps it a pop-up window rather than turning it
    // into an embedded child widget.
    if (menu && menu->parent() != this)
        menu->setParent(this, menu->windowFlags());
    // The old menu is deleted only while this item is still its parent, so a menu reparented
    // elsewhere survives the change.
    if (old && old->parent() == this)
        delete old;
}

// The widget width is an integer, so the length is always whole.
float VEMenuItem::length() const
{
    return static_cast<float>(width());
}

void VEMenuItem::setEnabled(bool enabled)
{
    mEnabled = enabled;
}

VESize VEMenuItem::sizeOfAttributedString(const VEAttributedString& string)
{
    const QFontMetricsF metrics(string.font);
    return {static_cast<float>(metrics.horizontalAdvance(string.string)), static_cast<float>(metrics.height())};
}

// Each width is rounded up, which keeps the result integral for the comparison in
// _setLengthAndUpdate. For example, a title of 40.3 alone gives 41+11 = 52; a 16-wide image alone
// gives 16+11−1 = 26; both give 41+16+11+4 = 72; neither gives 0.
float VEMenuItem::lengthForTitleAndImage(std::optional<float> titleWidth, std::optional<float> imageWidth)
{
    float length = 0;
    if (titleWidth)
        length = std::ceil(*titleWidth);
    if (imageWidth)
        length += std::ceil(*imageWidth);
    if (imageWidth || titleWidth)
        length += 11;
    if (imageWidth && !titleWidth)
        length -= 1;
    if (imageWidth && titleWidth)
        length += 4;
    return length;
}

void VEMenuItem::_updateLength()
{
    std::optional<float> titleWidth;
    std::optional<float> imageWidth;
    if (mAttributedTitle)
        titleWidth = sizeOfAttributedString(*mAttributedTitle).width;
    if (hasImage())
        imageWidth = pointSize(mImage).width;
    _setLengthAndUpdate(lengthForTitleAndImage(titleWidth, imageWidth));
}

// An unchanged length skips both the resize and the strip view's update.
void VEMenuItem::_setLengthAndUpdate(float length)
{
    if (length == this->length())
        return;
    const VERect f = frame();
    setFrame(VERect(f.x(), f.y(), length, f.height()));
    // Only a VEMenuView parent is asked to update; an item under any other parent is just resized.
    if (auto* view = qobject_cast<VEMenuView*>(parentWidget()))
        view->update();
}

VERect VEMenuItem::frame() const
{
    return VEViewFrame::frame(this);
}

void VEMenuItem::setFrame(const VERect& frame)
{
    VEViewFrame::setFrame(this, frame);
}

void VEMenuItem::setFrameOrigin(VEPoint origin)
{
    VEViewFrame::setFrameOrigin(this, origin);
}

VERect VEMenuItem::bounds() const
{
    return VEViewFrame::bounds(this);
}

// ---- Drawing ----------------------------------------------------------------

VEMenuItemDrawingLayout VEMenuItem::_standardDrawingLayout() const
{
    // The title hangs 3 points above the bottom at x 5.5. An image is centred vertically with its
    // offset rounded down: a 16-high image gives floor((22−16)/2) = 3. It sits at x 6 beside a
    // title or at x 5 alone, and pushes the title right by its width plus 4, so a 16-wide image
    // moves the title to x 25.5.
    VEMenuItemDrawingLayout layout;
    VERect titleRect(5.5f, 3.0f, 0, 0);
    if (mAttributedTitle) {
        const VESize size = sizeOfAttributedString(*mAttributedTitle);
        titleRect = VERect(5.5f, 3.0f, size.width, size.height);
    }
    if (hasImage()) {
        const VESize size = pointSize(mImage);
        const float y = std::floor((kItemHeight - size.height) * 0.5f);
        const float x = mAttributedTitle ? 6.0f : 5.0f;
        layout.imageOrigin = VEPoint{x, y};
        titleRect = titleRect.offsetBy(size.width + 4, 0);
    }
    if (mAttributedTitle)
        layout.titleRect = titleRect;
    return layout;
}

void VEMenuItem::drawRect(const VERect& rect)
{
    (void)rect;
    QPainter* painter = currentPainter();
    if (!painter)
        return;
    // Font smoothing off: the title font's style strategy is NoAntialias.
    painter->setRenderHint(QPainter::TextAntialiasing, false);
    // The highlight image is stretched over the whole bounds, and the title colour is switched
    // each pass, so a title drawn white while pressed returns to black.
    if (mHilighted) {
        drawImageInRect(mHilightImage, bounds(), 1.0);
        if (mAttributedTitle)
            mAttributedTitle->color = Qt::white;
    } else if (mAttributedTitle) {
        mAttributedTitle->color = Qt::black;
    }
    const bool shadow = mDrawShadow;
    // The shadow bracket encloses both the image and the title, so both cast it; inside the
    // bracket, currentPainter returns the shadow layer's painter.
    if (shadow)
        _showShadowHeightRadiusAzimuthKa(2, 2, 90, 0.6f);
    const VEMenuItemDrawingLayout layout = _standardDrawingLayout();
    if (layout.imageOrigin)
        compositeImageAt(mImage, *layout.imageOrigin);
    if (mAttributedTitle && layout.titleRect) {
        VERect titleRect = *layout.titleRect;
        titleRect.size.width = sizeOfAttributedString(*mAttributedTitle).width;
        drawAttributedStringInRect(*mAttributedTitle, titleRect);
    }
    if (shadow)
        _hideShadow();
}

void VEMenuItem::paintEvent(QPaintEvent* event)
{
    (void)event;
    QPainter painter(this);
    // mPassPainter points at a stack painter and is valid only during this call; outside a pass,
    // the helpers find no painter and draw nothing.
    mPassPainter = &painter;
    drawRect(bounds());
    // A bracket left open by a subclass is closed with the pass.
    while (shadowValues)
        _hideShadow();
    mPassPainter = nullptr;
}

QPainter* VEMenuItem::currentPainter() const
{
    if (shadowValues)
        return shadowValues->painter();
    return mPassPainter;
}

void VEMenuItem::compositeImageAt(const QPixmap& image, VEPoint bottomLeft, qreal opacity)
{
    QPainter* painter = currentPainter();
    if (!painter || image.isNull())
        return;
    const VESize size = pointSize(image);
    drawImageInRect(image, VERect(bottomLeft.x, bottomLeft.y, size.width, size.height), opacity);
}

// The rectangle is converted from bottom-left, y-up item coordinates to Qt's top-left coordinates
// using the item height. The source rectangle is the whole pixmap in device pixels, so a
// high-density pixmap is scaled into its point-sized rectangle.
void VEMenuItem::drawImageInRect(const QPixmap& image, const VERect& rect, qreal opacity)
{
    QPainter* painter = currentPainter();
    if (!painter || image.isNull())
        return;
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setOpacity(opacity);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawPixmap(VECoordinates::toQtLocal(rect, static_cast<float>(height())), image,
                        QRectF(QPointF(0, 0), QSizeF(image.size())));
    painter->restore();
}

void VEMenuItem::drawAttributedStringInRect(const VEAttributedString& string, const VERect& rect)
{
    QPainter* painter = currentPainter();
    if (!painter)
        return;
    painter->save();
    painter->setFont(string.font);
    painter->setPen(string.color);
    painter->setRenderHint(QPainter::TextAntialiasing, false);
    // The text hangs from the top of its rectangle.
    const QRectF qt = VECoordinates::toQtLocal(rect, static_cast<float>(height()));
    painter->drawText(QRectF(qt.x(), qt.y(), qt.width() + 1, qt.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      string.string);
    painter->restore();
}

// The layer takes the pass painter itself, not currentPainter, and a second call while a layer is
// open does nothing, so shadows never nest.
void VEMenuItem::_showShadowHeightRadiusAzimuthKa(int height, int radius, int azimuth, float ka)
{
    QPainter* painter = mPassPainter;
    if (!painter || shadowValues)
        return;
    shadowValues = std::make_unique<VEShadowLayer>(painter, size(), painter->device()->devicePixelRatioF(), height,
                                                   radius, azimuth, ka);
}

void VEMenuItem::_hideShadow()
{
    if (!shadowValues)
        return;
    // shadowValues is emptied before finish runs, so currentPainter returns the pass painter again
    // from then on.
    std::unique_ptr<VEShadowLayer> layer = std::move(shadowValues);
    layer->finish();
}

// ---- Highlight image and tint -------------------------------------------------

void VEMenuItem::_updateHilightImage()
{
    // Without the toolkit installed, the newest generation's images are chosen; each generation
    // has a graphite and a normal image name.
    const bool graphite = _useGraphite();
    const VEToolkitGeneration generation =
        VEToolkit::isInstalled() ? VEToolkit::shared().generation() : VEToolkitGeneration::Newest;
    QString name;
    switch (generation) {
    case VEToolkitGeneration::Newest:
        name = graphite ? QStringLiteral("MenuHighlightTG") : QStringLiteral("MenuHighlightT");
        break;
    case VEToolkitGeneration::Middle:
        name = graphite ? QStringLiteral("MenuHighlightG") : QStringLiteral("MenuHighlight");
        break;
    case VEToolkitGeneration::Oldest:
        name = graphite ? QStringLiteral("MenuHighlightJagG") : QStringLiteral("MenuHighlightJag");
        break;
    }
    mHilightImageName = name;
    mHilightImage = VEBundle::imageNamed(name);
}

bool VEMenuItem::_useGraphite() const
{
    const VEToolkitGeneration generation =
        VEToolkit::isInstalled() ? VEToolkit::shared().generation() : VEToolkitGeneration::Newest;
    // The oldest generation reads the stored appearance variant instead, and only the number 6
    // counts as graphite; a missing or non-numeric value does not.
    if (generation == VEToolkitGeneration::Oldest) {
        const VEPlistValue variant =
            VEUserDefaults::standardUserDefaults().objectForKey(QStringLiteral("AppleAquaColorVariant"));
        return variant.isNumber() && variant.toInteger() == 6;
    }
    // The desktop's graphite counterpart: an accent (highlight) colour without
    // hue, that is with a saturation below 15 %.
    const QColor accent = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    // A pure grey accent has a saturation of 0 and so counts as graphite.
    return accent.hsvSaturationF() < 0.15f;
}

void VEMenuItem::_controlTintDidChange()
{
    // The reload runs one second after the change rather than at once.
    VERunLoop::performAfterDelay(this, 1.0, [this] { _updateHilightImage(); });
}

void VEMenuItem::changeEvent(QEvent* event)
{
    // The application palette's change is the desktop's tint change; widgets
    // inside a window see it as a change of their own palette.
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange)
        _controlTintDidChange();
    // The event is always passed on to QWidget, whether or not it triggered a reload.
    QWidget::changeEvent(event);
}

// ---- Click -------------------------------------------------------------------

bool VEMenuItem::acceptsFirstMouse(QMouseEvent* event) const
{
    (void)event;
    return true;
}

void VEMenuItem::mousePressEvent(QMouseEvent* event)
{
    // Only the left button opens the menu; other buttons keep QWidget's default handling.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    mouseDown(event);
}

// Without a menu, a click posts no notification and shows no highlight.
void VEMenuItem::mouseDown(QMouseEvent* event)
{
    (void)event;
    QMenu* menu = mMenu.data();
    if (!menu)
        return;
    // Observers of the will-begin notification may destroy this item or clear its menu, so both
    // are checked before going on.
    QPointer<VEMenuItem> self(this);
    VENotificationCenter::defaultCenter().postNotificationName(kVEMenuItemWillBeginTrackingNotification, this);
    if (!self || !mMenu)
        return;
    mHilighted = true;
    // repaint paints synchronously, so the highlight is visible before exec blocks.
    repaint();
    // The pull-down opens below the item, or above it where there is no room
    // below (a strip at the bottom of the screen); see menuFrameForItemFrame.
    menu->setMinimumWidth(static_cast<int>(bounds().width()));
    const QSize menuSize = menu->sizeHint().expandedTo(menu->minimumSize());
    // The item's global frame is converted to bottom-left, y-up coordinates, the space
    // menuFrameForItemFrame and the screen lookup work in; with no matching screen, an empty
    // visible frame is passed.
    const VERect itemFrame = VECoordinates::fromQt(QRectF(mapToGlobal(QPoint(0, 0)), QSizeF(size())));
    const std::optional<VEScreen> screen = VEScreenAdditions::screenForFrame(itemFrame);
    const VERect menuFrame = menuFrameForItemFrame(
        itemFrame,
        VESize{static_cast<float>(menuSize.width()), static_cast<float>(menuSize.height())},
        screen ? screen->visibleFrame : VERect());
    // exec blocks until the menu closes; the item may be destroyed meanwhile, and then neither the
    // highlight reset nor the did-end notification happens.
    menu->exec(VECoordinates::toQt(menuFrame).topLeft().toPoint());
    if (!self)
        return;
    mHilighted = false;
    repaint();
    VENotificationCenter::defaultCenter().postNotificationName(kVEMenuItemDidEndTrackingNotification, this);
}

void VEMenuItem::closeOpenWindows()
{
    // Only visible VECustomWindow top-level windows whose owner is this item are hidden.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* popUp = qobject_cast<VECustomWindow*>(window);
        if (popUp && popUp->ownerItem() == this && popUp->isVisible())
            popUp->hide();
    }
    if (mMenu && mMenu->isVisible())
        mMenu->close();
}

void VEMenuItem::closeOpenWindowsOfItemsOtherThan(const QObject* opening)
{
    VETrackingItems::shared().closeAllBut(opening);
}

// For an item at (100, 500, 60, 22), a 200×300 menu and a visible frame of (0, 0, 1440, 877), the
// cell's bottom is 499 and the menu fits below at (96, 199). For an item at y 10, the room below
// is only 9 against 845 above, so the menu goes above at y 32.
VERect VEMenuItem::menuFrameForItemFrame(const VERect& itemFrame, const VESize& menuSize, const VERect& visibleFrame)
{
    const VERect cell = itemFrame.offsetBy(-4, -1);
    const float belowY = cell.minY() - menuSize.height;
    VERect frame{cell.minX(), belowY, menuSize.width, menuSize.height};
    if (visibleFrame.isEmpty())
        return frame;

    const float roomBelow = cell.minY() - visibleFrame.minY();
    const float roomAbove = visibleFrame.maxY() - itemFrame.maxY();
    const bool fitsBelow = menuSize.height <= roomBelow;
    const bool fitsAbove = menuSize.height <= roomAbove;
    // When the menu fits on neither side, it goes above only if there is strictly more room there;
    // otherwise it stays below.
    if (!fitsBelow && (fitsAbove || roomAbove > roomBelow))
        frame.origin.y = itemFrame.maxY();

    // Inside the visible frame: the right and top edges first, so that a menu
    // larger than the frame keeps its left and top edges on the screen.
    frame.origin.x = std::max(std::min(frame.x(), visibleFrame.maxX() - frame.width()), visibleFrame.minX());
    // With y pointing up, the top bound is applied last, so a menu taller than the visible frame
    // ends with its top at the frame's top.
    frame.origin.y = std::min(std::max(frame.y(), visibleFrame.minY()), visibleFrame.maxY() - frame.height());
    return frame;
}

// ---- Preferences hooks ----------------------------------------------------------

QWidget* VEMenuItem::preferencesView()
{
    return nullptr;
}

QString VEMenuItem::preferencesName()
{
    // An item without a title gives an empty name.
    return title().value_or(QString());
}

QPixmap VEMenuItem::preferencesIcon()
{
    return mImage;
}

QString VEMenuItem::accessibleItemName()
{
    return preferencesName();
}

QAccessible::Role VEMenuItem::accessibleItemRole() const
{
    // Items with a menu report a menu button; all others report a plain button.
    return mMenu ? QAccessible::ButtonMenu : QAccessible::Button;
}

QString VEMenuItem::accessibleItemValue() const
{
    return {};
}

std::optional<VEMenuItem::AccessibleNumber> VEMenuItem::accessibleItemNumber() const
{
    return std::nullopt;
}

void VEMenuItem::_accessibleValueDidChange()
{
    // Nothing is built or sent while no assistive technology listens.
    if (!QAccessible::isActive())
        return;
    // An item with a numeric value reports a value change; any other item reports a name change
    // instead.
    if (const std::optional<AccessibleNumber> number = accessibleItemNumber()) {
        QAccessibleValueChangeEvent event(this, number->value);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}
