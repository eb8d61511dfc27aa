// Plugins on the fake platform: installing bundles from the add panel, a drop
// or the program's open request (and relaunching when a loaded one is
// replaced), the installing service on its own, deleting bundles only inside
// the plugin folder, and the plugin items themselves.
#include "plugins/VEPluginInterface.h"
#include "plugins/VEPluginMenuItem.h"
#include "services/VEPluginInstaller.h"
#include "tests/preferences/preferences_test_support.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>

#include <sys/stat.h>
#include <unistd.h>

using namespace preferences_test;

TEST_F(PreferencesTest, PluginInstallation)
{
    mPrefs->showPrefs();
    // Not a plugin bundle.
    items()->addPluginWithPath(mData.path() + QStringLiteral("/missing.vlplug"));
    items()->addPluginWithPath(kPlugIns);
    ASSERT_EQ(mAlerts.size(), 2);
    EXPECT_EQ(mAlerts.front(), QStringLiteral(" | Could not find a valid Velmora plugin."));
    mAlerts.clear();

    // From elsewhere: moved into the plugin folder and inserted at the row.
    const QString source = pluginCopy(QStringLiteral("SystemLoad"), mData.path() + QStringLiteral("/Downloads"));
    const QString installed = VEPluginBundles::pluginFolder() + QStringLiteral("/SystemLoad.vlplug");
    items()->insertPluginWithPath(source, 2);
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_TRUE(QFileInfo::exists(installed + QStringLiteral("/SystemLoad.so")));
    ASSERT_EQ(mController->menuItems()[2]->className(), QStringLiteral("VEPluginMenuItem"));
    auto* item = qobject_cast<VEPluginMenuItem*>(mController->menuItems()[2]);
    EXPECT_EQ(item->pluginPath(), installed);
    EXPECT_EQ(item->preferencesName(), QStringLiteral("System Load"));
    EXPECT_EQ(items()->selectedRow(), 2);
    EXPECT_EQ(mRelaunches, 0);

    // The same bundle name again while its item is in the strip: the new copy
    // replaces the old one on disk and the program relaunches, no second item.
    const qsizetype count = mController->menuItems().size();
    const QString newer = pluginCopy(QStringLiteral("SystemLoad"), mData.path() + QStringLiteral("/Newer"));
    QFile marker(newer + QStringLiteral("/Newer.txt"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    items()->addPluginWithPath(newer);
    EXPECT_EQ(mRelaunches, 1);
    ASSERT_EQ(mAlerts.size(), 1);
    EXPECT_EQ(mAlerts.front(), QStringLiteral("System Load Updated | Velmora will now relaunch."));
    EXPECT_TRUE(QFileInfo::exists(installed + QStringLiteral("/Newer.txt")));
    EXPECT_EQ(mController->menuItems().size(), count);

    // A plugin that already lies in the plugin folder is neither moved nor deleted.
    const QString meter = pluginCopy(QStringLiteral("LoadMeter"), VEPluginBundles::pluginFolder());
    items()->addPluginWithPath(meter);
    EXPECT_TRUE(QFileInfo::exists(meter + QStringLiteral("/LoadMeter.so")));
    EXPECT_EQ(mController->menuItems().back()->className(), QStringLiteral("VEPluginMenuItem"));

    // Removing a plugin item deletes its bundle from the plugin folder.
    items()->selectRow(static_cast<int>(mController->menuItems().size() - 1));
    items()->removeMenuItem();
    ASSERT_TRUE(items()->removalSheet());
    items()->removalSheet()->buttons()[0]->click();
    EXPECT_FALSE(QFileInfo::exists(meter));
}

TEST_F(PreferencesTest, BundleDeletionStaysInsideThePluginFolder)
{
    const QString folder = VEPluginBundles::pluginFolder();
    QDir().mkpath(folder);
    const QString outside = mData.path() + QStringLiteral("/Outside.vlplug");
    QDir().mkpath(outside);
    QFile keep(outside + QStringLiteral("/keep"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();

    // Outside the folder, or through ".." out of it: refused.
    EXPECT_FALSE(VEPluginBundles::removeBundle(outside));
    EXPECT_FALSE(VEPluginBundles::removeBundle(folder + QStringLiteral("/../../Outside.vlplug")));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep")));
    // A link in the folder to a bundle outside: the link goes, the target stays.
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/Link.vlplug")));
    EXPECT_TRUE(VEPluginBundles::removeBundle(folder + QStringLiteral("/Link.vlplug")));
    EXPECT_FALSE(QFileInfo(folder + QStringLiteral("/Link.vlplug")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep")));
    // A bundle holding a link to an outside folder: the link goes, not what it names.
    const QString inside = folder + QStringLiteral("/Inside.vlplug");
    QDir().mkpath(inside);
    ASSERT_TRUE(QFile::link(outside, inside + QStringLiteral("/escape")));
    EXPECT_TRUE(VEPluginBundles::removeBundle(inside));
    EXPECT_FALSE(QFileInfo::exists(inside));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep")));

    // Installing over an existing bundle keeps the old one when the new one
    // cannot be brought in.
    const QString old = folder + QStringLiteral("/Old.vlplug");
    QDir().mkpath(old);
    EXPECT_FALSE(VEPluginBundles::installBundle(mData.path() + QStringLiteral("/none.vlplug"), old));
    EXPECT_TRUE(QFileInfo(old).isDir());
    EXPECT_FALSE(VEPluginBundles::installBundle(outside, mData.path() + QStringLiteral("/Elsewhere.vlplug")));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep")));
    EXPECT_TRUE(VEPluginBundles::installBundle(outside, old));
    EXPECT_TRUE(QFileInfo::exists(old + QStringLiteral("/keep")));
    // Nothing is left beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Old.vlplug")});
}

TEST_F(PreferencesTest, PluginItems)
{
    // Image, title and menu.
    auto load = VEPluginMenuItem::createWithPluginPath(kPlugIns + QStringLiteral("/SystemLoad.vlplug"));
    ASSERT_TRUE(load);
    EXPECT_FALSE(load->isViewOnly());
    EXPECT_TRUE(load->title().has_value());
    EXPECT_TRUE(load->hasImage());
    EXPECT_GT(load->length(), 16);
    const VEPlistDictionary saved = load->saveDictionary();
    QStringList keys;
    for (const auto& [key, value] : saved)
        keys.append(key);
    EXPECT_EQ(keys, (QStringList{QStringLiteral("ClassName"), QStringLiteral("DropShadow"), QStringLiteral("Enabled"),
                                 QStringLiteral("PluginPath")}));
    ASSERT_TRUE(load->plugin()->menu());
    EXPECT_EQ(load->plugin()->menu()->actions().size(), 3);
    // The root object serves one item at a time.
    EXPECT_FALSE(VEPluginMenuItem::createWithPluginPath(kPlugIns + QStringLiteral("/SystemLoad.vlplug")));
    load.reset();
    EXPECT_TRUE(VEPluginMenuItem::createWithPluginPath(kPlugIns + QStringLiteral("/SystemLoad.vlplug")));

    // A view: the item is as long as the view, and follows it.
    auto meter = VEPluginMenuItem::createWithPluginPath(kPlugIns + QStringLiteral("/LoadMeter.vlplug"));
    ASSERT_TRUE(meter);
    EXPECT_TRUE(meter->isViewOnly());
    EXPECT_EQ(meter->length(), 40);
    QWidget* view = meter->plugin()->view();
    EXPECT_EQ(view->parentWidget(), meter.get());
    meter->show(); // as in the strip
    view->resize(60, 22);
    EXPECT_EQ(meter->length(), 60);
    EXPECT_EQ(meter->preferencesView(), nullptr);
    // The view is the plugin's: it survives the item.
    meter.reset();
    EXPECT_EQ(view->parentWidget(), nullptr);
    view->resize(40, 22);

    // Bad bundles make no item.
    for (const QString& path : {kTestPlugIns + QStringLiteral("/NotAPlugin.vlplug"),
                                kTestPlugIns + QStringLiteral("/MissingSymbol.vlplug"),
                                mData.path() + QStringLiteral("/Missing.vlplug"), QString()})
        EXPECT_FALSE(VEPluginMenuItem::createWithPluginPath(path)) << path.toStdString();
    const VEPlistDictionary noPath{{QStringLiteral("Enabled"), true}};
    EXPECT_FALSE(VEPluginMenuItem::create(&noPath));
    EXPECT_FALSE(VEMenuItemRegistry::shared().createItem(QStringLiteral("VEPluginMenuItem"), nullptr));
}

TEST_F(PreferencesTest, OpenFileAsksToAddOnlyPluginBundles)
{
    EXPECT_FALSE(mController->applicationOpenFile(QStringLiteral("/a/Load.VLPLUG")));
    EXPECT_FALSE(mController->applicationOpenFile(QStringLiteral("/a/doc.txt")));
    EXPECT_TRUE(mAlerts.isEmpty());
    mAnswer = VEAlert::kAlternate;
    EXPECT_FALSE(mController->applicationOpenFile(QStringLiteral("/a/Load.vlplug")));
    ASSERT_EQ(mAlerts.size(), 1);
    EXPECT_EQ(mAlerts.front(), QStringLiteral("Add Velmora Plugin | Would you like to add the plugin 'Load' to your "
                                              "menu items?"));
    mAnswer = VEAlert::kDefault;
    const QString source = pluginCopy(QStringLiteral("SystemLoad"), mData.path() + QStringLiteral("/Downloads"));
    const qsizetype before = mController->menuItems().size();
    EXPECT_TRUE(mController->applicationOpenFile(source));
    EXPECT_EQ(mController->menuItems().size(), before + 1);
    // Reopening shows the window.
    mController->applicationShouldHandleReopen(true);
    EXPECT_TRUE(mPrefs->window()->isVisible());
}

TEST_F(PreferencesTest, PluginInstallerBringsBundlesIntoThePluginFolder)
{
    using VEPluginInstaller::Outcome;
    // Not a plugin bundle: nothing happens, not even the plugin folder.
    for (const QString& path : {QString(), mData.path() + QStringLiteral("/missing.vlplug"), kPlugIns}) {
        const VEPluginInstaller::Installation result = VEPluginInstaller::installPluginWithPath(path);
        EXPECT_EQ(result.outcome, Outcome::NotAPlugin) << path.toStdString();
        EXPECT_TRUE(result.path.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(VEPluginBundles::pluginFolder()));

    // From elsewhere: moved into the plugin folder, which is made.
    const QString source = pluginCopy(QStringLiteral("SystemLoad"), mData.path() + QStringLiteral("/Downloads"));
    const QString installed = VEPluginBundles::pluginFolder() + QStringLiteral("/SystemLoad.vlplug");
    EXPECT_EQ(VEPluginInstaller::destinationOfBundle(source), installed);
    VEPluginInstaller::Installation result = VEPluginInstaller::installPluginWithPath(source);
    EXPECT_EQ(result.outcome, Outcome::Installed);
    EXPECT_EQ(result.path, installed);
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_TRUE(QFileInfo::exists(installed + QStringLiteral("/SystemLoad.so")));

    // Already in the folder (named with a trailing separator): left as it is.
    result = VEPluginInstaller::installPluginWithPath(installed + QLatin1Char('/'));
    EXPECT_EQ(result.outcome, Outcome::Installed);
    EXPECT_EQ(result.path, installed);
    EXPECT_TRUE(QFileInfo::exists(installed + QStringLiteral("/SystemLoad.so")));
    EXPECT_EQ(QDir(VEPluginBundles::pluginFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("SystemLoad.vlplug")});
}

TEST_F(PreferencesTest, PluginInstallerKeepsTheBundleWhenTheFolderCannotTakeIt)
{
    // A file holds the plugin folder's place.
    const QString folder = VEPluginBundles::pluginFolder();
    QDir().mkpath(QFileInfo(folder).path());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString source = pluginCopy(QStringLiteral("SystemLoad"), mData.path() + QStringLiteral("/Downloads"));
    const VEPluginInstaller::Installation result = VEPluginInstaller::installPluginWithPath(source);
    EXPECT_EQ(result.outcome, VEPluginInstaller::Outcome::Failed);
    EXPECT_TRUE(QFileInfo::exists(source + QStringLiteral("/SystemLoad.so")));
    EXPECT_TRUE(QFileInfo(folder).isFile());
    // The window tells nothing and adds nothing then.
    const qsizetype before = mController->menuItems().size();
    items()->addPluginWithPath(source);
    EXPECT_TRUE(mAlerts.isEmpty());
    EXPECT_EQ(mController->menuItems().size(), before);
}

namespace {

// Whether everything in the tree (links not followed) is this user's and
// writable by no one else.
bool onlyTheUserCanChange(const QString& root)
{
    QStringList paths{root};
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(it.next());
    for (const QString& path : paths) {
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || info.st_uid != ::getuid())
            return false;
        if (!S_ISLNK(info.st_mode) && (info.st_mode & 022) != 0)
            return false;
    }
    return true;
}

} // namespace

TEST_F(PreferencesTest, BundlesOthersCouldChangeAreCopiedAndMadeTheUsers)
{
    const struct {
        const char* what;
        const char* relative; // made writable by others, inside the bundle
        int mode;
    } cases[] = {
        {"a bundle folder the group may write", "", 0775},
        {"a library anyone may write", "/SystemLoad.so", 0777},
        {"a folder inside others may write", "/Resources", 01777},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString source = pluginCopy(QStringLiteral("SystemLoad"), mData.path() + QStringLiteral("/Shared"));
        const QString opened = source + QLatin1String(c.relative);
        QDir().mkpath(opened);
        ASSERT_EQ(::chmod(QFile::encodeName(opened).constData(), static_cast<mode_t>(c.mode)), 0);
        ASSERT_FALSE(onlyTheUserCanChange(source));

        const VEPluginInstaller::Installation result = VEPluginInstaller::installPluginWithPath(source);
        EXPECT_EQ(result.outcome, VEPluginInstaller::Outcome::Installed);
        // Copied, not moved: its owner keeps it; the copy only this user can change.
        EXPECT_TRUE(QFileInfo::exists(source + QStringLiteral("/SystemLoad.so")));
        EXPECT_TRUE(QFileInfo::exists(result.path + QStringLiteral("/SystemLoad.so")));
        EXPECT_TRUE(onlyTheUserCanChange(result.path));
        EXPECT_TRUE(QFileInfo(result.path + QStringLiteral("/SystemLoad.so")).isExecutable());
        ASSERT_TRUE(VEPluginBundles::removeBundle(result.path));
        ASSERT_TRUE(QDir(mData.path() + QStringLiteral("/Shared")).removeRecursively());
    }
}

TEST_F(PreferencesTest, ABundleWhoseLibraryLeadsOutsideIsRefused)
{
    mPrefs->showPrefs();
    const QString elsewhere = mData.path() + QStringLiteral("/elsewhere");
    QDir().mkpath(elsewhere);
    ASSERT_TRUE(QFile::copy(kPlugIns + QStringLiteral("/SystemLoad.vlplug/SystemLoad.so"), elsewhere + QStringLiteral("/SystemLoad.so")));
    for (const QString& target : {elsewhere + QStringLiteral("/SystemLoad.so"), QStringLiteral("../../elsewhere/SystemLoad.so")}) {
        SCOPED_TRACE(target.toStdString());
        const QString source = mData.path() + QStringLiteral("/Downloads/SystemLoad.vlplug");
        QDir(source).removeRecursively();
        QDir().mkpath(source);
        ASSERT_TRUE(QFile::link(target, source + QStringLiteral("/SystemLoad.so")));

        const VEPluginInstaller::Installation result = VEPluginInstaller::installPluginWithPath(source);
        EXPECT_EQ(result.outcome, VEPluginInstaller::Outcome::Refused);
        EXPECT_TRUE(result.problem.contains(QStringLiteral("outside the bundle"))) << result.problem.toStdString();
        EXPECT_FALSE(QFileInfo::exists(VEPluginBundles::pluginFolder() + QStringLiteral("/SystemLoad.vlplug")));
        EXPECT_TRUE(QFileInfo(source + QStringLiteral("/SystemLoad.so")).isSymLink());

        // The window says so and adds nothing.
        mAlerts.clear();
        const qsizetype before = mController->menuItems().size();
        items()->addPluginWithPath(source);
        ASSERT_EQ(mAlerts.size(), 1);
        EXPECT_TRUE(mAlerts.front().startsWith(QStringLiteral("The plugin \u201CSystemLoad\u201D was not added | ")))
            << mAlerts.front().toStdString();
        EXPECT_TRUE(mAlerts.front().contains(QStringLiteral("outside the bundle")));
        EXPECT_EQ(mController->menuItems().size(), before);
    }

    // Such a bundle in the plugin folder itself is not loaded either.
    const QString inside = VEPluginBundles::pluginFolder() + QStringLiteral("/SystemLoad.vlplug");
    QDir().mkpath(inside);
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/SystemLoad.so"), inside + QStringLiteral("/SystemLoad.so")));
    QString problem;
    EXPECT_EQ(VEPluginMenuItem::loadPluginAtPath(inside, &problem), nullptr);
    EXPECT_TRUE(problem.contains(QStringLiteral("outside the bundle"))) << problem.toStdString();
    EXPECT_FALSE(VEPluginMenuItem::createWithPluginPath(inside));
}

TEST_F(PreferencesTest, ABundleThatCannotLoadSaysWhichAndWhy)
{
    mPrefs->showPrefs();
    const QString downloads = mData.path() + QStringLiteral("/Downloads");
    QDir().mkpath(downloads);
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"NotAPlugin", "its library NotAPlugin.so is not a Qt plugin"},
        {"MissingSymbol", "its library does not load: "},
        {"OtherInterface", "is a plugin of another kind (org.example.OtherProgram.Plugin/2)"},
        {"Empty", "it holds no plugin library (Empty.so)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QLatin1String(c.name);
        const QString source = downloads + QLatin1Char('/') + name + QStringLiteral(".vlplug");
        if (name == QLatin1String("Empty"))
            ASSERT_TRUE(VEPrivateHome::writeFile(source + QStringLiteral("/ReadMe.txt"), "no library here"));
        else
            copyBundle(kTestPlugIns + QLatin1Char('/') + name + QStringLiteral(".vlplug"), source);

        mAlerts.clear();
        const qsizetype before = mController->menuItems().size();
        items()->addPluginWithPath(source);
        ASSERT_EQ(mAlerts.size(), 1);
        EXPECT_TRUE(mAlerts.front().startsWith(QStringLiteral("The plugin \u201C%1\u201D cannot be loaded | ").arg(name)))
            << mAlerts.front().toStdString();
        EXPECT_TRUE(mAlerts.front().contains(QLatin1String(c.reason))) << mAlerts.front().toStdString();
        EXPECT_EQ(mController->menuItems().size(), before);
    }
}
