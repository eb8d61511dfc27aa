// The updater's file work: installing beside the destination and swapping into
// place, removing only Velmora bundles and never through a link, finding the
// copies desktop entries name, and asking running copies to quit.
#include "services/VELoginItems.h"
#include "tests/updater/dist_test_support.h"
#include "updater/VEInstaller.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using dist_test::readFile;
using dist_test::writeFile;

namespace {

class InstallerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mHome.isValid());
        mHome.setVariable("XDG_DATA_DIRS", path("system").toUtf8());
    }

    QString path(const QString& relative) const { return mHome.path() + QLatin1Char('/') + relative; }

    // A bundle with an executable, a resource, and a link inside.
    QString makeBundle(const QString& relative, const QByteArray& version) const
    {
        const QString bundle = path(relative);
        writeFile(bundle + QStringLiteral("/Velmora"), "#!/bin/sh\necho " + version + "\n", true);
        writeFile(bundle + QStringLiteral("/Resources/Sounds/Glass.ogg"), "sound " + version);
        QFile::link(QStringLiteral("Sounds/Glass.ogg"), bundle + QStringLiteral("/Resources/Default.ogg"));
        return bundle;
    }

    QStringList hiddenLeftovers(const QString& folder) const
    {
        return QDir(folder).entryList({QStringLiteral(".Velmora.app.install-*")}, QDir::AllEntries | QDir::Hidden);
    }

    // A folder this process cannot write into, also when it runs as root.
    QString unwritableFolder() const
    {
        if (::getuid() == 0)
            return QStringLiteral("/sys");
        const QString folder = path("read-only");
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        return folder;
    }

    VEPrivateHome mHome{VEPrivateHome::Variable::ConfigHome | VEPrivateHome::Variable::DataHome};
};

TEST_F(InstallerTest, InstallsAFreshCopyKeepingModesAndLinks)
{
    const QString source = makeBundle(QStringLiteral("image/Velmora.app"), "new");
    QDir().mkpath(path("Applications"));
    ASSERT_TRUE(VEInstaller::installBundle(source, path("Applications/")));
    const QString installed = path("Applications/Velmora.app");
    EXPECT_TRUE(VEInstaller::isVelmoraBundle(installed));
    EXPECT_EQ(readFile(installed + QStringLiteral("/Velmora")), "#!/bin/sh\necho new\n");
    EXPECT_TRUE(QFileInfo(installed + QStringLiteral("/Velmora")).isExecutable());
    EXPECT_EQ(QFileInfo(installed + QStringLiteral("/Resources/Default.ogg")).symLinkTarget(),
              installed + QStringLiteral("/Resources/Sounds/Glass.ogg"));
    EXPECT_TRUE(hiddenLeftovers(path("Applications")).isEmpty());
    // The source is untouched.
    EXPECT_TRUE(VEInstaller::isVelmoraBundle(source));
}

TEST_F(InstallerTest, ReplacesAnEarlierCopyAndLeavesNothingBehind)
{
    const QString source = makeBundle(QStringLiteral("image/Velmora.app"), "new");
    const QString old = makeBundle(QStringLiteral("Applications/Velmora.app"), "old");
    writeFile(old + QStringLiteral("/only-in-old"), "x");
    ASSERT_TRUE(VEInstaller::installBundle(source, path("Applications")));
    EXPECT_EQ(readFile(old + QStringLiteral("/Velmora")), "#!/bin/sh\necho new\n");
    EXPECT_FALSE(QFile::exists(old + QStringLiteral("/only-in-old")));
    EXPECT_TRUE(hiddenLeftovers(path("Applications")).isEmpty());
}

TEST_F(InstallerTest, FailedInstallChangesNothing)
{
    const QString source = makeBundle(QStringLiteral("image/Velmora.app"), "new");
    // An unwritable folder.
    EXPECT_FALSE(VEInstaller::installBundle(source, unwritableFolder()));
    // A source that is not a bundle.
    const QString old = makeBundle(QStringLiteral("Applications/Velmora.app"), "old");
    EXPECT_FALSE(VEInstaller::installBundle(path("image/Nothing.app"), path("Applications")));
    EXPECT_EQ(readFile(old + QStringLiteral("/Velmora")), "#!/bin/sh\necho old\n");
    // A folder of that name that is not Velmora is never replaced.
    writeFile(path("Other/Velmora.app/notes.txt"), "mine");
    EXPECT_FALSE(VEInstaller::installBundle(source, path("Other")));
    EXPECT_EQ(readFile(path("Other/Velmora.app/notes.txt")), "mine");
    EXPECT_TRUE(hiddenLeftovers(path("Applications")).isEmpty());
    EXPECT_TRUE(hiddenLeftovers(path("Other")).isEmpty());
}

TEST_F(InstallerTest, ALinkAtTheDestinationIsReplacedNotItsTarget)
{
    const QString source = makeBundle(QStringLiteral("image/Velmora.app"), "new");
    const QString elsewhere = makeBundle(QStringLiteral("elsewhere/Velmora.app"), "elsewhere");
    QDir().mkpath(path("Applications"));
    ASSERT_TRUE(QFile::link(elsewhere, path("Applications/Velmora.app")));
    ASSERT_TRUE(VEInstaller::installBundle(source, path("Applications")));
    EXPECT_FALSE(QFileInfo(path("Applications/Velmora.app")).isSymLink());
    EXPECT_EQ(readFile(path("Applications/Velmora.app/Velmora")), "#!/bin/sh\necho new\n");
    EXPECT_EQ(readFile(elsewhere + QStringLiteral("/Velmora")), "#!/bin/sh\necho elsewhere\n");
}

TEST_F(InstallerTest, OnlyRealVelmoraBundlesCount)
{
    const QString bundle = makeBundle(QStringLiteral("a/Velmora.app"), "a");
    EXPECT_TRUE(VEInstaller::isVelmoraBundle(bundle));
    EXPECT_TRUE(VEInstaller::isVelmoraBundle(bundle + QStringLiteral("/")));
    QDir().mkpath(path("link"));
    ASSERT_TRUE(QFile::link(bundle, path("link/Velmora.app")));
    EXPECT_FALSE(VEInstaller::isVelmoraBundle(path("link/Velmora.app")));
    writeFile(path("b/Velmora.app/Velmora"), "not executable");
    EXPECT_FALSE(VEInstaller::isVelmoraBundle(path("b/Velmora.app")));
    QDir().mkpath(path("c/Velmora.app"));
    QFile::link(bundle + QStringLiteral("/Velmora"), path("c/Velmora.app/Velmora"));
    EXPECT_FALSE(VEInstaller::isVelmoraBundle(path("c/Velmora.app")));
    writeFile(path("d/Other.app/Velmora"), "#!/bin/sh\n", true);
    EXPECT_FALSE(VEInstaller::isVelmoraBundle(path("d/Other.app")));
    EXPECT_FALSE(VEInstaller::isVelmoraBundle(path("missing/Velmora.app")));
}

TEST_F(InstallerTest, RemovingNeverFollowsLinks)
{
    writeFile(path("precious/file"), "keep");
    const QString bundle = makeBundle(QStringLiteral("old/Velmora.app"), "old");
    QFile::link(path("precious"), bundle + QStringLiteral("/Resources/precious"));
    QFile::link(path("precious/file"), bundle + QStringLiteral("/file-link"));
    EXPECT_TRUE(VEInstaller::removeTree(bundle));
    EXPECT_FALSE(QFileInfo::exists(bundle));
    EXPECT_EQ(readFile(path("precious/file")), "keep");

    // A link given as the tree: the link goes, its target stays.
    QFile::link(path("precious"), path("alias"));
    EXPECT_TRUE(VEInstaller::removeTree(path("alias")));
    EXPECT_FALSE(QFileInfo(path("alias")).isSymLink());
    EXPECT_EQ(readFile(path("precious/file")), "keep");
}

TEST_F(InstallerTest, OldCopiesGoButNeverTheSourceOrOneHoldingIt)
{
    const QString source = makeBundle(QStringLiteral("image/Velmora.app"), "new");
    const QString old = makeBundle(QStringLiteral("old/Velmora.app"), "old");
    EXPECT_FALSE(VEInstaller::removeOldBundle(source, source));
    QFile::link(path("image"), path("image-alias"));
    EXPECT_FALSE(VEInstaller::removeOldBundle(path("image-alias/Velmora.app"), source));
    // A Velmora.app that holds the source inside it.
    const QString outer = makeBundle(QStringLiteral("outer/Velmora.app"), "outer");
    const QString inner = makeBundle(QStringLiteral("outer/Velmora.app/image/Velmora.app"), "inner");
    EXPECT_FALSE(VEInstaller::removeOldBundle(outer, inner));
    writeFile(path("notes/Velmora.app/notes.txt"), "mine");
    EXPECT_FALSE(VEInstaller::removeOldBundle(path("notes/Velmora.app"), source));
    EXPECT_TRUE(VEInstaller::isVelmoraBundle(source));
    EXPECT_TRUE(VEInstaller::isVelmoraBundle(outer));
    EXPECT_EQ(readFile(path("notes/Velmora.app/notes.txt")), "mine");

    EXPECT_TRUE(VEInstaller::removeOldBundle(old, source));
    EXPECT_FALSE(QFileInfo::exists(old));
}

TEST_F(InstallerTest, FindsTheBundlesDesktopEntriesAndLoginItemsName)
{
    const auto entry = [](const QString& exec) {
        return "[Desktop Entry]\nType=Application\nName=V\nExec=" + exec.toUtf8() + "\n";
    };
    writeFile(path("data/applications/velmora.desktop"), entry(QStringLiteral("\"/home/u/Applications/Velmora.app/Velmora\"")));
    writeFile(path("system/applications/sub/velmora.desktop"), entry(QStringLiteral("/opt/velmora/Velmora.app/Velmora %U")));
    writeFile(path("system/applications/other.desktop"), entry(QStringLiteral("/opt/other/Velmora.app/Other")));
    writeFile(path("system/applications/plain.desktop"), entry(QStringLiteral("velmora")));
    writeFile(path("config/autostart/Velmora.desktop"), entry(QStringLiteral("/media/usb/Velmora.app/Velmora")));
    writeFile(path("config/autostart/dup.desktop"), entry(QStringLiteral("/home/u/Applications/Velmora.app/Velmora")));
    QStringList found = VEInstaller::installedBundles();
    found.sort();
    EXPECT_EQ(found, (QStringList{QStringLiteral("/home/u/Applications/Velmora.app"), QStringLiteral("/media/usb/Velmora.app"),
                                  QStringLiteral("/opt/velmora/Velmora.app")}));
}

TEST_F(InstallerTest, ApplicationEntryStartsTheInstalledCopy)
{
    const QString bundle = makeBundle(QStringLiteral("Apps With Space/Velmora.app"), "x");
    ASSERT_TRUE(VEInstaller::writeApplicationEntry(bundle));
    EXPECT_EQ(VEInstaller::applicationEntryPath(), path("data/applications/velmora.desktop"));
    EXPECT_EQ(VEInstaller::installedBundles(), QStringList{bundle});
    const QByteArray text = readFile(VEInstaller::applicationEntryPath());
    EXPECT_TRUE(text.contains("Icon=" + (bundle + QStringLiteral("/Resources/Velmora.png")).toUtf8()));
    EXPECT_TRUE(text.contains("Categories=Utility;"));
}

TEST_F(InstallerTest, AsksOnlyThisSessionsVelmoraProcessesToQuit)
{
    // Copies of a program that waits, named as the process list shows them.
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    ASSERT_FALSE(sleep.isEmpty());
    QDir().mkpath(path("bin"));
    for (const char* name : {"Velmora", "VelmoraHelper"})
        ASSERT_TRUE(QFile::copy(sleep, path(QStringLiteral("bin/") + QLatin1String(name))));
    QProcess velmora;
    QProcess other;
    QProcess otherSession;
    velmora.start(path("bin/Velmora"), {QStringLiteral("30")});
    other.start(path("bin/VelmoraHelper"), {QStringLiteral("30")});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("another-session"));
    otherSession.setProcessEnvironment(environment);
    otherSession.start(path("bin/Velmora"), {QStringLiteral("30")});
    ASSERT_TRUE(velmora.waitForStarted() && other.waitForStarted() && otherSession.waitForStarted());

    const QList<pid_t> asked = VEInstaller::quitRunningCopies();
    EXPECT_TRUE(asked.contains(static_cast<pid_t>(velmora.processId())));
    EXPECT_FALSE(asked.contains(static_cast<pid_t>(other.processId())));
    EXPECT_FALSE(asked.contains(static_cast<pid_t>(otherSession.processId())));
    EXPECT_FALSE(asked.contains(::getpid()));
    ASSERT_TRUE(velmora.waitForFinished(3000));
    EXPECT_EQ(velmora.exitStatus(), QProcess::CrashExit); // ended by the signal
    EXPECT_EQ(other.state(), QProcess::Running);
    EXPECT_EQ(otherSession.state(), QProcess::Running);
    for (QProcess* process : {&other, &otherSession}) {
        process->kill();
        process->waitForFinished();
    }
}

} // namespace
