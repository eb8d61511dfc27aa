// Folder listings, timestamps, alias resolution and real extensions, on
// temporary folder trees built by the tests.
#include "services/VEFileManagerAdditions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace VEFileManagerAdditions;
using ::testing::UnorderedElementsAreArray;

namespace {

// Each test gets a fresh temporary folder. The helpers build folders, files, symbolic links and
// ".hidden" files beneath it, and turn relative names into the absolute paths the listings return.
class FileTree : public ::testing::Test {
protected:
    // If the temporary folder could not be created, every path the helpers build would be
    // meaningless, so the test stops here.
    void SetUp() override { ASSERT_TRUE(mDir.isValid()); }

    QString root() const { return mDir.path(); }
    // Joins with a plain '/' and does no cleaning, so results compare equal to listing paths only
    // when the listings build paths the same way.
    QString at(const QString& relative) const { return root() + QLatin1Char('/') + relative; }

    // mkpath also creates any missing parents, so "A/B" makes both A and A/B. A failure is
    // reported, but the path is still returned.
    QString folder(const QString& relative) const
    {
        EXPECT_TRUE(QDir().mkpath(at(relative))) << relative.toStdString();
        return at(relative);
    }
    // WriteOnly truncates an existing file; the default contents "x" keep every file non-empty.
    QString file(const QString& relative, const QByteArray& contents = "x") const
    {
        QFile f(at(relative));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << relative.toStdString();
        f.write(contents);
        return at(relative);
    }
    // The target is stored exactly as given, so a relative target such as "../Target/inside.txt"
    // is resolved by the file system against the link's own folder.
    QString link(const QString& relative, const QString& target) const
    {
        // symlink returns 0 on success and fails if the link's path already exists.
        EXPECT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at(relative)).constData()), 0);
        return at(relative);
    }
    QStringList paths(const QStringList& relatives) const
    {
        QStringList result;
        for (const QString& r : relatives)
            result.append(at(r));
        return result;
    }
    // Writes the names into ".hidden" inside the given folder, or in the root when the folder is
    // empty. The names are one per line, and the callers also use "\r\n".
    void hide(const QString& folderRelative, const QByteArray& names) const
    {
        file(folderRelative.isEmpty() ? QStringLiteral(".hidden") : folderRelative + QStringLiteral("/.hidden"), names);
    }

    QTemporaryDir mDir;
};

// The extra lines, such as "Type=Application", land in the [Desktop Entry] group, before the
// action group that follows.
QByteArray desktopEntry(const QByteArray& extra)
{
    return "[Desktop Entry]\nName=Editor\nExec=editor\n" + extra + "\n[Desktop Action New]\nName=New\n";
}

// A missing path, a plain file and an empty string must each give empty results from every
// listing, with and without recursion, and must leave the timestamp list empty too.
TEST_F(FileTree, AFolderThatDoesNotExistGivesEmptyListsFromEveryListing)
{
    const QString missing = at(QStringLiteral("missing"));
    const QString plainFile = file(QStringLiteral("plain"));
    for (const QString& path : {missing, plainFile, QString()}) {
        for (bool recursive : {false, true}) {
            EXPECT_TRUE(absoluteDirectoryContentsAtPathIncludeFoldersSearchSubfoldersSearchSystemFolders(
                            path, true, recursive, false)
                            .isEmpty());
            EXPECT_TRUE(applicationsAtPathSearchSubfoldersSearchSystemFolders(path, recursive, false).isEmpty());
            QList<uint32_t> stamps;
            EXPECT_TRUE(directoriesAtPathSearchSubfoldersTimestamps(path, recursive, &stamps).isEmpty());
            EXPECT_TRUE(stamps.isEmpty());
        }
    }
}

// Dot names and names listed in a folder's ".hidden" are dropped together with everything beneath
// them. "Private" is listed with "\r\n", so a trailing carriage return must not stop the match.
// Shown's own ".hidden" drops b.txt.
TEST_F(FileTree, DotNamesAndNamesInTheHiddenFileAreNeverListed)
{
    file(QStringLiteral(".profile"));
    folder(QStringLiteral(".config/inner"));
    file(QStringLiteral(".config/inner/visible.txt"));
    file(QStringLiteral("secret.txt"));
    folder(QStringLiteral("Private/deep"));
    file(QStringLiteral("Private/deep/doc.txt"));
    folder(QStringLiteral("Hidden.app"));
    file(QStringLiteral("Hidden.desktop"), desktopEntry("Type=Application"));
    file(QStringLiteral("shown.txt"));
    folder(QStringLiteral("Shown"));
    file(QStringLiteral("Shown/a.txt"));
    file(QStringLiteral("Shown/b.txt"));
    hide(QString(), "secret.txt\nPrivate\r\nHidden.app\nHidden.desktop\n");
    hide(QStringLiteral("Shown"), "b.txt");

    EXPECT_THAT(absoluteDirectoryContentsAtPath(root()),
                UnorderedElementsAreArray(paths({QStringLiteral("shown.txt"), QStringLiteral("Shown")})));
    // Recursion adds only Shown/a.txt: nothing under .config, Private or Hidden.app is entered.
    EXPECT_THAT(absoluteDirectoryContentsAtPathSearchSubfolders(root(), true),
                UnorderedElementsAreArray(
                    paths({QStringLiteral("shown.txt"), QStringLiteral("Shown"), QStringLiteral("Shown/a.txt")})));
    // The only application, Hidden.desktop, is hidden, and so is Hidden.app, so the result is
    // empty.
    EXPECT_TRUE(applicationsAtPathSearchSubfolders(root(), true).isEmpty());
    EXPECT_THAT(directoriesAtPathSearchSubfolders(root(), true),
                UnorderedElementsAreArray(paths({QStringLiteral("Shown")})));
}

// Links to a dot file, to a dot folder, and a chain through another link are all dropped. Only the
// link to plain.txt is listed, under its target's path.
TEST_F(FileTree, AFlatListingNeverListsADotNameReachedThroughAnAlias)
{
    file(QStringLiteral(".dot"));
    folder(QStringLiteral(".config"));
    file(QStringLiteral("plain.txt"));
    folder(QStringLiteral("Links"));
    link(QStringLiteral("Links/linkToDot"), at(QStringLiteral(".dot")));
    link(QStringLiteral("Links/linkToDotFolder"), at(QStringLiteral(".config")));
    link(QStringLiteral("Links/chainToDot"), at(QStringLiteral("Links/linkToDot")));
    link(QStringLiteral("Links/linkToPlain"), at(QStringLiteral("plain.txt")));

    const QStringList expected = paths({QStringLiteral("plain.txt")});
    EXPECT_EQ(absoluteDirectoryContentsAtPath(at(QStringLiteral("Links"))), expected);
    EXPECT_EQ(absoluteDirectoryContentsAtPathIncludeFoldersSearchSubfoldersSearchSystemFolders(
                  at(QStringLiteral("Links")), true, false, false),
              expected);
    // The only folder target is .config, which is dropped, so no folders are left.
    EXPECT_TRUE(directoriesAtPathSearchSubfolders(at(QStringLiteral("Links")), false).isEmpty());
}

// Without system folders, folders named Library, tmp, System Folder or usr are skipped at any
// depth together with their contents. The files "tmp" and "Work/Library" stay. Library.old and
// library show the match is exact and case-sensitive.
TEST_F(FileTree, SystemFolderNamesKeepFoldersOutAtAnyDepthButNotPlainFiles)
{
    folder(QStringLiteral("Library/Caches"));
    file(QStringLiteral("Library/Caches/cache.db"));
    file(QStringLiteral("tmp"));
    folder(QStringLiteral("Work/tmp"));
    file(QStringLiteral("Work/tmp/scratch.txt"));
    file(QStringLiteral("Work/Library"));
    folder(QStringLiteral("Work/Library.old"));
    folder(QStringLiteral("Work/library"));
    folder(QStringLiteral("Work/System Folder"));
    folder(QStringLiteral("Work/Tools/usr/Tool.app"));
    folder(QStringLiteral("Work/Tools/Other.app"));

    struct Case {
        bool searchSystemFolders;
        QStringList expected;
    };
    // The second case lists every folder and file the test created.
    const Case cases[] = {
        {false,
         {"tmp", "Work", "Work/Library", "Work/Library.old", "Work/library", "Work/Tools", "Work/Tools/Other.app"}},
        {true,
         {"Library", "Library/Caches", "Library/Caches/cache.db", "tmp", "Work", "Work/tmp", "Work/tmp/scratch.txt",
          "Work/Library", "Work/Library.old", "Work/library", "Work/System Folder", "Work/Tools", "Work/Tools/usr",
          "Work/Tools/usr/Tool.app", "Work/Tools/Other.app"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.searchSystemFolders);
        EXPECT_THAT(absoluteDirectoryContentsAtPathIncludeFoldersSearchSubfoldersSearchSystemFolders(
                        root(), true, true, c.searchSystemFolders),
                    UnorderedElementsAreArray(paths(c.expected)));
    }
    // The applications listing follows the same rule: Tool.app under usr appears only when system
    // folders are searched.
    EXPECT_THAT(applicationsAtPathSearchSubfoldersSearchSystemFolders(root(), true, false),
                UnorderedElementsAreArray(paths({QStringLiteral("Work/Tools/Other.app")})));
    EXPECT_THAT(applicationsAtPathSearchSubfoldersSearchSystemFolders(root(), true, true),
                UnorderedElementsAreArray(
                    paths({QStringLiteral("Work/Tools/Other.app"), QStringLiteral("Work/Tools/usr/Tool.app")})));
    // The folder listing pays no attention to the names.
    EXPECT_TRUE(directoriesAtPathSearchSubfolders(root(), true).contains(at(QStringLiteral("Work/tmp"))));
}

// Editor.app and Clock.vlplug are folders and count as packages, listed once and never entered.
// NotABundle.app is a file and is no package. Only Editor.app is an application, so being a
// package is not enough to be one.
TEST_F(FileTree, PackagesAreListedOnceAndNeverEntered)
{
    folder(QStringLiteral("Apps/Editor.app/Contents/MacOS"));
    file(QStringLiteral("Apps/Editor.app/Contents/MacOS/Editor"));
    folder(QStringLiteral("Apps/Editor.app/Contents/Helper.app"));
    folder(QStringLiteral("Apps/Clock.vlplug/Contents"));
    file(QStringLiteral("Apps/Clock.vlplug/Contents/Info.plist"));
    file(QStringLiteral("Apps/NotABundle.app"));
    file(QStringLiteral("Apps/readme.txt"));

    // With folders excluded, packages still appear as entries while Apps itself does not, and
    // nothing inside Editor.app, such as Helper.app, is listed.
    EXPECT_THAT(absoluteDirectoryContentsAtPathIncludeFoldersSearchSubfoldersSearchSystemFolders(root(), false, true,
                                                                                                 false),
                UnorderedElementsAreArray(paths({"Apps/Editor.app", "Apps/Clock.vlplug", "Apps/NotABundle.app",
                                                 "Apps/readme.txt"})));
    EXPECT_THAT(applicationsAtPathSearchSubfolders(root(), true),
                UnorderedElementsAreArray(paths({"Apps/Editor.app"})));
    EXPECT_THAT(applicationsAtPath(at("Apps")), UnorderedElementsAreArray(paths({"Apps/Editor.app"})));
    // Packages are not folders to the folder listing.
    EXPECT_THAT(directoriesAtPathSearchSubfolders(root(), true), UnorderedElementsAreArray(paths({"Apps"})));
    EXPECT_TRUE(isFilePackageAtPath(at("Apps/Editor.app")));
    EXPECT_TRUE(isFilePackageAtPath(at("Apps/Clock.vlplug")));
    // A plain file whose name ends in ".app" is not a package, even though the name looks like
    // one.
    EXPECT_FALSE(isFilePackageAtPath(at("Apps/NotABundle.app")));
    EXPECT_FALSE(isFilePackageAtPath(at("Apps")));
}

// A .desktop file counts as an application only with Type=Application in [Desktop Entry] and
// without NoDisplay=true or Hidden=true. Link entries, entries in another group, other suffixes
// and a folder named ".desktop" do not count.
TEST_F(FileTree, DesktopEntriesAreApplicationsUnlessHiddenOrNotApplications)
{
    folder(QStringLiteral("applications/kde"));
    file(QStringLiteral("applications/editor.desktop"), desktopEntry("Type=Application"));
    file(QStringLiteral("applications/kde/viewer.desktop"), desktopEntry("Type=Application\nNoDisplay=false"));
    file(QStringLiteral("applications/nodisplay.desktop"), desktopEntry("Type=Application\nNoDisplay=true"));
    file(QStringLiteral("applications/removed.desktop"), desktopEntry("Type=Application\nHidden=true"));
    file(QStringLiteral("applications/site.desktop"), desktopEntry("Type=Link\nURL=https://example.org"));
    file(QStringLiteral("applications/other-group.desktop"), "[Other]\nType=Application\n");
    file(QStringLiteral("applications/editor.txt"), desktopEntry("Type=Application"));
    folder(QStringLiteral("applications/folder.desktop"));

    EXPECT_THAT(applicationsAtPathSearchSubfolders(at("applications"), true),
                UnorderedElementsAreArray(paths({"applications/editor.desktop", "applications/kde/viewer.desktop"})));
    // The flat listing does not enter kde, so viewer.desktop is left out.
    EXPECT_THAT(applicationsAtPath(at("applications")),
                UnorderedElementsAreArray(paths({"applications/editor.desktop"})));
    EXPECT_TRUE(isApplicationDesktopEntryAtPath(at("applications/editor.desktop")));
    EXPECT_FALSE(isApplicationDesktopEntryAtPath(at("applications/site.desktop")));
    EXPECT_FALSE(isApplicationDesktopEntryAtPath(at("applications/folder.desktop")));
}

// Flat listings replace each link by its target's path and kind. ChainLink resolves through
// FolderLink, so Target appears twice, and RelativeLink resolves against Scan. Recursive listings
// keep the link files under their own paths and do not follow them.
TEST_F(FileTree, AliasesAreFollowedOnlyInFlatListings)
{
    folder(QStringLiteral("Target/Inner"));
    file(QStringLiteral("Target/inside.txt"));
    folder(QStringLiteral("Apps/Editor.app"));
    folder(QStringLiteral("Scan"));
    file(QStringLiteral("Scan/plain.txt"));
    link(QStringLiteral("Scan/FolderLink"), at("Target"));
    link(QStringLiteral("Scan/AppLink"), at("Apps/Editor.app"));
    link(QStringLiteral("Scan/ChainLink"), at("Scan/FolderLink"));
    link(QStringLiteral("Scan/RelativeLink"), QStringLiteral("../Target/inside.txt"));

    // Flat: the targets' paths, with the targets' kinds.
    EXPECT_THAT(absoluteDirectoryContentsAtPath(at("Scan")),
                UnorderedElementsAreArray(
                    paths({"Scan/plain.txt", "Target", "Apps/Editor.app", "Target", "Target/inside.txt"})));
    EXPECT_THAT(applicationsAtPath(at("Scan")), UnorderedElementsAreArray(paths({"Apps/Editor.app"})));
    // Target is listed twice, once through FolderLink and once through ChainLink.
    EXPECT_THAT(directoriesAtPath(at("Scan")), UnorderedElementsAreArray(paths({"Target", "Target"})));
    // With folders excluded, the package target Editor.app is still listed, but the folder target
    // is not.
    EXPECT_TRUE(absoluteDirectoryContentsAtPathIncludeFoldersSearchSubfolders(at("Scan"), false, false)
                    .contains(at("Apps/Editor.app")));
    EXPECT_FALSE(absoluteDirectoryContentsAtPathIncludeFoldersSearchSubfolders(at("Scan"), false, false)
                     .contains(at("Target")));

    // Recursive: alias files are plain files under their own paths.
    EXPECT_THAT(absoluteDirectoryContentsAtPathSearchSubfolders(at("Scan"), true),
                UnorderedElementsAreArray(paths({"Scan/plain.txt", "Scan/FolderLink", "Scan/AppLink",
                                                 "Scan/ChainLink", "Scan/RelativeLink"})));
    // In recursive listings links are plain files, so neither an application nor a folder is found
    // through them.
    EXPECT_TRUE(applicationsAtPathSearchSubfolders(at("Scan"), true).isEmpty());
    EXPECT_TRUE(directoriesAtPathSearchSubfolders(at("Scan"), true).isEmpty());

    // A target hidden in its own folder is hidden through the alias as well.
    folder(QStringLiteral("Secret"));
    // The root's ".hidden" names Secret, and SecretLink's target is Secret, so the flat listing of
    // Scan keeps its earlier five entries.
    hide(QString(), "Secret\n");
    link(QStringLiteral("Scan/SecretLink"), at("Secret"));
    EXPECT_FALSE(absoluteDirectoryContentsAtPath(at("Scan")).contains(at("Secret")));
    EXPECT_EQ(absoluteDirectoryContentsAtPath(at("Scan")).size(), 5);

    // A folder given as an alias is listed at its target.
    EXPECT_THAT(absoluteDirectoryContentsAtPath(at("Scan/ChainLink")),
                UnorderedElementsAreArray(paths({"Target/Inner", "Target/inside.txt"})));
}

// Broken, looping, self-referring and overlong links resolve to nothing. They are listed under
// their own paths, resolveAliasFileAtPath returns them unchanged, and resolveAliasFSRef fails.
TEST_F(FileTree, BrokenLoopingAndOverlongAliasesStayAliasFiles)
{
    folder(QStringLiteral("Scan"));
    link(QStringLiteral("Scan/Broken"), at("nowhere"));
    link(QStringLiteral("Scan/LoopA"), at("Scan/LoopB"));
    link(QStringLiteral("Scan/LoopB"), at("Scan/LoopA"));
    link(QStringLiteral("Scan/Self"), at("Scan/Self"));
    // A target whose path needs more than the 1024-byte buffer.
    QString deep = QStringLiteral("Deep");
    // Each step adds "/" and 100 'd' characters until the absolute path reaches at least 1100
    // UTF-8 bytes.
    while (at(deep).toUtf8().size() < 1100)
        deep += QStringLiteral("/") + QString(100, QLatin1Char('d'));
    folder(deep);
    link(QStringLiteral("Scan/Long"), at(deep));

    const QStringList aliases = paths({"Scan/Broken", "Scan/LoopA", "Scan/LoopB", "Scan/Self", "Scan/Long"});
    EXPECT_THAT(absoluteDirectoryContentsAtPath(at("Scan")), UnorderedElementsAreArray(aliases));
    EXPECT_TRUE(directoriesAtPath(at("Scan")).isEmpty());
    for (const QString& alias : aliases) {
        SCOPED_TRACE(alias.toStdString());
        EXPECT_EQ(resolveAliasFileAtPath(alias), alias);
        // fromPath succeeds because the link itself exists, even when its target does not.
        std::optional<VEFileReference> reference = VEFileReference::fromPath(alias);
        ASSERT_TRUE(reference);
        EXPECT_FALSE(resolveAliasFSRef(*reference));
    }
    // The same target within the limit resolves.
    link(QStringLiteral("Scan/Short"), at("Deep"));
    // Deep alone is short, so the same kind of link within the limit resolves to its folder.
    EXPECT_EQ(resolveAliasFileAtPath(at("Scan/Short")), at("Deep"));
}

// The chain runs three → two → one → real.txt, and "two" is a relative target. Resolution follows
// the whole chain; a plain file, a missing path and an empty string come back as given.
TEST_F(FileTree, AliasResolutionFollowsChainsAndLeavesOtherPathsAlone)
{
    const QString target = file(QStringLiteral("real.txt"));
    link(QStringLiteral("one"), target);
    link(QStringLiteral("two"), at("one"));
    link(QStringLiteral("three"), QStringLiteral("two"));

    EXPECT_EQ(resolveAliasFileAtPath(at("three")), target);
    EXPECT_EQ(resolveAliasFileAtPath(target), target);
    const QString missing = at("does not exist");
    EXPECT_EQ(resolveAliasFileAtPath(missing), missing);
    EXPECT_EQ(resolveAliasFileAtPath(QString()), QString());

    // resolveAliasFSRef also rewrites the reference: afterwards its path holds the encoded target.
    std::optional<VEFileReference> reference = VEFileReference::fromPath(at("three"));
    ASSERT_TRUE(reference);
    EXPECT_EQ(resolveAliasFSRef(*reference), target);
    EXPECT_EQ(reference->path, QFile::encodeName(target)); // now denotes the target
    std::optional<VEFileReference> plain = VEFileReference::fromPath(target);
    ASSERT_TRUE(plain);
    EXPECT_EQ(resolveAliasFSRef(*plain), target);
    // A missing path gives no reference at all.
    EXPECT_FALSE(VEFileReference::fromPath(missing));
}

// With folders excluded, a recursive listing still descends into A and A/B and returns only their
// files.
TEST_F(FileTree, WithoutFoldersARecursiveListingHoldsTheFilesOfSubfolders)
{
    file(QStringLiteral("top.txt"));
    folder(QStringLiteral("A/B"));
    file(QStringLiteral("A/a.txt"));
    file(QStringLiteral("A/B/b.txt"));
    EXPECT_THAT(absoluteDirectoryContentsAtPathIncludeFoldersSearchSubfolders(root(), false, true),
                UnorderedElementsAreArray(paths({"top.txt", "A/a.txt", "A/B/b.txt"})));
    EXPECT_THAT(absoluteDirectoryContentsAtPathIncludeFoldersSearchSubfolders(root(), false, false),
                UnorderedElementsAreArray(paths({"top.txt"})));
}

// The tree is 90 folders deep, each with an f.txt file, so the listing must hold 180 entries and
// 90 folders.
TEST_F(FileTree, DeepTreesAreListedToTheBottom)
{
    // Deeper than the folders kept open while their subfolders are listed.
    QString relative = QStringLiteral("d");
    QStringList expected;
    for (int depth = 0; depth < 90; ++depth) {
        expected.append(relative);
        expected.append(relative + QStringLiteral("/f.txt"));
        relative += QStringLiteral("/d");
    }
    // The second-last entry is the deepest folder, and mkpath creates all its ancestors in one
    // call.
    folder(expected.at(expected.size() - 2));
    // The odd indices hold the f.txt paths.
    for (qsizetype i = 1; i < expected.size(); i += 2)
        file(expected.at(i));
    EXPECT_EQ(absoluteDirectoryContentsAtPathSearchSubfolders(root(), true).size(), expected.size());
    EXPECT_THAT(absoluteDirectoryContentsAtPathSearchSubfolders(root(), true), UnorderedElementsAreArray(paths(expected)));
    EXPECT_EQ(directoriesAtPathSearchSubfolders(root(), true).size(), 90);
}

// Each of A, B and C holds f, a subfolder XX and XX/g, which makes 12 entries. Every nested entry
// must come after its parent, and every entry between them must lie inside that parent, so each
// folder's contents are contiguous.
TEST_F(FileTree, RecursiveListingsAreDepthFirstWithEachFolderBeforeItsContents)
{
    for (const char* name : {"A", "B", "C"}) {
        folder(QStringLiteral("%1/%1%1").arg(QLatin1String(name)));
        file(QStringLiteral("%1/f").arg(QLatin1String(name)));
        file(QStringLiteral("%1/%1%1/g").arg(QLatin1String(name)));
    }
    const QStringList listing = absoluteDirectoryContentsAtPathSearchSubfolders(root(), true);
    ASSERT_EQ(listing.size(), 12);
    for (qsizetype i = 0; i < listing.size(); ++i) {
        const QString parent = QFileInfo(listing.at(i)).path();
        if (parent == root())
            continue;
        const qsizetype parentIndex = listing.indexOf(parent);
        ASSERT_GE(parentIndex, 0);
        EXPECT_LT(parentIndex, i);
        // Everything between a folder and this entry lies inside that folder.
        for (qsizetype j = parentIndex + 1; j < i; ++j)
            EXPECT_TRUE(listing.at(j).startsWith(parent + QLatin1Char('/'))) << listing.at(j).toStdString();
    }
}

TEST_F(FileTree, FolderTimestampsAreTakenForTheFirstLevelOnly)
{
    struct Stamp {
        const char* name;
        time_t unixSeconds;
        uint32_t expected;
    };
    // Each expected value is the Unix seconds plus 2082844800, kept to 32 bits. For Future,
    // 2300000000 + 2082844800 = 4382844800, which wraps by 4294967296 to 87877504.
    const Stamp stamps[] = {
        {"Old", 0, 2082844800u},                             // 1970-01-01
        {"Recent", 1700000000, 3782844800u},                 // 2023-11-14
        {"Future", 2300000000, uint32_t(4382844800u - 4294967296u)}, // cut to 32 bits
    };
    for (const Stamp& s : stamps) {
        folder(QStringLiteral("%1/Deeper").arg(QLatin1String(s.name)));
        // The access time comes first, then the modification time. Its 999999999 nanoseconds must
        // not round the stamp up, since the expected values ignore them.
        const struct timespec times[2] = {{s.unixSeconds, 0}, {s.unixSeconds, 999999999}};
        // The times are set after Deeper is created, because creating Deeper would change the
        // folder's modification time.
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(at(QLatin1String(s.name))).constData(), times, 0), 0);
    }
    file(QStringLiteral("note.txt"));
    link(QStringLiteral("Alias"), at("Recent"));

    for (const Stamp& s : stamps)
        EXPECT_EQ(timestampForFile(at(QLatin1String(s.name))), s.expected) << s.name;

    QList<uint32_t> flat;
    // The flat listing has Old, Recent, Future and the alias, which resolves to Recent. note.txt
    // is a file and is left out.
    const QStringList flatFolders = directoriesAtPathSearchSubfoldersTimestamps(root(), false, &flat);
    ASSERT_EQ(flatFolders.size(), 4); // the alias counts, under its target's path
    ASSERT_EQ(flat.size(), 4);
    for (qsizetype i = 0; i < flatFolders.size(); ++i)
        EXPECT_EQ(flat.at(i), timestampForFile(flatFolders.at(i)));

    QList<uint32_t> recursive;
    const QStringList all = directoriesAtPathSearchSubfoldersTimestamps(root(), true, &recursive);
    // The six folders are the three top folders and their Deeper subfolders; Alias is a file here.
    EXPECT_EQ(all.size(), 6); // three folders and their Deeper folders; the alias is a file here
    ASSERT_EQ(recursive.size(), 3);
    qsizetype firstLevel = 0;
    for (const QString& path : all) {
        if (QFileInfo(path).path() != root())
            continue;
        // firstLevel walks the three stamps in the order the first-level folders appear in the
        // listing.
        EXPECT_EQ(recursive.at(firstLevel++), timestampForFile(path));
    }

    // The timestamp changes when an entry is added.
    const uint32_t before = timestampForFile(at("Old"));
    file(QStringLiteral("Old/new.txt"));
    // Creating a file in Old updates its modification time to the present, far from 1970.
    EXPECT_NE(timestampForFile(at("Old")), before);
    // A missing path gives 0.
    EXPECT_EQ(timestampForFile(at("missing")), 0u);
}

// Names with spaces, quotes, non-ASCII text, a backslash, a tab and a newline come back unchanged.
// A file and a folder whose names hold bytes that are not UTF-8 are left out of the listings.
TEST_F(FileTree, NamesWithSpacesQuotesAndOtherBytesRoundTrip)
{
    const QStringList names = {QStringLiteral("two words.txt"), QStringLiteral("it's \"quoted\""),
                               QStringLiteral("Ünïcødé 日本.txt"), QStringLiteral("back\\slash"),
                               QStringLiteral("tab\tand\nnewline")};
    for (const QString& name : names)
        file(name);
    // A name whose bytes are not UTF-8 cannot be carried through a path string.
    const QByteArray badName = QFile::encodeName(root()) + "/bad\xff\xfe name";
    // The raw open is used because the name is a byte string that a QString path cannot hold.
    const int fd = ::open(badName.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    folder(QStringLiteral("Sub"));
    ASSERT_EQ(::mkdir((QFile::encodeName(at("Sub")) + "/dir\xff").constData(), 0755), 0);

    const QStringList listing = absoluteDirectoryContentsAtPathSearchSubfolders(root(), true);
    QStringList expected = paths(names);
    expected.append(at("Sub"));
    EXPECT_THAT(listing, UnorderedElementsAreArray(expected));
    for (const QString& path : listing)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    // Sub's only entry is the folder with the non-UTF-8 name, so Sub's folder listing is empty.
    EXPECT_TRUE(directoriesAtPath(at("Sub")).isEmpty());
    // QTemporaryDir cannot name these to remove them.
    ::unlink(badName.constData());
    ::rmdir((QFile::encodeName(at("Sub")) + "/dir\xff").constData());
}

// Stable holds 20 × 3 entries that never change. Three reader threads compare their listings
// against them while another thread removes and recreates folders under Churn. Churn listings may
// vary, but each path must stay inside Churn.
TEST_F(FileTree, ListingsAreSafeFromSeveralThreadsWhileFoldersComeAndGo)
{
    for (int i = 0; i < 20; ++i) {
        folder(QStringLiteral("Stable/%1/inner").arg(i));
        file(QStringLiteral("Stable/%1/inner/f.txt").arg(i));
    }
    const QStringList expected = absoluteDirectoryContentsAtPathSearchSubfolders(at("Stable"), true);
    ASSERT_EQ(expected.size(), 60);

    std::atomic<bool> stop{false};
    std::thread churn([&] {
        int n = 0;
        while (!stop.load()) {
            // Removing folder n % 8 and creating (n + 3) % 8 makes folders vanish and appear while
            // the readers are walking Churn.
            QDir(at(QStringLiteral("Churn/%1").arg(n % 8))).removeRecursively();
            QDir().mkpath(at(QStringLiteral("Churn/%1/a/b").arg((n + 3) % 8)));
            ++n;
        }
    });
    std::atomic<int> mismatches{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            for (int i = 0; i < 40; ++i) {
                if (absoluteDirectoryContentsAtPathSearchSubfolders(at("Stable"), true) != expected)
                    ++mismatches;
                for (const QString& path : absoluteDirectoryContentsAtPathSearchSubfolders(at("Churn"), true)) {
                    if (!path.startsWith(at("Churn/")))
                        ++mismatches;
                }
                // A null timestamp list is passed, so this call only walks the changing folders
                // and its result is ignored.
                directoriesAtPathSearchSubfoldersTimestamps(at("Churn"), true, nullptr);
            }
        });
    }
    // The readers are joined before stop is set, so the churn thread runs during every read.
    for (std::thread& reader : readers)
        reader.join();
    stop = true;
    churn.join();
    EXPECT_EQ(mismatches.load(), 0);
}

// Each path is checked for the extension found and for the result of stripping it. For example,
// "Notes.txt" gives "txt" and "Notes". Only the last path component is examined, a trailing slash
// is ignored, a leading dot or a trailing dot gives no extension, and several all-digit or
// digit-led suffixes such as "12", "0" and "2b" are not extensions.
TEST(RealPathExtension, Table)
{
    struct Case {
        const char* path;
        std::optional<QString> extension;
        const char* stripped;
    };
    const Case cases[] = {
        {"Report 2.5", std::nullopt, "Report 2.5"},
        {"Notes.txt", QStringLiteral("txt"), "Notes"},
        {"Archive.0", std::nullopt, "Archive.0"},
        {"Clip.0a", QStringLiteral("0a"), "Clip"},
        {"Readme", std::nullopt, "Readme"},
        {"Song.mp3", QStringLiteral("mp3"), "Song"},
        {"Editor.app", QStringLiteral("app"), "Editor"},
        {"Version.12", std::nullopt, "Version.12"},
        {"Build.2b", std::nullopt, "Build.2b"},
        {"Take.-3", std::nullopt, "Take.-3"},
        {"Take.00", QStringLiteral("00"), "Take"},
        {"Trailing.", std::nullopt, "Trailing."},
        {"/Users/me/Archive.tar.gz", QStringLiteral("gz"), "/Users/me/Archive.tar"},
        {"/Folder.d/file", std::nullopt, "/Folder.d/file"},
        {"/Apps/Editor.app/", QStringLiteral("app"), "/Apps/Editor"},
        {".profile", std::nullopt, ".profile"},
        {"", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(realPathExtension(QString::fromUtf8(c.path)), c.extension);
        EXPECT_EQ(stringByDeletingRealPathExtension(QString::fromUtf8(c.path)), QString::fromUtf8(c.stripped));
    }
}

// Desktop entries are named by their localized Name, chosen from the locale variables. de_CH picks
// Name[de_CH], de_DE picks Name[de], and fr_FR@euro picks Name[fr] with "\s" read as a space. C
// and ja fall back to Name. A nameless entry, another file and a missing file give their file
// names.
TEST_F(FileTree, DisplayNamesAreLocalizedNamesOfDesktopEntriesAndFileNamesOtherwise)
{
    const QString entry = file(QStringLiteral("editor.desktop"),
                               "[Desktop Entry]\nType=Application\nName=Text Editor\nName[de]=Texteditor\n"
                               "Name[de_CH]=Texteditor (CH)\nName[fr]=\\sÉditeur\\stexte\n");
    const QString nameless = file(QStringLiteral("nameless.desktop"), "[Desktop Entry]\nType=Application\n");
    const QString document = file(QStringLiteral("Letter 2.5.txt"));

    // These variables are saved so they can be restored at the end. LANGUAGE is then removed so
    // that only the variables the cases set take part.
    const QByteArray savedAll = qgetenv("LC_ALL");
    const QByteArray savedMessages = qgetenv("LC_MESSAGES");
    const QByteArray savedLang = qgetenv("LANG");
    const QByteArray savedLanguage = qgetenv("LANGUAGE");
    qunsetenv("LANGUAGE");
    struct Case {
        const char* lang;
        const char* expected;
    };
    const Case cases[] = {
        {"C.UTF-8", "Text Editor"}, {"de_DE.UTF-8", "Texteditor"}, {"de_CH.UTF-8", "Texteditor (CH)"},
        {"fr_FR@euro", " Éditeur texte"}, {"ja_JP.UTF-8", "Text Editor"},
    };
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    for (const Case& c : cases) {
        qputenv("LANG", c.lang);
        EXPECT_EQ(displayNameAtPath(entry), QString::fromUtf8(c.expected)) << c.lang;
    }
    // LC_ALL says German while LANG says French, and German is expected, so LC_ALL takes
    // precedence.
    qputenv("LC_ALL", "de_DE.UTF-8");
    qputenv("LANG", "fr_FR.UTF-8");
    EXPECT_EQ(displayNameAtPath(entry), QStringLiteral("Texteditor"));
    EXPECT_EQ(displayNameAtPath(nameless), QStringLiteral("nameless.desktop"));
    EXPECT_EQ(displayNameAtPath(document), QStringLiteral("Letter 2.5.txt"));
    EXPECT_EQ(displayNameAtPath(at("gone.desktop")), QStringLiteral("gone.desktop"));
    qputenv("LC_ALL", savedAll);
    qputenv("LC_MESSAGES", savedMessages);
    qputenv("LANG", savedLang);
    // LANGUAGE is put back only if it held a value before.
    if (!savedLanguage.isEmpty())
        qputenv("LANGUAGE", savedLanguage);
}

// The list is XDG_DATA_HOME followed by each absolute entry of XDG_DATA_DIRS, each with
// "/applications" appended. Trailing slashes are trimmed, "relative" is dropped, and "/usr/share"
// and "/usr/share/" appear once. Without the variables, the folders are ~/.local/share,
// /usr/local/share and /usr/share.
TEST(DefaultFolders, ApplicationFoldersFollowTheXdgDataFolders)
{
    const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
    const QByteArray savedDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_HOME", "/home/me/.data");
    qputenv("XDG_DATA_DIRS", "/opt/share/:/usr/share:relative:/usr/share/");
    EXPECT_EQ(applicationFolders(), QStringList({"/home/me/.data/applications", "/opt/share/applications",
                                                 "/usr/share/applications"}));
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_DIRS");
    EXPECT_EQ(applicationFolders(),
              QStringList({QDir::homePath() + "/.local/share/applications", "/usr/local/share/applications",
                           "/usr/share/applications"}));
    // Both variables are restored before the default folders are checked, so documentsFolder and
    // desktopFolder see the original environment.
    qputenv("XDG_DATA_HOME", savedHome);
    qputenv("XDG_DATA_DIRS", savedDirs);
    EXPECT_FALSE(documentsFolder().isEmpty());
    EXPECT_FALSE(desktopFolder().isEmpty());
}

} // namespace
