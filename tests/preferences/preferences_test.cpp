// The preferences window on the fake platform: plugin installation, the
// "General" pane, the plugin and preferences-button items, the login item,
// earlier installations, the relaunch script and the welcome panel.
#include "tests/preferences/preferences_test_support.h"

using namespace prefstest;

TEST_F(PreferencesTest, PluginInstallation)
{
    mPrefs->showPrefs();
    // Not a plugin bundle.
    mPrefs->addPluginWithPath(mData.path() + QStringLiteral("/missing.vlplug"));
    // kPlugIns is the folder that holds the test bundles, not a bundle itself, so it is refused
    // like the missing path; each refusal records one alert, which makes two.
    mPrefs->addPluginWithPath(kPlugIns);
    ASSERT_EQ(mAlerts.size(), 2);
    // Alerts are recorded as title and message joined by " | "; this alert has an empty title, so
    // the recorded text starts with " | ".
    EXPECT_EQ(mAlerts.front(), QStringLiteral(" | Could not find a valid Velmora plugin."));
    // Cleared so that the later size checks count only the alerts raised after this point.
    mAlerts.clear();

    // From elsewhere: moved into the plugin folder and inserted at the row.
    const QString source = pluginCopy(QStringLiteral("SystemLoad"), mData.path() + QStringLiteral("/Downloads"));
    const QString installed = VEPluginBundles::pluginFolder() + QStringLiteral("/SystemLoad.vlplug");
    // The row argument is the index in the controller's menu items, so the new item lands at index
    // 2 and that row becomes the selected one in the preferences table.
    mPrefs->insertPluginWithPath(source, 2);
    // The source is gone afterwards, so a bundle from outside the plugin folder is moved, not
    // copied.
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_TRUE(QFileInfo::exists(installed + QStringLiteral("/SystemLoad.so")));
    ASSERT_EQ(mController->menuItems()[2]->className(), QStringLiteral("VEPluginMenuItem"));
    auto* item = qobject_cast<VEPluginMenuItem*>(mController->menuItems()[2]);
    EXPECT_EQ(item->pluginPath(), installed);
    EXPECT_EQ(item->preferencesName(), QStringLiteral("System Load"));
    EXPECT_EQ(mPrefs->selectedRow(), 2);
    // A first install of a bundle name raises no relaunch; only replacing a bundle whose item is
    // already loaded does.
    EXPECT_EQ(mRelaunches, 0);

    // The same bundle name again while its item is in the strip: the new copy
    // replaces the old one on disk and the program relaunches, no second item.
    const qsizetype count = mController->menuItems().size();
    const QString newer = pluginCopy(QStringLiteral("SystemLoad"), mData.path() + QStringLiteral("/Newer"));
    // The extra file exists only in the newer copy, so finding it under the installed path proves
    // the newer copy replaced the old one on disk.
    QFile marker(newer + QStringLiteral("/Newer.txt"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    mPrefs->addPluginWithPath(newer);
    EXPECT_EQ(mRelaunches, 1);
    ASSERT_EQ(mAlerts.size(), 1);
    EXPECT_EQ(mAlerts.front(), QStringLiteral("System Load Updated | Velmora will now relaunch."));
    EXPECT_TRUE(QFileInfo::exists(installed + QStringLiteral("/Newer.txt")));
    // The item count is unchanged, so the replacement reuses the existing item rather than
    // appending another.
    EXPECT_EQ(mController->menuItems().size(), count);

    // A plugin that already lies in the plugin folder is neither moved nor deleted.
    const QString meter = pluginCopy(QStringLiteral("LoadMeter"), VEPluginBundles::pluginFolder());
    // LoadMeter already lies in the plugin folder; added without a row, its item goes to the end
    // of the list, as the next check shows.
    mPrefs->addPluginWithPath(meter);
    EXPECT_TRUE(QFileInfo::exists(meter + QStringLiteral("/LoadMeter.so")));
    EXPECT_EQ(mController->menuItems().back()->className(), QStringLiteral("VEPluginMenuItem"));

    // Removing a plugin item deletes its bundle from the plugin folder.
    mPrefs->selectRow(static_cast<int>(mController->menuItems().size() - 1));
    mPrefs->removeMenuItem();
    ASSERT_TRUE(mPrefs->removalSheet());
    // The first button of the removal sheet confirms; only after that is the bundle deleted from
    // disk.
    mPrefs->removalSheet()->buttons()[0]->click();
    EXPECT_FALSE(QFileInfo::exists(meter));
}

TEST_F(PreferencesTest, BundleDeletionStaysInsideThePluginFolder)
{
    const QString folder = VEPluginBundles::pluginFolder();
    // Nothing has been installed in this test yet, so the plugin folder is created by hand.
    QDir().mkpath(folder);
    const QString outside = mData.path() + QStringLiteral("/Outside.vlplug");
    QDir().mkpath(outside);
    QFile keep(outside + QStringLiteral("/keep"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();

    // Outside the folder, or through ".." out of it: refused.
    EXPECT_FALSE(VEPluginBundles::removeBundle(outside));
    // This path starts with the folder's text but leads out of it through "..", so a plain string
    // prefix test would not catch it; the call still refuses it.
    EXPECT_FALSE(VEPluginBundles::removeBundle(folder + QStringLiteral("/../../Outside.vlplug")));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep")));
    // A link in the folder to a bundle outside: the link goes, the target stays.
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/Link.vlplug")));
    // Removing a link counts as success and deletes only the link entry.
    EXPECT_TRUE(VEPluginBundles::removeBundle(folder + QStringLiteral("/Link.vlplug")));
    // isSymLink is checked rather than exists, because exists follows the link and would look at
    // the outside target.
    EXPECT_FALSE(QFileInfo(folder + QStringLiteral("/Link.vlplug")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep")));
    // A bundle holding a link to an outside folder: the link goes, not what it names.
    const QString inside = folder + QStringLiteral("/Inside.vlplug");
    QDir().mkpath(inside);
    // The recursive removal below must delete this link entry without descending into the folder
    // it points to.
    ASSERT_TRUE(QFile::link(outside, inside + QStringLiteral("/escape")));
    EXPECT_TRUE(VEPluginBundles::removeBundle(inside));
    EXPECT_FALSE(QFileInfo::exists(inside));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep")));

    // Installing over an existing bundle keeps the old one when the new one
    // cannot be brought in.
    const QString old = folder + QStringLiteral("/Old.vlplug");
    QDir().mkpath(old);
    // installBundle takes a source and then a destination; with a missing source it fails and the
    // old destination stays in place.
    EXPECT_FALSE(VEPluginBundles::installBundle(mData.path() + QStringLiteral("/none.vlplug"), old));
    EXPECT_TRUE(QFileInfo(old).isDir());
    // A destination outside the plugin folder is refused, and the source is left where it was.
    EXPECT_FALSE(VEPluginBundles::installBundle(outside, mData.path() + QStringLiteral("/Elsewhere.vlplug")));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep")));
    // A valid source replaces the old bundle's contents, as the keep file now found under
    // Old.vlplug shows.
    EXPECT_TRUE(VEPluginBundles::installBundle(outside, old));
    // After all these steps the folder holds only Old.vlplug, hidden entries included: no leftover
    // temporary or backup copy, and neither Link.vlplug nor Inside.vlplug remains.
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
    // An item with both an image and a title is wider than 16.
    EXPECT_GT(load->length(), 16);
    // The expected list follows the dictionary's own iteration order, so any key that is added or
    // dropped fails the comparison.
    const VEPlistDictionary saved = load->saveDictionary();
    QStringList keys;
    for (const auto& [key, value] : saved)
        keys.append(key);
    EXPECT_EQ(keys, (QStringList{QStringLiteral("ClassName"), QStringLiteral("DropShadow"), QStringLiteral("Enabled"),
                                 QStringLiteral("PluginPath")}));
    ASSERT_TRUE(load->plugin()->menu());
    // The plugin supplies its own menu with three actions.
    EXPECT_EQ(load->plugin()->menu()->actions().size(), 3);
    // The root object serves one item at a time.
    EXPECT_FALSE(VEPluginMenuItem::createWithPluginPath(kPlugIns + QStringLiteral("/SystemLoad.vlplug")));
    // Destroying the first item frees the plugin's root object, so the next create succeeds.
    load.reset();
    EXPECT_TRUE(VEPluginMenuItem::createWithPluginPath(kPlugIns + QStringLiteral("/SystemLoad.vlplug")));

    // A view: the item is as long as the view, and follows it.
    auto meter = VEPluginMenuItem::createWithPluginPath(kPlugIns + QStringLiteral("/LoadMeter.vlplug"));
    ASSERT_TRUE(meter);
    EXPECT_TRUE(meter->isViewOnly());
    // Starts at the view's width of 40, which the end of this section restores.
    EXPECT_EQ(meter->length(), 40);
    QWidget* view = meter->plugin()->view();
    EXPECT_EQ(view->parentWidget(), meter.get());
    meter->show(); // as in the strip
    // Once the item is shown, resizing the view to 60 makes the item report a length of 60.
    view->resize(60, 22);
    EXPECT_EQ(meter->length(), 60);
    // A view-only item offers no preferences view.
    EXPECT_EQ(meter->preferencesView(), nullptr);
    // The view is the plugin's: it survives the item.
    meter.reset();
    // Destroying the item detaches the view instead of deleting it, so the pointer stays usable.
    EXPECT_EQ(view->parentWidget(), nullptr);
    // The view outlives the item, so it is put back to its starting width of 40 for any later item
    // made from the same plugin.
    view->resize(40, 22);

    // Bad bundles make no item.
    for (const QString& path : {kTestPlugIns + QStringLiteral("/NotAPlugin.vlplug"),
                                kTestPlugIns + QStringLiteral("/MissingSymbol.vlplug"),
                                mData.path() + QStringLiteral("/Missing.vlplug"), QString()})
        EXPECT_FALSE(VEPluginMenuItem::createWithPluginPath(path)) << path.toStdString();
    // A dictionary without a PluginPath key cannot locate a bundle, so no item is made.
    const VEPlistDictionary noPath{{QStringLiteral("Enabled"), true}};
    EXPECT_FALSE(VEPluginMenuItem::create(&noPath));
    // The registry lookup by class name, given a null dictionary, makes no item either.
    EXPECT_FALSE(VEMenuItemRegistry::shared().createItem(QStringLiteral("VEPluginMenuItem"), nullptr));
}

TEST_F(PreferencesTest, PreferencesButtonIsAlwaysFourteenPointsAndOpensTheWindow)
{
    const VEPlistDictionary titled{{QStringLiteral("ClassName"), QStringLiteral("VEPreferencesMenuItem")},
                                   {QStringLiteral("Title"), QStringLiteral("A long title that would be wide")},
                                   {QStringLiteral("Enabled"), true}};
    VEPreferencesMenuItem button(&titled);
    // The title does not affect the width: the button stays 14 both before and after setTitle.
    EXPECT_EQ(button.length(), 14);
    button.setTitle(QStringLiteral("Another"));
    EXPECT_EQ(button.length(), 14);
    EXPECT_EQ(button.preferencesName(), QStringLiteral("Preferences Button"));
    EXPECT_FALSE(button.preferencesIcon().isNull());
    // The saved dictionary has three entries, as many as the dictionary it was built from.
    EXPECT_EQ(button.saveDictionary().size(), 3u);
    // awakeFromNib runs before the click; afterwards the button's click opens the preferences
    // window.
    mController->awakeFromNib();
    button.button()->click();
    ASSERT_TRUE(mPrefs->window());
    EXPECT_TRUE(mPrefs->window()->isVisible());
}

TEST_F(PreferencesTest, GeneralPaneSwitchesTheDisplayModeAndAutoCollapse)
{
    mPrefs->showPrefs();
    ASSERT_TRUE(mController->showsAsControlStrip());
    mController->menuView()->setAutoCollapses(true);
    // refreshGeneralPane reads the view's current auto-collapse setting back into the check box.
    mPrefs->refreshGeneralPane();
    EXPECT_TRUE(mPrefs->autoCollapseCheckBox()->isChecked());
    EXPECT_TRUE(mPrefs->autoCollapseCheckBox()->isEnabled());

    // Button 0 selects the status-item mode: the strip is dropped, a status item appears, the
    // auto-collapse box is unchecked and disabled, and a clipping pass is left pending.
    mPrefs->displayOptionsMatrix()->button(0)->click();
    EXPECT_FALSE(mController->showsAsControlStrip());
    EXPECT_TRUE(mController->statusItem());
    EXPECT_FALSE(mPrefs->autoCollapseCheckBox()->isChecked());
    EXPECT_FALSE(mPrefs->autoCollapseCheckBox()->isEnabled());
    EXPECT_TRUE(mController->isClippingPassPending());

    mPrefs->displayOptionsMatrix()->button(1)->click();
    EXPECT_TRUE(mController->showsAsControlStrip());
    EXPECT_TRUE(mPrefs->autoCollapseCheckBox()->isEnabled());
    // Back in strip mode, the box is enabled again and mirrors the view's stored setting.
    EXPECT_EQ(mPrefs->autoCollapseCheckBox()->isChecked(), mController->menuView()->autoCollapses());

    mPrefs->autoCollapseCheckBox()->click();
    EXPECT_EQ(mController->menuView()->autoCollapses(), mPrefs->autoCollapseCheckBox()->isChecked());
    // Turning auto-collapse off must not leave the view collapsed.
    if (!mController->menuView()->autoCollapses()) {
        EXPECT_FALSE(mController->menuView()->isCollapsed());
    }
}

TEST_F(PreferencesTest, FileViewerPopUp)
{
    mPrefs->showPrefs();
    QComboBox* popUp = mPrefs->fileViewerPopUp();
    ASSERT_EQ(popUp->count(), 2);
    EXPECT_EQ(popUp->itemText(0), QStringLiteral("Finder"));
    EXPECT_EQ(popUp->itemText(1), QStringLiteral("Select Application..."));
    EXPECT_EQ(popUp->currentIndex(), 0);

    QString chosen = QStringLiteral("/usr/share/applications/org.example.Files.desktop");
    // The chooser replaces the file dialog; it captures chosen by reference, so each later change
    // to chosen alters the next pick, and an empty string acts as a cancel.
    mPrefs->setApplicationChooser([&chosen] { return chosen; });
    auto choose = [&](int index) {
        popUp->setCurrentIndex(index);
        mPrefs->changeFileViewer();
    };
    // Inserted under "Finder", then replaced rather than added again.
    choose(1);
    ASSERT_EQ(popUp->count(), 3);
    // The entry is inserted at index 1 and pushes "Select Application..." to index 2; its title is
    // the file name without its extension, so "org.example.Files.desktop" shows as
    // "org.example.Files".
    EXPECT_EQ(popUp->itemText(1), QStringLiteral("org.example.Files"));
    EXPECT_EQ(popUp->currentIndex(), 1);
    EXPECT_EQ(mController->fileViewer(), chosen);
    chosen = QStringLiteral("/opt/Viewer.app");
    // "Select Application..." now sits at index 2; the chosen entry at index 1 is replaced, so the
    // count stays 3 and "/opt/Viewer.app" shows as "Viewer".
    choose(2);
    ASSERT_EQ(popUp->count(), 3);
    EXPECT_EQ(popUp->itemText(1), QStringLiteral("Viewer"));
    // The full path is stored in the user defaults under "FileViewer".
    EXPECT_EQ(*VEUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("FileViewer")), chosen);
    // "Finder" stores no viewer; the chosen one can be chosen again.
    choose(0);
    // Index 0 stores an empty viewer.
    EXPECT_EQ(mController->fileViewer(), QString());
    choose(1);
    EXPECT_EQ(mController->fileViewer(), chosen);
    // A cancelled chooser resets to "Finder".
    chosen.clear();
    // With chosen empty the chooser counts as cancelled: the selection returns to index 0 and an
    // empty viewer is both set and stored.
    choose(2);
    EXPECT_EQ(popUp->currentIndex(), 0);
    EXPECT_EQ(mController->fileViewer(), QString());
    EXPECT_EQ(*VEUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("FileViewer")), QString());

    // A stored viewer is shown and selected when the window is built.
    VEPreferencesController other(mController.get());
    // Set before the other controller builds its window, which then reads the stored viewer and
    // selects its entry.
    mController->setFileViewer(QStringLiteral("/opt/Viewer.app"));
    other.showPrefs();
    EXPECT_EQ(other.fileViewerPopUp()->currentText(), QStringLiteral("Viewer"));
}

TEST_F(PreferencesTest, WebPagesAndClosing)
{
    mPrefs->showPrefs();
    mPrefs->openURL();
    mPrefs->bugReport();
    mPrefs->checkPlugins();
    // Each of the three actions opens one page, recorded in mURLs in call order.
    EXPECT_EQ(mURLs, (QStringList{QStringLiteral("https://www.corvane.com/velmora/"),
                                  QStringLiteral("https://www.corvane.com/velmora/beta/bugs.html"),
                                  QStringLiteral("https://www.corvane.com/velmora/plugins.html")}));
    // The arguments are the value first and the key second.
    VEUserDefaults::standardUserDefaults().setObjectForKey(QStringLiteral("x"), QStringLiteral("Written"));
    // Closing the window writes the defaults to the application domain's file, which is then read
    // straight from disk.
    mPrefs->window()->close();
    const auto file = VEPlistValue::readFile(
        VEUserDefaults::standardUserDefaults().pathForDomain(VEUserDefaults::kApplicationDomain));
    ASSERT_TRUE(file);
    EXPECT_EQ((*file)[QStringLiteral("Written")], VEPlistValue(QStringLiteral("x")));
}

TEST_F(PreferencesTest, OpenFileAsksToAddOnlyPluginBundles)
{
    // The extension check is case-sensitive: ".VLPLUG" does not count as a plugin bundle, so no
    // alert is raised.
    EXPECT_FALSE(mController->applicationOpenFile(QStringLiteral("/a/Load.VLPLUG")));
    EXPECT_FALSE(mController->applicationOpenFile(QStringLiteral("/a/doc.txt")));
    EXPECT_TRUE(mAlerts.isEmpty());
    // kAlternate answers the question with a refusal, so nothing is added and the call returns
    // false.
    mAnswer = VEAlert::kAlternate;
    EXPECT_FALSE(mController->applicationOpenFile(QStringLiteral("/a/Load.vlplug")));
    ASSERT_EQ(mAlerts.size(), 1);
    // The plugin is named by its file name without the extension.
    EXPECT_EQ(mAlerts.front(), QStringLiteral("Add Velmora Plugin | Would you like to add the plugin 'Load' to your "
                                              "menu items?"));
    // kDefault accepts; the bundle is added as one more item and the call returns true.
    mAnswer = VEAlert::kDefault;
    const QString source = pluginCopy(QStringLiteral("SystemLoad"), mData.path() + QStringLiteral("/Downloads"));
    const qsizetype before = mController->menuItems().size();
    EXPECT_TRUE(mController->applicationOpenFile(source));
    EXPECT_EQ(mController->menuItems().size(), before + 1);
    // Reopening shows the window.
    mController->applicationShouldHandleReopen(true);
    EXPECT_TRUE(mPrefs->window()->isVisible());
}

TEST_F(PreferencesTest, LoginCheckBoxWritesTheAutostartEntryAndKeepsOthers)
{
    // Points the config home into the private data folder, so the autostart entries read and
    // written below stay inside it.
    mData.use(VEPrivateHome::Variable::ConfigHome);
    const QString folder = VELoginItems::autostartFolder();
    QDir().mkpath(folder);
    QFile other(folder + QStringLiteral("/other.desktop"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    // An entry that belongs to another program; it must survive byte for byte.
    const QByteArray otherText = "[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/other\n";
    other.write(otherText);
    other.close();

    mPrefs->showPrefs();
    EXPECT_FALSE(mPrefs->autoLaunchCheckBox()->isChecked());
    mPrefs->autoLaunchCheckBox()->click();
    EXPECT_TRUE(mPrefs->autoLaunches());
    // Two entries: the foreign one plus the one just written.
    EXPECT_EQ(VELoginItems::autoLaunchedApplications().size(), 2);
    mPrefs->autoLaunchCheckBox()->click();
    EXPECT_FALSE(mPrefs->autoLaunches());
    const auto items = VELoginItems::autoLaunchedApplications();
    ASSERT_EQ(items.size(), 1);
    // The remaining entry's path is the one from its Exec line.
    EXPECT_EQ(items.front().path, QStringLiteral("/usr/bin/other"));
    QFile check(folder + QStringLiteral("/other.desktop"));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), otherText);
    // The window shows a change made elsewhere when it opens again.
    mPrefs->setAutoLaunches(true);
    mPrefs->showPrefs();
    EXPECT_TRUE(mPrefs->autoLaunchCheckBox()->isChecked());
    // Without an earlier installation, uninstalling only says so.
    mAlerts.clear();
    // With no earlier installation found, a single alert is raised and the login item is left on,
    // as the last check shows.
    mPrefs->uninstallOldVelmora();
    EXPECT_EQ(mAlerts, QStringList{QStringLiteral("Velmora Not Found | No previous installations of Velmora could be "
                                                  "found.")});
    EXPECT_TRUE(mPrefs->autoLaunches());
}

TEST_F(PreferencesTest, FirstRunShowsTheWelcomePanelThenThePreferencesAndSetsTheLoginItem)
{
    mData.use(VEPrivateHome::Variable::ConfigHome);
    // The preferences controller was built with the old controller's pointer, so it is destroyed
    // before that controller is replaced.
    mPrefs.reset();
    mController = std::make_unique<VEAppController>();
    // The factory gives the controller a fake status item.
    mController->setStatusItemFactory([] { return std::make_unique<FakeBar>(); });
    // Without the FirstRun key, startVelmora takes the first-run path.
    VEUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("FirstRun"));
    mPrefs = std::make_unique<VEPreferencesController>(mController.get());
    mController->setPreferencesController(mPrefs.get());
    mPrefs->setBundlePath(kBundle);
    bool welcomeShown = false;
    bool prefsHiddenMeanwhile = false;
    // The panel is modal: the steps wait for it.
    QTimer::singleShot(50, [&] {
        welcomeShown = mController->welcomePanel() && mController->welcomePanel()->isVisible();
        prefsHiddenMeanwhile = !mPrefs->window() || !mPrefs->window()->isVisible();
        if (mController->welcomePanel())
            mController->welcomePanel()->nextButton()->click();
    });
    mController->startVelmora();
    EXPECT_TRUE(welcomeShown);
    EXPECT_TRUE(prefsHiddenMeanwhile);
    EXPECT_FALSE(mController->welcomePanel()->isVisible());
    ASSERT_TRUE(mPrefs->window());
    EXPECT_TRUE(mPrefs->window()->isVisible());
    // After the first run, FirstRun holds 3.
    EXPECT_EQ(VEUserDefaults::standardUserDefaults().integerForKey(QStringLiteral("FirstRun")), 3);
    // The first run turns the login item on.
    EXPECT_TRUE(mPrefs->autoLaunches());
}

TEST_F(PreferencesTest, UninstallingTheEarlierInstallationRemovesOnlyIt)
{
    // Both Home and ConfigHome are redirected, so the earlier installation path and the autostart
    // entries lie inside the data folder.
    mData.use(VEPrivateHome::Variable::Home | VEPrivateHome::Variable::ConfigHome);
    const QString pane = VEPluginBundles::earlierInstallationPath();
    ASSERT_TRUE(pane.startsWith(mData.path()));
    QDir().mkpath(pane + QStringLiteral("/Contents"));
    const QString outside = mData.path() + QStringLiteral("/Documents");
    QDir().mkpath(outside);
    QFile keep(outside + QStringLiteral("/keep"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    // A link out of the old installation; uninstalling must delete the link entry without emptying
    // the folder it points to.
    ASSERT_TRUE(QFile::link(outside, pane + QStringLiteral("/Contents/link")));
    // An old login item of the earlier installation goes too.
    VELoginItems::setAutoLaunches(QStringLiteral("/old/place/Velmora.app"), true);
    ASSERT_EQ(VELoginItems::autoLaunchedApplications().size(), 1);

    EXPECT_TRUE(mPrefs->oldVelmoraExists());
    mPrefs->uninstallOldVelmora();
    EXPECT_EQ(mAlerts, QStringList{QStringLiteral("Velmora Uninstall | Velmora has been successfully uninstalled.")});
    EXPECT_FALSE(QFileInfo::exists(pane));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep")));
    EXPECT_TRUE(VELoginItems::autoLaunchedApplications().isEmpty());
    EXPECT_FALSE(mPrefs->oldVelmoraExists());
}

TEST_F(PreferencesTest, EarlierCopiesOnThisDisplayAreAskedToQuit)
{
    // Two processes named "Velmora" (copies of sleep): one on this display,
    // one on another display of the same user.
    const QString program = mData.path() + QStringLiteral("/Velmora");
    // Copied by another process: while this process has the copy open for
    // writing, a child that another of its threads forks meanwhile inherits
    // the descriptor, and starting the copy fails ("Text file busy").
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("/bin/sleep"), program}), 0);
    // This process now reports display :4711, so only the copy started on that display counts as
    // running here.
    mData.setVariable("DISPLAY", ":4711");
    auto start = [&](const char* display) {
        auto* process = new QProcess;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        process->setProcessEnvironment(environment);
        // A 30-second sleep keeps both copies alive longer than any wait in this test.
        process->start(program, {QStringLiteral("30")});
        EXPECT_TRUE(process->waitForStarted());
        return std::unique_ptr<QProcess>(process);
    };
    auto here = start(":4711");
    auto elsewhere = start(":4712");
    mPrefs->quitOldVelmora();
    EXPECT_TRUE(here->waitForFinished(5000));
    // A process ended by a signal counts as a crash exit.
    EXPECT_EQ(here->exitStatus(), QProcess::CrashExit); // ended by SIGTERM
    // The copy on the other display is still running after 300 ms; it is then killed and reaped so
    // it does not outlive the test.
    EXPECT_FALSE(elsewhere->waitForFinished(300));
    elsewhere->kill();
    elsewhere->waitForFinished();
}

TEST(Relaunch, ScriptQuotesThePathAndIsWrittenSafely)
{
    // The whole path is wrapped in single quotes, and each embedded quote becomes '\'' (close,
    // escaped quote, reopen): /a b/it's gives '/a b/it'\''s'.
    EXPECT_EQ(VERelaunch::shellQuoted(QStringLiteral("/a b/it's")), QStringLiteral("'/a b/it'\\''s'"));
    // The script contains a kill -0 test of process 4242, which only checks that the process
    // exists, and an exec of the quoted program path, and its last line ends with & so that it
    // runs in the background.
    const QString content = VERelaunch::scriptContent(QStringLiteral("/opt/Velmora.app/Velmora"), 4242);
    EXPECT_TRUE(content.contains(QStringLiteral("kill -0 4242")));
    EXPECT_TRUE(content.contains(QStringLiteral("exec '/opt/Velmora.app/Velmora'")));
    EXPECT_TRUE(content.trimmed().endsWith(QLatin1Char('&')));

    // An executable whose path holds spaces, quotes, '$', backticks and a
    // backslash still runs, and nothing of its path is run as a command.
    QTemporaryDir dir;
    // The folder name holds every character the shell treats specially; any unquoted use of it
    // would run touch pwned, which the checks after the run look for.
    const QString folder = dir.path() + QStringLiteral("/a b'c\"d$HOME`touch pwned`\\e");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/Velmora");
    const QString marker = dir.path() + QStringLiteral("/started");
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    file.close();
    // Owner-only read, write and execute, so the script's exec can start it.
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // An older script, and a link at the name, are replaced, never followed.
    const QString target = dir.path() + QStringLiteral("/target");
    QFile victim(target);
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("untouched");
    victim.close();
    // A link sits at the script's name and points to target; writeScript must replace the link,
    // not write through it.
    ASSERT_TRUE(QFile::link(target, dir.path() + QStringLiteral("/MyRelaunchScript")));
    const auto script = VERelaunch::writeScript(dir.path(), VERelaunch::scriptContent(program, 999999));
    ASSERT_TRUE(script);
    EXPECT_FALSE(QFileInfo(*script).isSymLink());
    QFile check(target);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("untouched"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(*script).constData(), &info), 0);
    // Exactly 0700: read, write and run for the owner only, with no set-id or sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    // The trailing & backgrounds the exec, so the shell returns 0 at once and the marker is
    // awaited for up to 5 seconds.
    EXPECT_EQ(QProcess::execute(QStringLiteral("/bin/sh"), {*script}), 0);
    EXPECT_TRUE(VEXSession::waitUntil([&] { return QFileInfo::exists(marker); }, 5));
    // Neither the current directory nor the temporary folder may hold a pwned file.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("pwned")));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/pwned")));

    // A folder that cannot be written: no script.
    EXPECT_FALSE(VERelaunch::writeScript(dir.path() + QStringLiteral("/missing"), content));
    EXPECT_FALSE(VERelaunch::writeScript(QString(), content));
}

TEST(WelcomePanel, BackGoesToThePageBeforeAndNextCloses)
{
    VEWelcomePanel panel;
    ASSERT_EQ(panel.tabView()->count(), VEWelcomePanel::kPageCount);
    int nextClicks = 0;
    // The next handler ends the modal loop, so runModal returns after one click.
    QObject::connect(&panel, &VEWelcomePanel::nextClicked, [&] {
        ++nextClicks;
        panel.stopModal();
    });
    QObject::connect(&panel, &VEWelcomePanel::backClicked, [&] { panel.showPreviousPage(); });
    // While it runs: forward to the third page, back twice, then next.
    QTimer::singleShot(0, &panel, [&] {
        EXPECT_EQ(panel.tabView()->currentIndex(), 0);
        EXPECT_FALSE(panel.backButton()->isEnabled());
        // The page is changed directly; back becomes enabled on every page except the first.
        panel.tabView()->setCurrentIndex(2);
        EXPECT_TRUE(panel.backButton()->isEnabled());
        panel.backButton()->click();
        EXPECT_EQ(panel.tabView()->currentIndex(), 1);
        EXPECT_TRUE(panel.backButton()->isEnabled());
        panel.backButton()->click();
        EXPECT_EQ(panel.tabView()->currentIndex(), 0);
        EXPECT_FALSE(panel.backButton()->isEnabled());
        EXPECT_EQ(panel.nextButton()->text(), QStringLiteral("Next"));
        panel.tabView()->setCurrentIndex(1);
        // Next on a page that is not the last still closes, because the handler stops the loop.
        panel.nextButton()->click();
    });
    panel.runModal();
    EXPECT_EQ(nextClicks, 1);
    EXPECT_FALSE(panel.isVisible());
    // Shown again, it starts on the first page.
    QTimer::singleShot(0, &panel, [&] {
        EXPECT_EQ(panel.tabView()->currentIndex(), 0);
        panel.nextButton()->click();
    });
    panel.runModal();
}
