// The relaunch script (quoting, safe writing) and the welcome panel's pages.
#include "shell/VERelaunch.h"
#include "shell/VEWelcomePanel.h"
#include "tests/support/VEXSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(Relaunch, ScriptQuotesThePathAndIsWrittenSafely)
{
    // Each embedded quote becomes '\'' (close the quote, an escaped quote, reopen), and the whole
    // path is wrapped in single quotes: "it's" gives 'it'\''s'.
    EXPECT_EQ(VERelaunch::shellQuoted(QStringLiteral("/a b/it's")), QStringLiteral("'/a b/it'\\''s'"));
    const QString content = VERelaunch::scriptContent(QStringLiteral("/opt/Velmora.app/Velmora"), 4242);
    // The script probes the given process id with kill -0.
    EXPECT_TRUE(content.contains(QStringLiteral("kill -0 4242")));
    EXPECT_TRUE(content.contains(QStringLiteral("exec '/opt/Velmora.app/Velmora'")));
    // The trailing & runs the script's work in the background.
    EXPECT_TRUE(content.trimmed().endsWith(QLatin1Char('&')));

    // An executable whose path holds spaces, quotes, '$', backticks and a
    // backslash still runs, and nothing of its path is run as a command.
    QTemporaryDir dir;
    // Folder name made of shell metacharacters, including a backtick command; if any of it were
    // evaluated, the touch would create the file checked further down.
    const QString folder = dir.path() + QStringLiteral("/a b'c\"d$HOME`touch pwned`\\e");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/Velmora");
    const QString marker = dir.path() + QStringLiteral("/started");
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    file.close();
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // An older script, and a link at the name, are replaced, never followed.
    const QString target = dir.path() + QStringLiteral("/target");
    QFile victim(target);
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("untouched");
    victim.close();
    // A symbolic link sits at the script's name and points to target; writeScript must replace the
    // link instead of writing through it.
    ASSERT_TRUE(QFile::link(target, dir.path() + QStringLiteral("/MyRelaunchScript")));
    const auto script = VERelaunch::writeScript(dir.path(), VERelaunch::scriptContent(program, 999999));
    ASSERT_TRUE(script);
    EXPECT_FALSE(QFileInfo(*script).isSymLink());
    QFile check(target);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("untouched"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(*script).constData(), &info), 0);
    // Only the owner's read, write and execute bits may be set: no group or other access and no
    // setuid, setgid or sticky bit.
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    // sh exits once the background part is started, so the program's run is seen by polling for
    // the marker.
    EXPECT_EQ(QProcess::execute(QStringLiteral("/bin/sh"), {*script}), 0);
    EXPECT_TRUE(VEXSession::waitUntil([&] { return QFileInfo::exists(marker); }, 5));
    // The backtick command would run in the current directory or the temporary one; both are
    // checked.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("pwned")));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/pwned")));

    // A folder that cannot be written: no script.
    EXPECT_FALSE(VERelaunch::writeScript(dir.path() + QStringLiteral("/missing"), content));
    // An empty folder path also gives no script.
    EXPECT_FALSE(VERelaunch::writeScript(QString(), content));
}

TEST(WelcomePanel, BackGoesToThePageBeforeAndNextCloses)
{
    VEWelcomePanel panel;
    ASSERT_EQ(panel.tabView()->count(), VEWelcomePanel::kPageCount);
    int nextClicks = 0;
    // stopModal ends runModal, so one Next click closes the panel.
    QObject::connect(&panel, &VEWelcomePanel::nextClicked, [&] {
        ++nextClicks;
        panel.stopModal();
    });
    QObject::connect(&panel, &VEWelcomePanel::backClicked, [&] { panel.showPreviousPage(); });
    // While it runs: forward to the third page, back twice, then next.
    QTimer::singleShot(0, &panel, [&] {
        EXPECT_EQ(panel.tabView()->currentIndex(), 0);
        EXPECT_FALSE(panel.backButton()->isEnabled());
        panel.tabView()->setCurrentIndex(2);
        EXPECT_TRUE(panel.backButton()->isEnabled());
        panel.backButton()->click();
        EXPECT_EQ(panel.tabView()->currentIndex(), 1);
        EXPECT_TRUE(panel.backButton()->isEnabled());
        panel.backButton()->click();
        EXPECT_EQ(panel.tabView()->currentIndex(), 0);
        EXPECT_FALSE(panel.backButton()->isEnabled());
        EXPECT_EQ(panel.nextButton()->text(), QStringLiteral("Next"));
        // Next is clicked from the middle page, not the last one, and still closes the panel.
        panel.tabView()->setCurrentIndex(1);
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
