// The quick launcher's index: folder lists as stored, scanning with timestamps,
// desktop entries, matching and its limits, and the scan thread racing with
// filtering and settings changes (these tests also run under the thread
// sanitizer).
#include "tests/launcher/launcher_test_support.h"
#include "launcher/VEPathIndex.h"
#include "launcher/VESearchIndex.h"
#include "launcher/VESmartMatch.h"
#include "services/VEFileManagerAdditions.h"
#include "tests/support/VEXSession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utime.h>

namespace {


// Builds the smallest desktop entry the scanner accepts, with Type, Name and Exec=true; `extra` is
// appended after the Exec line, so its keys join the same [Desktop Entry] group unless `extra`
// opens a new group itself, as the Firefox entry below does with its [Desktop Action] groups.
// `extra` must end in its own newline.
QByteArray desktopEntry(const char* name, const QByteArray& extra = {})
{
    return QByteArray("[Desktop Entry]\nType=Application\nName=") + name + "\nExec=true\n" + extra;
}

// Moves a folder's modification time, so that the next pass sees a change even
// within the same second.
void touchFolder(const QString& path, int secondsAhead)
{
    // ASSERT_EQ inside a void helper only returns from this helper, so a failed stat or utime
    // stops here but the calling test goes on.
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // Keeps the access time and moves only the modification time, which is the value the pass
    // compares.
    struct utimbuf times{st.st_atime, st.st_mtime + secondsAhead};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

// Reduces full paths to their last component, keeping order and duplicates, so expectations need
// not spell out the temporary root.
QStringList names(const QStringList& paths)
{
    QStringList result;
    for (const QString& path : paths)
        result << QFileInfo(path).fileName();
    return result;
}

// Folder listings come in the file system's order: compare as sets where the
// order within one listing is not the point.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Folds the typed text first, because filter expects a folded query. It caps the result at 11
// applications and 21 entries in all, and reports the number of applications through
// `applications`. For example, 15 matching apps and 30 matching documents give 11 applications
// plus 10 documents.
QStringList match(const VESearchIndex& index, const QString& text, int* applications = nullptr,
                  const std::vector<VESearchIndex::Recent>* recentApps = nullptr,
                  const std::vector<VESearchIndex::Recent>* recentFiles = nullptr)
{
    return index.filter(VESearchNames::folded(text), recentApps, recentFiles, 11, 21, applications);
}

// Each test gets a fresh temporary directory, which QTemporaryDir removes again when the fixture
// is destroyed.
class SearchIndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path();
    }
    // Waiting until idle makes the assertions see a finished pass; without it, results would
    // depend on how far the scan thread had got.
    void scan(VESearchIndex& index)
    {
        index.startScan();
        index.waitUntilIdle();
    }
    QTemporaryDir dir;
    QString root;
};

} // namespace

// Stored lists are read as path/flag pairs. A pair is dropped when its path is not a non-empty
// string or its flag is a string. A numeric flag counts as false here (qint64 0). A trailing path
// without a flag is ignored. A bad pair does not stop the pairs after it.
TEST(SearchFolderListsTest, MalformedStoredListsAreSkippedPairByPair)
{
    using A = VEPlistValue::Array;
    const VEPlistValue path(QStringLiteral("/a"));
    struct Case {
        const char* what;
        A stored;
        VESearchFolderList expected;
    } cases[] = {
        {"pairs", A{path, VEPlistValue(true), VEPlistValue(QStringLiteral("/b")), VEPlistValue(false)},
         {{"/a", true}, {"/b", false}}},
        {"odd length", A{path, VEPlistValue(true), VEPlistValue(QStringLiteral("/b"))}, {{"/a", true}}},
        {"number flag", A{path, VEPlistValue(qint64(0))}, {{"/a", false}}},
        {"non-string path", A{VEPlistValue(qint64(3)), VEPlistValue(true), path, VEPlistValue(true)}, {{"/a", true}}},
        {"non-boolean flag", A{path, VEPlistValue(QStringLiteral("yes"))}, {}},
        {"empty path", A{VEPlistValue(QString()), VEPlistValue(true)}, {}},
        {"empty", A{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VESearchFolderLists::fromPlist(c.stored), c.expected) << c.what;
    const VESearchFolderList folders{{"/x", true}, {"/y", false}};
    // Writing a list and reading it back gives the same list.
    EXPECT_EQ(VESearchFolderLists::fromPlist(VESearchFolderLists::toPlist(folders)), folders);
}

TEST(SearchNamesTest, DisplayNamesDropTheRealExtensionAndFoldCase)
{
    // Only the last suffix goes, and "v1.2" keeps its whole name, so not every dotted tail counts
    // as an extension.
    EXPECT_EQ(VESearchNames::displayNameForPath(QStringLiteral("/x/Safari.app")), QStringLiteral("Safari"));
    EXPECT_EQ(VESearchNames::displayNameForPath(QStringLiteral("/x/report.final.pdf")), QStringLiteral("report.final"));
    EXPECT_EQ(VESearchNames::displayNameForPath(QStringLiteral("/x/v1.2")), QStringLiteral("v1.2"));
    EXPECT_EQ(VESearchNames::folded(QStringLiteral("ÉTÉ")), VESearchNames::folded(QStringLiteral("été")));
    EXPECT_EQ(VESearchNames::folded(QStringLiteral("SAF")), "saf");
    const QStringList folders{QStringLiteral("/home/u/.local/share/applications"), QStringLiteral("/usr/share/applications")};
    // The id is the path below the applications folder that contains it, with slashes turned into
    // dashes; a file outside every listed folder has an empty id.
    EXPECT_EQ(VESearchNames::desktopFileId(QStringLiteral("/usr/share/applications/kde/kate.desktop"), folders),
              QStringLiteral("kde-kate.desktop"));
    EXPECT_EQ(VESearchNames::desktopFileId(QStringLiteral("/opt/kate.desktop"), folders), QString());
}

// Appended entries stay invisible to readers until publish (see ReadersSeeOnlyPublishedEntries),
// so each call makes one batch visible.
void appendAndPublish(VEPathIndex& index, const std::vector<VEPathIndex::Entry>& entries, bool replacing)
{
    index.append(entries, replacing);
    index.publish();
}

TEST(PathIndexTest, ReplacingRemovesEveryOlderEntryOfAPathAndCompactionKeepsOrder)
{
    VEPathIndex index;
    // The key of each entry is the folded file name, the same form match() passes to the index.
    auto entries = [](std::initializer_list<const char*> paths) {
        std::vector<VEPathIndex::Entry> result;
        for (const char* path : paths)
            result.push_back({path, VESearchNames::folded(QFileInfo(QString::fromUtf8(path)).fileName())});
        return result;
    };
    appendAndPublish(index, entries({"/a/one", "/a/two", "/b/one"}), false);
    appendAndPublish(index, entries({"/a/one"}), false); // a first listing may repeat a path
    // Without replacing, /a/one is simply listed twice.
    EXPECT_EQ(index.paths(), QStringList({"/a/one", "/a/two", "/b/one", "/a/one"}));
    appendAndPublish(index, entries({"/a/one", "/a/three"}), true);
    // The replacing batch removes both older copies of /a/one and puts the new one, with /a/three,
    // at the end: 4 entries left.
    EXPECT_EQ(index.paths(), QStringList({"/a/two", "/b/one", "/a/one", "/a/three"}));
    EXPECT_TRUE(index.contains(QStringLiteral("/a/one")));
    EXPECT_FALSE(index.contains(QStringLiteral("/a/four")));

    // Many replacements: dead entries are compacted away, the order stays.
    for (int round = 0; round < 5; ++round) {
        std::vector<VEPathIndex::Entry> many;
        for (int i = 0; i < 3000; ++i)
            many.push_back({"/m/" + std::to_string(i), "item" + std::to_string(i)});
        appendAndPublish(index, many, true);
    }
    // Five rounds of 3000 replacing entries leave only the last round alive: 4 + 3000 entries.
    EXPECT_EQ(index.count(), 4u + 3000u);
    QStringList found;
    index.forEachMatch("item299", [&](const QString& path) {
        found << path;
        return true;
    });
    // "item299" is a substring of item299 and of item2990 to item2999, 11 keys, reported in the
    // order they were appended.
    EXPECT_EQ(found, QStringList({"/m/299", "/m/2990", "/m/2991", "/m/2992", "/m/2993", "/m/2994", "/m/2995",
                                  "/m/2996", "/m/2997", "/m/2998", "/m/2999"}));
}

TEST(PathIndexTest, PathsListedWithoutReplacingAreStillReplacedLater)
{
    // Long paths close a chunk early by its byte limit (padding follows);
    // replacing afterwards still finds every older entry, across chunks and
    // repeated paths.
    VEPathIndex index;
    const std::string prefix = "/long/" + std::string(240, 'x') + "/";
    std::vector<VEPathIndex::Entry> many;
    // Each path is over 240 bytes, so this many entries pass kChunkPathBytes and fill more than
    // one chunk by bytes.
    const int count = static_cast<int>(VEPathIndex::kChunkPathBytes / 240) + 100;
    for (int i = 0; i < count; ++i)
        many.push_back({prefix + std::to_string(i), "e" + std::to_string(i) + "x"});
    many.push_back({prefix + "0", "e0x"}); // listed twice
    appendAndPublish(index, many, false);
    ASSERT_EQ(index.count(), static_cast<size_t>(count) + 1);
    // Before this there are count + 1 entries. Replacing removes both copies of prefix+"0" and the
    // old last entry (3 entries) and adds 2, leaving count.
    appendAndPublish(index, {{prefix + "0", "e0x"}, {prefix + std::to_string(count - 1), "lastx"}}, true);
    EXPECT_EQ(index.count(), static_cast<size_t>(count));
    EXPECT_TRUE(index.contains(QString::fromStdString(prefix + std::to_string(count - 1))));
    QStringList found;
    index.forEachMatch("e0x", [&](const QString& path) {
        found << path;
        return true;
    });
    // The last path now has the key "lastx", and "e10x" does not contain "e0x", so only prefix+"0"
    // matches.
    EXPECT_EQ(found, QStringList({QString::fromStdString(prefix + "0")}));
    // The name is given in upper case and is folded by the index; as a replacing entry it moves
    // prefix+"1" to the end without changing the count.
    index.appendPath(QString::fromStdString(prefix + "1"), u"E1X", true);
    index.publish();
    EXPECT_EQ(index.count(), static_cast<size_t>(count));
    EXPECT_EQ(index.paths().last(), QString::fromStdString(prefix + "1"));
}

TEST(PathIndexTest, NamesGivenAsUtf16FoldLikeWholeStrings)
{
    // Each name is found by its whole-string folding, whichever way it folds:
    // ASCII, Latin and Greek letters, a letter folding into two (ß), a
    // character outside the BMP, and mixtures.
    const QStringList names{QStringLiteral("Report"), QStringLiteral("ÉTÉ été"), QStringLiteral("ΣΊΣΥΦΟΣ"),
                            QStringLiteral("Straße"), QStringLiteral("\U0001D49C note \U00010400"),
                            QStringLiteral("Ǆ ǅ ǆ İ ﬁ"), QStringLiteral("Ⅻ ⒶＡ")};
    VEPathIndex index;
    // Names go in unfolded; the index must fold them to the same bytes as QString::toCaseFolded
    // followed by UTF-8 conversion.
    for (int i = 0; i < names.size(); ++i)
        index.appendPath(QStringLiteral("/f/%1").arg(i), names[i], false);
    // A path given again while replacing stands once, at the end.
    index.appendPath(QStringLiteral("/f/0"), names[0], true);
    index.publish();
    EXPECT_EQ(index.count(), static_cast<size_t>(names.size()));
    EXPECT_EQ(index.paths().last(), QStringLiteral("/f/0"));
    for (int i = 0; i < names.size(); ++i) {
        // The query is the whole name folded at once, so a name that folds to more characters than
        // it has, such as ß, must still line up.
        const std::string folded = names[i].toCaseFolded().toStdString();
        QStringList found;
        index.forEachMatch(folded, [&](const QString& path) {
            found << path;
            return true;
        });
        // Each name must match its own path and no other, so none of the foldings may leak into
        // another name's key.
        EXPECT_EQ(found, QStringList({QStringLiteral("/f/%1").arg(i)})) << folded;
    }
}

TEST(PathIndexTest, ChunksKeepEntryIndicesAcrossTheirLimit)
{
    VEPathIndex index;
    std::vector<VEPathIndex::Entry> many;
    // Ten entries past kChunkEntries force a second chunk; the last entry must still map back to
    // its own path.
    const int count = static_cast<int>(VEPathIndex::kChunkEntries) + 10;
    for (int i = 0; i < count; ++i)
        many.push_back({"/c/" + std::to_string(i), "n" + std::to_string(i) + "x"});
    appendAndPublish(index, many, false);
    ASSERT_EQ(index.count(), static_cast<size_t>(count));
    QStringList found;
    index.forEachMatch("n" + std::to_string(count - 1) + "x", [&](const QString& path) {
        found << path;
        return true;
    });
    EXPECT_EQ(found, QStringList({QStringLiteral("/c/%1").arg(count - 1)}));
    // /c/5 sits in the first chunk; replacing it from the second chunk must kill the old entry, or
    // the count would grow by one.
    appendAndPublish(index, {{"/c/5", "n5x"}}, true);
    EXPECT_EQ(index.paths().last(), QStringLiteral("/c/5"));
    EXPECT_EQ(index.count(), static_cast<size_t>(count));
}

TEST_F(SearchIndexTest, ScansApplicationsAndDocumentsWithTimestamps)
{
    const QString apps = root + "/apps";
    const QString docs = root + "/docs";
    // hidden.desktop (NoDisplay) and notes.txt are not applications, while the Tool.app bundle
    // folder is, so the expected list holds only Tool.app and editor.desktop.
    writeFile(apps + "/editor.desktop", desktopEntry("Text Editor"));
    writeFile(apps + "/Tool.app/Contents/Info.plist");
    writeFile(apps + "/hidden.desktop", desktopEntry("Hidden One", "NoDisplay=true\n"));
    writeFile(apps + "/notes.txt");
    writeFile(docs + "/Report.pdf");
    writeFile(docs + "/sub/Letter.odt");
    VESearchIndex index;
    index.setApplicationSearchPaths({{apps, true}});
    index.setFileSearchPaths({{docs, true}, {apps, true}});
    scan(index);
    EXPECT_EQ(sorted(names(index.applicationPaths())), QStringList({"Tool.app", "editor.desktop"}));
    // The applications folder also stands in the document list: its timestamp
    // is known and equal, so the document pass skips it.
    EXPECT_EQ(sorted(names(index.filePaths())), QStringList({"Letter.odt", "Report.pdf"}));
    EXPECT_EQ(index.folderTimestamp(apps), VEFileManagerAdditions::timestampForFile(apps));

    // Unchanged folders are not listed again; a deleted application stays; a
    // new one put straight into the folder is appended at the next pass.
    QFile::remove(apps + "/editor.desktop");
    writeFile(apps + "/viewer.desktop", desktopEntry("Image Viewer"));
    touchFolder(apps, 5);
    scan(index);
    const QStringList after = names(index.applicationPaths());
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after.first(), QStringLiteral("editor.desktop"));
    EXPECT_EQ(sorted(after.mid(1)), QStringList({"Tool.app", "viewer.desktop"}));
    // A change deep inside a subfolder leaves the top folder's timestamp alone.
    writeFile(docs + "/sub/Memo.txt");
    scan(index);
    EXPECT_FALSE(names(index.filePaths()).contains("Memo.txt"));
    // Timestamp 0 (the Subfolders box changed) lists the folder again.
    index.setFolderTimestamp(docs, 0);
    scan(index);
    EXPECT_EQ(sorted(names(index.filePaths())), QStringList({"Letter.odt", "Memo.txt", "Report.pdf"}));
    // Four scan calls each finish a pass, so at least four completed passes are counted.
    EXPECT_GE(index.completedScans(), 4u);
}

TEST_F(SearchIndexTest, DesktopEntriesKeptOffThisDesktopOrShadowedAreNotOffered)
{
    const QString user = root + "/user/applications";
    const QString system = root + "/system/applications";
    // The XDG variables are set before the scan and cleared right after it, so other tests in the
    // process do not inherit them.
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + "/user"));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(root + "/system"));
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    writeFile(user + "/editor.desktop", desktopEntry("My Editor"));
    writeFile(system + "/editor.desktop", desktopEntry("Editor"));
    writeFile(system + "/kde-only.desktop", desktopEntry("Kate", "OnlyShowIn=KDE;\n"));
    writeFile(system + "/gnome-only.desktop", desktopEntry("Files", "OnlyShowIn=GNOME;\n"));
    writeFile(system + "/not-gnome.desktop", desktopEntry("Konsole", "NotShowIn=GNOME;\n"));
    writeFile(system + "/gone.desktop", desktopEntry("Gone", "Hidden=true\n"));
    // TryExec names a program that must be there (by path, or found on $PATH).
    writeFile(system + "/not-installed.desktop", desktopEntry("Absent", "TryExec=/nonexistent/program\n"));
    writeFile(system + "/not-on-path.desktop", desktopEntry("Absent Too", "TryExec=no-such-program-anywhere\n"));
    // TryExec here names a file that exists, and the entry is still dropped, so being present on
    // disk is not enough.
    writeFile(system + "/not-executable.desktop",
              desktopEntry("Absent Three", QByteArray("TryExec=" + QFile::encodeName(system) + "/gone.desktop\n")));
    writeFile(system + "/on-path.desktop", desktopEntry("Shell", "TryExec=sh\n"));
    writeFile(system + "/by-path.desktop", desktopEntry("Shell Too", "TryExec=/bin/sh\n"));
    VESearchIndex index;
    index.setApplicationSearchPaths({{user, true}, {system, true}});
    scan(index);
    qunsetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_DIRS");
    // The user's editor.desktop shadows the system one with the same file id. KDE-only,
    // NotShowIn=GNOME, Hidden and failed TryExec entries are all dropped, leaving four.
    EXPECT_EQ(sorted(index.applicationPaths()),
              QStringList({system + "/by-path.desktop", system + "/gnome-only.desktop", system + "/on-path.desktop",
                           user + "/editor.desktop"}));
    // Matching uses the entry's Name, not its file name.
    EXPECT_EQ(match(index, "my ed"), QStringList({user + "/editor.desktop"}));
    EXPECT_EQ(match(index, "FILES"), QStringList({system + "/gnome-only.desktop"}));
    // The file name "gnome-only" is not searched at all for a desktop entry.
    EXPECT_TRUE(match(index, "gnome-only").isEmpty());
}

TEST_F(SearchIndexTest, BadFoldersContributeNothing)
{
    const QString docs = root + "/docs";
    writeFile(docs + "/Kept.txt");
    writeFile(root + "/plain-file");
    QDir().mkpath(root + "/locked");
    writeFile(root + "/locked/Secret.txt");
    ::chmod(QFile::encodeName(root + "/locked").constData(), 0);
    ::symlink("loop-b", QFile::encodeName(root + "/loop-a").constData());
    ::symlink("loop-a", QFile::encodeName(root + "/loop-b").constData());
    ::symlink(".", QFile::encodeName(docs + "/self").constData());
    // The folders cover a path that does not exist, a plain file, an unreadable folder, a symlink
    // loop and a folder containing a link to itself; the scan must simply come back.
    VESearchIndex index;
    index.setFileSearchPaths({{root + "/missing", true},
                              {root + "/plain-file", true},
                              {root + "/locked", true},
                              {root + "/loop-a", true},
                              {docs, true}});
    scan(index);
    ::chmod(QFile::encodeName(root + "/locked").constData(), 0700);
    // Root may read the locked folder; everyone else finds nothing there.
    QStringList found = names(index.filePaths());
    found.removeAll(QStringLiteral("Secret.txt"));
    found.removeAll(QStringLiteral("self")); // the link itself may be listed, never entered
    EXPECT_EQ(found, QStringList({"Kept.txt"}));
}

TEST_F(SearchIndexTest, MatchingIgnoresCaseAndTheRealExtensionAndKeepsLimits)
{
    const QString apps = root + "/apps";
    const QString docs = root + "/docs";
    for (int i = 0; i < 15; ++i)
        writeFile(QStringLiteral("%1/Alpha%2.app/x").arg(apps).arg(i, 2, 10, QLatin1Char('0')));
    for (int i = 0; i < 30; ++i)
        writeFile(QStringLiteral("%1/alpha note %2.txt").arg(docs).arg(i, 2, 10, QLatin1Char('0')));
    writeFile(apps + "/Safari.app/x");
    for (int i = 0; i < 3; ++i)
        writeFile(QStringLiteral("%1/Beta%2.app/x").arg(apps).arg(i));
    for (int i = 0; i < 30; ++i)
        writeFile(QStringLiteral("%1/beta doc %2.md").arg(docs).arg(i, 2, 10, QLatin1Char('0')));
    VESearchIndex index;
    // Recursion is off, so the "x" file inside each bundle is never listed as a document.
    index.setApplicationSearchPaths({{apps, false}});
    index.setFileSearchPaths({{docs, false}});
    scan(index);

    int applications = -1;
    QStringList found = match(index, "ALPHA", &applications);
    // 15 Alpha apps match but only 11 are allowed; the other 10 places of the 21 go to documents.
    EXPECT_EQ(applications, 11);
    EXPECT_EQ(found.size(), 21);
    found = match(index, "beta", &applications);
    // Only 3 Beta apps exist, so documents fill the remaining 18 places.
    EXPECT_EQ(applications, 3);
    EXPECT_EQ(found.size(), 21);
    EXPECT_EQ(match(index, "SAF"), QStringList({apps + "/Safari.app"}));
    // "app" and ".txt" find nothing because names are matched without their real extension; empty
    // text matches nothing.
    EXPECT_TRUE(match(index, "app").isEmpty());
    EXPECT_TRUE(match(index, ".txt").isEmpty());
    EXPECT_TRUE(match(index, "").isEmpty());

    // A recent application that is also indexed stands once, at its recent place.
    std::vector<VESearchIndex::Recent> recents{{apps + "/Beta2.app", "beta2"}};
    found = match(index, "beta", &applications, &recents);
    // The recent Beta2.app is not counted twice: the application count stays at 3, and it leads
    // the list.
    EXPECT_EQ(applications, 3);
    EXPECT_EQ(found.first(), apps + "/Beta2.app");
    EXPECT_EQ(sorted(found.mid(0, 3)), QStringList({apps + "/Beta0.app", apps + "/Beta1.app", apps + "/Beta2.app"}));
}

TEST_F(SearchIndexTest, ScanRacesWithFilteringAndSettingsChanges)
{
    const QString docs = root + "/docs";
    // 20 folders of 200 files give 4000 documents, enough for a pass to overlap the loop below.
    for (int folder = 0; folder < 20; ++folder)
        for (int i = 0; i < 200; ++i)
            writeFile(QStringLiteral("%1/f%2/doc %3.txt").arg(docs).arg(folder).arg(i));
    VESearchIndex index;
    index.setFileSearchPaths({{docs, true}});
    std::atomic<bool> done{false};
    // The reader filters and reads settings in a tight loop, while the main thread restarts scans
    // and changes settings; under the thread sanitizer any unsynchronized access between them is
    // reported.
    std::thread reader([&] {
        while (!done.load()) {
            (void)match(index, "doc 1");
            (void)index.fileSearchPaths();
        }
    });
    for (int round = 0; round < 20; ++round) {
        index.startScan();
        // Each round adds a subfolder that is already inside docs, alternately recursive and not,
        // so the same files can be reached by two folders.
        index.setFileSearchPaths({{docs, true}, {docs + QStringLiteral("/f%1").arg(round), round % 2 == 0}});
        index.removeAllFolderTimestamps();
        index.setFolderTimestamp(docs, 0);
        (void)match(index, "doc");
    }
    // The reader keeps running until the last pass has ended, so it also races with that pass.
    index.waitUntilIdle();
    done.store(true);
    reader.join();
    // Every document is there, each path once among the matches.
    EXPECT_EQ(index.filePaths().size() >= 4000, true);
    const QStringList found = match(index, "doc 199");
    // "doc 199" matches one file in each of the 20 folders, under the 21-entry cap; equal list and
    // set sizes show that no path appears twice.
    EXPECT_EQ(found.size(), QSet<QString>(found.begin(), found.end()).size());
}

TEST_F(SearchIndexTest, DestroyingDuringAScanNeitherHangsNorTouchesFreedMemory)
{
    const QString docs = root + "/docs";
    for (int folder = 0; folder < 50; ++folder)
        for (int i = 0; i < 100; ++i)
            writeFile(QStringLiteral("%1/f%2/doc %3.txt").arg(docs).arg(folder).arg(i));
    VESearchFolderList folders;
    for (int folder = 0; folder < 50; ++folder)
        folders.push_back({QStringLiteral("%1/f%2").arg(docs).arg(folder), true});
    // Each round destroys the index at a later point of its pass: at once, then
    // once the pass has reached the 10th, 20th ... folder. A hang would outlast
    // the test's own time limit.
    for (int round = 0; round < 5; ++round) {
        // The index is destroyed at the end of each round, while its pass is still going.
        VESearchIndex index;
        index.setFileSearchPaths(folders);
        index.startScan();
        // Rounds wait for folder 0, 10, 20, 30 and 40 to get a timestamp, so destruction happens
        // at a later point of the pass each time.
        const QString reached = folders.at(static_cast<size_t>(round) * 10).path;
        EXPECT_TRUE(VEXSession::waitUntil([&] { return index.folderTimestamp(reached).has_value(); }, 30)) << round;
    }
}

TEST_F(SearchIndexTest, ADisabledIndexDoesNotScan)
{
    writeFile(root + "/docs/a.txt");
    VESearchIndex index;
    index.setFileSearchPaths({{root + "/docs", true}});
    // While disabled, a scan call lists nothing; after enabling, the next scan lists the folder.
    index.setEnabled(false);
    scan(index);
    EXPECT_TRUE(index.filePaths().isEmpty());
    index.setEnabled(true);
    scan(index);
    EXPECT_EQ(names(index.filePaths()), QStringList({"a.txt"}));
}

TEST(PathIndexTest, ReadersSeeOnlyPublishedEntries)
{
    VEPathIndex index;
    index.append({{"/p/one", "one"}}, false);
    QStringList found;
    const auto collect = [&](const QString& path) {
        found << path;
        return true;
    };
    index.forEachMatch("one", collect);
    EXPECT_TRUE(found.isEmpty());
    EXPECT_TRUE(index.paths().isEmpty());
    index.publish();
    index.forEachMatch("one", collect);
    EXPECT_EQ(found, QStringList({"/p/one"}));
    // Marking dead shows at once; the replacement only once published.
    found.clear();
    // A replacing append marks the old entry dead at once, before the new one is published, so
    // between the two steps the path is not found at all.
    index.append({{"/p/one", "one"}}, true);
    index.forEachMatch("one", collect);
    EXPECT_TRUE(found.isEmpty());
    index.publish();
    index.forEachMatch("one", collect);
    EXPECT_EQ(found, QStringList({"/p/one"}));
}

namespace {

// Counts the warnings that contain a text, from any thread.
class WarningCounter {
public:
    // Only one counter should exist at a time, since the text and count are static and a second
    // counter would reset them.
    explicit WarningCounter(const char* text)
    {
        // sText keeps the caller's pointer, so the text must outlive the counter; a string literal
        // does.
        sText = text;
        sCount.store(0);
        // The handler is a captureless lambda so it converts to a QtMessageHandler; that is why
        // the text and count are static. Messages are not passed on to the previous handler while
        // this one is installed.
        mPrevious = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtWarningMsg && message.contains(QLatin1String(sText)))
                sCount.fetch_add(1);
        });
    }
    // Restores whatever handler was installed before, so later tests log normally.
    ~WarningCounter() { qInstallMessageHandler(mPrevious); }
    int count() const { return sCount.load(); }

private:
    static inline const char* sText = "";
    // Atomic because warnings can come from the scan thread.
    static inline std::atomic<int> sCount{0};
    QtMessageHandler mPrevious = nullptr;
};

} // namespace

TEST_F(SearchIndexTest, BeyondTheLimitOfWatchesFoldersAreListedAgainSlowly)
{
    // Two watches for a tree of four folders: "a/b" and "a/b/c" (and what comes
    // below them) are listed again instead, and the log says so once.
    const QString docs = root + "/docs";
    writeFile(docs + "/top.txt");
    writeFile(docs + "/a/first.txt");
    writeFile(docs + "/a/b/second.txt");
    writeFile(docs + "/a/b/c/third.txt");
    WarningCounter warnings("limit of folder watches");
    VESearchIndex index;
    index.setLive(true);
    index.setWatchLimit(2);
    // Unwatched folders are listed again on this interval; the limit of 2 watches covers docs and
    // docs/a only.
    index.setRescanInterval(50);
    index.setFileSearchPaths({{docs, true}});
    scan(index);
    const auto eventually = [](const std::function<bool()>& condition) { return VEXSession::waitUntil(condition, 30); };
    const auto has = [&index](const QString& path) { return index.filePaths().contains(path); };
    EXPECT_EQ(sorted(names(index.filePaths())), QStringList({"first.txt", "second.txt", "third.txt", "top.txt"}));

    struct Step {
        const char* what;
        std::function<void()> change;
        QString path;
        bool present;
    } steps[] = {
        {"added in a watched folder", [&] { writeFile(docs + "/a/watched.txt"); }, docs + "/a/watched.txt", true},
        {"added in an unwatched folder", [&] { writeFile(docs + "/a/b/c/slow.txt"); }, docs + "/a/b/c/slow.txt", true},
        {"deleted from an unwatched folder", [&] { QFile::remove(docs + "/a/b/second.txt"); }, docs + "/a/b/second.txt",
         false},
        {"in a new folder below an unwatched one", [&] { writeFile(docs + "/a/b/c/d/deeper.txt"); },
         docs + "/a/b/c/d/deeper.txt", true},
        {"an unwatched folder deleted", [&] { QDir(docs + "/a/b/c").removeRecursively(); }, docs + "/a/b/c/third.txt",
         false},
    };
    for (const Step& step : steps) {
        step.change();
        // Each change must show up through watches or slow listings alone, because no further scan
        // call is made.
        EXPECT_TRUE(eventually([&] { return has(step.path) == step.present; })) << step.what;
    }
    // Deleting a/b/c also removes entries found in the new folder a/b/c/d.
    EXPECT_FALSE(has(docs + "/a/b/c/d/deeper.txt"));
    EXPECT_TRUE(has(docs + "/top.txt"));
    // The watch limit is reported once, though several folders go unwatched.
    EXPECT_EQ(warnings.count(), 1);
    // Every change after the first pass came from watches or slow listings, so the count of
    // completed passes stays at 1.
    EXPECT_EQ(index.completedScans(), 1u);
}

TEST_F(SearchIndexTest, AnIndexThatIsNotLiveWatchesNothing)
{
    writeFile(root + "/docs/a.txt");
    VESearchIndex index;
    index.setFileSearchPaths({{root + "/docs", true}});
    scan(index);
    writeFile(root + "/docs/b.txt");
    QFile::remove(root + "/docs/a.txt");
    // A pass forced to list again is the only way in; nothing ever leaves.
    index.setFolderTimestamp(root + "/docs", 0);
    scan(index);
    // Listing again adds b.txt but does not remove a.txt, so a deleted file stays.
    EXPECT_EQ(sorted(names(index.filePaths())), QStringList({"a.txt", "b.txt"}));
    // Nothing is applied from watches when the index is not live.
    EXPECT_EQ(index.appliedChanges(), 0u);
}

TEST(SmartMatchTest, WordsSubsequencesAndArithmetic)
{
    using namespace VESmartMatch;
    struct TierCase {
        const char* name;
        const char* typed;
        int tier;
    } tiers[] = {
        {"xterm", "xt", kPrefix},        {"mid term", "term", kWordStart}, {"determine", "term", kSubstring},
        {"xterm", "term x", kSubstring}, {"xterm", "x term", kSubstring},  {"xterm", "term y", kNoMatch},
        {"a-b.term", "term", kWordStart}, {"été plan", "plan été", kWordStart}, {"plan", "", kNoMatch},
    };
    // The weakest word sets the tier: for "term x" on "xterm", "x" is a prefix but "term" only a
    // substring, giving kSubstring. For "plan été", the words match in any order, and "plan"
    // starting a word gives kWordStart. A word that matches nowhere, or empty text, gives
    // kNoMatch.
    for (const TierCase& c : tiers)
        EXPECT_EQ(substringTier(c.name, words(c.typed)), c.tier) << c.name << " / " << c.typed;
    // f, r, f and x fall at positions 0, 2, 4 and 6 of "firefox esr", a stretch of 7 characters.
    EXPECT_EQ(subsequenceSpan("firefox esr", "frfx"), 7);
    // The first stretch, "f r fx", is 6 long; the final "frfx" is 4, and the shortest wins.
    EXPECT_EQ(subsequenceSpan("f r fx frfx", "frfx"), 4); // the tightest stretch, not the first
    // Letters must come in order: no f follows the x in "firefox".
    EXPECT_EQ(subsequenceSpan("firefox", "xf"), -1);

    struct Calculation {
        const char* text;
        std::optional<double> value;
    } calculations[] = {
        {"2+3*4", 14},          {"(1.5e3-20)/7", 1480.0 / 7}, {"2^10", 1024}, {"2^3^2", 512},
        {"-2^2", -4},           {" 7 - -2 ", 9},              {"1.5E+2*2", 300}, {".5+.25", 0.75},
        {"42", std::nullopt},   {"-5", std::nullopt},         {"2+", std::nullopt}, {"1/0", std::nullopt},
        {"(2+3", std::nullopt}, {"2+3)", std::nullopt},       {"abc", std::nullopt}, {"2e+", std::nullopt},
        {"10^400", std::nullopt}, {"", std::nullopt},         {"٣+٤", std::nullopt},
    };
    for (const Calculation& c : calculations) {
        const std::optional<double> value = calculate(QString::fromUtf8(c.text));
        ASSERT_EQ(value.has_value(), c.value.has_value()) << c.text;
        if (value) {
            EXPECT_DOUBLE_EQ(*value, *c.value) << c.text;
        }
    }
    EXPECT_EQ(formatResult(14), QStringLiteral("14"));
    // Whole values show no decimal point; 1480/7 is shown with 15 significant digits.
    EXPECT_EQ(formatResult(1480.0 / 7), QStringLiteral("211.428571428571"));
    // 100000 open parentheses must still return, with no value.
    EXPECT_FALSE(calculate(QString(100000, QLatin1Char('('))).has_value());
}

TEST_F(SearchIndexTest, SmartResultsRankByPlaceUsageKindAndLength)
{
    const QString apps = root + "/apps";
    const QString docs = root + "/docs";
    writeFile(apps + "/xterm.desktop",
              desktopEntry("XTerm", "GenericName=Terminal\nKeywords=shell;prompt;\nExec=xterm -ls\n"));
    writeFile(apps + "/firefox.desktop",
              desktopEntry("Firefox ESR", "GenericName=Web Browser\nExec=/usr/lib/firefox-esr/firefox-esr %u\n"
                                          "Actions=new-window;new-private-window;\n"
                                          "[Desktop Action new-window]\nName=New Window\nExec=firefox -new-window\n"
                                          "[Desktop Action new-private-window]\nName=New Private Window\n"
                                          "Exec=firefox -private-window\n"));
    writeFile(apps + "/gedit.desktop", desktopEntry("Text Editor", "Keywords=notepad;\nExec=gedit %U\n"));
    writeFile(apps + "/mousepad.desktop", desktopEntry("Mousepad", "GenericName=Text Editor\nExec=mousepad\n"));
    writeFile(docs + "/Term paper.odt");
    writeFile(docs + "/a/deeper/folder/term sheet.pdf");
    writeFile(docs + "/mid term.txt");
    writeFile(docs + "/determine.txt");
    writeFile(docs + "/report a.txt");
    writeFile(docs + "/report b.txt");
    VESearchIndex index;
    index.setApplicationSearchPaths({{apps, true}});
    index.setFileSearchPaths({{docs, true}});
    scan(index);
    // report b.txt has usage and report a.txt has none, so b ranks first among equal text matches.
    const QHash<QString, double> usage{{docs + "/report b.txt", 2.0}};
    // Application results get a trailing "*", so each expected list also shows the kind of each
    // result.
    const auto ranked = [&](const char* text, int maxApplications = 11, int maxTotal = 21) {
        QStringList found;
        for (const VESearchResult& result :
             index.rankedFilter(VESearchNames::folded(QString::fromUtf8(text)), nullptr, nullptr, &usage,
                                maxApplications, maxTotal))
            found << QFileInfo(result.path).fileName() + (result.application ? "*" : "");
        return found;
    };
    struct Case {
        const char* typed;
        QStringList expected;
    } cases[] = {
        // Its generic name starts with the text: XTerm first, the application before the equal document.
        {"term", {"xterm.desktop*", "Term paper.odt", "term sheet.pdf", "mid term.txt", "determine.txt"}},
        {"term x", {"xterm.desktop*"}},
        {"x term", {"xterm.desktop*"}},
        {"browser", {"firefox.desktop*"}},
        {"edit", {"gedit.desktop*", "mousepad.desktop*"}},
        {"gedit", {"gedit.desktop*"}},
        {"notepad", {"gedit.desktop*"}},
        {"frfx", {"firefox.desktop*"}},
        {"rprtb", {"report b.txt"}}, // near misses only when nothing matches as text
        {"report", {"report b.txt", "report a.txt"}},
        {"zzz", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ranked(c.typed), c.expected) << c.typed;
    // The caps apply to the ranked list.
    EXPECT_EQ(ranked("e", 1, 3).size(), 3);
    EXPECT_EQ(ranked("e", 1, 3).filter("*").size(), 1);
    // Actions come from the Actions key in their listed order, so the private window is second.
    EXPECT_EQ(index.applicationActions(apps + "/firefox.desktop").size(), 2u);
    EXPECT_EQ(index.applicationActions(apps + "/firefox.desktop").at(1).name, QStringLiteral("New Private Window"));
    // The plain walk is as it was: names only, in order, no words, no near misses.
    EXPECT_EQ(names(match(index, "term")).first(), QStringLiteral("xterm.desktop"));
    EXPECT_TRUE(match(index, "term x").isEmpty());
    EXPECT_TRUE(match(index, "browser").isEmpty());
    EXPECT_TRUE(match(index, "frfx").isEmpty());
}
