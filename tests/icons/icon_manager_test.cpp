// The icon manager on the fake icon theme: cache keys and shared images, plain
// folders, sizes, dimming, swatches and the launch feedback's fade, driven step
// by step by the test.
#include "platform/fake/VEFakeIconTheme.h"
#include "platform/fake/VEFakePlatform.h"
#include "services/VEIconManager.h"
#include "services/VEDesktopIcons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class IconManager : public ::testing::Test {
protected:
    // The ASSERT stops the test if the temporary folder could not be made. Each test gets a fresh
    // manager with an empty cache, so cacheCount starts at 0 here. The fake theme is kept so tests
    // can inspect mRequests and set mMissingNames and mImageFiles.
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        mTheme = installFakePlatform().iconTheme;
        mManager = std::make_unique<VEIconManager>();
    }

    // at only builds an absolute path under the temporary folder and creates nothing, so it also
    // serves for paths that must not exist.
    QString at(const QString& relative) const { return mDir.path() + QLatin1Char('/') + relative; }
    QString folder(const QString& relative) const
    {
        // The folder helper creates the folder and every missing parent, as mkpath does.
        EXPECT_TRUE(QDir().mkpath(at(relative)));
        return at(relative);
    }
    QString file(const QString& relative, const QByteArray& contents = "x") const
    {
        // Parent folders are created first, so a name like "Letters/b.txt" works. The file is
        // closed when f goes out of scope, so its contents are on disk before the caller uses the
        // path.
        QDir().mkpath(QFileInfo(at(relative)).path());
        QFile f(at(relative));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contents);
        return at(relative);
    }

    // The colour in the middle of an image.
    static QColor centreColour(const QPixmap& image)
    {
        const QImage pixels = image.toImage();
        return pixels.pixelColor(pixels.width() / 2, pixels.height() / 2);
    }
    // The fake theme paints each name in its own colour, so the centre pixel identifies which
    // theme icon a picture shows. Each channel may differ by up to 3.
    static bool showsThemeIcon(const QPixmap& image, const QString& name)
    {
        const QColor colour = centreColour(image);
        const QColor expected = VEFakeIconTheme::colorFor(name);
        // Dimmed pictures come back from premultiplied pixels: allow rounding.
        return std::abs(colour.red() - expected.red()) <= 3 && std::abs(colour.green() - expected.green()) <= 3 &&
               std::abs(colour.blue() - expected.blue()) <= 3;
    }

    QTemporaryDir mDir;
    VEFakeIconTheme* mTheme = nullptr;
    std::unique_ptr<VEIconManager> mManager;
};

TEST_F(IconManager, CacheKeysComeFromTheExtensionOrThePath)
{
    folder(QStringLiteral("Editor.app"));
    file(QStringLiteral("NotABundle.app"));
    folder(QStringLiteral("Clock.vlplug"));
    folder(QStringLiteral("Work/Documents"));
    file(QStringLiteral("notes.txt"));
    file(QStringLiteral("Report 2.5"));
    file(QStringLiteral("Archive.tar.gz"));
    file(QStringLiteral("editor.desktop"), "[Desktop Entry]\nType=Application\nName=Editor\nIcon=editor\n");

    struct Case {
        const char* path; // relative to the test folder
        bool small;
        bool dimmed;
        const char* key;  // "@" stands for the test folder's path
    };
    // Each key is either the extension or the full path, then _SMALL_SZ or _LARGE_SZ, then _DIMMED
    // or _NODIM. Documents with an extension, even missing ones such as missing.pdf and names
    // ending in ".0a", are keyed by extension. Bundles, desktop entries, folders, "Report 2.5" and
    // names without an extension are keyed by their path.
    const Case cases[] = {
        {"notes.txt", true, false, "txt_SMALL_SZ_NODIM"},
        {"notes.txt", false, true, "txt_LARGE_SZ_DIMMED"},
        {"Archive.tar.gz", false, false, "gz_LARGE_SZ_NODIM"},
        {"missing.pdf", true, true, "pdf_SMALL_SZ_DIMMED"},
        {"Clock.vlplug", true, false, "vlplug_SMALL_SZ_NODIM"},
        {"Clip.0a", true, false, "0a_SMALL_SZ_NODIM"},
        {"Editor.app", false, true, "@/Editor.app_LARGE_SZ_DIMMED"},
        {"NotABundle.app", true, false, "@/NotABundle.app_SMALL_SZ_NODIM"},
        {"editor.desktop", true, false, "@/editor.desktop_SMALL_SZ_NODIM"},
        {"Work/Documents", false, false, "@/Work/Documents_LARGE_SZ_NODIM"},
        {"Report 2.5", true, false, "@/Report 2.5_SMALL_SZ_NODIM"},
        {"Readme", false, false, "@/Readme_LARGE_SZ_NODIM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = at(QString::fromUtf8(c.path));
        // The "@" in the table stands for the folder's path, which is only known when the test
        // runs.
        const QString expected = QString::fromUtf8(c.key).replace(QLatin1Char('@'), mDir.path());
        EXPECT_EQ(VEIconManager::cacheKeyForFile(path, c.small, c.dimmed), expected);
        // None of these counts as a plain folder, not even Work/Documents, which has a theme icon
        // of its own.
        EXPECT_FALSE(mManager->isPlainFolder(path));
        EXPECT_FALSE(mManager->iconForFileSmallDimmed(path, c.small, c.dimmed).isNull());
    }
    // All twelve keys differ, so each fetch adds exactly one cache entry.
    EXPECT_EQ(mManager->cacheCount(), qsizetype(std::size(cases)));
}

TEST_F(IconManager, DocumentsOfOneTypeShareOneImagePerSizeAndDimming)
{
    const QString first = file(QStringLiteral("a.txt"));
    const QString second = file(QStringLiteral("Letters/b.txt"));
    const QString image = file(QStringLiteral("photo.png"));

    const QPixmap small = mManager->iconForFileSmall(first, true);
    // The number of theme requests is recorded after the first fetch, so the later lines can show
    // that cached hits add none.
    const qsizetype requests = mTheme->mRequests.size();
    // b.txt lies in another folder but has the same extension-based key, so it gets the very same
    // pixmap.
    EXPECT_EQ(mManager->iconForFileSmall(second, true).cacheKey(), small.cacheKey());
    // iconForFileSmall gives the undimmed picture, so it shares its cache entry with dimmed set to
    // false.
    EXPECT_EQ(mManager->iconForFileSmallDimmed(first, true, false).cacheKey(), small.cacheKey());
    EXPECT_EQ(mTheme->mRequests.size(), requests) << "a cached icon asks the theme nothing";

    // Other sizes, dimming and types are images of their own.
    const QPixmap large = mManager->iconForFileSmall(first, false);
    const QPixmap dimmed = mManager->iconForFileSmallDimmed(second, true, true);
    const QPixmap png = mManager->iconForFileSmall(image, true);
    for (const QPixmap& other : {large, dimmed, png})
        EXPECT_NE(other.cacheKey(), small.cacheKey());
    EXPECT_EQ(small.deviceIndependentSize(), QSizeF(16, 16));
    EXPECT_EQ(large.deviceIndependentSize(), QSizeF(32, 32));
    // The four entries are small txt, large txt, small dimmed txt and small png.
    EXPECT_EQ(mManager->cacheCount(), 4);

    // The type's MIME icon: text files show text-plain, pictures image-png.
    EXPECT_TRUE(showsThemeIcon(small, QStringLiteral("text-plain")));
    EXPECT_TRUE(showsThemeIcon(png, QStringLiteral("image-png")));
}

TEST_F(IconManager, PlainFoldersShareTheGenericFolderAndAreNeverCached)
{
    const QString projects = folder(QStringLiteral("Projects"));
    const QString nested = folder(QStringLiteral("Projects/Old.d"));
    const QString documents = folder(QStringLiteral("Projects/Documents"));
    const QString music = folder(QStringLiteral("Music"));
    // A folder named after the user is one of the custom icon folders and shows user-home.
    const QString home = folder(VEDesktopIcons::userName());
    const QString bundle = folder(QStringLiteral("Editor.app"));
    const QString plainFileNamedLikeAFolder = file(QStringLiteral("Pictures.txt"));

    for (const QString& path : {projects, nested}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(mManager->isPlainFolder(path));
        for (bool dimmed : {false, true}) {
            // Plain folders ignore the dimmed flag and always get the shared default image of the
            // asked size.
            EXPECT_EQ(mManager->iconForFileSmallDimmed(path, true, dimmed).cacheKey(),
                      mManager->defaultFolderImage(true).cacheKey());
            EXPECT_EQ(mManager->iconForFileSmallDimmed(path, false, dimmed).cacheKey(),
                      mManager->defaultFolderImage(false).cacheKey());
        }
    }
    // Plain folders add nothing to the cache, since they are served by the default folder image.
    EXPECT_EQ(mManager->cacheCount(), 0);
    EXPECT_TRUE(showsThemeIcon(mManager->defaultFolderImage(false), QStringLiteral("folder")));
    EXPECT_EQ(mManager->defaultFolderImage(true).deviceIndependentSize(), QSizeF(16, 16));
    EXPECT_EQ(mManager->defaultFolderImage(false).deviceIndependentSize(), QSizeF(32, 32));

    // Folders with icons of their own, and bundles, are cached by path.
    struct Own {
        QString path;
        const char* themeName;
    };
    // Pictures.txt is a file, so its extension wins over the folder-like name and it shows
    // text-plain.
    const Own own[] = {{documents, "folder-documents"},
                       {music, "folder-music"},
                       {home, "user-home"},
                       {bundle, "application-x-executable"},
                       {plainFileNamedLikeAFolder, "text-plain"}};
    for (const Own& o : own) {
        SCOPED_TRACE(o.path.toStdString());
        EXPECT_FALSE(mManager->isPlainFolder(o.path));
        // The large dimmed pictures still match within showsThemeIcon's rounding allowance.
        EXPECT_TRUE(showsThemeIcon(mManager->iconForFileSmallDimmed(o.path, false, true), QLatin1String(o.themeName)));
    }
    // Each of the five is cached once, by path or by extension.
    EXPECT_EQ(mManager->cacheCount(), qsizetype(std::size(own)));
}

TEST_F(IconManager, ThemeNamesFollowTheFreedesktopLayout)
{
    folder(QStringLiteral("Pictures"));
    folder(QStringLiteral("Library"));
    folder(QStringLiteral("Clock.vlplug"));
    file(QStringLiteral("script"), "#!/bin/sh\necho hello\n");

    using namespace VEDesktopIcons;
    // Paths ending in a slash outside the test folder give only the generic folder name.
    EXPECT_EQ(themeIconNamesForFile(QStringLiteral("/Volumes/")), QStringList{"folder"});
    EXPECT_EQ(themeIconNamesForFile(QStringLiteral("/System/Library/")), QStringList{"folder"});
    // A special folder's own name comes first, with "folder" as the fallback.
    EXPECT_EQ(themeIconNamesForFile(at("Pictures")), QStringList({"folder-pictures", "folder"}));
    EXPECT_EQ(themeIconNamesForFile(at("Library")), QStringList({"folder-library", "folder"}));
    // The temporary folder's own name is not a special one, so it gets only "folder".
    EXPECT_EQ(themeIconNamesForFile(mDir.path()), QStringList{"folder"});
    // Both names in the plugin bundle's list are package-style icons, and no folder icon is among
    // them.
    EXPECT_EQ(themeIconNamesForFile(at("Clock.vlplug")), QStringList({"application-x-addon", "package-x-generic"}));
    // script has no extension, so its first name, application-x-shellscript, comes from its
    // shebang contents.
    EXPECT_EQ(themeIconNamesForFile(at("script")).value(0), QStringLiteral("application-x-shellscript"));
    EXPECT_EQ(themeIconNamesForFileType(QStringLiteral("app")), QStringList{"application-x-executable"});
    EXPECT_EQ(themeIconNamesForFileType(QStringLiteral("mp3")).value(0), QStringLiteral("audio-mpeg"));
    EXPECT_EQ(themeIconNamesForFileType(QStringLiteral("mp3")).value(1), QStringLiteral("audio-x-generic"));
    // An unknown type ends at the generic icons.
    EXPECT_TRUE(themeIconNamesForFileType(QStringLiteral("zzqx")).contains(QStringLiteral("application-x-generic")));
    // The custom folder list has 13 names, running from the user's name through to Developer.
    EXPECT_EQ(customIconFolderNames().size(), 13);
    EXPECT_EQ(customIconFolderNames().first(), userName());
    EXPECT_EQ(customIconFolderNames().last(), QStringLiteral("Developer"));
}

TEST_F(IconManager, DesktopEntriesShowTheirOwnIcons)
{
    const QString picture = file(QStringLiteral("pictures/editor.png"));
    // Registering the path lets the fake theme treat it as an image file, for the entry whose Icon
    // is an absolute path.
    mTheme->mImageFiles.insert(picture);
    struct Case {
        const char* name;
        QByteArray icon;
        QString shown;
    };
    // A named icon is shown as named, and a trailing ".png" is dropped from the name. An absolute
    // path shows that file. An unknown name, or no Icon line at all, falls back to
    // application-x-executable.
    const Case cases[] = {
        {"named.desktop", "Icon=accessories-text-editor", QStringLiteral("accessories-text-editor")},
        {"legacy.desktop", "Icon=accessories-calculator.png", QStringLiteral("accessories-calculator")},
        {"file.desktop", "Icon=" + picture.toUtf8(), picture},
        {"unknown.desktop", "Icon=no-such-icon", QStringLiteral("application-x-executable")},
        {"none.desktop", "", QStringLiteral("application-x-executable")},
    };
    // Marking the name as missing makes the fake theme fail it, which forces the fallback.
    mTheme->mMissingNames.insert(QStringLiteral("no-such-icon"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path =
            file(QString::fromUtf8(c.name), "[Desktop Entry]\nType=Application\nName=Tool\n" + c.icon + "\n");
        EXPECT_TRUE(showsThemeIcon(mManager->iconForFileSmall(path, false), c.shown));
    }
    // Each entry is cached under its own path, so there are five entries.
    EXPECT_EQ(mManager->cacheCount(), qsizetype(std::size(cases)));
}

TEST_F(IconManager, MissingIconsAreNotCachedAndAskedForAgain)
{
    const QString document = file(QStringLiteral("notes.txt"));
    // Every name in the txt fallback list is failed, so no name resolves and the result is null.
    for (const QString& name : VEDesktopIcons::themeIconNamesForFileType(QStringLiteral("txt")))
        mTheme->mMissingNames.insert(name);
    EXPECT_TRUE(mManager->iconForFileSmall(document, true).isNull());
    // A null result is not stored, so nothing keeps the failure alive.
    EXPECT_EQ(mManager->cacheCount(), 0);
    const qsizetype asked = mTheme->mRequests.size();
    mTheme->mMissingNames.clear();
    EXPECT_FALSE(mManager->iconForFileSmall(document, true).isNull());
    // The later request reaches the theme again, which shows that the earlier failure was not
    // remembered.
    EXPECT_GT(mTheme->mRequests.size(), asked);
    EXPECT_EQ(mManager->cacheCount(), 1);
    // An empty icon and an empty path both give a null pixmap, and neither adds a cache entry.
    EXPECT_TRUE(mManager->scaledIconSmallDimmed(QIcon(), true, false).isNull());
    EXPECT_TRUE(mManager->iconForFileSmall(QString(), true).isNull());
    EXPECT_EQ(mManager->cacheCount(), 1);
}

TEST_F(IconManager, DimmedIconsAreDrawnAtReducedOpacity)
{
    // Scaling by 0.8 turns 40 by 20 into 32 by 16, and the result is centred vertically.
    QPixmap red(40, 20); // not square: scaled to fit, centred
    red.fill(Qt::red);
    const QImage full = mManager->scaledIconSmallDimmed(QIcon(red), false, false).toImage();
    const QImage dimmed = mManager->scaledIconSmallDimmed(QIcon(red), false, true).toImage();
    ASSERT_EQ(full.size(), QSize(32, 32));
    EXPECT_EQ(full.pixelColor(16, 16).alpha(), 255);
    // 0.65 of 255 is about 166, and the test allows 2 either way for rounding.
    EXPECT_NEAR(dimmed.pixelColor(16, 16).alpha(), 0.65 * 255, 2);
    // Dimming lowers only alpha. Read back unpremultiplied, the red channel stays at full
    // strength.
    EXPECT_EQ(dimmed.pixelColor(16, 16).red(), 255);
    // 40 x 20 fits as 32 x 16 in the middle: the top and bottom rows stay clear.
    EXPECT_EQ(full.pixelColor(16, 2).alpha(), 0);
    EXPECT_EQ(full.pixelColor(16, 29).alpha(), 0);
    // The width fills all 32 columns, so column 1 is opaque.
    EXPECT_EQ(full.pixelColor(1, 16).alpha(), 255);
    EXPECT_EQ(mManager->scaledIconSmallDimmed(QIcon(red), true, false).deviceIndependentSize(), QSizeF(16, 16));
}

TEST_F(IconManager, ColourSwatchFillsAFramedBox)
{
    const QPixmap swatch = mManager->iconForColor(QColor(0, 128, 255));
    ASSERT_EQ(swatch.deviceIndependentSize(), QSizeF(16, 12));
    const QImage pixels = swatch.toImage();
    // The box spans x 1..12 and, counted from the top, rows 0..10.
    EXPECT_EQ(pixels.pixelColor(6, 5), QColor(0, 128, 255));
    // Each point lies on one edge of the box: left x 1, right x 12, top row 0 and bottom row 10.
    for (const QPoint frame : {QPoint(1, 5), QPoint(12, 5), QPoint(6, 0), QPoint(6, 10)})
        EXPECT_EQ(pixels.pixelColor(frame), QColor(Qt::black)) << frame.x() << "," << frame.y();
    // These points fall just outside the box or at the far right, and all must stay transparent.
    for (const QPoint outside : {QPoint(0, 5), QPoint(13, 5), QPoint(15, 5), QPoint(6, 11)})
        EXPECT_EQ(pixels.pixelColor(outside).alpha(), 0) << outside.x() << "," << outside.y();
}

TEST_F(IconManager, RoundedRectangleStartsAtTheTopMiddleAndRoundsEveryCorner)
{
    const QRectF box(0, 0, 210, 200);
    // The path starts at the top middle, at x 105 for a box 210 wide.
    const QPainterPath path = VEIconManager::_roundedRectInRectWithRadius(box, 20);
    EXPECT_EQ(path.elementAt(0).x, 105);
    EXPECT_EQ(path.elementAt(0).y, 0);
    EXPECT_EQ(path.boundingRect(), box);
    EXPECT_TRUE(path.contains(QPointF(105, 100)));
    // The point (20, 1) is 19 from the corner arc's centre at (20, 20), within the radius of 20,
    // so it is inside.
    EXPECT_TRUE(path.contains(QPointF(20, 1)));
    // Each point is about 25.5 from its arc centre, since 18 √2 is greater than 20, so the rounded
    // corners leave it out.
    for (const QPointF corner : {QPointF(2, 2), QPointF(2, 198), QPointF(208, 198), QPointF(208, 2)})
        EXPECT_FALSE(path.contains(corner)) << corner.x() << "," << corner.y();
}

TEST_F(IconManager, LaunchFeedbackFadesInTimedSteps)
{
    const QString document = file(QStringLiteral("letter.txt"));
    mManager->fadeOutIconForFile(document);
    QWidget* window = mManager->fadeOutWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
    // The window mask follows the same rounded shape: the top middle is in and the corners are
    // out.
    EXPECT_TRUE(window->mask().contains(QPoint(105, 100)));
    EXPECT_TRUE(window->mask().contains(QPoint(105, 1)));
    EXPECT_FALSE(window->mask().contains(QPoint(1, 1)));
    EXPECT_FALSE(window->mask().contains(QPoint(208, 198)));
    // Centred on the 1440 x 900 menu-bar screen.
    EXPECT_EQ(window->geometry(), QRect(615, 350, 210, 200));
    EXPECT_DOUBLE_EQ(mManager->fadeOpacity(), 1.0);

    // The picture: a faint rounded backdrop with the icon in the middle.
    const QImage picture = mManager->fadeOutImage().toImage();
    ASSERT_EQ(picture.size(), QSize(210, 200));
    EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0);
    // The backdrop's alpha is 0.15 × 255, about 38.
    EXPECT_NEAR(picture.pixelColor(105, 10).alpha(), 0.15 * 255, 2);
    EXPECT_EQ(picture.pixelColor(105, 100).rgb(), VEFakeIconTheme::colorFor(QStringLiteral("text-plain")).rgb());
    // The icon is 128 pixels, centred: (210 - 128) / 2 = 41 and (200 - 128) / 2 = 36, so it ends
    // at 168 and 163.
    EXPECT_EQ(picture.pixelColor(41, 100).alpha(), 255);  // the icon spans x 41 ... 168
    EXPECT_LT(picture.pixelColor(40, 100).alpha(), 255);
    EXPECT_EQ(picture.pixelColor(105, 36).alpha(), 255);  // and y 36 ... 163
    EXPECT_LT(picture.pixelColor(105, 35).alpha(), 255);

    // 0.4 seconds at full opacity, then the first step starts the step timer.
    ASSERT_NE(mManager->fadeDelayTimer(), nullptr);
    EXPECT_TRUE(mManager->fadeDelayTimer()->isActive());
    EXPECT_TRUE(mManager->fadeDelayTimer()->isSingleShot());
    EXPECT_EQ(mManager->fadeDelayTimer()->interval(), 400);
    EXPECT_FALSE(mManager->fadeTimer()->isActive());
    // Stopping the delay timer keeps it from firing _doFadeOut on its own while the test calls
    // that method by hand.
    mManager->fadeDelayTimer()->stop(); // the test plays the timers' part
    // The first call only starts the 30 ms repeating step timer and leaves the opacity at 1.0.
    mManager->_doFadeOut();
    EXPECT_TRUE(mManager->fadeTimer()->isActive());
    EXPECT_EQ(mManager->fadeTimer()->interval(), 30);
    EXPECT_FALSE(mManager->fadeTimer()->isSingleShot());
    EXPECT_DOUBLE_EQ(mManager->fadeOpacity(), 1.0);

    // Ten steps of 0.1; the tenth takes the window off the screen.
    for (int step = 1; step <= 9; ++step) {
        mManager->_doFadeOut();
        EXPECT_NEAR(mManager->fadeOpacity(), 1.0 - step * 0.1, 1e-9) << step;
        EXPECT_NEAR(window->windowOpacity(), 1.0 - step * 0.1, 0.01) << step;
        EXPECT_TRUE(window->isVisible()) << step;
    }
    // The eleventh call reaches 0, hides the window and stops the step timer.
    mManager->_doFadeOut();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(mManager->fadeOpacity(), 0.0);
    EXPECT_FALSE(mManager->fadeTimer()->isActive());

    // A new feedback during a fade starts over at full opacity with its own
    // picture, and reuses the window.
    mManager->fadeOutIconForFile(document);
    // Three calls follow: the start, then 0.9, then 0.8.
    mManager->fadeDelayTimer()->stop();
    mManager->_doFadeOut();
    mManager->_doFadeOut();
    mManager->_doFadeOut();
    EXPECT_NEAR(mManager->fadeOpacity(), 0.8, 1e-9);
    const QString other = folder(QStringLiteral("Music"));
    // A new feedback during the fade resets the opacity to 1.0, stops the step timer, restarts the
    // delay timer and draws the new picture.
    mManager->fadeOutIconForFile(other);
    EXPECT_EQ(mManager->fadeOutWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_DOUBLE_EQ(mManager->fadeOpacity(), 1.0);
    EXPECT_FALSE(mManager->fadeTimer()->isActive());
    EXPECT_TRUE(mManager->fadeDelayTimer()->isActive());
    EXPECT_EQ(mManager->fadeOutImage().toImage().pixelColor(105, 100).rgb(),
              VEFakeIconTheme::colorFor(QStringLiteral("folder-music")).rgb());
}

// What the shared manager is for: menus rebuilt anywhere in the program cost no
// icon work after the first time. An icon made through one use is the cached
// picture every later use gets, even once the file names another icon.
TEST(IconManagerShared, AnIconCachedThroughOneUseServesEveryOther)
{
    // The platform's fake icon theme is not needed here. The shared manager outlives single tests,
    // so counts are taken relative to before.
    installFakePlatform();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An application entry: its key is its own path, new to the cache.
    const QString entry = dir.path() + QStringLiteral("/editor.desktop");
    // Truncate clears the old text before each rewrite of the entry.
    const auto write = [&](const QByteArray& icon) {
        QFile file(entry);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[Desktop Entry]\nType=Application\nName=Editor\nIcon=" + icon + "\n");
    };
    write("editor");
    const qsizetype before = VEIconManager::sharedIconManager().cacheCount();
    const QPixmap first = VEIconManager::sharedIconManager().iconForFileSmall(entry, true);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(VEIconManager::sharedIconManager().cacheCount(), before + 1);
    // The cache key is the entry's path, so a changed Icon line still gets the first cached
    // picture.
    write("viewer");
    EXPECT_EQ(VEIconManager::sharedIconManager().iconForFileSmall(entry, true).cacheKey(), first.cacheKey());
    EXPECT_EQ(VEIconManager::sharedIconManager().cacheCount(), before + 1);
}

} // namespace
