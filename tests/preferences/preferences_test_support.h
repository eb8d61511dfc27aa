#pragma once
// The preferences window's unit tests share this fixture: the controller with
// its strip on a stand-in bar, a private data home, alerts and opened URLs
// recorded, stand-ins for the items of other folders.
#include "platform/fake/VEFakePlatform.h"
#include "platform/fake/VEFakeSoundPlayer.h"
#include "menus/VEActionMenuItem.h"
#include "menus/VEListMenuItem.h"
#include "preferences/VEAlert.h"
#include "preferences/VELoginItems.h"
#include "preferences/VEPluginBundles.h"
#include "preferences/VEPreferencesController.h"
#include "services/VEUserDefaults.h"
#include "shell/VEAppController.h"
#include "shell/VEItemClasses.h"
#include "shell/VEPluginInterface.h"
#include "shell/VEPluginMenuItem.h"
#include "shell/VEPreferencesMenuItem.h"
#include "shell/VERelaunch.h"
#include "shell/VEWelcomePanel.h"
#include "shell/VEStatusItem.h"
#include "strip/VEMenuItemRegistry.h"
#include "strip/VEMenuView.h"
#include "tests/strip/strip_test_support.h"
#include "tests/support/VEPrivateHome.h"
#include "tests/support/VETestEnvironment.h"
#include "tests/support/VEXSession.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QMainWindow>
#include <QScreen>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace prefstest {

inline const QString kPlugIns = QStringLiteral(VELMORA_BINARY_DIR "/PlugIns");
inline const QString kBundle = QStringLiteral("/opt/Velmora.app");
inline const QString kTestPlugIns = QStringLiteral(VELMORA_BINARY_DIR "/TestPlugIns");
inline const QStringList kStandIns = {QStringLiteral("VEApplicationSwitcherMenuItem"),
                                      QStringLiteral("VEHideToggleMenuItem"), QStringLiteral("VESearchBarMenuItem"),
                                      QStringLiteral("VEVolumeMenuItem")};

class FakeBar final : public VEStatusItem {
public:
    void setView(QWidget* view) override { mView = view; }
    QWidget* view() const override { return mView; }
    bool isOnScreen() const override { return true; }

private:
    QWidget* mView = nullptr;
};

// Copies a tree (a built bundle) so that tests may move and delete it.
inline void copyBundle(const QString& from, const QString& to)
{
    ASSERT_TRUE(VEPluginBundles::copyTree(from, to)) << from.toStdString();
}

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Asking earlier copies to quit looks at processes on this display:
        // none of the developer's running copies may be asked.
        mData.setVariable("DISPLAY", "velmora-unit-test");
        installFakePlatform();
        VETestEnvironment::resetPreferences();
        registerBuiltInItemClasses();
        for (const QString& name : kStandIns)
            VEMenuItemRegistry::shared().registerClass(name, [name](const VEPlistDictionary*) {
                return std::unique_ptr<VEMenuItem>(std::make_unique<VETestItem>(20, name));
            });
        VEUserDefaults::standardUserDefaults().setIntegerForKey(3, QStringLiteral("FirstRun"));
        mAlerts.clear();
        VEAlert::setResponder([this](const VEAlert& alert) {
            mAlerts.append(alert.title + QStringLiteral(" | ") + alert.message);
            return mAnswer;
        });
        mController = std::make_unique<VEAppController>();
        mController->setStatusItemFactory([] { return std::make_unique<FakeBar>(); });
        mController->setRelauncher([this] {
            ++mRelaunches;
            return true;
        });
        mController->startVelmora();
        mPrefs = std::make_unique<VEPreferencesController>(mController.get());
        mController->setPreferencesController(mPrefs.get());
        mPrefs->setURLOpener([this](const QString& url) { mURLs.append(url); });
        mPrefs->setBundlePath(kBundle);
    }
    void TearDown() override
    {
        VEAlert::setResponder({});
        mPrefs.reset();
        mController.reset();
        for (const QString& name : kStandIns)
            VEMenuItemRegistry::shared().unregisterClass(name);
    }

    QStringList classNames() const
    {
        QStringList names;
        for (const VEMenuItem* item : mController->menuItems())
            names.append(item->className());
        return names;
    }
    int rowOfClass(const QString& name) const { return static_cast<int>(classNames().indexOf(name)); }
    QString pluginCopy(const QString& name, const QString& folder)
    {
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".vlplug");
        copyBundle(kPlugIns + QLatin1Char('/') + name + QStringLiteral(".vlplug"), path);
        return path;
    }

    // A private data home; tests that need more of the home use() it.
    VEPrivateHome mData{VEPrivateHome::Variable::DataHome};
    std::unique_ptr<VEAppController> mController;
    std::unique_ptr<VEPreferencesController> mPrefs;
    QStringList mAlerts;
    QStringList mURLs;
    VEAlert::Answer mAnswer = VEAlert::kDefault;
    int mRelaunches = 0;
};

} // namespace prefstest
