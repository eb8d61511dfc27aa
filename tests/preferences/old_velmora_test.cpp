// An earlier Velmora: the General pane's "Remove Old Velmora..." removes only
// the earlier installation and its login items; the service finds what there
// is to remove, deletes nothing through a link, and asks the running copies on
// this display (and only those) to quit.
#include "services/VELoginItems.h"
#include "services/VEOldVelmora.h"
#include "tests/preferences/preferences_test_support.h"
#include "tests/support/VEPrivateHome.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

namespace {

// A private home folder, autostart folder and display name for the service.
class OldVelmoraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mHome.isValid());
        // None of the developer's running copies may be asked to quit.
        mHome.setVariable("DISPLAY", "velmora-unit-test");
    }
    QString path(const QString& relative) const { return mHome.path() + QLatin1Char('/') + relative; }
    void touch(const QString& file) const
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    static QStringList loginItemPaths()
    {
        QStringList paths;
        for (const VELoginItem& item : VELoginItems::autoLaunchedApplications())
            paths.append(item.path);
        return paths;
    }

    VEPrivateHome mHome{VEPrivateHome::Variable::Home | VEPrivateHome::Variable::ConfigHome};
};

} // namespace

TEST_F(PreferencesTest, UninstallingTheEarlierInstallationRemovesOnlyIt)
{
    mData.use(VEPrivateHome::Variable::Home | VEPrivateHome::Variable::ConfigHome);
    const QString pane = VEOldVelmora::earlierInstallationPath();
    ASSERT_TRUE(pane.startsWith(mData.path()));
    QDir().mkpath(pane + QStringLiteral("/Contents"));
    const QString outside = mData.path() + QStringLiteral("/Documents");
    QDir().mkpath(outside);
    QFile keep(outside + QStringLiteral("/keep"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    ASSERT_TRUE(QFile::link(outside, pane + QStringLiteral("/Contents/link")));
    // An old login item of the earlier installation goes too.
    VELoginItems::setAutoLaunches(QStringLiteral("/old/place/Velmora.app"), true);
    ASSERT_EQ(VELoginItems::autoLaunchedApplications().size(), 1);

    EXPECT_TRUE(VEOldVelmora::oldVelmoraExists());
    general()->uninstallOldVelmora();
    EXPECT_EQ(mAlerts, QStringList{QStringLiteral("Velmora Uninstall | Velmora has been successfully uninstalled.")});
    EXPECT_FALSE(QFileInfo::exists(pane));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep")));
    EXPECT_TRUE(VELoginItems::autoLaunchedApplications().isEmpty());
    EXPECT_FALSE(VEOldVelmora::oldVelmoraExists());
}

TEST_F(OldVelmoraTest, EarlierCopiesOnThisDisplayAreAskedToQuit)
{
    // Two processes named "Velmora" (copies of sleep): one on this display,
    // one on another display of the same user.
    const QString program = path(QStringLiteral("Velmora"));
    // Copied by another process: while this process has the copy open for
    // writing, a child that another of its threads forks meanwhile inherits
    // the descriptor, and starting the copy fails ("Text file busy").
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("/bin/sleep"), program}), 0);
    qputenv("DISPLAY", ":4711");
    auto start = [&](const char* display) {
        auto* process = new QProcess;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        process->setProcessEnvironment(environment);
        process->start(program, {QStringLiteral("30")});
        EXPECT_TRUE(process->waitForStarted());
        return std::unique_ptr<QProcess>(process);
    };
    auto here = start(":4711");
    auto elsewhere = start(":4712");
    ASSERT_TRUE(here->processId() > 0 && elsewhere->processId() > 0);
    const QList<pid_t> found = VEOldVelmora::oldVelmoraProcesses();
    EXPECT_TRUE(found.contains(static_cast<pid_t>(here->processId())));
    EXPECT_FALSE(found.contains(static_cast<pid_t>(elsewhere->processId())));
    EXPECT_FALSE(found.contains(::getpid()));
    VEOldVelmora::quitOldVelmora();
    EXPECT_TRUE(here->waitForFinished(5000));
    EXPECT_EQ(here->exitStatus(), QProcess::CrashExit); // ended by SIGTERM
    EXPECT_FALSE(elsewhere->waitForFinished(300));
    elsewhere->kill();
    elsewhere->waitForFinished();
}

TEST_F(OldVelmoraTest, NothingToUninstallLeavesEverythingAsItWas)
{
    VELoginItems::setAutoLaunches(QStringLiteral("/old/place/Velmora.app"), true);
    EXPECT_FALSE(VEOldVelmora::oldVelmoraExists());
    EXPECT_FALSE(VEOldVelmora::uninstallOldVelmora());
    EXPECT_EQ(loginItemPaths(), QStringList{QStringLiteral("/old/place/Velmora.app")});
}

TEST_F(OldVelmoraTest, ALinkAtTheOldPlaceIsRemovedItselfNotWhatItNames)
{
    const QString old = VEOldVelmora::earlierInstallationPath();
    ASSERT_EQ(old, path(QStringLiteral("Library/PreferencePanes/Velmora.prefPane")));
    QDir().mkpath(path(QStringLiteral("Library/PreferencePanes")));
    QDir().mkpath(path(QStringLiteral("Elsewhere")));
    touch(path(QStringLiteral("Elsewhere/keep")));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("Elsewhere")), old));
    EXPECT_TRUE(VEOldVelmora::oldVelmoraExists());
    EXPECT_TRUE(VEOldVelmora::uninstallOldVelmora());
    EXPECT_FALSE(QFileInfo(old).isSymLink());
    EXPECT_FALSE(VEOldVelmora::oldVelmoraExists());
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Elsewhere/keep"))));
    // A link that names nothing still counts as an earlier installation.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("Nowhere")), old));
    EXPECT_TRUE(VEOldVelmora::oldVelmoraExists());
}

TEST_F(OldVelmoraTest, AnOldPlaceReachedThroughALinkIsNotDeleted)
{
    // "Library" is a link to a folder elsewhere that holds an installation.
    QDir().mkpath(path(QStringLiteral("Other/Library/PreferencePanes/Velmora.prefPane")));
    touch(path(QStringLiteral("Other/Library/PreferencePanes/Velmora.prefPane/keep")));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("Other/Library")), path(QStringLiteral("Library"))));
    ASSERT_TRUE(VEOldVelmora::oldVelmoraExists());
    EXPECT_FALSE(VEOldVelmora::removeEarlierInstallation());
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Other/Library/PreferencePanes/Velmora.prefPane/keep"))));
}

TEST_F(OldVelmoraTest, OldLoginItemsGoWhereverTheyLieOtherProgramsStay)
{
    VELoginItems::setAutoLaunches(QStringLiteral("/old/place/Velmora.app"), true);
    QFile other(VELoginItems::autostartFolder() + QStringLiteral("/other.desktop"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/other\n");
    other.close();
    ASSERT_EQ(loginItemPaths().size(), 2);
    EXPECT_TRUE(VEOldVelmora::removeOldAutoLaunches());
    EXPECT_EQ(loginItemPaths(), QStringList{QStringLiteral("/usr/bin/other")});
}
