// What the preferences window's unit tests share: a started application
// controller with stand-in items on the fake platform, the window's controller
// on it, answered alerts and recorded web pages, and copies of the built
// sample plugins.
#pragma once

#include "platform/fake/VEFakePlatform.h"
#include "preferences/VEGeneralPane.h"
#include "preferences/VEMenuItemsDrop.h"
#include "preferences/VEMenuItemsPane.h"
#include "preferences/VEPreferencesController.h"
#include "services/VEFileTree.h"
#include "services/VEPluginBundles.h"
#include "services/VEUserDefaults.h"
#include "shell/VEAppController.h"
#include "shell/VEItemClasses.h"
#include "shell/VEStatusItem.h"
#include "strip/VEMenuItemRegistry.h"
#include "tests/strip/strip_test_support.h"
#include "tests/support/VEPrivateHome.h"
#include "tests/support/VETestEnvironment.h"
#include "widgets/VEAlert.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace preferences_test {

// Folder the build puts the sample plugin bundles in; pluginCopy copies each bundle out of here as
// "<name>.vlplug".
inline const QString kPlugIns = QStringLiteral(VELMORA_BINARY_DIR "/PlugIns");
inline const QString kBundle = QStringLiteral("/opt/Velmora.app");
inline const QString kTestPlugIns = QStringLiteral(VELMORA_BINARY_DIR "/TestPlugIns");
inline const QStringList kStandIns = {QStringLiteral("VEApplicationSwitcherMenuItem"),
                                      QStringLiteral("VEHideToggleMenuItem"), QStringLiteral("VESearchBarMenuItem"),
                                      QStringLiteral("VEVolumeMenuItem")};

// Status item handed out by the controller's factory: it only holds the view it is given and
// always reports itself on screen, so no real tray is needed.
class FakeBar final : public VEStatusItem {
public:
    void setView(QWidget* view) override { mView = view; }
    QWidget* view() const override { return mView; }
    bool isOnScreen() const override { return true; }

private:
    // Not owned; null until setView is called.
    QWidget* mView = nullptr;
};

// Copies a tree (a built bundle) so that tests may move and delete it.
inline void copyBundle(const QString& from, const QString& to)
{
    // A fatal assertion in this void helper returns only from the helper, not from the calling
    // test; the streamed source path names the bundle that failed to copy.
    ASSERT_TRUE(VEFileTree::copyTree(from, to, VEFileTree::Copy::WithoutSharedWrite)) << from.toStdString();
}

} // namespace preferences_test

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Asking earlier copies to quit looks at processes on this display:
        // none of the developer's running copies may be asked.
        mSavedDisplay = qgetenv("DISPLAY");
        // A display name no running X server uses.
        qputenv("DISPLAY", "velmora-unit-test");
        installFakePlatform();
        VETestEnvironment::resetPreferences();
        registerBuiltInItemClasses();
        for (const QString& name : preferences_test::kStandIns)
            VEMenuItemRegistry::shared().registerClass(name, [name](const VEPlistDictionary*) {
                return std::unique_ptr<VEMenuItem>(std::make_unique<VETestItem>(20, name));
            });
        VEUserDefaults::standardUserDefaults().setIntegerForKey(3, QStringLiteral("FirstRun"));
        mAlerts.clear();
        // Each alert is logged as "title | message" and answered with mAnswer, which a test may
        // change before it triggers the alert.
        VEAlert::setResponder([this](const VEAlert& alert) {
            mAlerts.append(alert.title + QStringLiteral(" | ") + alert.message);
            return mAnswer;
        });
        mController = std::make_unique<VEAppController>();
        mController->setStatusItemFactory([] { return std::make_unique<preferences_test::FakeBar>(); });
        // The relauncher only counts requests and reports success.
        mController->setRelauncher([this] {
            ++mRelaunches;
            return true;
        });
        mController->startVelmora();
        // Built on the started controller, then handed back to it so both refer to each other.
        mPrefs = std::make_unique<VEPreferencesController>(mController.get());
        mController->setPreferencesController(mPrefs.get());
        mPrefs->setURLOpener([this](const QString& url) { mURLs.append(url); });
        general()->loginItem().setBundlePath(preferences_test::kBundle);
    }
    void TearDown() override
    {
        // Cleared first because the responder's lambda captures this fixture.
        VEAlert::setResponder({});
        // The preferences controller holds a pointer to mController, so it is destroyed first.
        mPrefs.reset();
        mController.reset();
        for (const QString& name : preferences_test::kStandIns)
            VEMenuItemRegistry::shared().unregisterClass(name);
        // An empty saved value is treated as unset: DISPLAY is removed rather than set to an empty
        // string.
        if (mSavedDisplay.isEmpty())
            qunsetenv("DISPLAY");
        else
            qputenv("DISPLAY", mSavedDisplay);
    }

    // The window's parts.
    VEMenuItemsPane* items() const { return mPrefs->itemsPane(); }
    VEMenuItemsDrop* drop() const { return mPrefs->itemsDrop(); }
    VEGeneralPane* general() const { return mPrefs->generalPane(); }

    // In the controller's item order, so a name's index is also its row in the items table.
    QStringList classNames() const
    {
        QStringList names;
        for (const VEMenuItem* item : mController->menuItems())
            names.append(item->className());
        return names;
    }
    // Gives -1 when no item has that class.
    int rowOfClass(const QString& name) const { return static_cast<int>(classNames().indexOf(name)); }
    QString pluginCopy(const QString& name, const QString& folder)
    {
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".vlplug");
        preferences_test::copyBundle(preferences_test::kPlugIns + QLatin1Char('/') + name + QStringLiteral(".vlplug"),
                                     path);
        return path;
    }

    // Constructed with the fixture, so the private data home exists before SetUp runs and lasts
    // until after TearDown.
    VEPrivateHome mData{VEPrivateHome::Variable::DataHome};
    QByteArray mSavedDisplay;
    std::unique_ptr<VEAppController> mController;
    std::unique_ptr<VEPreferencesController> mPrefs;
    QStringList mAlerts;
    QStringList mURLs;
    // What the responder returns for every alert.
    VEAlert::Answer mAnswer = VEAlert::kDefault;
    int mRelaunches = 0;
};
