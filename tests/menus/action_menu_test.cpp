/*
 * These tests cover VEActionMenuItem: its defaults for a new item, saving to and restoring from a
 * plist dictionary, editing the action list, expanding application keywords, running its actions
 * with a run-loop pause after each one, and the built-in button pictures. A last test checks
 * VEScripts' rule for what counts as a script. Each fixture test installs the fake platform first.
 * Launches, front requests, show/hide requests, quits and opens are then recorded in
 * VEFakeProcesses instead of being performed, and the assertions read those records.
 */
#include "menus/VEActionButtonPictures.h"
#include "menus/VEActionMenuItem.h"
#include "platform/fake/VEFakePlatform.h"
#include "platform/fake/VEFakeProcesses.h"
#include "services/VERunLoop.h"
#include "services/VEDesktop.h"
#include "strip/VEMenuItemRegistry.h"

#include <QImage>
#include <QTimer>
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <set>

namespace {

// SetUp makes this path both the platform's file manager location and an existing file. Later
// tests use it to check that keyword expansion and Quit leave the file manager out.
const QString kFileManager = QStringLiteral("/usr/share/applications/org.example.Files.desktop");
const QString kEditor = QStringLiteral("/usr/share/applications/editor.desktop");
const QString kViewer = QStringLiteral("/usr/share/applications/viewer.desktop");
const QString kTerminal = QStringLiteral("/usr/share/applications/terminal.desktop");

// Milliseconds of half the pause after each action.
int halfPause()
{
    // A single-shot timer due at this time fires inside the pause that follows the first action,
    // so it sees the state before the second action runs.
    return VERunLoop::milliseconds(VEActionMenuItem::kActionPause / 2);
}

class ActionMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fakes must be installed before any item is built, so that the item's process calls
        // reach these recording objects.
        mFakes = &installFakePlatform();
        mProcesses = mFakes->processes;
        mProcesses->mFileManagerLocation = kFileManager;
        mProcesses->mExistingFiles.insert(kFileManager);
    }

    VEFakePlatform* mFakes = nullptr;
    VEFakeProcesses* mProcesses = nullptr;
};

TEST_F(ActionMenuTest, NewItemAndDictionaryRoundTrip)
{
    // Passing a null dictionary builds a new item with defaults: one Launch action with no
    // targets, picture 0 in Aqua, and a 22 by 22 frame.
    VEActionMenuItem fresh(nullptr);
    EXPECT_EQ(fresh.name().value_or(QString()), QStringLiteral("My Action"));
    EXPECT_EQ(fresh.preferencesName(), QStringLiteral("My Action"));
    EXPECT_EQ(fresh.actionCount(), 1);
    EXPECT_EQ(fresh.actionTypeAtIndex(0), kVELaunchAction);
    EXPECT_TRUE(fresh.actionFilesAtIndex(0).isEmpty());
    EXPECT_EQ(fresh.imageIndex(), 0);
    EXPECT_EQ(fresh.imageColorName().value_or(QString()), QStringLiteral("Aqua"));
    EXPECT_EQ(fresh.frame().size.width, 22);
    EXPECT_EQ(fresh.frame().size.height, 22);
    EXPECT_FALSE(fresh.actionButton()->icon().isNull());

    // The two lists are saved as parallel arrays, with each action's files in an array of their
    // own. The "Image" key is written only when the item has a custom picture.
    const VEPlistDictionary saved = fresh.saveDictionary();
    EXPECT_EQ(saved.at(QStringLiteral("ClassName")).toString(), QStringLiteral("VEActionMenuItem"));
    EXPECT_EQ(saved.at(QStringLiteral("ActionName")).toString(), QStringLiteral("My Action"));
    EXPECT_EQ(saved.at(QStringLiteral("ActionTypeList")), VEPlistValue(VEPlistArray{VEPlistValue(kVELaunchAction)}));
    EXPECT_EQ(saved.at(QStringLiteral("ActionFilesList")), VEPlistValue(VEPlistArray{VEPlistValue(VEPlistArray{})}));
    EXPECT_EQ(saved.at(QStringLiteral("ImageIndex")).toInteger(), 0);
    EXPECT_EQ(saved.at(QStringLiteral("ImageColorName")).toString(), QStringLiteral("Aqua"));
    EXPECT_FALSE(saved.contains(QStringLiteral("Image")));

    // Read back: a built-in picture of another colour.
    VEPlistDictionary stored = saved;
    // Changing the saved dictionary and rebuilding from it tests the read side. Index 2 with
    // colour Gold must give the built-in picture named "ABGold2", and saving again must reproduce
    // the dictionary exactly.
    stored[QStringLiteral("ImageIndex")] = 2;
    stored[QStringLiteral("ImageColorName")] = QStringLiteral("Gold");
    stored[QStringLiteral("ActionTypeList")] = VEPlistArray{VEPlistValue(kVEHideAction), VEPlistValue(kVEOpenAction)};
    stored[QStringLiteral("ActionFilesList")] =
        VEPlistArray{VEPlistValue(VEPlistArray{VEPlistValue(kVEAllVisibleApplications)}),
                     VEPlistValue(VEPlistArray{VEPlistValue("/tmp/a b"), VEPlistValue("/tmp/c")})};
    VEActionMenuItem item(&stored);
    EXPECT_EQ(item.imageIndex(), 2);
    EXPECT_EQ(item.actionCount(), 2);
    EXPECT_EQ(item.actionFilesAtIndex(1), (QStringList{QStringLiteral("/tmp/a b"), QStringLiteral("/tmp/c")}));
    EXPECT_EQ(item.image().toImage(), VEActionButtonPictures::pictureNamed(QStringLiteral("ABGold2")).toImage());
    EXPECT_EQ(item.saveDictionary(), stored);

    // A custom picture is written and read back; a missing index reads 0.
    QPixmap custom(12, 12);
    custom.fill(Qt::blue);
    // A custom picture is marked by image index -1. The saved dictionary then holds it under
    // "Image", and the restored item gets it back at 12 by 12.
    item.setIcon(custom);
    EXPECT_EQ(item.imageIndex(), -1);
    VEPlistDictionary withImage = item.saveDictionary();
    ASSERT_TRUE(withImage.contains(QStringLiteral("Image")));
    VEActionMenuItem customItem(&withImage);
    EXPECT_EQ(customItem.imageIndex(), -1);
    EXPECT_EQ(customItem.image().size(), QSize(12, 12));
    EXPECT_FALSE(customItem.actionButton()->icon().isNull());

    // With only the class name stored, the image index falls back to 0. Unlike a new item, this
    // one has no actions, no name, and no ActionName when saved.
    VEPlistDictionary bare;
    bare[QStringLiteral("ClassName")] = QStringLiteral("VEActionMenuItem");
    VEActionMenuItem fromBare(&bare);
    EXPECT_EQ(fromBare.imageIndex(), 0);
    EXPECT_EQ(fromBare.actionCount(), 0);
    EXPECT_FALSE(fromBare.name().has_value());
    EXPECT_FALSE(fromBare.saveDictionary().contains(QStringLiteral("ActionName")));

    // Unequal stored lists are brought to one length.
    VEPlistDictionary uneven = bare;
    // There are two types but only one file list. The files list is padded with an empty list, so
    // both lists have two entries.
    uneven[QStringLiteral("ActionTypeList")] = VEPlistArray{VEPlistValue(kVEOpenAction), VEPlistValue(kVEQuitAction)};
    uneven[QStringLiteral("ActionFilesList")] = VEPlistArray{VEPlistValue(VEPlistArray{VEPlistValue("/x")})};
    VEActionMenuItem evened(&uneven);
    EXPECT_EQ(evened.actionCount(), 2);
    EXPECT_TRUE(evened.actionFilesAtIndex(1).isEmpty());
}

TEST_F(ActionMenuTest, MadeFromFileDropsAndRegistered)
{
    // After registration, the shared registry can create an item from the class name string alone.
    VEActionMenuItem::registerClass();
    auto made = VEMenuItemRegistry::shared().createItem(QStringLiteral("VEActionMenuItem"), nullptr);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->className(), QStringLiteral("VEActionMenuItem"));

    VEActionMenuItem item(nullptr);
    item.setActionTypeAtIndex(kVEOpenAction, 0);
    item.setActionFilesAtIndex({QStringLiteral("/tmp/x.txt")}, 0);
    item.setName(QStringLiteral("x"));
    QPixmap icon(16, 16);
    icon.fill(Qt::green);
    item.setIcon(icon);
    EXPECT_EQ(item.actionTypeAtIndex(0), kVEOpenAction);
    EXPECT_EQ(item.actionFilesAtIndex(0), QStringList{QStringLiteral("/tmp/x.txt")});
    EXPECT_EQ(item.preferencesName(), QStringLiteral("x"));
    EXPECT_EQ(item.imageIndex(), -1);
    // The custom picture sets the index to -1, but the frame width does not change.
    EXPECT_EQ(item.frame().size.width, 22) << "the length stays 22 whatever the picture";
}

TEST_F(ActionMenuTest, ListOperationsIgnoreIndexesOutside)
{
    VEActionMenuItem item(nullptr);
    item.addActionForFiles(kVEQuitAction, {QStringLiteral("/a")});
    // After addActionForFiles the count is 2, so inserting at index 2 appends and gives Launch,
    // Quit, Hide. Index 4 is above the count and -1 is negative, so both inserts are ignored and
    // the count stays 3.
    item.insertActionForFilesAtIndex(kVEHideAction, {}, 2); // at the count: appended
    item.insertActionForFilesAtIndex(kVEShowAction, {}, 4); // beyond: ignored
    item.insertActionForFilesAtIndex(kVEShowAction, {}, -1);
    EXPECT_EQ(item.actionCount(), 3);
    // Index 3 equals the count, so these set and remove calls fall outside the list and change
    // nothing.
    item.setActionTypeAtIndex(kVEOpenAction, 3);
    item.setActionFilesAtIndex({QStringLiteral("/b")}, 3);
    item.removeActionAtIndex(3);
    item.removeActionAtIndex(-1);
    EXPECT_EQ(item.actionCount(), 3);
    EXPECT_EQ(item.actionTypeAtIndex(2), kVEHideAction);
    // Removing the default Launch action moves Quit to the front together with its file "/a",
    // which shows that types and files shift as one.
    item.removeActionAtIndex(0);
    EXPECT_EQ(item.actionTypeAtIndex(0), kVEQuitAction);
    EXPECT_EQ(item.actionFilesAtIndex(0), QStringList{QStringLiteral("/a")});
    // Reading a type past the end gives an empty string rather than failing.
    EXPECT_TRUE(item.actionTypeAtIndex(5).isEmpty());
}

TEST_F(ActionMenuTest, KeywordsExpandInPlatformOrderWithoutTheFileManager)
{
    // The third argument decides visibility: Editor and Terminal are visible and Viewer is hidden.
    // The file manager is added first but never shows up in any expansion, and the results keep
    // the order in which the apps were added.
    const VEApplicationHandle fileManager = mProcesses->addApplication(kFileManager, QStringLiteral("Files"));
    mProcesses->addApplication(kEditor, QStringLiteral("Editor"), true);
    mProcesses->addApplication(kViewer, QStringLiteral("Viewer"), false);
    const VEApplicationHandle terminal = mProcesses->addApplication(kTerminal, QStringLiteral("Terminal"), true);
    (void)fileManager;
    VEActionMenuItem item(nullptr);
    EXPECT_EQ(item._appPathsForTargetType(kVEAllRunningApplications), (QStringList{kEditor, kViewer, kTerminal}));
    EXPECT_EQ(item._appPathsForTargetType(kVEAllHiddenApplications), QStringList{kViewer});
    EXPECT_EQ(item._appPathsForTargetType(kVEAllVisibleApplications), (QStringList{kEditor, kTerminal}));
    // A plain path is not a keyword, so it expands to nothing.
    EXPECT_TRUE(item._appPathsForTargetType(kEditor).isEmpty());

    // Hide "All Visible Applications": every visible one but the file manager.
    item.setActionTypeAtIndex(kVEHideAction, 0);
    item.setActionFilesAtIndex({kVEAllVisibleApplications}, 0);
    // Hide with All Visible Applications sends a hide request (false) to each visible app except
    // the file manager. mProcesses[1] is the second process added, the editor.
    item.doAction();
    std::vector<std::pair<VEApplicationHandle, bool>> expected = {{mProcesses->mProcesses[1].application.handle, false},
                                                                    {terminal, false}};
    EXPECT_EQ(mProcesses->mShowHideRequests, expected);
}

TEST_F(ActionMenuTest, ActionsRunInOrderWithAPauseAfterEach)
{
    const VEApplicationHandle editor = mProcesses->addApplication(kEditor, QStringLiteral("Editor"));
    mProcesses->addApplication(kViewer, QStringLiteral("Viewer"));
    VEActionMenuItem item(nullptr);
    // The new item's first action is Launch, aimed at the editor here. Then come Switch To, Quit
    // of three paths, Open of two files, and an unknown type, which changes none of the counters.
    item.setActionFilesAtIndex({kEditor}, 0);
    item.addActionForFiles(kVESwitchToAction, {kEditor});
    item.addActionForFiles(kVEQuitAction, {kEditor, kViewer, kFileManager});
    item.addActionForFiles(kVEOpenAction, {QStringLiteral("/tmp/one"), QStringLiteral("/tmp/two")});
    item.addActionForFiles(QStringLiteral("VEUnknownAction"), {QStringLiteral("/tmp/three")});
    // The run loop runs after each action: a timer that fires whenever it runs
    // sees every step, and one due halfway through the pause fires before the
    // second action.
    using Progress = std::array<size_t, 4>; // launched, brought to the front, quit, opened
    const auto progress = [this] {
        return Progress{size_t(mProcesses->mLaunched.size()), mProcesses->mFrontRequests.size(),
                        mProcesses->mQuitEvents.size(), size_t(mProcesses->mOpened.size())};
    };
    std::set<Progress> seen;
    QTimer ticker;
    // A zero-interval timer fires each time the event loop runs, so seen collects the counters
    // during every pause. The exact set of four states shows the loop ran after each counted step.
    QObject::connect(&ticker, &QTimer::timeout, [&] { seen.insert(progress()); });
    ticker.start(0);
    std::optional<Progress> halfway;
    QTimer::singleShot(halfPause(), [&] { halfway = progress(); });
    item.doAction();
    ticker.stop();
    // At half the first pause only the launch has happened.
    EXPECT_EQ(halfway, (Progress{1, 0, 0, 0}));
    EXPECT_EQ(seen, (std::set<Progress>{{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 1, 2, 0}, {1, 1, 2, 2}}));
    EXPECT_EQ(mProcesses->mLaunched, QStringList{kEditor});
    EXPECT_EQ(mProcesses->mFrontRequests, std::vector<VEApplicationHandle>{editor});
    // Quit listed three paths but only two quit events appear, because the file manager is
    // skipped.
    EXPECT_EQ(mProcesses->mQuitEvents.size(), 2u) << "the file manager is never asked to quit";
    EXPECT_EQ(mProcesses->mOpened, (QStringList{QStringLiteral("/tmp/one"), QStringLiteral("/tmp/two")}));

    // A new item's Launch action without targets only lets the run loop run.
    VEActionMenuItem fresh(nullptr);
    mProcesses->mLaunched.clear();
    bool ranMeanwhile = false;
    QTimer::singleShot(halfPause(), [&] { ranMeanwhile = true; });
    // Clicking the button runs the actions. A Launch with no targets launches nothing, yet still
    // pauses, so the timer due at half the pause fires before click() returns.
    fresh.actionButton()->click();
    EXPECT_TRUE(ranMeanwhile);
    EXPECT_TRUE(mProcesses->mLaunched.isEmpty());
}

TEST_F(ActionMenuTest, PicturesInNineColours)
{
    // There are nine colour names, in alphabetical order.
    EXPECT_EQ(VEActionButtonPictures::colorNames(),
              (QStringList{"Aqua", "Blue", "Gold", "Green", "Pink", "Purple", "Red", "Silver", "Yellow"}));
    // The name is mapped to a QColor, compared here with float RGB components.
    EXPECT_EQ(VEActionButtonPictures::colorForName(QStringLiteral("Gold")), QColor::fromRgbF(0.84f, 0.67f, 0.35f));
    QSet<QByteArray> distinct;
    // Nine colours times four indexes gives 36 pictures, each 22 by 22 in device-independent size.
    // Their raw pixel bytes go into a set, so a count of 36 means no two pictures are the same.
    for (const QString& color : VEActionButtonPictures::colorNames())
        for (int index = 0; index < 4; ++index) {
            const QPixmap picture = VEActionButtonPictures::picture(color, index);
            ASSERT_FALSE(picture.isNull()) << color.toStdString() << index;
            EXPECT_EQ(picture.deviceIndependentSize(), QSizeF(22, 22));
            const QImage image = picture.toImage();
            distinct.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
        }
    EXPECT_EQ(distinct.size(), 36);
    // Index 4 is past the four pictures and Teal is not a listed colour, so both names give a null
    // pixmap.
    EXPECT_TRUE(VEActionButtonPictures::pictureNamed(QStringLiteral("ABAqua4")).isNull());
    EXPECT_TRUE(VEActionButtonPictures::pictureNamed(QStringLiteral("ABTeal0")).isNull());

    // Colour and picture choice on the item; a custom picture ignores colours.
    VEActionMenuItem item(nullptr);
    item.setImageIndex(2);
    item.setImageColorName(QStringLiteral("Gold"));
    EXPECT_EQ(item.image().toImage(), VEActionButtonPictures::pictureNamed(QStringLiteral("ABGold2")).toImage());
    QPixmap custom(10, 10);
    custom.fill(Qt::black);
    // Once a custom picture is set, changing the colour leaves it as it is, still 10 by 10.
    item.setIcon(custom);
    item.setImageColorName(QStringLiteral("Red"));
    EXPECT_EQ(item.image().size(), QSize(10, 10));
}

} // namespace

#include "menus/VEScripts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Cases: a ".sh" name counts as a script even without the execute bit and even when the file is
// missing. An executable file starting with "#!" counts too. Without the execute bit, or without
// the "#!" line, it does not. A directory named "folder.sh", a bare ".sh" name and an empty path
// do not count.
TEST(Scripts, WhatCountsAsAScript)
{
    QTemporaryDir dir;
    // Writes the text to a new file in the temporary directory and, when asked, adds the owner
    // execute permission.
    const auto make = [&dir](const QString& name, const QByteArray& text, bool executable) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        if (executable)
            QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        return path;
    };
    struct Case {
        QString path;
        bool script;
    };
    // This directory shows that a ".sh" ending alone does not make a directory a script.
    QDir(dir.path()).mkpath(QStringLiteral("folder.sh"));
    const Case cases[] = {
        {make(QStringLiteral("plain.sh"), "echo hi\n", false), true},
        {make(QStringLiteral("tool"), "#!/bin/sh\necho hi\n", true), true},
        {make(QStringLiteral("not-executable"), "#!/bin/sh\necho hi\n", false), false},
        {make(QStringLiteral("binary-like"), "\x7f" "ELF", true), false},
        {make(QStringLiteral("notes.txt"), "text", false), false},
        {dir.filePath(QStringLiteral("missing.sh")), true},
        {dir.filePath(QStringLiteral("folder.sh")), false},
        {dir.filePath(QStringLiteral(".sh")), false},
        {QString(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VEScripts::isScriptAtPath(c.path), c.script) << c.path.toStdString();
    // runScriptAtPath returns false both for a missing file and for a file that is not a script.
    EXPECT_FALSE(VEScripts::runScriptAtPath(dir.filePath(QStringLiteral("missing.sh"))));
    EXPECT_FALSE(VEScripts::runScriptAtPath(dir.filePath(QStringLiteral("notes.txt"))));
}

} // namespace
