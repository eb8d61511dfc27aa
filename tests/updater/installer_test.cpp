// The updater's file work: installing beside the destination and swapping into
// place, removing only Velmora bundles and never through a link, finding the
// copies desktop entries name, and asking running copies to quit.
#include "services/VEFileTree.h"
#include "services/VELoginItems.h"
#include "services/VEOldVelmora.h"
#include "tests/updater/dist_test_support.h"
#include "updater/VEInstaller.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using dist_test::readFile;
using dist_test::writeFile;

namespace {

// Each test runs in a private home whose config and data folders stand in for the user's, and
// XDG_DATA_DIRS is pointed at the home's "system" folder. The system-wide desktop entries read by
// the tests are then only the ones a test writes there.
class InstallerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp stops the test before its body runs, so no test writes outside
        // a private home.
        ASSERT_TRUE(mHome.isValid());
        mHome.setVariable("XDG_DATA_DIRS", path("system").toUtf8());
    }

    // Joins with exactly one slash and keeps whatever the relative part ends with:
    // path("Applications/") gives "<home>/Applications/", which test InstallsAFreshCopy passes on
    // purpose to check that a trailing slash is handled.
    QString path(const QString& relative) const { return mHome.path() + QLatin1Char('/') + relative; }

    // A bundle with an executable, a resource, and a link inside.
    QString makeBundle(const QString& relative, const QByteArray& version) const
    {
        const QString bundle = path(relative);
        // The version text goes into both the program and the resource, so copies made from
        // different bundles differ in more than one file.
        writeFile(bundle + QStringLiteral("/Velmora"), "#!/bin/sh\necho " + version + "\n", true);
        writeFile(bundle + QStringLiteral("/Resources/Sounds/Glass.ogg"), "sound " + version);
        // The link is relative, so it resolves inside whichever copy holds it. After an install it
        // points into the installed copy only if it was copied as a link and not followed.
        QFile::link(QStringLiteral("Sounds/Glass.ogg"), bundle + QStringLiteral("/Resources/Default.ogg"));
        return bundle;
    }

    QStringList hiddenLeftovers(const QString& folder) const
    {
        // The staging copies start with a dot, so QDir::Hidden is needed to list them.
        return QDir(folder).entryList({QStringLiteral(".Velmora.app.install-*")}, QDir::AllEntries | QDir::Hidden);
    }

    // A folder this process cannot write into, also when it runs as root.
    QString unwritableFolder() const
    {
        // Root ignores permission bits, so a folder with its write bit cleared would still take
        // new entries; /sys refuses them even to root.
        if (::getuid() == 0)
            return QStringLiteral("/sys");
        const QString folder = path("read-only");
        QDir().mkpath(folder);
        // Owner read and search only, with no write bit, so nothing can be created inside.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        return folder;
    }

    // The later tests rely on the data home being "<home>/data" and the config home
    // "<home>/config", as their expected paths show.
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

// The file that only the old copy has must be gone, which shows that the old tree is replaced
// whole and not merged with the new one.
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
    // The source path was never created, so this fails on the source; the old copy must still hold
    // its old program.
    EXPECT_FALSE(VEInstaller::installBundle(path("image/Nothing.app"), path("Applications")));
    EXPECT_EQ(readFile(old + QStringLiteral("/Velmora")), "#!/bin/sh\necho old\n");
    // A folder of that name that is not Velmora is never replaced.
    writeFile(path("Other/Velmora.app/notes.txt"), "mine");
    // Other/Velmora.app has notes but no Velmora program, so it is not a bundle and must survive
    // the install untouched.
    EXPECT_FALSE(VEInstaller::installBundle(source, path("Other")));
    EXPECT_EQ(readFile(path("Other/Velmora.app/notes.txt")), "mine");
    EXPECT_TRUE(hiddenLeftovers(path("Applications")).isEmpty());
    EXPECT_TRUE(hiddenLeftovers(path("Other")).isEmpty());
}

// Every check comes before anything is touched, and each failure says what
// it is: a full disk is not blamed on permissions.
TEST_F(InstallerTest, EverythingIsCheckedFirstAndTheFailureSaysWhat)
{
    using VEInstaller::Problem;
    const QString source = makeBundle(QStringLiteral("image/Velmora.app"), "new");
    // A bundle too large for the disk that holds the destination: one sparse
    // file a gigabyte over the free space.
    const QString huge = makeBundle(QStringLiteral("huge/Velmora.app"), "huge");
    {
        QDir().mkpath(path("Applications"));
        struct statvfs disk {};
        ASSERT_EQ(::statvfs(QFile::encodeName(path("Applications")).constData(), &disk), 0);
        QFile sparse(huge + QStringLiteral("/Resources/huge"));
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        // The free space is f_bavail blocks of f_frsize bytes. For example, 10,000,000 × 4096 is
        // 40,960,000,000 bytes, plus 1,073,741,824 (1 << 30). Resizing makes a sparse file whose
        // length is that large while it takes almost no real space, and the check is expected to
        // report DiskFull for it. The qint64 casts keep the product signed, matching resize's
        // argument.
        ASSERT_TRUE(sparse.resize(static_cast<qint64>(disk.f_bavail) * static_cast<qint64>(disk.f_frsize) + (qint64(1) << 30)));
    }
    // Each case prepares its own folder only when the loop reaches it. "said" is a piece of text
    // the failure message must contain.
    const struct {
        const char* what;
        std::function<QString()> prepare; // the folder to install into
        QString bundle;
        Problem problem;
        const char* said;
    } cases[] = {
        {"a plain file in the way",
         [&] {
             writeFile(path("file/Velmora.app"), "not Velmora");
             return path("file");
         },
         source, Problem::InTheWay, "is in the way"},
        {"a folder of that name that is not Velmora",
         [&] {
             writeFile(path("other/Velmora.app/notes.txt"), "mine");
             return path("other");
         },
         source, Problem::InTheWay, "is in the way"},
        {"an unwritable folder", [&] { return unwritableFolder(); }, source, Problem::FolderNotWritable, "write-able"},
        {"a missing folder", [&] { return path("missing"); }, source, Problem::FolderNotWritable, "write-able"},
        {"no room on the disk", [&] { return path("Applications"); }, huge, Problem::DiskFull, "is full"},
        {"a bundle without its program",
         [&] {
             // The broken bundle has Resources but no Velmora program, so it counts as incomplete
             // rather than as not a bundle.
             writeFile(path("broken/Velmora.app/Resources/x"), "x");
             return path("Applications");
         },
         path("broken/Velmora.app"), Problem::SourceIncomplete, "incomplete"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = c.prepare();
        // The snapshot of whatever sits at the destination lets the check below catch a changed
        // file in the way or a new file appearing.
        const QString before = QString::fromUtf8(readFile(folder + QStringLiteral("/Velmora.app")));
        const VEInstaller::Result result = VEInstaller::install(c.bundle, folder);
        EXPECT_EQ(result.problem, c.problem);
        const QString text = VEInstaller::failureText(result);
        EXPECT_TRUE(text.contains(QLatin1String(c.said))) << text.toStdString();
        // The disk-full message must not also mention permissions.
        if (c.problem == Problem::DiskFull) {
            EXPECT_FALSE(text.contains(QStringLiteral("write-able"))) << text.toStdString();
        }
        // Nothing was touched.
        EXPECT_EQ(QString::fromUtf8(readFile(folder + QStringLiteral("/Velmora.app"))), before);
        EXPECT_TRUE(hiddenLeftovers(folder).isEmpty());
    }
    // Two cases targeted Applications, and neither may have left a copy there.
    EXPECT_FALSE(QFileInfo::exists(path("Applications/Velmora.app")));
    EXPECT_EQ(readFile(path("other/Velmora.app/notes.txt")), "mine");
    // A default Result carries no problem and gives no text.
    EXPECT_EQ(VEInstaller::failureText({}), QString());
}

TEST_F(InstallerTest, ALinkAtTheDestinationIsReplacedNotItsTarget)
{
    const QString source = makeBundle(QStringLiteral("image/Velmora.app"), "new");
    const QString elsewhere = makeBundle(QStringLiteral("elsewhere/Velmora.app"), "elsewhere");
    QDir().mkpath(path("Applications"));
    ASSERT_TRUE(QFile::link(elsewhere, path("Applications/Velmora.app")));
    ASSERT_TRUE(VEInstaller::installBundle(source, path("Applications")));
    // The link itself is swapped for a real folder; installing through it would have overwritten
    // the bundle it points to.
    EXPECT_FALSE(QFileInfo(path("Applications/Velmora.app")).isSymLink());
    EXPECT_EQ(readFile(path("Applications/Velmora.app/Velmora")), "#!/bin/sh\necho new\n");
    EXPECT_EQ(readFile(elsewhere + QStringLiteral("/Velmora")), "#!/bin/sh\necho elsewhere\n");
}

TEST_F(InstallerTest, OnlyRealVelmoraBundlesCount)
{
    const QString bundle = makeBundle(QStringLiteral("a/Velmora.app"), "a");
    EXPECT_TRUE(VEInstaller::isVelmoraBundle(bundle));
    // A trailing slash still names the same bundle.
    EXPECT_TRUE(VEInstaller::isVelmoraBundle(bundle + QStringLiteral("/")));
    QDir().mkpath(path("link"));
    ASSERT_TRUE(QFile::link(bundle, path("link/Velmora.app")));
    // A link to a real bundle is refused. So is a non-executable program, a program that is itself
    // a link, a program inside a folder not named Velmora.app, and a missing path.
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
    // One link points at a folder and one at a file outside the bundle; removal must delete the
    // links and leave both targets.
    QFile::link(path("precious"), bundle + QStringLiteral("/Resources/precious"));
    QFile::link(path("precious/file"), bundle + QStringLiteral("/file-link"));
    EXPECT_TRUE(VEFileTree::removeTree(bundle));
    EXPECT_FALSE(QFileInfo::exists(bundle));
    EXPECT_EQ(readFile(path("precious/file")), "keep");

    // A link given as the tree: the link goes, its target stays.
    QFile::link(path("precious"), path("alias"));
    EXPECT_TRUE(VEFileTree::removeTree(path("alias")));
    // Only the link is gone; the folder it pointed to still holds its file.
    EXPECT_FALSE(QFileInfo(path("alias")).isSymLink());
    EXPECT_EQ(readFile(path("precious/file")), "keep");
}

TEST_F(InstallerTest, OldCopiesGoButNeverTheSourceOrOneHoldingIt)
{
    const QString source = makeBundle(QStringLiteral("image/Velmora.app"), "new");
    const QString old = makeBundle(QStringLiteral("old/Velmora.app"), "old");
    // The source itself is refused, and so is the source reached through a linked parent folder.
    EXPECT_FALSE(VEInstaller::removeOldBundle(source, source));
    QFile::link(path("image"), path("image-alias"));
    EXPECT_FALSE(VEInstaller::removeOldBundle(path("image-alias/Velmora.app"), source));
    // A Velmora.app that holds the source inside it.
    const QString outer = makeBundle(QStringLiteral("outer/Velmora.app"), "outer");
    const QString inner = makeBundle(QStringLiteral("outer/Velmora.app/image/Velmora.app"), "inner");
    // A bundle that contains the source somewhere inside it is refused, since removing it would
    // take the source too.
    EXPECT_FALSE(VEInstaller::removeOldBundle(outer, inner));
    writeFile(path("notes/Velmora.app/notes.txt"), "mine");
    // A folder that is not a Velmora bundle is refused.
    EXPECT_FALSE(VEInstaller::removeOldBundle(path("notes/Velmora.app"), source));
    EXPECT_TRUE(VEInstaller::isVelmoraBundle(source));
    EXPECT_TRUE(VEInstaller::isVelmoraBundle(outer));
    EXPECT_EQ(readFile(path("notes/Velmora.app/notes.txt")), "mine");

    // Only an unrelated real bundle is removed.
    EXPECT_TRUE(VEInstaller::removeOldBundle(old, source));
    EXPECT_FALSE(QFileInfo::exists(old));
}

TEST_F(InstallerTest, FindsTheBundlesDesktopEntriesAndLoginItemsName)
{
    const auto entry = [](const QString& exec) {
        return "[Desktop Entry]\nType=Application\nName=V\nExec=" + exec.toUtf8() + "\n";
    };
    // The program path in Exec is quoted here; installedBundles must strip the quotes. The path
    // need not exist.
    writeFile(path("data/applications/velmora.desktop"), entry(QStringLiteral("\"/home/u/Applications/Velmora.app/Velmora\"")));
    // This entry sits in a subfolder and carries the %U field code; both must still be handled.
    writeFile(path("system/applications/sub/velmora.desktop"), entry(QStringLiteral("/opt/velmora/Velmora.app/Velmora %U")));
    // Entries whose program is not Velmora inside a Velmora.app, or a bare command name, are
    // ignored.
    writeFile(path("system/applications/other.desktop"), entry(QStringLiteral("/opt/other/Velmora.app/Other")));
    writeFile(path("system/applications/plain.desktop"), entry(QStringLiteral("velmora")));
    writeFile(path("config/autostart/Velmora.desktop"), entry(QStringLiteral("/media/usb/Velmora.app/Velmora")));
    // This repeats the first bundle and must appear once. The result is sorted because no order is
    // promised.
    writeFile(path("config/autostart/dup.desktop"), entry(QStringLiteral("/home/u/Applications/Velmora.app/Velmora")));
    QStringList found = VEInstaller::installedBundles();
    found.sort();
    EXPECT_EQ(found, (QStringList{QStringLiteral("/home/u/Applications/Velmora.app"), QStringLiteral("/media/usb/Velmora.app"),
                                  QStringLiteral("/opt/velmora/Velmora.app")}));
}

TEST_F(InstallerTest, ApplicationEntryStartsTheInstalledCopy)
{
    // The folder name has a space, so the entry's Exec must be written in a form that
    // installedBundles reads back as the same path.
    const QString bundle = makeBundle(QStringLiteral("Apps With Space/Velmora.app"), "x");
    ASSERT_TRUE(VEInstaller::writeApplicationEntry(bundle));
    EXPECT_EQ(VEInstaller::applicationEntryPath(), path("data/applications/velmora.desktop"));
    EXPECT_EQ(VEInstaller::installedBundles(), QStringList{bundle});
    const QByteArray text = readFile(VEInstaller::applicationEntryPath());
    EXPECT_TRUE(text.contains("Icon=" + (bundle + QStringLiteral("/Resources/Velmora.png")).toUtf8()));
    EXPECT_TRUE(text.contains("Categories=Utility;"));
    // Desktops hide it once the program is gone.
    EXPECT_TRUE(text.contains("TryExec=" + (bundle + QStringLiteral("/Velmora")).toUtf8()));
}

TEST_F(InstallerTest, AsksOnlyThisSessionsVelmoraProcessesToQuit)
{
    // Copies of a program that waits, named as the process list shows them.
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    ASSERT_FALSE(sleep.isEmpty());
    QDir().mkpath(path("bin"));
    // Copies of sleep under these names make the process list show them as Velmora and
    // VelmoraHelper.
    for (const char* name : {"Velmora", "VelmoraHelper"})
        ASSERT_TRUE(QFile::copy(sleep, path(QStringLiteral("bin/") + QLatin1String(name))));
    QProcess velmora;
    QProcess other;
    QProcess otherSession;
    velmora.start(path("bin/Velmora"), {QStringLiteral("30")});
    other.start(path("bin/VelmoraHelper"), {QStringLiteral("30")});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A different XDG_RUNTIME_DIR makes this copy count as another session's.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("another-session"));
    otherSession.setProcessEnvironment(environment);
    otherSession.start(path("bin/Velmora"), {QStringLiteral("30")});
    ASSERT_TRUE(velmora.waitForStarted() && other.waitForStarted() && otherSession.waitForStarted());

    const QList<pid_t> asked = VEOldVelmora::quitOldVelmora();
    // Only the copy named exactly Velmora in this session is asked to quit. The helper with a
    // longer name, the other session's copy and this test process are left alone.
    EXPECT_TRUE(asked.contains(static_cast<pid_t>(velmora.processId())));
    EXPECT_FALSE(asked.contains(static_cast<pid_t>(other.processId())));
    EXPECT_FALSE(asked.contains(static_cast<pid_t>(otherSession.processId())));
    EXPECT_FALSE(asked.contains(::getpid()));
    ASSERT_TRUE(velmora.waitForFinished(3000));
    // sleep has no handler for the signal, so it dies by it and QProcess reports a crash exit.
    EXPECT_EQ(velmora.exitStatus(), QProcess::CrashExit); // ended by the signal
    EXPECT_EQ(other.state(), QProcess::Running);
    EXPECT_EQ(otherSession.state(), QProcess::Running);
    // The two copies left running are cleaned up so they do not outlive the test.
    for (QProcess* process : {&other, &otherSession}) {
        process->kill();
        process->waitForFinished();
    }
}

} // namespace

namespace {

// Every file, folder and link of a tree: its path inside, and its bytes or
// link target.
std::map<QString, QByteArray> treeOf(const QString& root)
{
    std::map<QString, QByteArray> tree;
    // Hidden and system entries are included, so a staging leftover or other stray entry inside a
    // copy makes two trees differ.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // Keys keep the leading slash, e.g. root "/a" and path "/a/Velmora" give "/Velmora", so
        // trees under different roots compare equal.
        const QString inside = path.mid(root.size());
        if (info.isSymLink()) {
            char target[4096];
            // readlink does not add a terminating zero, so only the returned length is used. A
            // failure (-1) records an empty target, and targets longer than 4096 bytes are cut
            // short.
            const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
            // Links are recorded by their target text without being followed, so a link copied as
            // a file or as an absolute path makes the trees differ.
            tree[inside] = "link " + QByteArray(target, length > 0 ? static_cast<qsizetype>(length) : 0);
        } else if (info.isDir()) {
            // Folders get their own entry, so a missing empty folder also counts as a difference.
            tree[inside] = "folder";
        } else {
            tree[inside] = readFile(path);
        }
    }
    return tree;
}

} // namespace

// The updater killed (SIGKILL) at random moments of its installs, again and
// again: the destination always holds one whole copy, the old or the new one,
// and its login item. The helper installs two bundles in turn and says when
// each step is done; each round waits for a random number of steps, then kills
// it a random moment later. VELMORA_INSTALL_KILL_ROUNDS sets the number of
// rounds (scripts/install-kill-loop runs 200).
TEST_F(InstallerTest, AnInstallKilledAtAnyMomentLeavesAWholeCopy)
{
    // The helper must be built into the same folder as this test program.
    const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/updater_install");
    ASSERT_TRUE(QFileInfo(helper).isExecutable()) << helper.toStdString();
    // Each data file ends with its bundle's path, so every file differs between a and b and a mix
    // of the two never equals either tree.
    const QString bundles[] = {makeBundle(QStringLiteral("a/Velmora.app"), "a"), makeBundle(QStringLiteral("b/Velmora.app"), "b")};
    // Enough files that a copy takes a while.
    for (int i = 0; i < 40; ++i)
        for (const QString& bundle : bundles)
            writeFile(bundle + QStringLiteral("/Resources/Data/%1.bin").arg(i), QByteArray(64 * 1024, static_cast<char>('a' + i % 26)) + bundle.toUtf8());
    // Both trees are taken before any install and are the only two states the destination may be
    // in.
    const std::map<QString, QByteArray> trees[] = {treeOf(bundles[0]), treeOf(bundles[1])};
    const QString folder = path("Applications");
    const QString destination = folder + QStringLiteral("/Velmora.app");
    QDir().mkpath(folder);
    // Every round starts from a whole copy of a with its login item, so the check after the first
    // kill already has a valid old copy to find.
    ASSERT_TRUE(VEInstaller::installBundle(bundles[0], folder));
    ASSERT_TRUE(VELoginItems::setAutoLaunches(destination, true));

    // Without the variable 20 rounds run.
    const int rounds = qEnvironmentVariableIsSet("VELMORA_INSTALL_KILL_ROUNDS")
                           ? qEnvironmentVariableIntValue("VELMORA_INSTALL_KILL_ROUNDS")
                           : 20;
    // The fixed seed makes the kill points repeatable from run to run.
    QRandomGenerator random(2024);
    std::map<QByteArray, int> killedAfter; // the last step done before each kill
    int whole = 0;
    for (int round = 0; round < rounds; ++round) {
        QProcess installer;
        installer.start(helper, {bundles[0], bundles[1], folder});
        ASSERT_TRUE(installer.waitForStarted());
        // Up to two whole installs (five steps each) before the kill.
        const int steps = static_cast<int>(random.bounded(0, 11));
        QByteArray output;
        // Counting newlines waits for whole lines, since output can arrive in pieces.
        while (output.count('\n') < steps) {
            ASSERT_TRUE(installer.waitForReadyRead(60000))
                << "round " << round << ": " << installer.readAllStandardError().toStdString();
            output += installer.readAllStandardOutput();
        }
        // At once (in the short steps right after the one reported), or a
        // moment later (inside the longer ones).
        const quint32 delays[] = {0, 200, 5000};
        // First a cap of 0, 200 or 5000 is picked, then a wait of 0 up to that cap in
        // microseconds. For example, cap 200 gives at most 0.2 ms, cap 5000 at most 5 ms.
        QThread::usleep(random.bounded(delays[random.bounded(3)] + 1));
        installer.kill();
        installer.waitForFinished();
        // A crash exit shows the kill landed while the helper was running. It exits by itself only
        // with code 1 or 2 on a failed step or bad arguments.
        ASSERT_EQ(installer.exitStatus(), QProcess::CrashExit)
            << "round " << round << ": " << installer.readAllStandardError().toStdString();
        output += installer.readAllStandardOutput();
        const QList<QByteArray> lines = output.split('\n');
        // Output ends with a newline, so the last element is empty and the one before it is the
        // last step reported. "installed 3" is counted as "installed". With no output there is a
        // single element, which counts as "start".
        ++killedAfter[lines.size() >= 2 ? lines[lines.size() - 2].split(' ').front() : QByteArray("start")];

        // One whole copy, the old or the new one, that the login item starts.
        const std::map<QString, QByteArray> installed = treeOf(destination);
        EXPECT_TRUE(VEInstaller::isVelmoraBundle(destination)) << "round " << round;
        EXPECT_TRUE(installed == trees[0] || installed == trees[1]) << "round " << round;
        QStringList items;
        for (const VELoginItem& item : VELoginItems::autoLaunchedApplications())
            items.append(item.path);
        EXPECT_EQ(items, QStringList{destination}) << "round " << round;
        // At most the copy in progress is left beside it, for the next install.
        EXPECT_LE(hiddenLeftovers(folder).size(), 1) << "round " << round;
        // A round counts as whole only if all three checks above passed, which makes the final
        // count the number of fully good rounds.
        if (VEInstaller::isVelmoraBundle(destination) && (installed == trees[0] || installed == trees[1]) &&
            items == QStringList{destination})
            ++whole;
    }
    // Removes the staging copy the last kill may have left.
    VEInstaller::clearLeftovers(folder);
    EXPECT_TRUE(hiddenLeftovers(folder).isEmpty());
    QString summary;
    for (const auto& [step, count] : killedAfter)
        summary += QStringLiteral(" %1:%2").arg(QString::fromUtf8(step)).arg(count);
    // The summary shows how the kills were spread over the steps, which tells whether each step
    // was actually hit.
    std::printf("kill rounds: %d, a whole copy and its login item after %d; killed after step:%s\n", rounds, whole,
                qPrintable(summary));
    EXPECT_EQ(whole, rounds);
}
