// Login items as XDG autostart desktop files: what counts as an item, which
// files a change touches, and quoting of bundle paths in Exec lines.
// GIO first: its headers use the word Qt defines as a keyword.
#include <gio/gdesktopappinfo.h>

#include "services/VELoginItems.h"
#include "tests/support/VEPrivateHome.h"
#include "tests/support/VEXSession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

// Fixture for every test here; mHome gives each test its own home whose config folder, config(),
// the first expectation of FolderFollowsXdgConfigHome shows to be where the autostart folder is
// looked up.
class LoginItemsTest : public ::testing::Test {
protected:
    // An assertion in SetUp stops the test before its body runs, so no test reads or writes a real
    // autostart folder.
    void SetUp() override { ASSERT_TRUE(mHome.isValid()); }

    QString folder() const { return mHome.config() + QStringLiteral("/autostart"); }

    // ASSERT_TRUE in a void helper returns only from the helper, so a failed open records a
    // failure while the calling test carries on; WriteOnly truncates, which lets a test replace a
    // file's text.
    void writeFile(const QString& name, const QByteArray& text) const
    {
        // The folder is absent at the start of each test, as
        // MissingFolderHasNoItemsAndIsCreatedWhenWritten expects, so it is made before the first
        // write.
        QDir().mkpath(folder());
        QFile file(folder() + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Every file of the folder with its exact bytes.
    std::map<QString, QByteArray> snapshot() const
    {
        std::map<QString, QByteArray> files;
        // Hidden adds dot-files, so a change that leaves a stray hidden file also breaks the
        // equality of two snapshots; files that cannot be opened are left out.
        for (const QString& name : QDir(folder()).entryList(QDir::Files | QDir::Hidden)) {
            QFile file(folder() + QLatin1Char('/') + name);
            if (file.open(QIODevice::ReadOnly))
                files[name] = file.readAll();
        }
        return files;
    }

    // Builds a minimal entry; extra follows the Exec line inside the same [Desktop Entry] group,
    // so "Hidden=true\n" becomes a key of that group. entry("/a/V.app/V") gives "[Desktop
    // Entry]\nType=Application\nName=Item\nExec=/a/V.app/V\n".
    static QByteArray entry(const QString& exec, const QByteArray& extra = {})
    {
        return "[Desktop Entry]\nType=Application\nName=Item\nExec=" + exec.toUtf8() + "\n" + extra;
    }

    // Keeps the order autoLaunchedApplications returns; the expected lists below are in the order
    // of their files' names. A path is the bundle folder when Exec names a bundle's program, else
    // the program itself, as "nm-applet" shows.
    QStringList paths() const
    {
        QStringList result;
        for (const VELoginItem& item : VELoginItems::autoLaunchedApplications())
            result.append(item.path);
        return result;
    }

    VEPrivateHome mHome{VEPrivateHome::Variable::ConfigHome};
};

TEST_F(LoginItemsTest, FolderFollowsXdgConfigHome)
{
    EXPECT_EQ(VELoginItems::autostartFolder(), folder());
    // A relative value counts as unset, as the XDG base directory rules say, so both this and the
    // empty value fall back to ~/.config.
    qputenv("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(VELoginItems::autostartFolder(), QDir::homePath() + QStringLiteral("/.config/autostart"));
    qputenv("XDG_CONFIG_HOME", "");
    EXPECT_EQ(VELoginItems::autostartFolder(), QDir::homePath() + QStringLiteral("/.config/autostart"));
}

TEST_F(LoginItemsTest, MissingFolderHasNoItemsAndIsCreatedWhenWritten)
{
    EXPECT_TRUE(VELoginItems::autoLaunchedApplications().isEmpty());
    EXPECT_FALSE(VELoginItems::containsPath(QStringLiteral("/opt/Velmora.app")));
    // Turning off an item that does not exist succeeds and must not create the folder.
    EXPECT_TRUE(VELoginItems::setAutoLaunches(QStringLiteral("/opt/Velmora.app"), false));
    EXPECT_FALSE(QDir(folder()).exists());
    EXPECT_TRUE(VELoginItems::setAutoLaunches(QStringLiteral("/opt/Velmora.app"), true));
    EXPECT_EQ(paths(), QStringList{QStringLiteral("/opt/Velmora.app")});
}

TEST_F(LoginItemsTest, DetectionComparesWholePathRemovalComparesBundleName)
{
    writeFile(QStringLiteral("a.desktop"), entry(QStringLiteral("/Applications/Velmora.app/Velmora")));
    // A second copy of the bundle at another path, quoted and with an argument, so detection has
    // to strip both.
    writeFile(QStringLiteral("b.desktop"), entry(QStringLiteral("\"/Users/x/Desktop/Velmora.app/Velmora\" --flag")));
    const QString installed = QStringLiteral("/Applications/Velmora.app");
    EXPECT_TRUE(VELoginItems::containsPath(installed));
    // A prefix of the bundle path is not a match.
    EXPECT_FALSE(VELoginItems::containsPath(QStringLiteral("/Applications")));

    // Removal matches on the bundle name, so both a.desktop and b.desktop go, although only
    // a.desktop named this path.
    EXPECT_TRUE(VELoginItems::setAutoLaunches(installed, false));
    EXPECT_TRUE(paths().isEmpty());
    EXPECT_FALSE(VELoginItems::containsPath(installed));

    EXPECT_TRUE(VELoginItems::setAutoLaunches(installed, true));
    const QList<VELoginItem> items = VELoginItems::autoLaunchedApplications();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].path, installed);
    EXPECT_FALSE(items[0].hide);

    // Only a copy elsewhere: not this program's login item.
    VELoginItems::setAutoLaunches(installed, false);
    writeFile(QStringLiteral("b.desktop"), entry(QStringLiteral("/Users/x/Desktop/Velmora.app/Velmora")));
    EXPECT_FALSE(VELoginItems::containsPath(installed));
}

TEST_F(LoginItemsTest, OtherFilesSurviveEveryChangeByteForByte)
{
    // Each of these files is one the code must leave alone: extra groups, localized keys, bytes
    // that are no key file, a Link entry, a non-desktop file holding the bundle name, another
    // bundle's entry.
    writeFile(QStringLiteral("applet.desktop"),
              "# a comment\n[Desktop Entry]\nType=Application\nName[de]=Applet\nExec=nm-applet %u\n"
              "X-Custom=1\n\n[Desktop Action New]\nName=New\n");
    writeFile(QStringLiteral("odd.desktop"), "not a key file at all \x01\x02");
    writeFile(QStringLiteral("link.desktop"), "[Desktop Entry]\nType=Link\nURL=https://example.org\n");
    writeFile(QStringLiteral("notes.txt"), "Velmora.app");
    writeFile(QStringLiteral("other-app.desktop"), entry(QStringLiteral("/opt/Other.app/Other")));
    const auto before = snapshot();

    const QString bundle = QStringLiteral("/home/u/Applications/Velmora.app");
    // Adding twice, removing by name, adding again and removing must end with exactly the files of
    // before, so no step leaves a copy or touches a foreign file.
    VELoginItems::setAutoLaunches(bundle, true);
    VELoginItems::setAutoLaunches(bundle, true);
    VELoginItems::removeAutoLaunchesNamed(QStringLiteral("Velmora.app"));
    VELoginItems::setAutoLaunches(bundle, true);
    VELoginItems::setAutoLaunches(bundle, false);

    EXPECT_EQ(snapshot(), before);
    // The Link entry, the unreadable file and notes.txt are not login items.
    EXPECT_EQ(paths(), (QStringList{QStringLiteral("nm-applet"), QStringLiteral("/opt/Other.app")}));
}

TEST_F(LoginItemsTest, RemovesEveryItemOfTheBundleNameDisabledOnesIncluded)
{
    writeFile(QStringLiteral("v1.desktop"), entry(QStringLiteral("/a/Velmora.app/Velmora")));
    writeFile(QStringLiteral("v2.desktop"), entry(QStringLiteral("/b/Velmora.app/Velmora")));
    writeFile(QStringLiteral("v3.desktop"), entry(QStringLiteral("/c/Velmora.app/Velmora"), "Hidden=true\n"));
    writeFile(QStringLiteral("v4.desktop"),
              entry(QStringLiteral("/d/Velmora.app/Velmora"), "X-GNOME-Autostart-enabled=false\n"));
    // NotVelmora.app ends in the same letters but is another bundle name, so it stays.
    writeFile(QStringLiteral("x.desktop"), entry(QStringLiteral("/e/NotVelmora.app/NotVelmora")));
    // Disabled entries are not login items.
    EXPECT_EQ(paths(), (QStringList{QStringLiteral("/a/Velmora.app"), QStringLiteral("/b/Velmora.app"),
                                    QStringLiteral("/e/NotVelmora.app")}));

    // Disabled entries are removed too, so a later enable cannot bring back an old copy.
    EXPECT_TRUE(VELoginItems::removeAutoLaunchesNamed(QStringLiteral("Velmora.app")));
    EXPECT_EQ(paths(), QStringList{QStringLiteral("/e/NotVelmora.app")});
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("x.desktop")});
}

TEST_F(LoginItemsTest, NewFileNeverReplacesAnotherProgramsFile)
{
    writeFile(QStringLiteral("Velmora.desktop"), entry(QStringLiteral("/usr/bin/something-else")));
    const auto before = snapshot();
    VELoginItems::setAutoLaunches(QStringLiteral("/x/Velmora.app"), true);
    // at() throws if the file vanished, which gtest reports as a failure.
    EXPECT_EQ(snapshot().at(QStringLiteral("Velmora.desktop")), before.at(QStringLiteral("Velmora.desktop")));
    // The name Velmora.desktop is taken, so the new file gets the next free name with "-2".
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("/Velmora-2.desktop")));
    EXPECT_TRUE(VELoginItems::containsPath(QStringLiteral("/x/Velmora.app")));
}

TEST_F(LoginItemsTest, BundlePathsWithShellAndDesktopSpecialCharactersRoundTrip)
{
    const QStringList names = {
        QStringLiteral("/Velmora 3.0.5/Velmora.app"),
        QStringLiteral("/quote\"d/$HOME/`x`/back\\slash/Velmora.app"),
        QStringLiteral("/tab\there;semi&amp'single'/Velmora.app"),
        QStringLiteral("/ünïcødé/Velmora.app"),
    };
    for (const QString& name : names) {
        // GIO only reads entries whose program exists.
        const QString bundle = mHome.path() + name;
        ASSERT_TRUE(QDir().mkpath(bundle));
        QFile executable(VELoginItems::executableForBundle(bundle));
        ASSERT_TRUE(executable.open(QIODevice::WriteOnly));
        // The program writes the path it was started as.
        executable.write("#!/bin/sh\nprintf '%s' \"$0\" > \"$VELMORA_TEST_RECORD\"\n");
        executable.close();
        executable.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        ASSERT_TRUE(VELoginItems::setAutoLaunches(bundle, true));
        EXPECT_EQ(paths(), QStringList{bundle});
        EXPECT_TRUE(VELoginItems::containsPath(bundle));
        // GIO starts exactly the bundle's executable from the file.
        const QString record = mHome.path() + QStringLiteral("/record");
        // Removing the record first keeps a file from the previous bundle from satisfying the wait
        // below.
        QFile::remove(record);
        // The launched program inherits this variable and writes its record there.
        qputenv("VELMORA_TEST_RECORD", QFile::encodeName(record));
        // value(0) yields an empty item if none was found, then the filename is empty and the null
        // check below fails.
        const QString file = VELoginItems::autoLaunchedApplications().value(0).file;
        GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(QFile::encodeName(file).constData());
        ASSERT_NE(info, nullptr);
        EXPECT_TRUE(g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, nullptr));
        g_object_unref(info);
        QFile started(record);
        // The shell creates the file before printf writes, so waiting on a size above zero avoids
        // reading it empty.
        ASSERT_TRUE(VEXSession::waitUntil([&] { return started.exists() && started.size() > 0; }, 10));
        ASSERT_TRUE(started.open(QIODevice::ReadOnly));
        // printf '%s' writes no newline, so the record equals the path exactly.
        EXPECT_EQ(QString::fromUtf8(started.readAll()), VELoginItems::executableForBundle(bundle));
    }
}

TEST_F(LoginItemsTest, ExecValuesAndTheirPrograms)
{
    // A percent sign is written doubled, as desktop files want (GIO cannot start
    // such a program at all: it looks for the doubled name).
    const QString percent = QStringLiteral("/100%% sure/50%/Velmora.app");
    ASSERT_TRUE(VELoginItems::setAutoLaunches(percent, true));
    // Reading back gives the path as it was given, so the doubling is undone when parsed.
    EXPECT_EQ(paths(), QStringList{percent});

    // Each Exec value with the program it names: quotes are removed, backslash escapes inside
    // quotes undone, "%%" becomes "%", field codes such as %U dropped, and a lone field code, an
    // empty value or an open quote name no program.
    const struct {
        const char* exec;
        const char* program;
    } cases[] = {
        {"/a/Velmora.app/Velmora", "/a/Velmora.app/Velmora"},
        {"\"/a b/Velmora.app/Velmora\" %U", "/a b/Velmora.app/Velmora"},
        {"\"/a/\\$x\\\\y/Velmora\"", "/a/$x\\y/Velmora"},
        {"/a/50%%/Velmora", "/a/50%/Velmora"},
        {"%f", ""},
        {"", ""},
        {"\"unterminated", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exec);
        EXPECT_EQ(VELoginItems::programOfExec(QString::fromUtf8(c.exec)), QString::fromUtf8(c.program));
    }
    // A trailing slash is dropped before the program name is appended.
    EXPECT_EQ(VELoginItems::executableForBundle(QStringLiteral("/a/Velmora.app/")), QStringLiteral("/a/Velmora.app/Velmora"));
}

// Desktops skip an entry whose TryExec program is gone, so a login item
// outlives no removed program.
TEST_F(LoginItemsTest, EntryNamesItsProgramForDesktopsToTry)
{
    for (const QString& bundle : {QStringLiteral("/usr/lib/velmora/Velmora.app"), QStringLiteral("/a b/100% \\x/Velmora.app")}) {
        SCOPED_TRACE(bundle.toStdString());
        // The second argument is the hide flag, as HideIsReadFromItsKey shows for false.
        const QByteArray text = VELoginItems::desktopFileForBundle(bundle, false);
        GKeyFile* file = g_key_file_new();
        // GKeyFile undoes key-file escaping, so TryExec is compared with the plain path, backslash
        // and percent included.
        ASSERT_TRUE(g_key_file_load_from_data(file, text.constData(), static_cast<gsize>(text.size()), G_KEY_FILE_NONE, nullptr));
        gchar* tryExec = g_key_file_get_string(file, "Desktop Entry", "TryExec", nullptr);
        EXPECT_EQ(QString::fromUtf8(tryExec), VELoginItems::executableForBundle(bundle));
        g_free(tryExec);
        g_key_file_free(file);
    }
}

TEST_F(LoginItemsTest, HideIsReadFromItsKey)
{
    writeFile(QStringLiteral("h.desktop"), entry(QStringLiteral("/h/Velmora.app/Velmora"), "X-Velmora-Hide=true\n"));
    const QList<VELoginItem> items = VELoginItems::autoLaunchedApplications();
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(items[0].hide);
    // The key is written with the given hide value, here false.
    EXPECT_TRUE(VELoginItems::desktopFileForBundle(QStringLiteral("/h/Velmora.app"), false).contains("X-Velmora-Hide=false"));
}

} // namespace
