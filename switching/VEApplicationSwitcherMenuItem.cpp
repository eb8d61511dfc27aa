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
#include <QScreen>
#include <algorithm>

namespace {

constexpr uint32_t kShiftKeyModifier = 0x0200;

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

VEPlistArray pathArray(const QStringList& list)
{
    VEPlistArray array;
    array.reserve(static_cast<size_t>(list.size()));
    for (const QString& path : list)
        array.emplace_back(path);
    return array;
}

QString pathOf(const std::optional<VEApplicationDictionary>& application)
{
    if (!application)
        return {};
    const auto it = application->find(kVEApplicationPathKey);
    return it == application->end() ? QString() : it->second.toString();
}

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
    readDictionary(dictionary);

    VENotificationCenter::defaultCenter().addObserver(this, kVelmoraFrontApplicationDidChangeNotification, nullptr,
                                                      [this](const VENotification&) { frontApplicationDidChange(); });
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        auto watchScreen = [this](QScreen* screen) {
            connect(screen, &QScreen::geometryChanged, this, &VEApplicationSwitcherMenuItem::updateDesktopWindow);
        };
        for (QScreen* screen : QGuiApplication::screens())
            watchScreen(screen);
        connect(application, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* screen) {
            watchScreen(screen);
            updateDesktopWindow();
        });
        connect(application, &QGuiApplication::screenRemoved, this, [this] { updateDesktopWindow(); });
        connect(application, &QGuiApplication::primaryScreenChanged, this,
                &VEApplicationSwitcherMenuItem::updateDesktopWindow);
    }

    mDesktopBlockerWindow = std::make_unique<VEDesktopBlockerWindow>();
    applyCoverColor();

    // Never the base item's placeholder title: the front application or nothing.
    setTitle(QString());
    frontApplicationDidChange();
    if (!mSavedAppDict) {
        // Nothing in front yet (a desktop just logged in to): the strip shows the
        // application the user sees, and the first real change takes over.
        refreshStripDisplay(VEDesktop::sharedDesktop().currentVisibleApplication());
    }
}

VEApplicationSwitcherMenuItem::~VEApplicationSwitcherMenuItem()
{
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
    mNoAutoHideList.clear();
    mNoAutoHideOthersList.clear();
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
    if (const auto it = d.find(kHideDesktopColorKey); it != d.end() && it->second.isData())
        mHideDesktopColor = VEColorArchive::unarchiveColor(it->second.toData());
}

VEPlistDictionary VEApplicationSwitcherMenuItem::saveDictionary() const
{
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
    VEApplicationSwitcherPrefsPane* pane = prefsPane();
    pane->refresh();
    return pane;
}

VEApplicationSwitcherPrefsPane* VEApplicationSwitcherMenuItem::prefsPane()
{
    if (!mPrefsPane)
        mPrefsPane = new VEApplicationSwitcherPrefsPane(this);
    return mPrefsPane;
}

QString VEApplicationSwitcherMenuItem::preferencesName()
{
    return QStringLiteral("Application Switcher");
}

QPixmap VEApplicationSwitcherMenuItem::preferencesIcon()
{
    return {};
}

// ---- The menu -----------------------------------------------------------------------

void VEApplicationSwitcherMenuItem::mouseDown(QMouseEvent* event)
{
    updateApplicationList();
    VEMenuItem::mouseDown(event);
}

void VEApplicationSwitcherMenuItem::updateApplicationList()
{
    VEDesktop& desktop = VEDesktop::sharedDesktop();
    std::vector<VEApplicationDictionary> applications = desktop.launchedApplications();
    const QString savedPath = pathOf(mSavedAppDict);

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

    auto* menu = new QMenu;
    // The pull-down's title entry: never offered.
    QAction* titleEntry = menu->addAction(QString());
    titleEntry->setVisible(false);

    if (mShowAutoHideOption) {
        QAction* autoHide = menu->addAction(QStringLiteral("Auto-Hide Others"));
        autoHide->setData(kAutoHideEntryTag);
        autoHide->setCheckable(true);
        autoHide->setChecked(mAutoHide);
        connect(autoHide, &QAction::triggered, this, [this] { toggleAutoHideOthers(); });
        menu->addSeparator();
    }
    if (mShowHideOptions) {
        QAction* hideFront = menu->addAction(QStringLiteral("Hide %1").arg(nameOf(mSavedAppDict)));
        connect(hideFront, &QAction::triggered, this, [this] { hideFrontApplication(); });
        QAction* hideOthers = menu->addAction(QStringLiteral("Hide Others"));
        connect(hideOthers, &QAction::triggered, this, [this] { hideOtherApplications(); });
        QAction* showAll = menu->addAction(QStringLiteral("Show All"));
        connect(showAll, &QAction::triggered, this, [this] { showAllApplications(); });
        menu->addSeparator();
    }
    VEIconManager& icons = VEIconManager::sharedIconManager();
    for (const VEApplicationDictionary& application : applications) {
        const QString path = pathOf(application);
        const bool dimmed =
            mDimHiddenApps && !desktop.isVisibleApplicationWithHandle(VEDesktop::handleForApplicationDictionary(application));
        QAction* entry = menu->addAction(nameOf(application));
        const bool front = !path.isEmpty() && path == savedPath;
        QPixmap icon = icons.iconForFileSmallDimmed(path, !mUseLargeIcons, dimmed);
        // Menu styles draw an entry's icon in place of its check mark: the
        // front application's icon carries the mark itself.
        entry->setIcon(QIcon(front ? _checkMarkedIcon(icon) : icon));
        entry->setData(path);
        entry->setCheckable(true);
        entry->setChecked(front);
        connect(entry, &QAction::triggered, this, [this, path] { switchApplication(path); });
    }
    if (mUseLargeIcons)
        menu->setStyleSheet(QStringLiteral("QMenu { icon-size: %1px; }").arg(VEIconManager::kLargeSide));
    setMenu(menu);
}

QPixmap VEApplicationSwitcherMenuItem::_checkMarkedIcon(const QPixmap& icon)
{
    const QSizeF size = icon.isNull() ? QSizeF(VEIconManager::kSmallSide, VEIconManager::kSmallSide)
                                      : icon.deviceIndependentSize();
    const qreal ratio = icon.isNull() ? 1.0 : icon.devicePixelRatio();
    QPixmap marked((size * ratio).toSize());
    marked.setDevicePixelRatio(ratio);
    marked.fill(Qt::transparent);
    QPainter painter(&marked);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!icon.isNull())
        painter.drawPixmap(QPointF(0, 0), icon);
    // A white-rimmed dark check in the lower right quarter.
    const qreal s = size.width();
    QPainterPath check;
    check.moveTo(s * 0.50, s * 0.74);
    check.lineTo(s * 0.66, s * 0.92);
    check.lineTo(s * 0.97, s * 0.52);
    painter.setPen(QPen(Qt::white, s * 0.22, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(check);
    painter.setPen(QPen(QColor(20, 20, 20), s * 0.11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(check);
    return marked;
}

void VEApplicationSwitcherMenuItem::switchApplication(const QString& path)
{
    VEDesktop::sharedDesktop().setFrontApplication(path);
}

void VEApplicationSwitcherMenuItem::hideFrontApplication()
{
    if (!mSavedAppDict)
        return;
    VEDesktop::sharedDesktop().hideApplicationWithHandle(VEDesktop::handleForApplicationDictionary(*mSavedAppDict));
}

void VEApplicationSwitcherMenuItem::hideOtherApplications()
{
    const QString front = pathOf(mSavedAppDict);
    if (front.isEmpty())
        return;
    VEDesktop::sharedDesktop().hideAllApplicationsExcept(mNoAutoHideList + QStringList{front});
}

void VEApplicationSwitcherMenuItem::showAllApplications()
{
    VEDesktop::sharedDesktop().showAllApplications();
}

void VEApplicationSwitcherMenuItem::toggleAutoHideOthers()
{
    mAutoHide = !mAutoHide;
    if (mAutoHide)
        hideOtherApplications();
    if (QMenu* current = menu()) {
        for (QAction* action : current->actions()) {
            if (action->data() == QVariant(kAutoHideEntryTag))
                action->setChecked(mAutoHide);
        }
    }
    QPointer<VEApplicationSwitcherMenuItem> self(this);
    VENotificationCenter::defaultCenter().postNotificationName(kVEAutoHideOthersModeDidChangeNotification, this);
    if (!self)
        return;
    const std::optional<VEApplicationDictionary> front = frontApplication(true);
    applyDesktopCoverRule(isFileManager(pathOf(front)));
}

// ---- Changes from the settings pane -----------------------------------------------------

void VEApplicationSwitcherMenuItem::setShowsIconAndText(bool showIcon, bool showText)
{
    mShowIcon = showIcon;
    mShowText = showText;
    refreshStripDisplay(mSavedAppDict);
}

void VEApplicationSwitcherMenuItem::setDesktopCover(bool hideDesktop, const std::optional<QColor>& color)
{
    mHideDesktop = hideDesktop;
    mHideDesktopColor = color;
    applyCoverColor();
    mDesktopBlockerWindow->desktopView()->update();
    // The preferences window is in front now: the visible application counts.
    const std::optional<VEApplicationDictionary> front = VEDesktop::sharedDesktop().currentVisibleApplication();
    applyDesktopCoverRule(isFileManager(pathOf(front)));
}

void VEApplicationSwitcherMenuItem::applyCoverColor()
{
    mDesktopBlockerWindow->setBackgroundColor(mHideDesktopColor.value_or(VEDesktopBlockerWindow::defaultColor()));
    mDesktopBlockerWindow->desktopView()->setDrawsDesktopImage(!mHideDesktopColor);
}

// ---- Following the front application -------------------------------------------------

bool VEApplicationSwitcherMenuItem::shouldHideOthers(const AutoHideInputs& in)
{
    return in.autoHide && !in.noTriggerList.contains(in.frontPath) &&
           (!in.frontIsFileManager || in.finderShouldHideOthers) && !in.shiftDown && !in.frontPath.isEmpty();
}

bool VEApplicationSwitcherMenuItem::coverShouldBeUp(bool hideDesktop, bool autoHide, bool frontIsFileManager)
{
    return hideDesktop && autoHide && !frontIsFileManager;
}

std::optional<VEApplicationDictionary> VEApplicationSwitcherMenuItem::frontApplication(bool useVisibleWhenNone) const
{
    VEDesktop& desktop = VEDesktop::sharedDesktop();
    std::optional<VEApplicationDictionary> active = desktop.activeApplication();
    bool thisProgram = false;
    if (active) {
        thisProgram = VEDesktop::handleForApplicationDictionary(*active) == kVEThisProgram ||
                      QFileInfo(pathOf(active)).fileName() == QLatin1String("Velmora.app");
    } else {
        // This program's own windows in front read as no active application.
        thisProgram = VEFrontProcessService::isInstalled() &&
                      VEFrontProcessService::shared().frontProcess() == kVEThisProgram;
        if (!thisProgram && !useVisibleWhenNone)
            return std::nullopt;
        thisProgram = true;
    }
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
    if (!mDesktopBlockerWindow)
        return;
    VEDesktopView* view = mDesktopBlockerWindow->desktopView();
    const bool up = coverShouldBeUp(mHideDesktop, mAutoHide, frontIsFileManager);
    // A fade in progress counts as the state it is heading for.
    const bool shown = view->isFading() ? view->fadeDirection() > 0 : mDesktopBlockerWindow->isVisible();
    if (!up && shown)
        view->fadeOut();
    else if (up && !shown)
        view->fadeIn();
}

void VEApplicationSwitcherMenuItem::refreshStripDisplay(const std::optional<VEApplicationDictionary>& application)
{
    const QString path = pathOf(application);
    setImage(mShowIcon && !path.isEmpty() ? VEIconManager::sharedIconManager().iconForFileSmall(path, true) : QPixmap());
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
    if (active && mSavedAppDict && *active == *mSavedAppDict)
        return;
    front = frontApplication(false);
    if (!front || (mSavedAppDict && *front == *mSavedAppDict))
        return;
    const QString path = pathOf(front);
    const bool fileManager = isFileManager(path);

    applyDesktopCoverRule(fileManager);
    refreshStripDisplay(front);
    mSavedAppDict = front;

    AutoHideInputs inputs;
    inputs.autoHide = mAutoHide;
    inputs.frontPath = path;
    inputs.noTriggerList = mNoAutoHideOthersList;
    inputs.frontIsFileManager = fileManager;
    inputs.finderShouldHideOthers = mFinderShouldHideOthers;
    inputs.shiftDown = VEInputService::isInstalled() &&
                       (VEInputService::shared().currentKeyModifiers() & kShiftKeyModifier) != 0;
    if (shouldHideOthers(inputs))
        desktop.hideAllApplicationsExcept(mNoAutoHideList + QStringList{path});
}

void VEApplicationSwitcherMenuItem::updateDesktopWindow()
{
    if (mDesktopBlockerWindow)
        mDesktopBlockerWindow->updateFrame();
}
