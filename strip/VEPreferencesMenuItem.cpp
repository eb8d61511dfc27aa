/*
 * A fixed-width strip item whose single icon button opens the host's preferences. It registers
 * under kClassName with the item registry. It supplies the name, icon and pane the preferences
 * list shows for it. The pane is built lazily and held through a guarded pointer, so the item can
 * delete it wherever it ends up.
 */
#include "strip/VEPreferencesMenuItem.h"

#include "services/VEBundle.h"
#include "strip/VEMenuItemRegistry.h"
#include "strip/VEStripHost.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

VEPreferencesMenuItem::VEPreferencesMenuItem(const VEPlistDictionary* dictionary) : VEMenuItem(dictionary)
{
    mPrefsButton = new QToolButton(this);
    mPrefsButton->setAutoRaise(true);
    // Clicking the button never takes keyboard focus.
    mPrefsButton->setFocusPolicy(Qt::NoFocus);
    mPrefsButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const QPixmap image = VEBundle::imageNamed(QStringLiteral("Lightswitch"));
    mPrefsButton->setIcon(QIcon(image));
    // The icon is shown at the image's device-independent size, so a high-DPI pixmap is not drawn
    // enlarged.
    mPrefsButton->setIconSize(image.deviceIndependentSize().toSize());
    mPrefsButton->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
    mPrefsButton->setToolTip(tr("Velmora Preferences"));
    mPrefsButton->setAccessibleName(tr("Velmora Preferences"));
    // The button covers the whole item, kWidth by the item height, so any click on the item
    // reaches it.
    mPrefsButton->setGeometry(0, 0, static_cast<int>(kWidth), static_cast<int>(kItemHeight));
    connect(mPrefsButton, &QToolButton::clicked, this, [this] { doAction(); });
    setFrame(VERect(0, 0, kWidth, kItemHeight));
}

// mPrefsView is a QPointer, so a pane already destroyed elsewhere reads null and the delete does
// nothing.
VEPreferencesMenuItem::~VEPreferencesMenuItem()
{
    // The settings pane is the item's, wherever it is shown now.
    delete mPrefsView.data();
}

void VEPreferencesMenuItem::registerClass()
{
    VEMenuItemRegistry::shared().registerItemClass<VEPreferencesMenuItem>(kClassName);
}

void VEPreferencesMenuItem::doAction()
{
    // The preferences window takes the keyboard itself when it shows.
    if (VEStripHost* controller = VEStripHost::current())
        controller->showPreferenes();
}

void VEPreferencesMenuItem::drawRect(const VERect& rect)
{
    Q_UNUSED(rect);
}

void VEPreferencesMenuItem::_updateLength()
{
}

QWidget* VEPreferencesMenuItem::preferencesView()
{
    // The pane is built on first request and reused afterwards. It has no parent until a caller
    // places it.
    if (!mPrefsView) {
        auto* view = new QWidget;
        auto* layout = new QVBoxLayout(view);
        auto* text = new QLabel(tr(
            "The preferences button opens this window from the strip.\n\n"
            "You can also open it by starting Velmora again while it runs."));
        text->setWordWrap(true);
        layout->addWidget(text);
        layout->addStretch(1);
        mPrefsView = view;
    }
    return mPrefsView.data();
}

QString VEPreferencesMenuItem::preferencesName()
{
    return tr("Preferences Button");
}

QString VEPreferencesMenuItem::accessibleItemName()
{
    return tr("Velmora Preferences");
}

QPixmap VEPreferencesMenuItem::preferencesIcon()
{
    return VEBundle::imageNamed(QStringLiteral("LightswitchPrefs"));
}
