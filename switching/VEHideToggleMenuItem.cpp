/*
 * Implements a strip button that toggles an application switcher's auto-hide-others mode and
 * mirrors that mode. The switcher is found through a lookup shared by every toggle and cached in a
 * QPointer. The button's checked state is read back from the switcher after each click, half a
 * second after construction, and on every mode-change notification. The hot key comes from the
 * item's dictionary, is registered with the hot key manager and is saved back. The settings view
 * is built on first request and borrows the switcher's desktop cover options into its group box,
 * unparenting them before the view is deleted.
 */
#include "switching/VEHideToggleMenuItem.h"

#include "platform/VEToolkit.h"
#include "services/VEBundle.h"
#include "services/VENotificationCenter.h"
#include "strip/VEMenuItemRegistry.h"
#include "strip/VEStripHost.h"
#include "switching/VEApplicationSwitcherMenuItem.h"
#include "switching/VEApplicationSwitcherPrefsPane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QIcon>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QString kHotKeyCodeKey = QStringLiteral("HotKeyCode");
constexpr int kFirstSyncDelayMs = 500;

// One remembered switcher is shared by every toggle. The QPointer turns null when that switcher is
// destroyed, so the next lookup searches again.
QPointer<VEApplicationSwitcherMenuItem>& rememberedSwitcher()
{
    static QPointer<VEApplicationSwitcherMenuItem> switcher;
    return switcher;
}

// Matches by the class name an item reports, so only items reporting exactly that name count.
bool isSwitcher(const QObject* object)
{
    const auto* item = qobject_cast<const VEMenuItem*>(object);
    return item && item->className() == QLatin1String("VEApplicationSwitcherMenuItem");
}

} // namespace

VEHideToggleMenuItem::VEHideToggleMenuItem(const VEPlistDictionary* dictionary)
    : VEMenuItem(dictionary)
{
    mPrefsButton = new QToolButton(this);
    mPrefsButton->setCheckable(true);
    mPrefsButton->setAutoRaise(true);
    mPrefsButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    mPrefsButton->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
    // The Off and On pixmaps make the checked state show whether the mode is on.
    QIcon icon;
    icon.addPixmap(VEBundle::imageNamed(QStringLiteral("HideToggle")), QIcon::Normal, QIcon::Off);
    icon.addPixmap(VEBundle::imageNamed(QStringLiteral("HideToggleH")), QIcon::Normal, QIcon::On);
    mPrefsButton->setIcon(icon);
    mPrefsButton->setAccessibleName(tr("Auto-Hide Button"));
    mPrefsButton->setIconSize(QSize(int(kWidth), int(kItemHeight)));
    mPrefsButton->setGeometry(0, 0, int(kWidth), int(kItemHeight));
    // If no switcher is found, the click changes nothing and the sync leaves the button unchecked.
    connect(mPrefsButton, &QToolButton::clicked, this, [this] {
        doAction();
        // The button shows the mode, not its own click.
        _syncAutoHideSetting();
    });
    // Only the width and height change; the position stays.
    setFrame(VERect(frame().x(), frame().y(), kWidth, kItemHeight));

    // The first reading waits half a second instead of happening here. After that, the
    // notification observer below keeps the button current.
    QTimer::singleShot(kFirstSyncDelayMs, this, &VEHideToggleMenuItem::_syncAutoHideSetting);

    if (dictionary) {
        const auto it = dictionary->find(kHotKeyCodeKey);
        if (it != dictionary->end() && it->second.isNumber()) {
            // The range is checked on the real value before converting, so a stored 5e9 is never
            // narrowed into some other key code.
            const double stored = it->second.toReal();
            if (stored >= INT32_MIN && stored <= INT32_MAX) {
                mHotKey = int32_t(it->second.toInteger());
            } else {
                // No key has that code: no hot key, and the stored value stays.
                mUnusableHotKey = it->second;
                mHotKey = kNoHotKey;
            }
        }
    }
    // A stored 0 means the default key, 98. A missing or non-numeric entry also leaves the default
    // in place.
    if (mHotKey == 0)
        mHotKey = kDefaultHotKey;
    // Nothing is registered for kNoHotKey, so None, or an unusable stored value, gives no hot key.
    if (mHotKey != kNoHotKey)
        VEHotKeyManager::sharedHotKeyManager().addObserverForKeyCode(this, mHotKey);

    VENotificationCenter::defaultCenter().addObserver(this, kVEAutoHideOthersModeDidChangeNotification, nullptr,
                                                      [this](const VENotification&) { _syncAutoHideSetting(); });
}

VEHideToggleMenuItem::~VEHideToggleMenuItem()
{
    // Both registrations are dropped first, so neither the hot key nor the mode notification can
    // call into an item being destroyed.
    VEHotKeyManager::sharedHotKeyManager().removeObserver(this);
    VENotificationCenter::defaultCenter().removeObserver(this);
    // The desktop cover options in the pane are the switcher's, lent while this
    // pane shows them: they stay with their owner, whose pane takes them back
    // when it is next shown.
    if (mPrefsView && mPrefsBox)
        for (QWidget* lent : mPrefsBox->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            lent->setParent(nullptr);
    // The view is created without a parent, so the item deletes it itself. The QPointer is null if
    // the view is already gone, making this a no-op.
    delete mPrefsView.data();
}

void VEHideToggleMenuItem::registerClass()
{
    VEMenuItemRegistry::shared().registerItemClass<VEHideToggleMenuItem>(QStringLiteral("VEHideToggleMenuItem"));
}

QString VEHideToggleMenuItem::className() const
{
    return QStringLiteral("VEHideToggleMenuItem");
}

VEPlistDictionary VEHideToggleMenuItem::saveDictionary() const
{
    VEPlistDictionary d = VEMenuItem::saveDictionary();
    // An unusable stored value takes priority and is written back exactly as it was read; choosing
    // a key in the pane clears it.
    if (mUnusableHotKey)
        d[kHotKeyCodeKey] = *mUnusableHotKey;
    else
        d[kHotKeyCodeKey] = mHotKey;
    return d;
}

void VEHideToggleMenuItem::drawRect(const VERect&)
{
}

void VEHideToggleMenuItem::_updateLength()
{
}

VEApplicationSwitcherMenuItem* VEHideToggleMenuItem::_appSwitcherItem(const QWidget* near)
{
    // Lookup order: the remembered switcher, then the first switcher among the controller's items,
    // then the first among the siblings of near.
    QPointer<VEApplicationSwitcherMenuItem>& remembered = rememberedSwitcher();
    if (remembered)
        return remembered;
    if (VEStripHost* controller = VEStripHost::current()) {
        for (VEMenuItem* item : controller->menuItems()) {
            if (isSwitcher(item)) {
                remembered = static_cast<VEApplicationSwitcherMenuItem*>(item);
                return remembered;
            }
        }
        // With a controller present, the siblings are never searched. A failed search remembers
        // nothing, so every later call searches again.
        return nullptr;
    }
    // Without a controller (a host showing items on their own): the strip the
    // toggle sits in.
    if (near && near->parentWidget()) {
        for (QObject* child : near->parentWidget()->children()) {
            if (isSwitcher(child)) {
                remembered = static_cast<VEApplicationSwitcherMenuItem*>(child);
                return remembered;
            }
        }
    }
    return nullptr;
}

void VEHideToggleMenuItem::_forgetAppSwitcherItem()
{
    rememberedSwitcher() = nullptr;
}

void VEHideToggleMenuItem::doAction()
{
    // Without a switcher the action does nothing.
    if (VEApplicationSwitcherMenuItem* switcher = _appSwitcherItem(this))
        switcher->toggleAutoHideOthers();
}

void VEHideToggleMenuItem::hotKeyDown(int32_t)
{
    // The hot key is ignored while the item is disabled.
    if (isEnabled())
        doAction();
}

void VEHideToggleMenuItem::_syncAutoHideSetting()
{
    VEApplicationSwitcherMenuItem* switcher = _appSwitcherItem(this);
    // Unchecked when no switcher is found.
    mPrefsButton->setChecked(switcher && switcher->autoHidesOthers());
}

QString VEHideToggleMenuItem::preferencesName()
{
    return tr("Auto-Hide Button");
}

QPixmap VEHideToggleMenuItem::preferencesIcon()
{
    return VEBundle::imageNamed(QStringLiteral("HideToggle"));
}

// kNoHotKey comes first, so None is the pop-up's first entry and matches an item with no hot key.
QList<QPair<int32_t, QString>> VEHideToggleMenuItem::hotKeyChoices()
{
    // Virtual key codes of the function keys.
    return {{kNoHotKey, tr("None")}, {122, QStringLiteral("F1")}, {120, QStringLiteral("F2")},
            {99, QStringLiteral("F3")},          {118, QStringLiteral("F4")}, {96, QStringLiteral("F5")},
            {97, QStringLiteral("F6")},          {98, QStringLiteral("F7")},  {100, QStringLiteral("F8")},
            {101, QStringLiteral("F9")},         {109, QStringLiteral("F10")}, {103, QStringLiteral("F11")},
            {111, QStringLiteral("F12")}};
}

void VEHideToggleMenuItem::buildPreferencesView()
{
    // The view has no parent; the destructor deletes it.
    auto* view = new QWidget;
    mPrefsView = view;
    auto* layout = new QVBoxLayout(view);
    auto* form = new QFormLayout;
    mHotKeyPopUp = new QComboBox(view);
    // Under toolkits whose whole version number is at most 663.6, each real key is titled with a
    // cmd- prefix, for example cmd-F7; None keeps its plain title because its code is not above
    // zero.
    const bool older = VEToolkit::isInstalled() && std::floor(VEToolkit::shared().versionNumber()) <= 663.6;
    // Each entry's data is its key code, which findData and prefsChangeHotKey read back.
    for (const auto& [code, title] : hotKeyChoices())
        mHotKeyPopUp->addItem(older && code > 0 ? QStringLiteral("cmd-") + title : title, code);
    form->addRow(tr("Hot key:"), mHotKeyPopUp);
    layout->addLayout(form);
    mFileManagerHideOthersCheckBox =
        new QCheckBox(tr("Bringing the file manager to the front hides the others"), view);
    layout->addWidget(mFileManagerHideOthersCheckBox);
    // The group box is left empty here. preferencesView puts the switcher's cover options into it
    // each time the pane is shown.
    mPrefsBox = new QGroupBox(tr("Desktop"), view);
    auto* boxLayout = new QVBoxLayout(mPrefsBox);
    boxLayout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(mPrefsBox);
    layout->addStretch();
    // clicked and activated fire only on user action, so preferencesView setting the controls
    // triggers no change.
    connect(mFileManagerHideOthersCheckBox, &QCheckBox::clicked, this, [this] { prefsChangeSettings(); });
    connect(mHotKeyPopUp, &QComboBox::activated, this, [this] { prefsChangeHotKey(); });
}

QWidget* VEHideToggleMenuItem::preferencesView()
{
    VEApplicationSwitcherMenuItem* switcher = _appSwitcherItem(this);
    // Asked for on every call, before any building, so the switcher's pane fills the options from
    // its item each time.
    QWidget* hideOptions = switcher ? switcher->prefsPane()->hideOptionsView() : nullptr;
    if (!mPrefsView) {
        buildPreferencesView();
        // The check box is filled only when the view is first built; after that it keeps what the
        // user set.
        mFileManagerHideOthersCheckBox->setChecked(switcher && switcher->finderShouldHideOthers());
    }
    // Without a switcher the setting could not be stored, so the box is disabled.
    mFileManagerHideOthersCheckBox->setEnabled(switcher != nullptr);
    if (hideOptions) {
        // Adding the options to this layout reparents them into this pane, taking them out of the
        // switcher's pane until its refresh takes them back.
        mPrefsBox->layout()->addWidget(hideOptions);
        hideOptions->show();
    }
    // A key code missing from the choices leaves the pop-up's current selection as it was.
    const int index = mHotKeyPopUp->findData(mHotKey);
    if (index >= 0)
        mHotKeyPopUp->setCurrentIndex(index);
    return mPrefsView;
}

void VEHideToggleMenuItem::prefsChangeSettings()
{
    // Without a switcher the check box's new state is not stored.
    if (VEApplicationSwitcherMenuItem* switcher = _appSwitcherItem(this))
        switcher->setFinderShouldHideOthers(mFileManagerHideOthersCheckBox->isChecked());
}

void VEHideToggleMenuItem::prefsChangeHotKey()
{
    mHotKey = mHotKeyPopUp->currentData().toInt();
    // The user's choice replaces any unusable stored value, so the chosen key is what gets saved.
    mUnusableHotKey.reset();
    // The old registration is removed first, so choosing None leaves no key registered for this
    // item.
    VEHotKeyManager::sharedHotKeyManager().removeObserver(this);
    if (mHotKey != kNoHotKey)
        VEHotKeyManager::sharedHotKeyManager().addObserverForKeyCode(this, mHotKey);
}
