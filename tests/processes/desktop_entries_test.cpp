// Matching running programs to desktop entries, on a private set of entries.
// GIO ignores entries whose program is not installed: these start programs
// every system has.
#include "platform/linux/VELinuxDesktopEntries.h"
#include "tests/support/VEPrivateHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The entries of these tests: the user's folder and one system folder, set
// before anything reads them.
struct Entries {
    // Private config and data homes for the whole test run; root.data() is the user's data folder.
    VEPrivateHome root{VEPrivateHome::Variable::ConfigHome | VEPrivateHome::Variable::DataHome};
    QString user = root.data() + QStringLiteral("/applications");
    // Made the only system data folder through XDG_DATA_DIRS below, so the host's own entries are
    // not seen.
    QString system = root.path() + QStringLiteral("/system/applications");

    Entries()
    {
        QDir().mkpath(system);
        // Carries a StartupWMClass, a translated name and the MIME type that the defaults make
        // this the file manager.
        write(system + QStringLiteral("/org.example.Files.desktop"),
              "Name=Files\nName[fr]=Fichiers\nExec=true %U\nStartupWMClass=FilesWindow\nMimeType=inode/directory;\n");
        write(system + QStringLiteral("/org.example.Editor.desktop"), "Name=Editor\nExec=/usr/bin/cat %F\n");
        // Same id as the system entry with another name: the user's copy is the one lookups must
        // return.
        write(user + QStringLiteral("/org.example.Editor.desktop"), "Name=My Editor\nExec=/usr/bin/cat %F\n");
        write(system + QStringLiteral("/gimp.desktop"), "Name=Image Editor\nExec=sleep %U\n");
        // Starts through env, a launcher, so its executable says nothing about the program.
        write(system + QStringLiteral("/wrapped.desktop"), "Name=Wrapped\nExec=env FOO=1 true\n");
        root.setDefaultApplications("inode/directory=org.example.Files.desktop\n");
        root.setVariable("XDG_DATA_DIRS", QFile::encodeName(root.path() + QStringLiteral("/system")));
        root.setVariable("XDG_CONFIG_DIRS", QFile::encodeName(root.config()));
        // LANGUAGE=C keeps names untranslated, so the Files entry reads "Files", not its French
        // name.
        root.setVariable("LANGUAGE", "C");
    }

    // Every entry gets the group header and Type=Application; if the file cannot be opened nothing
    // is written and no error is reported.
    static void write(const QString& path, const char* body)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray("[Desktop Entry]\nType=Application\n") + body);
    }
};

// Built once on the first call and kept until the program ends, so every test shares the same
// folders.
Entries& entries()
{
    static Entries instance;
    return instance;
}
// Initialising this namespace-scope reference calls entries() during static initialisation, before
// any test runs, so the variables are set before anything reads the entries.
const Entries& gEntries = entries();

// Gives an empty string when no entry matches.
QString matchedPath(const QString& wmClass, const QString& instance, const QString& executable = {})
{
    const auto entry = VELinuxDesktopEntries::entryForProgram(wmClass, instance, executable);
    return entry ? entry->path : QString();
}

} // namespace

TEST(DesktopEntries, RunningProgramsAreMatchedByWindowClassIdAndExecutable)
{
    const QString files = gEntries.system + QStringLiteral("/org.example.Files.desktop");
    const QString userEditor = gEntries.user + QStringLiteral("/org.example.Editor.desktop");
    const QString gimp = gEntries.system + QStringLiteral("/gimp.desktop");
    struct Case {
        const char* wmClass;
        const char* instance;
        const char* executable;
        QString expected;
    };
    const Case cases[] = {
        {"FilesWindow", "files", "", files},                                  // StartupWMClass
        {"Other", "fileswindow", "", files},                                  // its instance, any case
        {"Editor", "editor", "", userEditor},                                 // the id's last part; the user's entry wins
        {"org.example.Editor", "x", "", userEditor},                          // the whole id
        {"Sleeper", "sleeper", "/usr/bin/sleep", gimp},                       // the executable
        {"Catter", "y", "/usr/bin/cat", userEditor},                         // the executable of an absolute Exec
        {"Wrapper", "wrapper", "/usr/bin/env", QString()},          // a launcher says nothing
        {"Unknown", "unknown", "/usr/bin/unknown", QString()},
        {"", "", "", QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchedPath(QString::fromUtf8(c.wmClass), QString::fromUtf8(c.instance), QString::fromUtf8(c.executable)),
                  c.expected)
            << c.wmClass;
    }
    // The name comes back untranslated because LANGUAGE is C.
    const auto entry = VELinuxDesktopEntries::entryForProgram(QStringLiteral("FilesWindow"), {}, {});
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, QStringLiteral("Files"));
}

TEST(DesktopEntries, TheIndexFollowsNewEntries)
{
    // The lookup runs once before the file exists, so the later match shows that the index picks
    // up new files.
    EXPECT_EQ(matchedPath(QStringLiteral("NewApp"), QStringLiteral("newapp")), QString());
    Entries::write(gEntries.user + QStringLiteral("/newapp.desktop"), "Name=New\nExec=true\nStartupWMClass=NewApp\n");
    const QString found = matchedPath(QStringLiteral("NewApp"), QStringLiteral("newapp"));
    EXPECT_EQ(found, gEntries.user + QStringLiteral("/newapp.desktop"));

    // A hidden entry of the user's removes the system's entry of that id.
    EXPECT_EQ(matchedPath(QStringLiteral("Sleeper"), {}, QStringLiteral("/usr/bin/sleep")), gEntries.system + QStringLiteral("/gimp.desktop"));
    // Same file name as the system entry, so the same id; Hidden=true removes that id altogether.
    Entries::write(gEntries.user + QStringLiteral("/gimp.desktop"), "Name=Image Editor\nExec=sleep\nHidden=true\n");
    EXPECT_EQ(matchedPath(QStringLiteral("Sleeper"), {}, QStringLiteral("/usr/bin/sleep")), QString());

    // Removed again, both are as before (and the next run starts as this one did).
    QFile::remove(gEntries.user + QStringLiteral("/newapp.desktop"));
    QFile::remove(gEntries.user + QStringLiteral("/gimp.desktop"));
    EXPECT_EQ(matchedPath(QStringLiteral("NewApp"), QStringLiteral("newapp")), QString());
    EXPECT_EQ(matchedPath(QStringLiteral("Sleeper"), {}, QStringLiteral("/usr/bin/sleep")), gEntries.system + QStringLiteral("/gimp.desktop"));
}

TEST(DesktopEntries, EntriesAtPathsAndTheDefaultFileManager)
{
    const auto editor = VELinuxDesktopEntries::entryAtPath(gEntries.user + QStringLiteral("/org.example.Editor.desktop"));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->name, QStringLiteral("My Editor"));
    // A missing file and a file that is not a desktop entry both give no entry.
    EXPECT_EQ(VELinuxDesktopEntries::entryAtPath(gEntries.root.path() + QStringLiteral("/none.desktop")), std::nullopt);
    EXPECT_EQ(VELinuxDesktopEntries::entryAtPath(QStringLiteral("/etc/hostname")), std::nullopt);
    // Resolved through the default set for inode/directory in Entries().
    EXPECT_EQ(VELinuxDesktopEntries::defaultFileManagerEntry(), gEntries.system + QStringLiteral("/org.example.Files.desktop"));
    // An empty path, a missing entry, an empty URI and a missing file each fail.
    EXPECT_FALSE(VELinuxDesktopEntries::launchApplication(QString()));
    EXPECT_FALSE(VELinuxDesktopEntries::launchApplication(gEntries.root.path() + QStringLiteral("/none.desktop")));
    EXPECT_FALSE(VELinuxDesktopEntries::openURI(QUrl()));
    EXPECT_FALSE(VELinuxDesktopEntries::openURI(QUrl::fromLocalFile(gEntries.root.path() + QStringLiteral("/missing.txt"))));
}
