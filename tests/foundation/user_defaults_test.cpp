#include "services/VEDomainFile.h"
#include "services/VEUserDefaults.h"
#include "tests/foundation/defaults_test_support.h"
#include "tests/foundation/plist_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const QString kApp = VEUserDefaults::kApplicationDomain;

class VEUserDefaultsTest : public ::testing::Test {
protected:
    QTemporaryDir mDir;
    // The store's folder, not yet created.
    QString folder() const { return mDir.filePath(QStringLiteral("config/Velmora")); }
    QString domainFile(const QString& name = kApp) const { return folder() + QLatin1Char('/') + name + ".plist"; }

    static bool writeBytes(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }
    static QByteArray readBytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static int mode(const QString& path)
    {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
    }
    QStringList filesMatching(const QString& pattern) const
    {
        return QDir(folder()).entryList({pattern}, QDir::Files | QDir::Hidden);
    }
};

} // namespace

TEST_F(VEUserDefaultsTest, ValuesAreVisibleAtOnceAndSynchronizeWritesAPrivateXmlFile)
{
    const VEPlistDictionary item{{QStringLiteral("ClassName"), "VEClockMenuItem"}, {QStringLiteral("Enabled"), true}};
    {
        VEUserDefaults defaults(folder());
        defaults.setObjectForKey(VEPlistArray{VEPlistValue(item)}, QStringLiteral("MenuItems"));
        defaults.setBoolForKey(true, QStringLiteral("Flag"));
        defaults.setIntegerForKey(-7, QStringLiteral("Count"));
        defaults.setObjectForKey(QStringLiteral("Grüße 東京"), QStringLiteral("Name"));
        EXPECT_EQ(defaults.arrayForKey(QStringLiteral("MenuItems")), (VEPlistArray{VEPlistValue(item)}));
        EXPECT_TRUE(defaults.boolForKey(QStringLiteral("Flag")));
        EXPECT_EQ(defaults.integerForKey(QStringLiteral("Count")), -7);
        EXPECT_EQ(defaults.stringForKey(QStringLiteral("Name")), QStringLiteral("Grüße 東京"));
        defaults.removeObjectForKey(QStringLiteral("Count"));
        EXPECT_TRUE(defaults.objectForKey(QStringLiteral("Count")).isNone());

        ASSERT_TRUE(defaults.synchronize());
        EXPECT_EQ(mode(domainFile()), 0600);
        EXPECT_EQ(mode(folder()), 0700);
        EXPECT_TRUE(readBytes(domainFile()).startsWith("<?xml"));
        EXPECT_TRUE(filesMatching(QStringLiteral(".*")).isEmpty()) << "temporary files left behind";
    }
    // Another store (the next launch) and Python's reader see the same domain.
    VEUserDefaults again(folder());
    EXPECT_EQ(again.arrayForKey(QStringLiteral("MenuItems")), (VEPlistArray{VEPlistValue(item)}));
    EXPECT_EQ(again.stringForKey(QStringLiteral("Name")), QStringLiteral("Grüße 東京"));
    EXPECT_TRUE(again.objectForKey(QStringLiteral("Count")).isNone());
    const PythonResult python = runPython(QStringLiteral(R"PY(
import plistlib, sys
d = plistlib.load(open(sys.argv[1], "rb"))
ok = d == {"MenuItems": [{"ClassName": "VEClockMenuItem", "Enabled": True}], "Flag": True, "Name": "Grüße 東京"}
print("OK" if ok else repr(d))
)PY"),
                                          {domainFile()});
    EXPECT_EQ(python.output.trimmed(), "OK") << python.output.toStdString();

    // A file that was readable by others becomes private when it is rewritten.
    ::chmod(QFile::encodeName(domainFile()).constData(), 0644);
    again.setBoolForKey(false, QStringLiteral("Flag"));
    ASSERT_TRUE(again.synchronize());
    EXPECT_EQ(mode(domainFile()), 0600);
}

TEST_F(VEUserDefaultsTest, ValuesOfAnUnexpectedTypeReadAsMissing)
{
    VEUserDefaults defaults(folder());
    const VEPlistDictionary dict{{QStringLiteral("k"), 1}};
    defaults.setObjectForKey(QStringLiteral("YES"), QStringLiteral("String"));
    defaults.setObjectForKey(1, QStringLiteral("Integer"));
    defaults.setObjectForKey(true, QStringLiteral("Boolean"));
    defaults.setObjectForKey(VEPlistArray{1}, QStringLiteral("Array"));
    defaults.setObjectForKey(dict, QStringLiteral("Dictionary"));
    defaults.setObjectForKey(QByteArray("bytes"), QStringLiteral("Data"));
    defaults.setObjectForKey(std::nan(""), QStringLiteral("NaN"));
    defaults.setObjectForKey(1e300, QStringLiteral("HugeReal"));

    for (const char* key : {"String", "Integer", "Array", "Dictionary", "Data", "Missing"})
        EXPECT_FALSE(defaults.boolForKey(QString::fromUtf8(key))) << key;
    for (const char* key : {"String", "Boolean", "Array", "Dictionary", "Data", "NaN", "HugeReal", "Missing"})
        EXPECT_EQ(defaults.integerForKey(QString::fromUtf8(key)), 0) << key;
    for (const char* key : {"Integer", "Boolean", "Array", "Dictionary", "Data", "Missing"})
        EXPECT_EQ(defaults.stringForKey(QString::fromUtf8(key)), std::nullopt) << key;
    for (const char* key : {"String", "Integer", "Dictionary", "Missing"})
        EXPECT_EQ(defaults.arrayForKey(QString::fromUtf8(key)), std::nullopt) << key;
    for (const char* key : {"String", "Array", "Missing"})
        EXPECT_EQ(defaults.dictionaryForKey(QString::fromUtf8(key)), std::nullopt) << key;

    // The matching reads give the values.
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("String")), QStringLiteral("YES"));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Integer")), 1);
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("Boolean")));
    EXPECT_EQ(defaults.dictionaryForKey(QStringLiteral("Dictionary")), dict);
}

TEST_F(VEUserDefaultsTest, TheGlobalDomainIsSearchedAfterTheApplicationDomain)
{
    const VEPlistDictionary global{{QStringLiteral("AppleAquaColorVariant"), 6}, {QStringLiteral("Shared"), "global"}};
    ASSERT_TRUE(writeBytes(domainFile(VEUserDefaults::kGlobalDomain), VEPlistValue(global).toXml()));
    const VEPlistDictionary app{{QStringLiteral("Shared"), "application"}};
    ASSERT_TRUE(writeBytes(domainFile(), VEPlistValue(app).toXml()));

    VEUserDefaults defaults(folder());
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("AppleAquaColorVariant")), 6);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("Shared")), QStringLiteral("application"));
    // Writes go to the application domain only.
    defaults.setIntegerForKey(1, QStringLiteral("AppleAquaColorVariant"));
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(VEPlistValue::readFile(domainFile(VEUserDefaults::kGlobalDomain)), VEPlistValue(global));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("AppleAquaColorVariant")), 1);
}

TEST_F(VEUserDefaultsTest, ADamagedFileIsMovedAsideAndTheDomainStartsEmpty)
{
    const QByteArray good = VEPlistValue(VEPlistDictionary{{QStringLiteral("A"), 1}, {QStringLiteral("B"), "two"}}).toXml();
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"text", "this is not a property list"},
        {"empty file", ""},
        {"XML cut short", good.left(good.size() / 2)},
        {"key without a value", "<plist version=\"1.0\"><dict><key>A</key></dict></plist>"},
        {"binary with a NUL in a key", binaryPlistWithNulInKey()},
        {"binary cut short", VEPlistValue(VEPlistDictionary{{QStringLiteral("A"), 1}}).toBinary().chopped(3)},
        {"an array, not a dictionary", VEPlistValue(VEPlistArray{1, 2}).toXml()},
        // Whole, but far beyond any real preferences: not read into memory.
        {"a property list over 16 MB",
         VEPlistValue(VEPlistDictionary{{QStringLiteral("A"), 1}, {QStringLiteral("Pad"), QString(16 << 20, QLatin1Char('x'))}})
             .toXml()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder()).removeRecursively();
        ASSERT_TRUE(writeBytes(domainFile(), c.bytes));

        testing::internal::CaptureStderr();
        VEUserDefaults defaults(folder());
        EXPECT_TRUE(defaults.objectForKey(QStringLiteral("A")).isNone());
        const std::string errors = testing::internal::GetCapturedStderr();

        // One line names the file; the file is kept, byte for byte, beside it.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_NE(errors.find(domainFile().toStdString()), std::string::npos) << errors;
        const QStringList aside = filesMatching(kApp + ".plist.corrupt-*");
        ASSERT_EQ(aside.size(), 1) << errors;
        EXPECT_EQ(readBytes(folder() + "/" + aside.front()), c.bytes);
        EXPECT_FALSE(QFile::exists(domainFile()));

        // The program goes on with an empty domain and saves normally; the kept
        // file stays untouched.
        defaults.setIntegerForKey(5, QStringLiteral("A"));
        ASSERT_TRUE(defaults.synchronize());
        EXPECT_EQ(VEPlistValue::readFile(domainFile()), VEPlistValue(VEPlistDictionary{{QStringLiteral("A"), 5}}));
        EXPECT_EQ(readBytes(folder() + "/" + aside.front()), c.bytes);
    }

    // Another program's damaged domain reads as none and is kept aside too.
    QDir(folder()).removeRecursively();
    ASSERT_TRUE(writeBytes(domainFile(QStringLiteral("loginwindow")), "<plist><dict><key>x</key><key>y"));
    VEUserDefaults defaults(folder());
    testing::internal::CaptureStderr();
    EXPECT_EQ(defaults.persistentDomainForName(QStringLiteral("loginwindow")), std::nullopt);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(filesMatching(QStringLiteral("loginwindow.plist.corrupt-*")).size(), 1);
}

TEST_F(VEUserDefaultsTest, AFileThatCannotBeReadIsNeitherUsedNorOverwritten)
{
    // Something that is not a regular file stands where the domain's file
    // belongs: it is reported, left alone, and the domain is not written.
    ASSERT_TRUE(QDir().mkpath(domainFile()));
    testing::internal::CaptureStderr();
    {
        VEUserDefaults defaults(folder());
        EXPECT_TRUE(defaults.objectForKey(QStringLiteral("A")).isNone());
        defaults.setIntegerForKey(2, QStringLiteral("A"));
        EXPECT_EQ(defaults.integerForKey(QStringLiteral("A")), 2); // served from memory
        EXPECT_FALSE(defaults.synchronize());
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_TRUE(QFileInfo(domainFile()).isDir());
    EXPECT_TRUE(filesMatching(QStringLiteral("*.corrupt-*")).isEmpty());
    QDir(domainFile()).removeRecursively();

    // A file without read permission (not a barrier for the super-user).
    if (::geteuid() == 0)
        return;
    const QByteArray original = VEPlistValue(VEPlistDictionary{{QStringLiteral("A"), 1}}).toXml();
    ASSERT_TRUE(writeBytes(domainFile(), original));
    ::chmod(QFile::encodeName(domainFile()).constData(), 0);
    testing::internal::CaptureStderr();
    {
        VEUserDefaults defaults(folder());
        EXPECT_TRUE(defaults.objectForKey(QStringLiteral("A")).isNone());
        defaults.setIntegerForKey(2, QStringLiteral("A"));
        EXPECT_FALSE(defaults.synchronize());
    }
    testing::internal::GetCapturedStderr();
    ::chmod(QFile::encodeName(domainFile()).constData(), 0600);
    EXPECT_EQ(readBytes(domainFile()), original);
}

TEST_F(VEUserDefaultsTest, OtherProgramsDomainsAreReadAndReplacedWhole)
{
    VEUserDefaults defaults(folder());
    const QString login = QStringLiteral("loginwindow");
    EXPECT_EQ(defaults.persistentDomainForName(login), std::nullopt);

    const VEPlistDictionary items{
        {QStringLiteral("AutoLaunchedApplicationDictionary"),
         VEPlistArray{VEPlistValue(VEPlistDictionary{{QStringLiteral("Path"), "/opt/Velmora.app"}})}}};
    defaults.removePersistentDomainForName(login);
    defaults.setPersistentDomainForName(items, login);
    EXPECT_EQ(defaults.persistentDomainForName(login), items);
    EXPECT_EQ(VEPlistValue::readFile(domainFile(login)), VEPlistValue(items));
    EXPECT_EQ(mode(domainFile(login)), 0600);
    // The copy is the caller's; the application domain is not touched.
    EXPECT_TRUE(defaults.objectForKey(QStringLiteral("AutoLaunchedApplicationDictionary")).isNone());

    defaults.removePersistentDomainForName(login);
    EXPECT_EQ(defaults.persistentDomainForName(login), std::nullopt);
    EXPECT_FALSE(QFile::exists(domainFile(login)));

    // Names that would leave the folder do nothing.
    for (const char* name : {"", "../escape", "a/b", ".hidden", "tab\there"}) {
        defaults.setPersistentDomainForName(items, QString::fromUtf8(name));
        EXPECT_EQ(defaults.persistentDomainForName(QString::fromUtf8(name)), std::nullopt) << name;
    }
    EXPECT_FALSE(QFile::exists(mDir.filePath(QStringLiteral("config/escape.plist"))));
    EXPECT_TRUE(filesMatching(QStringLiteral("*")).isEmpty()) << filesMatching(QStringLiteral("*")).join(' ').toStdString();
}

// A writer process killed while saving: the file always parses and holds the
// last saved contents or the ones being saved, never a mix, and the next writer
// starts cleanly from it. Each round lets the writer finish one to three saves
// (it says so on its output), then kills it a random moment into the next one,
// so every round saves whatever the machine's speed.
TEST_F(VEUserDefaultsTest, AWriterKilledWhileSavingLeavesTheOldOrTheNewContents)
{
    const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/foundation_defaults_writer");
    ASSERT_TRUE(QFileInfo(helper).isExecutable()) << helper.toStdString();
    QRandomGenerator random(77);
    qint64 onDisk = 0; // the version the file held after the last round
    constexpr int kRounds = 30;
    for (int round = 0; round < kRounds; ++round) {
        QProcess writer;
        writer.start(helper, {folder()});
        ASSERT_TRUE(writer.waitForStarted());
        const int saves = static_cast<int>(random.bounded(1, 4));
        QByteArray output;
        while (output.count('\n') < saves) {
            ASSERT_TRUE(writer.waitForReadyRead(60000))
                << "round " << round << ": " << writer.readAllStandardError().toStdString();
            output += writer.readAllStandardOutput();
        }
        QThread::usleep(random.bounded(0, 4000));
        writer.kill();
        writer.waitForFinished();
        ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit) << "round " << round << ": " << writer.readAllStandardError().toStdString();
        output += writer.readAllStandardOutput();

        // The last version the writer reported as saved.
        qint64 acknowledged = 0;
        for (const QByteArray& line : output.split('\n'))
            if (!line.isEmpty())
                acknowledged = line.toLongLong();
        ASSERT_GT(acknowledged, onDisk) << "round " << round;

        const std::optional<VEPlistValue> file = VEPlistValue::readFile(domainFile());
        ASSERT_TRUE(file && file->isDictionary()) << "round " << round;
        const qint64 version = (*file)[QStringLiteral("Version")].toInteger();
        // Saved, or saved but killed before it could say so.
        EXPECT_TRUE(version == acknowledged || version == acknowledged + 1)
            << "round " << round << ": file holds " << version << ", last saved " << acknowledged;
        EXPECT_EQ((*file)[QStringLiteral("Payload")], writerPayloadForVersion(version)) << "round " << round;
        onDisk = version;
        EXPECT_TRUE(filesMatching(QStringLiteral("*.corrupt-*")).isEmpty()) << "round " << round;
        // Temporary files of dead writers are cleared by the next save: at most
        // the last one remains.
        EXPECT_LE(filesMatching(QStringLiteral(".*")).size(), 1) << filesMatching(QStringLiteral(".*")).join(' ').toStdString();
    }
    EXPECT_GE(onDisk, kRounds);
    EXPECT_EQ(mode(domainFile()), 0600);
}

// Settings kept elsewhere (a dotfiles repository) and linked into the folder:
// saves go into the link's target, atomically, and the link stays a link. A
// dangling link gets its target created; a relative link and a chain of links
// are followed.
TEST_F(VEUserDefaultsTest, ASymbolicLinkIsKeptAndItsTargetSaved)
{
    const QString dotfiles = mDir.filePath(QStringLiteral("dotfiles"));
    ASSERT_TRUE(QDir().mkpath(dotfiles));
    ASSERT_TRUE(QDir().mkpath(folder()));
    struct Case {
        const char* name;
        QString target;    // the file the settings end up in
        QString linkText;  // what the domain's link holds
        QString secondLink; // when not empty: a link between, at this path, to target
        bool targetExists;
    };
    const std::vector<Case> cases = {
        {"absolute link", dotfiles + "/a.plist", dotfiles + "/a.plist", {}, true},
        {"dangling link", dotfiles + "/b.plist", dotfiles + "/b.plist", {}, false},
        {"relative link", dotfiles + "/c.plist", QStringLiteral("../../dotfiles/c.plist"), {}, true},
        {"chain of links", dotfiles + "/d.plist", dotfiles + "/d-link.plist", dotfiles + "/d-link.plist", true},
        {"dangling relative chain", dotfiles + "/e.plist", dotfiles + "/e-link.plist", dotfiles + "/e-link.plist", false},
    };
    for (const Case& c : cases) {
        QFile::remove(domainFile());
        if (c.targetExists) {
            ASSERT_TRUE(writeBytes(c.target, VEPlistValue(VEPlistDictionary{{QStringLiteral("Old"), 1}}).toXml()));
        }
        if (!c.secondLink.isEmpty()) {
            ASSERT_EQ(::symlink(QFile::encodeName(QFileInfo(c.target).fileName()).constData(),
                                QFile::encodeName(c.secondLink).constData()), 0) << c.name;
        }
        ASSERT_EQ(::symlink(QFile::encodeName(c.linkText).constData(), QFile::encodeName(domainFile()).constData()), 0)
            << c.name;
        {
            VEUserDefaults defaults(folder());
            EXPECT_EQ(defaults.integerForKey(QStringLiteral("Old")), c.targetExists ? 1 : 0) << c.name;
            defaults.setIntegerForKey(2, QStringLiteral("New"));
            EXPECT_TRUE(defaults.synchronize()) << c.name;
        }
        EXPECT_TRUE(QFileInfo(domainFile()).isSymLink()) << c.name;
        EXPECT_EQ(QFile::symLinkTarget(domainFile()), QFileInfo(c.linkText.startsWith('/') ? c.linkText : folder() + '/' + c.linkText).absoluteFilePath()) << c.name;
        const std::optional<VEPlistValue> saved = VEPlistValue::readFile(c.target);
        ASSERT_TRUE(saved) << c.name;
        EXPECT_EQ((*saved)[QStringLiteral("New")], VEPlistValue(2)) << c.name;
        EXPECT_FALSE(QFileInfo(c.target).isSymLink()) << c.name;
        EXPECT_EQ(mode(c.target), 0600) << c.name;
        EXPECT_TRUE(filesMatching(QStringLiteral(".*")).isEmpty()) << c.name;
        EXPECT_TRUE(QDir(dotfiles).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden).isEmpty()) << c.name;
    }

    // Another program's domain replaced through a link (remove, then set): the
    // link stays and its target holds the new domain.
    const QString loginTarget = dotfiles + "/loginwindow.plist";
    ASSERT_TRUE(writeBytes(loginTarget, VEPlistValue(VEPlistDictionary{{QStringLiteral("Old"), 1}}).toXml()));
    ASSERT_EQ(::symlink(QFile::encodeName(loginTarget).constData(),
                        QFile::encodeName(domainFile(QStringLiteral("loginwindow"))).constData()), 0);
    VEUserDefaults defaults(folder());
    defaults.removePersistentDomainForName(QStringLiteral("loginwindow"));
    defaults.setPersistentDomainForName({{QStringLiteral("New"), 3}}, QStringLiteral("loginwindow"));
    EXPECT_TRUE(QFileInfo(domainFile(QStringLiteral("loginwindow"))).isSymLink());
    EXPECT_EQ(VEPlistValue::readFile(loginTarget), VEPlistValue(VEPlistDictionary{{QStringLiteral("New"), 3}}));

    // A damaged file behind a link is moved aside beside its target; the link
    // stays and the next save goes to the target again.
    ASSERT_TRUE(writeBytes(dotfiles + "/a.plist", "damaged"));
    QFile::remove(domainFile());
    ASSERT_EQ(::symlink(QFile::encodeName(dotfiles + "/a.plist").constData(), QFile::encodeName(domainFile()).constData()), 0);
    testing::internal::CaptureStderr();
    {
        VEUserDefaults again(folder());
        EXPECT_TRUE(again.objectForKey(QStringLiteral("New")).isNone());
        again.setIntegerForKey(4, QStringLiteral("After"));
        EXPECT_TRUE(again.synchronize());
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(QDir(dotfiles).entryList({QStringLiteral("a.plist.corrupt-*")}, QDir::Files).size(), 1);
    EXPECT_TRUE(QFileInfo(domainFile()).isSymLink());
    EXPECT_EQ(VEPlistValue::readFile(dotfiles + "/a.plist"), VEPlistValue(VEPlistDictionary{{QStringLiteral("After"), 4}}));
}

// A save that cannot be done (the disk is full, the folder is gone) says so in
// one line on standard error, naming the file, and leaves the old file as it was.
TEST_F(VEUserDefaultsTest, AFailedSaveSaysSoOnceAndKeepsTheOldFile)
{
    const QByteArray original = VEPlistValue(VEPlistDictionary{{QStringLiteral("A"), 1}}).toXml();
    ASSERT_TRUE(writeBytes(domainFile(), original));
    VEUserDefaults defaults(folder());
    ASSERT_EQ(defaults.integerForKey(QStringLiteral("A")), 1);
    defaults.setObjectForKey(writerPayloadForVersion(1), QStringLiteral("Big"));

    // A full disk: files cannot grow beyond 512 bytes (the signal that would
    // end the process is ignored, so the write fails instead).
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 512;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    testing::internal::CaptureStderr();
    const bool synchronized = defaults.synchronize();
    std::string errors = testing::internal::GetCapturedStderr();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(synchronized);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find(domainFile().toStdString()), std::string::npos) << errors;
    EXPECT_EQ(readBytes(domainFile()), original);
    EXPECT_TRUE(filesMatching(QStringLiteral(".*")).isEmpty()) << filesMatching(QStringLiteral(".*")).join(' ').toStdString();

    // The folder replaced by a file.
    const QString moved = mDir.filePath(QStringLiteral("moved"));
    ASSERT_TRUE(QDir().rename(folder(), moved));
    ASSERT_TRUE(writeBytes(folder(), "not a folder"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(defaults.synchronize());
    errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find(domainFile().toStdString()), std::string::npos) << errors;

    // Once the folder is back, the save goes through, silently.
    ASSERT_TRUE(QFile::remove(folder()));
    ASSERT_TRUE(QDir().rename(moved, folder()));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(defaults.synchronize());
    errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(errors.empty()) << errors;
    EXPECT_EQ(VEPlistValue::readFile(domainFile())->operator[](QStringLiteral("Big")), writerPayloadForVersion(1));
}

// Reads from another thread (the update check) while the main thread writes:
// every read sees a whole value, never a torn one.
TEST_F(VEUserDefaultsTest, ReadsFromAnotherThreadDuringWritesSeeWholeValues)
{
    VEUserDefaults defaults(folder());
    const QString login = QStringLiteral("loginwindow");
    const auto pair = [](qint64 n) {
        return VEPlistValue(VEPlistDictionary{{QStringLiteral("A"), n}, {QStringLiteral("B"), QString::number(n)}});
    };
    defaults.setObjectForKey(pair(0), QStringLiteral("Pair"));
    defaults.setPersistentDomainForName(*pair(0).dictionaryValue(), login);

    testing::internal::CaptureStderr();
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!done.load()) {
            const std::optional<VEPlistDictionary> value = defaults.dictionaryForKey(QStringLiteral("Pair"));
            if (!value || VEPlistValue(*value) != pair(VEPlistValue(*value)[QStringLiteral("A")].toInteger()))
                ++torn;
            // Another program's domain, replaced as remove-then-set: absent for a
            // moment, or whole.
            const std::optional<VEPlistDictionary> domain = defaults.persistentDomainForName(login);
            if (domain && VEPlistValue(*domain) != pair(VEPlistValue(*domain)[QStringLiteral("A")].toInteger()))
                ++torn;
            ++reads;
        }
    });
    for (qint64 n = 1; n <= 400; ++n) {
        defaults.setObjectForKey(pair(n), QStringLiteral("Pair"));
        if (n % 10 == 0) {
            defaults.synchronize();
            defaults.removePersistentDomainForName(login);
            defaults.setPersistentDomainForName(*pair(n).dictionaryValue(), login);
        }
    }
    done = true;
    reader.join();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a reader saw a damaged or unreadable file";
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(defaults.dictionaryForKey(QStringLiteral("Pair")), *pair(400).dictionaryValue());
    EXPECT_EQ(VEPlistValue::readFile(domainFile())->operator[](QStringLiteral("Pair")), pair(400));
}

// A save that fails is told once (the file and why), every later change tries
// again, and once a save went through a new failure is told again.
TEST_F(VEUserDefaultsTest, AFailedSaveIsToldOnceAndTriedAgainAtTheNextChange)
{
    QStringList told;
    VEUserDefaults::setSaveFailureHandler([&told](const QString& path, const QString& reason) { told << path + " | " + reason; });
    VEUserDefaults defaults(folder());
    const QString moved = mDir.filePath(QStringLiteral("moved"));
    auto breakFolder = [&] {
        ASSERT_TRUE(QDir().rename(folder(), moved));
        ASSERT_TRUE(writeBytes(folder(), "not a folder"));
    };
    auto mendFolder = [&] {
        ASSERT_TRUE(QFile::remove(folder()));
        ASSERT_TRUE(QDir().rename(moved, folder()));
    };
    defaults.setIntegerForKey(0, QStringLiteral("Count"));
    ASSERT_TRUE(defaults.synchronize());

    breakFolder();
    testing::internal::CaptureStderr();
    for (int i = 1; i <= 3; ++i) {
        defaults.setIntegerForKey(i, QStringLiteral("Count"));
        EXPECT_FALSE(defaults.saveChanges());
    }
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
    EXPECT_EQ(told.front(), domainFile() + QStringLiteral(" | ") + QString::fromLocal8Bit(std::strerror(ENOTDIR)));

    mendFolder();
    defaults.setIntegerForKey(4, QStringLiteral("Count"));
    EXPECT_TRUE(defaults.saveChanges());
    EXPECT_EQ(VEPlistValue::readFile(domainFile())->operator[](QStringLiteral("Count")), VEPlistValue(4));
    EXPECT_EQ(told.size(), 1);

    breakFolder();
    testing::internal::CaptureStderr();
    defaults.setIntegerForKey(5, QStringLiteral("Count"));
    EXPECT_FALSE(defaults.saveChanges());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(told.size(), 2);
    mendFolder();
    VEUserDefaults::setSaveFailureHandler({});
}

TEST(VEDomainFileTest, WhyASaveFailedInTheUsersWords)
{
    const struct {
        int error;
        QString words;
    } cases[] = {
        {ENOSPC, QStringLiteral("the disk is full")},
        {EDQUOT, QStringLiteral("the disk is full")},
        {EROFS, QStringLiteral("the disk is read-only")},
        {EACCES, QStringLiteral("permission denied")},
        {EPERM, QStringLiteral("permission denied")},
        {EIO, QString::fromLocal8Bit(std::strerror(EIO))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VEDomainFile::describeError(c.error), c.words) << c.error;
}
