/*
 * Implements the strip's application switcher: an item that shows the front application's icon and
 * name, and opens a menu of the running applications and their windows to bring one to the front
 * or to hide others. It follows the front application through a notification and a desktop
 * observer. In the auto-hide mode it hides the other applications when the front one changes, and
 * by the same mode it fades a desktop cover window in or out. Its settings are read from and saved
 * to a plist dictionary. updateApplicationList builds the menu, which is kept between clicks and
 * refilled only when a signature of its rows changes; SwitcherMenu and SwitcherMenuStyle give that
 * menu its check column and its height limit.
 */
#include "switching/VEApplicationSwitcherMenuItem.h"

#include "platform/VEFrontProcessService.h"
#include "platform/VEInputService.h"
#include "services/VEColorArchive.h"
#include "services/VEDictionaryValues.h"
#include "services/VEIconManager.h"
#include "services/VENotificationCenter.h"
#include "strip/VEMenuItemRegistry.h"
#include "switching/VEApplicationSwitcherPrefsPane.h"
#include "switching/VEDesktopView.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleOption>
#include <QScreen>
#include <algorithm>

namespace {

// Tested against VEInputService's current key modifiers in frontApplicationDidChange: when the bit
// is set, the front change hides nothing.
constexpr uint32_t kShiftKeyModifier = 0x0200;

// The dictionary keys. saveDictionary writes every one of them and readDictionary reads every one,
// so a new setting needs both places.
const QString kNoAutoHideListKey = QStringLiteral("NoAutoHideList");
const QString kNoAutoHideOthersListKey = QStringLiteral("NoAutoHideOthersList");
const QString kAutoHideKey = QStringLiteral("AutoHide");
const QString kHideDesktopKey = QStringLiteral("HideDesktop");
const QString kFinderShouldHideOthersKey = QStringLiteral("FinderShouldHideOthers");
const QString kShowIconKey = QStringLiteral("ShowIcon");
const QString kShowTextKey = QStringLiteral("ShowText");
const QString kLargeIconsKey = QStringLiteral("LargeIcons");
const QString kSortAlphabeticallyKey = QStringLiteral("SortAlphabetically");
const QString kDimHiddenAppsKey = QStringLiteral("DimHiddenApps");
const QString kShowAutoHideOptionKey = QStringLiteral("ShowAutoHideOption");
const QString kShowHideOptionsKey = QStringLiteral("ShowHideOptions");
const QString kHideDesktopColorKey = QStringLiteral("HideDesktopColor");


// A missing key or a value that is not an array leaves the list untouched. Entries that are not
// strings are skipped, and so are relative paths.
void appendPaths(QStringList& list, const VEPlistDictionary& dictionary, const QString& key)
{
    const auto it = dictionary.find(key);
    if (it == dictionary.end() || !it->second.arrayValue())
        return;
    for (const VEPlistValue& value : *it->second.arrayValue()) {
        // Only absolute paths name an application.
        if (const QString* path = value.stringValue(); path && path->startsWith(QLatin1Char('/')))
            list.append(*path);
    }
}

// Writes the paths back as a plist array of strings, in list order.
VEPlistArray pathArray(const QStringList& list)
{
    VEPlistArray array;
    array.reserve(static_cast<size_t>(list.size()));
    for (const QString& path : list)
        array.emplace_back(path);
    return array;
}

// Empty when there is no application or it has no path entry.
QString pathOf(const std::optional<VEApplicationDictionary>& application)
{
    if (!application)
        return {};
    const auto it = application->find(kVEApplicationPathKey);
    return it == application->end() ? QString() : it->second.toString();
}

// The property of a row whose name is dimmed (a hidden application).
constexpr const char* kDimmedProperty = "veDimmed";
// The width of the column of check marks left of the icons, in points.
constexpr int kCheckColumn = 14;

// The switcher menu's look: its icons at the chosen side, the check marks in a
// column of their own left of the icons, and one column of rows that scrolls
// when the rows need more room than the screen has.
//
// The menu (SwitcherMenu) widens every row's icon column by the check column
// and marks the rows of applications and windows not checkable but checked
// when they carry the mark; this style then draws the row without its icon,
// and the mark and the icon side by side in the widened column. Other
// checkable rows ("Auto-Hide Others") get their box in the check column.
class SwitcherMenuStyle final : public QProxyStyle {
public:
    // The icon side is fixed at construction; updateApplicationList makes a new menu and style
    // when the wanted side differs.
    explicit SwitcherMenuStyle(int iconSide) : mIconSide(iconSide) {}
    int iconSide() const { return mIconSide; }
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        // Small icons in the menu take the chosen side, so the row heights follow the large-icons
        // setting.
        if (metric == PM_SmallIconSize)
            return mIconSide;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Scrollable: together with SwitcherMenu's height limit, a list taller than the room
        // scrolls.
        if (hint == SH_Menu_Scrollable)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        // Separators, scroll arrows and empty areas keep the base style's drawing.
        if (element != CE_MenuItem || !item || item->menuItemType == QStyleOptionMenuItem::Separator ||
            item->menuItemType == QStyleOptionMenuItem::Scroller ||
            item->menuItemType == QStyleOptionMenuItem::EmptyArea) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionMenuItem row(*item);
        // box is a row that is still checkable after initStyleOption (the auto-hide toggle). mark
        // is an application or window row, made not checkable there, that is checked.
        const bool box = row.checkType != QStyleOptionMenuItem::NotCheckable;
        const bool mark = !box && row.checked;
        // The base style draws only the text, highlight and shortcut; the icon and the check are
        // drawn afterwards so that they share the widened column.
        row.icon = QIcon();
        row.checkType = QStyleOptionMenuItem::NotCheckable;
        row.checked = false;
        QProxyStyle::drawControl(element, &row, painter, widget);
        // The check column and the icon column beside it, as the base style
        // places its own icon column (4 points in).
        const int left = item->rect.x() + 4;
        const QRect checkRect(left, item->rect.y(), kCheckColumn, item->rect.height());
        // The icon's part is the widened column less the check column, but never less than one
        // icon side. Example: maxIconWidth 30 (a 16-point icon plus 14) leaves 16 for the icon.
        const QRect iconRect(left + kCheckColumn, item->rect.y(), std::max(item->maxIconWidth - kCheckColumn, mIconSide),
                             item->rect.height());
        const bool selected = item->state & State_Selected;
        if (!item->icon.isNull()) {
            // A disabled row shows the disabled icon, and the selected row the active one.
            const QIcon::Mode mode = !(item->state & State_Enabled) ? QIcon::Disabled
                                                                    : (selected ? QIcon::Active : QIcon::Normal);
            QRect place(0, 0, mIconSide, mIconSide);
            place.moveCenter(iconRect.center());
            item->icon.paint(painter, place, Qt::AlignCenter, mode);
        }
        if (box) {
            QStyleOptionButton indicator;
            indicator.QStyleOption::operator=(*item);
            // The style's own indicator size, clipped to the 14-point check column.
            const int side = std::min(QProxyStyle::pixelMetric(PM_IndicatorWidth, item, widget), checkRect.width());
            indicator.rect = QRect(0, 0, side, side);
            indicator.rect.moveCenter(checkRect.center());
            indicator.state = (item->state & State_Enabled) | (item->checked ? State_On : State_Off);
            QProxyStyle::drawPrimitive(item->checkType == QStyleOptionMenuItem::Exclusive ? PE_IndicatorRadioButton
                                                                                          : PE_IndicatorCheckBox,
                                       &indicator, painter, widget);
        } else if (mark) {
            // A plain check in the text's colour.
            const QColor colour = item->palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
            // The check sits in a square of at most 10 points centred in the check column, drawn
            // as a polyline of three points at fractions of that side.
            const qreal s = std::min<qreal>(checkRect.width(), 10);
            const QPointF o(checkRect.center().x() - s / 2 + 0.5, checkRect.center().y() - s / 2 + 0.5);
            QPainterPath check;
            check.moveTo(o + QPointF(s * 0.05, s * 0.55));
            check.lineTo(o + QPointF(s * 0.38, s * 0.88));
            check.lineTo(o + QPointF(s * 0.95, s * 0.12));
            // Saving and restoring keeps the antialiasing, pen and brush from reaching the rows
            // drawn after this one.
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(check);
            painter->restore();
        }
    }

private:
    int mIconSide;
};

// A menu no taller than the room the screen has for it beside the item, whose
// rows have the check column (see SwitcherMenuStyle).
class SwitcherMenu final : public QMenu {
public:
    using QMenu::QMenu;
    void setHeightLimit(int limit) { mHeightLimit = limit; }
    QSize sizeHint() const override
    {
        // Only the height is clipped, and only once a limit is set; 0 means no limit.
        QSize size = QMenu::sizeHint();
        if (mHeightLimit > 0)
            size.setHeight(std::min(size.height(), mHeightLimit));
        return size;
    }

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override
    {
        QMenu::initStyleOption(option, action);
        // Every row's icon column is widened by the check column, with or without an icon, so that
        // all rows line up.
        option->maxIconWidth += kCheckColumn;
        if (!action)
            return;
        // The application handle property marks the rows of applications and windows.
        if (action->property(VEApplicationSwitcherMenuItem::kApplicationProperty).isValid()) {
            // The rows of applications and windows carry a mark, not a box.
            option->checkType = QStyleOptionMenuItem::NotCheckable;
            option->checked = action->isChecked();
        }
        if (action->property(kDimmedProperty).toBool()) {
            // As dim as the icon: the name drawn at the icons' dimmed opacity.
            for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
                for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
                    QColor text = option->palette.color(group, role);
                    const QColor base = option->palette.color(group, QPalette::Window);
                    // The text is blended with the window colour at a weight of the icons' dimmed
                    // opacity times 0.7. Example: with a weight of 0.35, black text on a white
                    // window becomes a grey of 0.65.
                    const qreal a = VEIconManager::kDimmedOpacity * 0.7;
                    text.setRgbF(float(text.redF() * a + base.redF() * (1 - a)),
                                 float(text.greenF() * a + base.greenF() * (1 - a)),
                                 float(text.blueF() * a + base.blueF() * (1 - a)));
                    option->palette.setColor(group, role, text);
                }
            }
        }
    }

private:
    int mHeightLimit = 0;
};

// Empty when there is no application or it has no name entry.
QString nameOf(const std::optional<VEApplicationDictionary>& application)
{
    if (!application)
        return {};
    const auto it = application->find(kVEApplicationNameKey);
    return it == application->end() ? QString() : it->second.toString();
}

} // namespace

// ---- Creation --------------------------------------------------------------------

VEApplicationSwitcherMenuItem::VEApplicationSwitcherMenuItem(const VEPlistDictionary* dictionary)
    : VEMenuItem(dictionary)
{
    // The settings come first: the later steps of the constructor (the cover colour, the strip's
    // display) read them.
    readDictionary(dictionary);

    // The notification and the screen connections are tied to this object; the destructor removes
    // the observer.
    VENotificationCenter::defaultCenter().addObserver(this, kVelmoraFrontApplicationDidChangeNotification, nullptr,
                                                      [this](const VENotification&) { frontApplicationDidChange(); });
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // A geometry change of any screen, or a screen added, removed or made primary, refits the
        // desktop cover window.
        auto watchScreen = [this](QScreen* screen) {
            connect(screen, &QScreen::geometryChanged, this, &VEApplicationSwitcherMenuItem::updateDesktopWindow);
        };
        for (QScreen* screen : QGuiApplication::screens())
            watchScreen(screen);
        // A screen added later gets its own geometry watch before the cover refits.
        connect(application, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* screen) {
            watchScreen(screen);
            updateDesktopWindow();
        });
        connect(application, &QGuiApplication::screenRemoved, this, [this] { updateDesktopWindow(); });
        connect(application, &QGuiApplication::primaryScreenChanged, this,
                &VEApplicationSwitcherMenuItem::updateDesktopWindow);
    }

    // The cover window must exist before applyCoverColor and before frontApplicationDidChange,
    // which applies the cover rule through it.
    mDesktopBlockerWindow = std::make_unique<VEDesktopBlockerWindow>();
    applyCoverColor();
    // The observer holds a guarded pointer: a callback after destruction finds it null and does
    // nothing.
    QPointer<VEApplicationSwitcherMenuItem> self(this);
    mApplicationsObserver = VEDesktop::sharedDesktop().addApplicationsObserver([self] {
        if (self)
            self->_applicationsDidChange();
    });

    // Never the base item's placeholder title: the front application or nothing.
    setTitle(QString());
    // Fills mSavedAppDict when an application is in front, or when this program is in front.
    frontApplicationDidChange();
    if (!mSavedAppDict) {
        // Nothing in front yet (a desktop just logged in to): the strip shows the
        // application the user sees, and the first real change takes over.
        refreshStripDisplay(VEDesktop::sharedDesktop().currentVisibleApplication());
    }
}

VEApplicationSwitcherMenuItem::~VEApplicationSwitcherMenuItem()
{
    // The desktop observer and the notifications are removed first, so no callback reaches an item
    // that is being torn down.
    VEDesktop::sharedDesktop().removeApplicationsObserver(mApplicationsObserver);
    VENotificationCenter::defaultCenter().removeObserver(this);
    // The item owns its pane, wherever the preferences window has put it.
    delete mPrefsPane.data();
}

void VEApplicationSwitcherMenuItem::registerClass()
{
    VEMenuItemRegistry::shared().registerItemClass<VEApplicationSwitcherMenuItem>(
        QStringLiteral("VEApplicationSwitcherMenuItem"));
}

QString VEApplicationSwitcherMenuItem::className() const
{
    return QStringLiteral("VEApplicationSwitcherMenuItem");
}

void VEApplicationSwitcherMenuItem::readDictionary(const VEPlistDictionary* dictionary)
{
    // Both lists are cleared first, so reading a dictionary again does not add duplicates.
    mNoAutoHideList.clear();
    mNoAutoHideOthersList.clear();
    // A new item with no dictionary shows icon and text, dims hidden applications and offers both
    // menu options, with auto-hide off. The file manager, when known, goes on the list of
    // applications that do not trigger hiding others.
    if (!dictionary) {
        if (const std::optional<QString> fileManager = VEDesktop::sharedDesktop().fileManagerApplicationPath())
            mNoAutoHideOthersList.append(*fileManager);
        mAutoHide = false;
        mHideDesktop = false;
        mFinderShouldHideOthers = false;
        mShowIcon = true;
        mShowText = true;
        mUseLargeIcons = false;
        mSortAlphabetically = false;
        mDimHiddenApps = true;
        mShowAutoHideOption = true;
        mShowHideOptions = true;
        mHideDesktopColor.reset();
        return;
    }
    const VEPlistDictionary& d = *dictionary;
    appendPaths(mNoAutoHideList, d, kNoAutoHideListKey);
    appendPaths(mNoAutoHideOthersList, d, kNoAutoHideOthersListKey);
    mAutoHide = VEDictionaryBoolForKey(d, kAutoHideKey, false);
    // A saved dictionary without a key takes these defaults, which are not those of a new item:
    // HideDesktop and FinderShouldHideOthers read as true, the display and option flags as false.
    mHideDesktop = VEDictionaryBoolForKey(d, kHideDesktopKey, true);
    mFinderShouldHideOthers = VEDictionaryBoolForKey(d, kFinderShouldHideOthersKey, true);
    mShowIcon = VEDictionaryBoolForKey(d, kShowIconKey, false);
    mShowText = VEDictionaryBoolForKey(d, kShowTextKey, false);
    mUseLargeIcons = VEDictionaryBoolForKey(d, kLargeIconsKey, false);
    mSortAlphabetically = VEDictionaryBoolForKey(d, kSortAlphabeticallyKey, false);
    mDimHiddenApps = VEDictionaryBoolForKey(d, kDimHiddenAppsKey, false);
    mShowAutoHideOption = VEDictionaryBoolForKey(d, kShowAutoHideOptionKey, false);
    mShowHideOptions = VEDictionaryBoolForKey(d, kShowHideOptionsKey, false);
    mHideDesktopColor.reset();
    // A colour is kept only when it is stored as data; otherwise there is none, and the cover uses
    // its default colour with the desktop picture.
    if (const auto it = d.find(kHideDesktopColorKey); it != d.end() && it->second.isData())
        mHideDesktopColor = VEColorArchive::unarchiveColor(it->second.toData());
}

VEPlistDictionary VEApplicationSwitcherMenuItem::saveDictionary() const
{
    // Starts from the base item's keys. The colour key is written only when a colour is set.
    VEPlistDictionary d = VEMenuItem::saveDictionary();
    d[kNoAutoHideListKey] = pathArray(mNoAutoHideList);
    d[kNoAutoHideOthersListKey] = pathArray(mNoAutoHideOthersList);
    d[kAutoHideKey] = mAutoHide;
    d[kHideDesktopKey] = mHideDesktop;
    d[kFinderShouldHideOthersKey] = mFinderShouldHideOthers;
    d[kShowIconKey] = mShowIcon;
    d[kShowTextKey] = mShowText;
    d[kLargeIconsKey] = mUseLargeIcons;
    d[kSortAlphabeticallyKey] = mSortAlphabetically;
    d[kDimHiddenAppsKey] = mDimHiddenApps;
    d[kShowAutoHideOptionKey] = mShowAutoHideOption;
    d[kShowHideOptionsKey] = mShowHideOptions;
    if (mHideDesktopColor)
        d[kHideDesktopColorKey] = VEColorArchive::archiveColor(mHideDesktopColor);
    return d;
}

QWidget* VEApplicationSwitcherMenuItem::preferencesView()
{
    // The pane is made on the first request and refreshed at each one, so it shows the current
    // settings.
    VEApplicationSwitcherPrefsPane* pane = prefsPane();
    pane->refresh();
    return pane;
}

VEApplicationSwitcherPrefsPane* VEApplicationSwitcherMenuItem::prefsPane()
{
    // A guarded pointer: if the pane has been deleted elsewhere, a new one is made.
    if (!mPrefsPane)
        mPrefsPane = new VEApplicationSwitcherPrefsPane(this);
    return mPrefsPane;
}

QString VEApplicationSwitcherMenuItem::accessibleItemValue() const
{
    // The saved front application's name; empty when there is none.
    return nameOf(mSavedAppDict);
}

QString VEApplicationSwitcherMenuItem::preferencesName()
{
    return tr("Application Switcher");
}

QPixmap VEApplicationSwitcherMenuItem::preferencesIcon()
{
    // A null pixmap: the preferences list gets no icon of this item's own.
    return {};
}

// ---- The menu -----------------------------------------------------------------------

void VEApplicationSwitcherMenuItem::mouseDown(QMouseEvent* event)
{
    // Brings the menu up to date before the base item opens it.
    updateApplicationList();
    // The menu keeps to the room beside the item: a long one scrolls instead
    // of covering the item.
    if (auto* menu = dynamic_cast<SwitcherMenu*>(this->menu())) {
        if (QScreen* screen = this->screen()) {
            const QRect available = screen->availableGeometry();
            const QRect item(mapToGlobal(QPoint(0, 0)), size());
            // The room is the larger space above or below the item, less 2 points, and never under
            // 100. Example: available rows 0..999 and an item on rows 0..21 give max(978, 0) - 2 =
            // 976.
            const int room = std::max(available.bottom() - item.bottom(), item.top() - available.top()) - 2;
            menu->setHeightLimit(std::max(room, 100));
        }
    }
    VEMenuItem::mouseDown(event);
}

void VEApplicationSwitcherMenuItem::enterEvent(QEnterEvent* event)
{
    VEMenuItem::enterEvent(event);
    // The pointer comes to the item before it clicks: the menu is made now, so
    // that the click finds it ready (and remade only when something changed).
    if (isEnabled() && !(menu() && menu()->isVisible()))
        updateApplicationList();
}

void VEApplicationSwitcherMenuItem::updateApplicationList()
{
    VEDesktop& desktop = VEDesktop::sharedDesktop();
    // Kept in the desktop's order unless it is sorted below.
    std::vector<VEApplicationDictionary> applications = desktop.launchedApplications();
    const QString savedPath = pathOf(mSavedAppDict);

    // Sorted by display name, ignoring case; the sort is stable, so equal names keep the desktop's
    // order.
    if (mSortAlphabetically) {
        std::vector<std::pair<QString, VEApplicationDictionary>> named;
        named.reserve(applications.size());
        for (auto& application : applications)
            named.emplace_back(desktop.displayNameAtPath(pathOf(application)), std::move(application));
        std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
            return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
        });
        applications.clear();
        for (auto& entry : named)
            applications.push_back(std::move(entry.second));
    }

    // What the menu shows, gathered first: a menu made from the same rows is
    // kept as it is.
    struct Row {
        VEApplicationDictionary application;
        QString path;
        VEApplicationHandle handle;
        bool dimmed = false;
        std::vector<VEApplicationWindow> windows;
    };
    std::vector<Row> rows;
    rows.reserve(applications.size());
    // The signature joins every input the menu shows: the option flags and the front application,
    // then for each row its path, name, handle and dimming, and for listed windows their
    // identifier, focus and title. Equal signatures mean the current menu already shows these
    // rows.
    QString signature = QStringLiteral("%1%2%3%4%5|%6|")
                            .arg(mShowAutoHideOption)
                            .arg(mShowHideOptions)
                            .arg(mAutoHide)
                            .arg(mDimHiddenApps)
                            .arg(mUseLargeIcons)
                            .arg(nameOf(mSavedAppDict) + QLatin1Char('\n') + savedPath);
    for (VEApplicationDictionary& application : applications) {
        Row row;
        row.path = pathOf(application);
        row.handle = VEDesktop::handleForApplicationDictionary(application);
        // A row is dimmed only when dimming is on and the application is not visible.
        row.dimmed = mDimHiddenApps && !desktop.isVisibleApplicationWithHandle(row.handle);
        // Only an application of several windows lists them (and their titles
        // are asked of the window system only then).
        if (desktop.windowCountOfApplicationWithHandle(row.handle) >= 2)
            row.windows = desktop.windowsOfApplicationWithHandle(row.handle);
        signature += QStringLiteral("\n%1\t%2\t%3\t%4")
                         .arg(row.path, nameOf(application))
                         .arg(packHandle(row.handle))
                         .arg(row.dimmed);
        // Window details enter the signature only for the rows that list them.
        if (row.windows.size() >= 2)
            for (const VEApplicationWindow& window : row.windows)
                signature += QStringLiteral("\t%1 %2 %3").arg(window.identifier).arg(window.focused).arg(window.title);
        row.application = std::move(application);
        rows.push_back(std::move(row));
    }

    // The menu and its window are made once and refilled: a new menu (its
    // style, its X window) at every click kept the user waiting.
    const int iconSide = mUseLargeIcons ? VEIconManager::kLargeSide : VEIconManager::kSmallSide;
    auto* menu = dynamic_cast<SwitcherMenu*>(this->menu());
    const auto* currentStyle = menu ? dynamic_cast<SwitcherMenuStyle*>(menu->style()) : nullptr;
    // The menu is reused only when it is a SwitcherMenu that is not showing and whose style has
    // the same icon side. Otherwise a new menu with a new style replaces it.
    if (menu && !menu->isVisible() && currentStyle && currentStyle->iconSide() == iconSide) {
        if (signature == mMenuSignature)
            return;
        menu->clear();
    } else {
        menu = new SwitcherMenu;
        auto* style = new SwitcherMenuStyle(iconSide);
        // Parented to the menu, so the style is deleted with it.
        style->setParent(menu);
        menu->setStyle(style);
    }
    // The pull-down's title entry: never offered.
    QAction* titleEntry = menu->addAction(QString());
    titleEntry->setVisible(false);

    if (mShowAutoHideOption) {
        QAction* autoHide = menu->addAction(tr("Auto-Hide Others"));
        // Tagged so that toggleAutoHideOthers can find this entry by its data and update its
        // check.
        autoHide->setData(kAutoHideEntryTag);
        autoHide->setCheckable(true);
        autoHide->setChecked(mAutoHide);
        connect(autoHide, &QAction::triggered, this, [this] { toggleAutoHideOthers(); });
        menu->addSeparator();
    }
    if (mShowHideOptions) {
        QAction* hideFront = menu->addAction(tr("Hide %1").arg(nameOf(mSavedAppDict)));
        connect(hideFront, &QAction::triggered, this, [this] { hideFrontApplication(); });
        QAction* hideOthers = menu->addAction(tr("Hide Others"));
        connect(hideOthers, &QAction::triggered, this, [this] { hideOtherApplications(); });
        QAction* showAll = menu->addAction(tr("Show All"));
        connect(showAll, &QAction::triggered, this, [this] { showAllApplications(); });
        menu->addSeparator();
    }
    VEIconManager& icons = VEIconManager::sharedIconManager();
    // Stored before filling, so the next call with the same inputs returns early.
    mMenuSignature = signature;
    for (const Row& row : rows) {
        const VEApplicationDictionary& application = row.application;
        const QString& path = row.path;
        const VEApplicationHandle handle = row.handle;
        const bool dimmed = row.dimmed;
        QAction* entry = menu->addAction(nameOf(application));
        // The front row is found by path; an empty path never matches.
        const bool front = !path.isEmpty() && path == savedPath;
        // The third argument asks for a small icon unless large icons are on; the last dims it
        // along with the name.
        entry->setIcon(QIcon(icons.iconForApplication(path, handle, !mUseLargeIcons, dimmed)));
        entry->setProperty(kDimmedProperty, dimmed);
        entry->setData(path);
        entry->setCheckable(true);
        entry->setChecked(front);
        // The packed handle makes SwitcherMenu draw a mark and not a box, and lets
        // _applicationsDidChange check the row against the running applications.
        entry->setProperty(kApplicationProperty, packHandle(handle));
        connect(entry, &QAction::triggered, this, [this, path] { switchApplication(path); });
        const std::vector<VEApplicationWindow>& windows = row.windows;
        if (windows.size() < 2)
            continue;
        // Its windows beneath it, by title, the focused one checked.
        const QFontMetrics metrics(menu->font());
        for (const VEApplicationWindow& window : windows) {
            const QString title = window.title.isEmpty() ? nameOf(application) : window.title;
            // Indented by an em space, with the title elided in the middle to 360 pixels; the full
            // title goes into the tooltip. A window without a title takes the application's name.
            QAction* windowRow = menu->addAction(QStringLiteral("\u2003") + metrics.elidedText(title, Qt::ElideMiddle, 360));
            // Only the focused one carries a mark.
            windowRow->setCheckable(window.focused);
            windowRow->setChecked(window.focused);
            windowRow->setToolTip(title);
            windowRow->setProperty(kApplicationProperty, packHandle(handle));
            // The window identifier tells window rows apart from application rows.
            windowRow->setProperty(kWindowProperty, window.identifier);
            const quint64 id = window.identifier;
            connect(windowRow, &QAction::triggered, this, [this, handle, id] { switchWindow(handle, id); });
        }
    }
    setMenu(menu);
}

void VEApplicationSwitcherMenuItem::_applicationsDidChange()
{
    // A window may have changed its icon: the strip's follows it.
    if (mShowIcon && mSavedAppDict)
        refreshStripDisplay(mSavedAppDict);
    // Only an open menu is patched in place; a closed one is refilled at the next pointer entry or
    // click, through its signature.
    QMenu* current = menu();
    if (!current || !current->isVisible())
        return;
    VEDesktop& desktop = VEDesktop::sharedDesktop();
    // The packed handles of the applications running now.
    QSet<quint64> running;
    for (const VEApplicationDictionary& application : desktop.launchedApplications())
        running.insert(packHandle(VEDesktop::handleForApplicationDictionary(application)));
    // Window identifiers per application, asked of the desktop once per application during this
    // pass.
    QHash<quint64, QSet<quint64>> windows;
    for (QAction* action : current->actions()) {
        const QVariant application = action->property(kApplicationProperty);
        if (!application.isValid())
            continue;
        const quint64 packed = application.toULongLong();
        bool gone = !running.contains(packed);
        const QVariant window = action->property(kWindowProperty);
        if (!gone && window.isValid()) {
            if (!windows.contains(packed)) {
                QSet<quint64>& ids = windows[packed];
                // Splits the packed value into its high and low 32 bits.
                const VEApplicationHandle handle{uint32_t(packed >> 32), uint32_t(packed & 0xffffffffu)};
                for (const VEApplicationWindow& w : desktop.windowsOfApplicationWithHandle(handle))
                    ids.insert(w.identifier);
            }
            gone = !windows.value(packed).contains(window.toULongLong());
        }
        // A row whose application has quit, or whose window is gone, leaves the open menu; its
        // action is deleted from the event loop, not at once.
        if (gone) {
            current->removeAction(action);
            action->deleteLater();
        }
    }
    // The rows of the applications still running show their icons as they are now.
    VEIconManager& icons = VEIconManager::sharedIconManager();
    for (QAction* action : current->actions()) {
        const QVariant application = action->property(kApplicationProperty);
        // Window rows keep their icons; application rows get theirs again, with their stored path
        // and dimming.
        if (!application.isValid() || action->property(kWindowProperty).isValid())
            continue;
        const quint64 packed = application.toULongLong();
        const VEApplicationHandle handle{uint32_t(packed >> 32), uint32_t(packed & 0xffffffffu)};
        action->setIcon(QIcon(icons.iconForApplication(action->data().toString(), handle, !mUseLargeIcons,
                                                       action->property(kDimmedProperty).toBool())));
    }
}

void VEApplicationSwitcherMenuItem::switchApplication(const QString& path)
{
    // Brings the application at the path to the front; the strip follows through the front-change
    // notification.
    VEDesktop::sharedDesktop().setFrontApplication(path);
}

void VEApplicationSwitcherMenuItem::switchWindow(VEApplicationHandle handle, quint64 window)
{
    VEDesktop::sharedDesktop().setFrontWindow(handle, window);
}

void VEApplicationSwitcherMenuItem::hideFrontApplication()
{
    if (!mSavedAppDict)
        return;
    // Hides the saved front application; nothing happens when none is saved.
    VEDesktop::sharedDesktop().hideApplicationWithHandle(VEDesktop::handleForApplicationDictionary(*mSavedAppDict));
}

void VEApplicationSwitcherMenuItem::hideOtherApplications()
{
    const QString front = pathOf(mSavedAppDict);
    if (front.isEmpty())
        return;
    // Keeps the front application and those on the never-hide list, and hides all others.
    VEDesktop::sharedDesktop().hideAllApplicationsExcept(mNoAutoHideList + QStringList{front});
}

void VEApplicationSwitcherMenuItem::showAllApplications()
{
    VEDesktop::sharedDesktop().showAllApplications();
}

void VEApplicationSwitcherMenuItem::toggleAutoHideOthers()
{
    // Turning the mode on hides the others at once; turning it off shows nothing again.
    mAutoHide = !mAutoHide;
    if (mAutoHide)
        hideOtherApplications();
    if (QMenu* current = menu()) {
        for (QAction* action : current->actions()) {
            if (action->data() == QVariant(kAutoHideEntryTag))
                action->setChecked(mAutoHide);
        }
    }
    // Observers of the notification may delete this item; the guard stops the rest of the method
    // from touching it.
    QPointer<VEApplicationSwitcherMenuItem> self(this);
    VENotificationCenter::defaultCenter().postNotificationName(kVEAutoHideOthersModeDidChangeNotification, this);
    if (!self)
        return;
    // The cover follows the new mode, judged by the front application or, when this program is in
    // front, by the visible one.
    const std::optional<VEApplicationDictionary> front = frontApplication(true);
    applyDesktopCoverRule(isFileManager(pathOf(front)));
}

// ---- Changes from the settings pane -----------------------------------------------------

void VEApplicationSwitcherMenuItem::setShowsIconAndText(bool showIcon, bool showText)
{
    mShowIcon = showIcon;
    mShowText = showText;
    // Redraws with the saved front application.
    refreshStripDisplay(mSavedAppDict);
}

void VEApplicationSwitcherMenuItem::setDesktopCover(bool hideDesktop, const std::optional<QColor>& color)
{
    mHideDesktop = hideDesktop;
    mHideDesktopColor = color;
    applyCoverColor();
    // The desktop view is redrawn, since a picture or colour change does not show by itself.
    mDesktopBlockerWindow->desktopView()->update();
    // The preferences window is in front now: the visible application counts.
    const std::optional<VEApplicationDictionary> front = VEDesktop::sharedDesktop().currentVisibleApplication();
    applyDesktopCoverRule(isFileManager(pathOf(front)));
}

void VEApplicationSwitcherMenuItem::applyCoverColor()
{
    // With no colour, the default colour and the desktop picture; with one, only that colour.
    mDesktopBlockerWindow->setBackgroundColor(mHideDesktopColor.value_or(VEDesktopBlockerWindow::defaultColor()));
    mDesktopBlockerWindow->desktopView()->setDrawsDesktopImage(!mHideDesktopColor);
}

// ---- Following the front application -------------------------------------------------

bool VEApplicationSwitcherMenuItem::shouldHideOthers(const AutoHideInputs& in)
{
    // True only when the mode is on, the front application is not on the no-trigger list, it is
    // not the file manager (unless the file manager may hide others), shift is up and the path is
    // known. Example: mode on, an empty list, the front application not the file manager and shift
    // up give true.
    return in.autoHide && !in.noTriggerList.contains(in.frontPath) &&
           (!in.frontIsFileManager || in.finderShouldHideOthers) && !in.shiftDown && !in.frontPath.isEmpty();
}

bool VEApplicationSwitcherMenuItem::coverShouldBeUp(bool hideDesktop, bool autoHide, bool frontIsFileManager)
{
    // Up only when the cover is enabled, the mode is on and the front application is not the file
    // manager.
    return hideDesktop && autoHide && !frontIsFileManager;
}

std::optional<VEApplicationDictionary> VEApplicationSwitcherMenuItem::frontApplication(bool useVisibleWhenNone) const
{
    VEDesktop& desktop = VEDesktop::sharedDesktop();
    std::optional<VEApplicationDictionary> active = desktop.activeApplication();
    bool thisProgram = false;
    if (active) {
        // This program is recognised by its handle or by a bundle file named "Velmora.app".
        thisProgram = VEDesktop::handleForApplicationDictionary(*active) == kVEThisProgram ||
                      QFileInfo(pathOf(active)).fileName() == QLatin1String("Velmora.app");
    } else {
        // This program's own windows in front read as no active application.
        thisProgram = VEFrontProcessService::isInstalled() &&
                      VEFrontProcessService::shared().frontProcess() == kVEThisProgram;
        // No active application and this program not in front: none, unless the caller asked for
        // the visible one.
        if (!thisProgram && !useVisibleWhenNone)
            return std::nullopt;
        thisProgram = true;
    }
    // When this program is in front, the application the user sees beneath it stands in.
    if (thisProgram)
        return desktop.currentVisibleApplication();
    return active;
}

bool VEApplicationSwitcherMenuItem::isFileManager(const QString& path) const
{
    if (path.isEmpty())
        return false;
    const std::optional<QString> fileManager = VEDesktop::sharedDesktop().fileManagerApplicationPath();
    return fileManager && *fileManager == path;
}

void VEApplicationSwitcherMenuItem::applyDesktopCoverRule(bool frontIsFileManager)
{
    // Nothing to do before the cover window exists.
    if (!mDesktopBlockerWindow)
        return;
    VEDesktopView* view = mDesktopBlockerWindow->desktopView();
    const bool up = coverShouldBeUp(mHideDesktop, mAutoHide, frontIsFileManager);
    // A fade in progress counts as the state it is heading for.
    const bool shown = view->isFading() ? view->fadeDirection() > 0 : mDesktopBlockerWindow->isVisible();
    // Fades only on a change of state, so calling again with the same state does nothing.
    if (!up && shown)
        view->fadeOut();
    else if (up && !shown)
        view->fadeIn();
}

void VEApplicationSwitcherMenuItem::refreshStripDisplay(const std::optional<VEApplicationDictionary>& application)
{
    const QString path = pathOf(application);
    // An icon only with the option on and a known path, small and not dimmed.
    setImage(mShowIcon && !path.isEmpty()
                 ? VEIconManager::sharedIconManager().iconForApplication(
                       path, application ? VEDesktop::handleForApplicationDictionary(*application) : kVENoApplication,
                       true, false)
                 : QPixmap());
    setTitle(mShowText ? nameOf(application) : QString());
}

void VEApplicationSwitcherMenuItem::frontApplicationDidChange()
{
    VEDesktop& desktop = VEDesktop::sharedDesktop();
    const std::optional<VEApplicationDictionary> active = desktop.activeApplication();
    std::optional<VEApplicationDictionary> front = active;
    if (!active) {
        // None in front, unless it is this program's own window.
        if (!(VEFrontProcessService::isInstalled() &&
              VEFrontProcessService::shared().frontProcess() == kVEThisProgram))
            return;
    }
    // The same application again: nothing is redrawn and nothing is hidden a second time.
    if (active && mSavedAppDict && *active == *mSavedAppDict)
        return;
    // Resolves this program to the visible application. With none, or with the saved one
    // unchanged, nothing more happens.
    front = frontApplication(false);
    if (!front || (mSavedAppDict && *front == *mSavedAppDict))
        return;
    const QString path = pathOf(front);
    const bool fileManager = isFileManager(path);

    // The cover and the strip change first; the saved dictionary, which later comparisons and the
    // hide actions read, is updated before the accessible value is announced.
    applyDesktopCoverRule(fileManager);
    refreshStripDisplay(front);
    mSavedAppDict = front;
    _accessibleValueDidChange();

    AutoHideInputs inputs;
    inputs.autoHide = mAutoHide;
    inputs.frontPath = path;
    inputs.noTriggerList = mNoAutoHideOthersList;
    inputs.frontIsFileManager = fileManager;
    inputs.finderShouldHideOthers = mFinderShouldHideOthers;
    inputs.shiftDown = VEInputService::isInstalled() &&
                       (VEInputService::shared().currentKeyModifiers() & kShiftKeyModifier) != 0;
    // Hides every application except the never-hide list and the new front application.
    if (shouldHideOthers(inputs))
        desktop.hideAllApplicationsExcept(mNoAutoHideList + QStringList{path});
}

void VEApplicationSwitcherMenuItem::updateDesktopWindow()
{
    // Refits the cover window to the screens as they are now.
    if (mDesktopBlockerWindow)
        mDesktopBlockerWindow->updateFrame();
}
