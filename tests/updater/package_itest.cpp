// The release archive and the Debian package, made from the built tree by
// scripts/package, and the archive's updater run for real: installing into
// ~/Applications, quitting the running copy, the login item and menu entry,
// launching the installed copy, a destination it cannot write, and the
// Debian package under lintian, AppStream's validator and man.
#include "services/VELoginItems.h"
#include "tests/updater/dist_test_support.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <csignal>
#include <functional>
#include <unistd.h>

using namespace dist_test;

namespace {

const QString kBuild = QStringLiteral(VELMORA_BINARY_DIR);
const std::string kVelmora = VELMORA_BUNDLE_DIR "/Velmora";
const std::string kInstaller = "^Velmora Installer$";

// The two files of scripts/package, made once per build of the program and
// updater (packaging the built tree; a lock keeps parallel tests from making
// them twice).
struct Packages {
    QString archive;
    QString deb;
};

Packages packages()
{
    const QString out = kBuild + QStringLiteral("/dist-test");
    const std::string command =
        "cd " + quoted(out + QStringLiteral("/..")) + " && mkdir -p dist-test && flock dist-test.lock sh -c '"
        "a=$(ls dist-test/*.tar.gz 2>/dev/null | head -n 1); d=$(ls dist-test/*.deb 2>/dev/null | head -n 1); "
        "if [ -z \"$a\" ] || [ -z \"$d\" ] || [ \"$a\" -ot Velmora.app/Velmora ] || [ \"$a\" -ot VelmoraUpdater ]; then "
        "rm -f dist-test/*.tar.gz dist-test/*.deb; " VELMORA_SOURCE_DIR "/scripts/package --build-dir . --out dist-test >/dev/null; fi'";
    EXPECT_EQ(VEXSession::current().run(command), 0);
    Packages result;
    for (const QString& name : QDir(out).entryList(QDir::Files)) {
        if (name.endsWith(QLatin1String(".tar.gz")))
            result.archive = out + QLatin1Char('/') + name;
        if (name.endsWith(QLatin1String(".deb")))
            result.deb = out + QLatin1Char('/') + name;
    }
    return result;
}

std::string run(const std::string& command)
{
    return VEXSession::current().output(command + " 2>&1");
}

// The pid of the process running the given executable, or 0.
pid_t processRunning(const QString& executable)
{
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const int pid = entry.toInt(&number);
        if (number && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == executable)
            return pid;
    }
    return 0;
}

// A stand-in for an earlier installation elsewhere: a bundle whose program
// shows a window titled "Earlier Velmora", named by a login item and a menu
// entry.
QString makeEarlierInstallation(const PrivateHome& home, const QString& folder)
{
    const QString bundle = home.path() + QLatin1Char('/') + folder + QStringLiteral("/Velmora.app");
    writeFile(bundle + QStringLiteral("/Velmora"), "#!/bin/sh\nexec xmessage -title 'Earlier Velmora' earlier\n", true);
    EXPECT_TRUE(VELoginItems::setAutoLaunches(bundle, true));
    writeFile(home.path() + QStringLiteral("/data/applications/old-velmora.desktop"),
              "[Desktop Entry]\nType=Application\nName=Velmora\nExec=" +
                  VELoginItems::quotedExecArgument(bundle + QStringLiteral("/Velmora")).toUtf8() + "\n");
    return bundle;
}

// The archive extracted into a fresh folder; the folder "Velmora VERSION" in it.
QString extract(const QString& archive, const QTemporaryDir& into)
{
    EXPECT_EQ(VEXSession::current().run("tar -xzf " + quoted(archive) + " -C " + quoted(into.path())), 0);
    const QStringList folders = QDir(into.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return folders.size() == 1 ? into.path() + QLatin1Char('/') + folders.front() : QString();
}

// A private home (with private system data folders) and the release archive
// unpacked into a fresh folder; folder is "Velmora VERSION" in it, or "" when
// packaging or unpacking failed.
struct ExtractedArchive {
    PrivateHome home;
    QTemporaryDir image;
    QString folder;
    ExtractedArchive()
    {
        home.setVariable("XDG_DATA_DIRS", (home.path() + QStringLiteral("/system")).toUtf8());
        const Packages files = packages();
        if (!files.archive.isEmpty())
            folder = extract(files.archive, image);
    }
};

// Starts the updater, waits for its panel and presses its install button;
// returns the panel.
std::string startUpdaterAndInstall(const QString& program, pid_t* pid)
{
    VEXSession& x = VEXSession::current();
    *pid = x.startClient({program.toStdString()});
    std::string panel;
    VEXSession::waitUntil(
        [&] {
            const auto windows = windowsNamed(kInstaller, *pid);
            if (!windows.empty())
                panel = windows.front();
            return !panel.empty();
        },
        10);
    if (panel.empty())
        return panel;
    screenshot("updater-panel");
    x.run("xdotool windowactivate --sync " + panel + " key Return");
    return panel;
}

// Waits for the updater's alert over its panel, takes a screenshot and
// answers it with Return; false when no alert came.
bool answerAlertOver(pid_t updater, const std::string& panel, const std::string& screenshotName)
{
    if (!VEXSession::waitUntil([&] { return windowsNamed(kInstaller, updater).size() == 2; }, 10))
        return false;
    screenshot(screenshotName);
    for (const std::string& window : windowsNamed(kInstaller, updater))
        if (window != panel)
            VEXSession::current().run("xdotool windowactivate --sync " + window + " key Return");
    return true;
}

TEST(Package, ArchiveAndDebianPackageHoldTheProgram)
{
    const Packages files = packages();
    ASSERT_FALSE(files.archive.isEmpty());
    ASSERT_FALSE(files.deb.isEmpty());
    const QString arch = QString::fromStdString(trim(run("uname -m")));
    EXPECT_EQ(QFileInfo(files.archive).fileName(), QStringLiteral("Velmora-3.0.5-linux-%1.tar.gz").arg(arch));
    const QString debArch = QString::fromStdString(trim(run("dpkg --print-architecture")));
    EXPECT_EQ(QFileInfo(files.deb).fileName(), QStringLiteral("velmora_3.0.5_%1.deb").arg(debArch));

    const QStringList listing = QString::fromStdString(run("tar -tzf " + quoted(files.archive))).split(QLatin1Char('\n'));
    for (const char* entry : {"Velmora 3.0.5/", "Velmora 3.0.5/Velmora.app/Velmora",
                              "Velmora 3.0.5/Velmora.app/velmora-fetch", "Velmora 3.0.5/VelmoraUpdater",
                              "Velmora 3.0.5/Velmora.app/Resources/Velmora.png",
                              "Velmora 3.0.5/Velmora.app/Resources/com.corvane.velmora.metainfo.xml"})
        EXPECT_TRUE(listing.contains(QLatin1String(entry))) << entry;
    for (const QString& entry : listing)
        EXPECT_TRUE(entry.isEmpty() || entry.startsWith(QLatin1String("Velmora 3.0.5/"))) << entry.toStdString();

    const QString info = QString::fromStdString(run("dpkg-deb --info " + quoted(files.deb)));
    EXPECT_TRUE(info.contains(QStringLiteral(" Package: velmora\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral(" Version: 3.0.5\n")));
    EXPECT_TRUE(info.contains(QStringLiteral(" Architecture: %1\n").arg(debArch)));
    const QRegularExpression depends(QStringLiteral(" Depends: ([^\n]*)\n"));
    const QString needs = depends.match(info).captured(1);
    for (const char* package : {"libqt6widgets6", "libqt6svg6", "libcurl4", "libplist3", "libcanberra0", "libxcb1"})
        EXPECT_TRUE(needs.contains(QLatin1String(package))) << package << " in " << needs.toStdString();

    const QString contents = QString::fromStdString(run("dpkg-deb --contents " + quoted(files.deb)));
    for (const char* path : {" ./opt/velmora/Velmora.app/Velmora\n", " ./opt/velmora/Velmora.app/Resources/Sounds/Glass.ogg\n",
                             " ./usr/share/applications/velmora.desktop\n",
                             " ./usr/bin/velmora -> /opt/velmora/Velmora.app/Velmora\n",
                             " ./usr/share/man/man1/velmora.1.gz\n",
                             " ./usr/share/metainfo/com.corvane.velmora.metainfo.xml\n",
                             " ./usr/share/doc/velmora/copyright\n", " ./usr/share/doc/velmora/changelog.gz\n",
                             " ./usr/share/lintian/overrides/velmora\n",
                             " ./usr/share/icons/hicolor/scalable/apps/velmora.svg\n"})
        EXPECT_TRUE(contents.contains(QLatin1String(path))) << path;
    for (const int size : {16, 24, 32, 48, 64, 128, 256, 512})
        EXPECT_TRUE(contents.contains(QStringLiteral(" ./usr/share/icons/hicolor/%1x%1/apps/velmora.png\n").arg(size)))
            << size;
    // The description's lines fit a terminal.
    const QString description = QString::fromStdString(run("dpkg-deb -f " + quoted(files.deb) + " Description"));
    for (const QString& line : description.split(QLatin1Char('\n')))
        EXPECT_LT(line.size(), 80) << line.toStdString();
    for (const char* program : {"Velmora", "velmora-fetch"})
        EXPECT_TRUE(QRegularExpression(QStringLiteral("-rwxr-xr-x root/root .* \\./opt/velmora/Velmora.app/%1\n")
                                           .arg(QLatin1String(program)))
                        .match(contents)
                        .hasMatch())
            << program;
    // The desktop entry starts the packaged program.
    const std::string entry = run("dpkg-deb --fsys-tarfile " + quoted(files.deb) +
                                  " | tar -xO ./usr/share/applications/velmora.desktop");
    EXPECT_NE(entry.find("Exec=/opt/velmora/Velmora.app/Velmora"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Icon=velmora"), std::string::npos);

    // The updater links nothing of Velmora: of its classes only the two shared
    // source files are in it.
    const std::string symbols = run("nm -C --defined-only " + quoted(kBuild + QStringLiteral("/VelmoraUpdater")));
    EXPECT_NE(symbols.find("VEWelcomeView::"), std::string::npos);
    EXPECT_NE(symbols.find("VELoginItems::"), std::string::npos);
    for (const char* name : {"VEUserDefaults", "VEPlistValue", "VEMenuView", "VEBundle", "VEAppController", "VEDesktop"})
        EXPECT_EQ(symbols.find(name), std::string::npos) << name;
}

// lintian finds no error or warning that is not overridden, AppStream's
// validator accepts the metainfo pedantically, the desktop entry is valid and
// man shows the manual page without a warning (scripts/package --check-deb).
TEST(Package, LintianAppStreamAndManAcceptTheDebianPackage)
{
    const Packages files = packages();
    ASSERT_FALSE(files.deb.isEmpty());
    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(QStringLiteral(VELMORA_SOURCE_DIR "/scripts/package"), {QStringLiteral("--check-deb"), files.deb});
    ASSERT_TRUE(check.waitForFinished(240 * 1000));
    const QString said = QString::fromLocal8Bit(check.readAll());
    EXPECT_EQ(check.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("NAME\n       velmora - a strip of small tools"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("\nW: "))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("\nE: "))) << said.toStdString();
}

TEST(Package, ArchiveUpdaterInstallsAVelmoraThatStartsAtLogin)
{
    const ExtractedArchive extracted;
    ASSERT_FALSE(extracted.folder.isEmpty());
    const PrivateHome& home = extracted.home;
    const QString& folder = extracted.folder;
    const QString earlier = makeEarlierInstallation(home, QStringLiteral("Old"));
    writeFile(home.path() + QStringLiteral("/config/autostart/other.desktop"),
              "[Desktop Entry]\nType=Application\nName=Other\nExec=xclock\n");

    // A running Velmora (as a later launch, so that it asks nothing).
    VEXSession& x = VEXSession::current();
    home.writeSettings("{\"FirstRun\": 3}");
    const pid_t running = x.startClient({kVelmora});
    ASSERT_TRUE(VEXSession::waitUntil(
        [&] { return !trim(x.output("xdotool search --onlyvisible --class Velmora 2>/dev/null")).empty(); }, 10));

    pid_t updater = -1;
    const std::string panel = startUpdaterAndInstall(folder + QStringLiteral("/VelmoraUpdater"), &updater);
    ASSERT_FALSE(panel.empty());

    const QString installed = home.path() + QStringLiteral("/Applications/Velmora.app");
    ASSERT_TRUE(VEXSession::waitUntil([&] { return QFileInfo(installed + QStringLiteral("/Velmora")).isExecutable(); }, 10));
    // The running copy was asked to quit and saved its strip.
    int status = 0;
    EXPECT_TRUE(waitForExit(running, &status, 10));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(home.settings().value(QStringLiteral("MenuItems")).isArray());
    ASSERT_TRUE(VEXSession::waitUntil(
        [&] { return QFile::exists(home.path() + QStringLiteral("/data/applications/velmora.desktop")); }, 10));
    screenshot("updater-done");

    // Exactly one login item names Velmora, the installed copy; the other one stays.
    QStringList items;
    for (const VELoginItem& item : VELoginItems::autoLaunchedApplications())
        items.append(item.path);
    items.sort();
    EXPECT_EQ(items.join(QLatin1Char(' ')).toStdString(), (QStringList{installed, QStringLiteral("xclock")}).join(QLatin1Char(' ')).toStdString());
    // The earlier installation is gone, the archive's copy is not.
    EXPECT_FALSE(QFileInfo::exists(earlier));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/Velmora.app/Velmora")).isExecutable());
    const QString entry = QString::fromUtf8(readFile(home.path() + QStringLiteral("/data/applications/velmora.desktop")));
    EXPECT_TRUE(entry.contains(QStringLiteral("Exec=\"%1/Velmora\"").arg(installed))) << entry.toStdString();

    // The button now launches the installed copy and the updater ends.
    x.run("xdotool windowactivate --sync " + panel + " key Return");
    EXPECT_TRUE(waitForExit(updater, &status, 10));
    pid_t launched = 0;
    EXPECT_TRUE(VEXSession::waitUntil([&] { return (launched = processRunning(installed + QStringLiteral("/Velmora"))) > 0; }, 10));
    EXPECT_TRUE(VEXSession::waitUntil(
        [&] { return !trim(x.output("xdotool search --onlyvisible --class Velmora 2>/dev/null")).empty(); }, 10));
    if (launched > 0)
        ::kill(launched, SIGTERM);
    VEXSession::waitUntil([&] { return processRunning(installed + QStringLiteral("/Velmora")) == 0; }, 5);
}

// An install that cannot be done changes nothing: whatever stops it, the
// earlier copy elsewhere and its login item are still there, and it starts.
TEST(Package, FailedInstallShowsTheAlertAndTheEarlierInstallationStillStarts)
{
    const struct {
        const char* what;
        std::function<void(const QString& home)> prepare;
    } cases[] = {
        // ~/Applications is a folder nobody may write into (the kernel's, so
        // that this holds for root too).
        {"an unwritable destination",
         [](const QString& home) { ASSERT_TRUE(QFile::link(QStringLiteral("/sys"), home + QStringLiteral("/Applications"))); }},
        // A plain file where Velmora.app is to go.
        {"a file in the way",
         [](const QString& home) { writeFile(home + QStringLiteral("/Applications/Velmora.app"), "not Velmora"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ExtractedArchive extracted;
        ASSERT_FALSE(extracted.folder.isEmpty());
        const PrivateHome& home = extracted.home;
        const QString& folder = extracted.folder;
        const QString earlier = makeEarlierInstallation(home, QStringLiteral("Old"));
        c.prepare(home.path());

        VEXSession& x = VEXSession::current();
        pid_t updater = -1;
        const std::string panel = startUpdaterAndInstall(folder + QStringLiteral("/VelmoraUpdater"), &updater);
        ASSERT_FALSE(panel.empty());
        // The alert comes up over the panel.
        ASSERT_TRUE(answerAlertOver(updater, panel, "updater-unwritable"));
        EXPECT_TRUE(VEXSession::waitUntil([&] { return windowsNamed(kInstaller, updater).size() == 1; }, 10));

        // Nothing was removed: the earlier copy and its login item are there, and
        // the login item starts it.
        const QList<VELoginItem> items = VELoginItems::autoLaunchedApplications();
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items[0].path, earlier);
        EXPECT_TRUE(QFileInfo(earlier + QStringLiteral("/Velmora")).isExecutable());
        EXPECT_TRUE(QFile::exists(home.path() + QStringLiteral("/data/applications/old-velmora.desktop")));
        const pid_t started = x.startClient({VELoginItems::executableForBundle(items[0].path).toStdString()});
        EXPECT_FALSE(waitForWindowNamed("^Earlier Velmora$").empty());
        VEXSession::stopProcess(started);
        VEXSession::stopProcess(updater);
    }
}

} // namespace

namespace {

TEST(Package, UpdaterInstallsIntoAChosenFolder)
{
    const ExtractedArchive extracted;
    ASSERT_FALSE(extracted.folder.isEmpty());
    const PrivateHome& home = extracted.home;
    const QString& folder = extracted.folder;
    const QString chosen = home.path() + QStringLiteral("/My Programs");
    ASSERT_TRUE(QDir().mkpath(chosen));

    VEXSession& x = VEXSession::current();
    const pid_t updater = x.startClient({(folder + QStringLiteral("/VelmoraUpdater")).toStdString()});
    const std::string panel = waitForWindowNamed(kInstaller);
    ASSERT_FALSE(panel.empty());
    // Alt+C opens the chooser; the path typed into it is taken with Return.
    x.run("xdotool windowactivate --sync " + panel + " key alt+c");
    const std::string chooser = waitForWindowNamed("^Choose Destination Folder$");
    ASSERT_FALSE(chooser.empty());
    screenshot("updater-chooser");
    // Press and release both go to the focused chooser (with --window, the
    // release would go to the chooser after it closed on the press, and Return
    // would stay down).
    x.run("xdotool windowactivate --sync " + chooser + " key ctrl+a type --delay 5 " + quoted(chosen));
    x.run("xdotool key Return");
    ASSERT_TRUE(VEXSession::waitUntil([] { return windowsNamed("^Choose Destination Folder$").empty(); }, 10));
    screenshot("updater-chosen");
    // A click on the install button (below the content box, at its right edge).
    x.run("xdotool windowactivate --sync " + panel + " mousemove --window " + panel + " 475 352 click 1");
    EXPECT_TRUE(VEXSession::waitUntil(
        [&] { return QFileInfo(chosen + QStringLiteral("/Velmora.app/Velmora")).isExecutable(); }, 10));
    screenshot("updater-chosen-done");
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/Applications/Velmora.app")));
    const QList<VELoginItem> items = VELoginItems::autoLaunchedApplications();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].path, chosen + QStringLiteral("/Velmora.app"));
    VEXSession::stopProcess(updater);
}

} // namespace

namespace {

TEST(Package, UpdaterAwayFromItsBundleSaysSoAndQuits)
{
    PrivateHome home;
    home.setVariable("XDG_DATA_DIRS", (home.path() + QStringLiteral("/system")).toUtf8());
    // The updater alone in a folder: no Velmora.app beside it.
    QTemporaryDir alone;
    const QString updaterCopy = alone.path() + QStringLiteral("/VelmoraUpdater");
    ASSERT_TRUE(QFile::copy(kBuild + QStringLiteral("/VelmoraUpdater"), updaterCopy));
    QFile::setPermissions(updaterCopy, QFile::permissions(updaterCopy) | QFileDevice::ExeOwner);

    pid_t updater = -1;
    const std::string panel = startUpdaterAndInstall(updaterCopy, &updater);
    ASSERT_FALSE(panel.empty());
    // "Quit" ends the updater; nothing was installed.
    ASSERT_TRUE(answerAlertOver(updater, panel, "updater-source-missing"));
    int status = 0;
    EXPECT_TRUE(waitForExit(updater, &status, 10));
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/Applications/Velmora.app")));
    EXPECT_TRUE(VELoginItems::autoLaunchedApplications().isEmpty());
}

} // namespace
