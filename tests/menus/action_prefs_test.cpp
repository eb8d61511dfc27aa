/*
 * These tests drive VEActionMenuPrefsPane's widgets as a user would and check the item underneath.
 * The widgets covered are the per-row type and target pop-ups, the add and remove buttons, the
 * name field, the panels for adding targets, and the picture and colour pop-ups. Widgets are
 * reached by tag: row r has its type pop-up at 100·r, its target pop-up at 100·r+1, its add button
 * at r and its remove button at r+4. The open panel is replaced by a runner that records each
 * request and returns mAnswer, so no dialog appears, and an empty answer acts as a cancel.
 */
#include "menus/VEActionButtonPictures.h"
#include "menus/VEActionMenuItem.h"
#include "menus/VEActionMenuPrefsPane.h"
#include "platform/fake/VEFakePlatform.h"
#include "widgets/VEOpenPanel.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The item's pane, filled from the item.
VEActionMenuPrefsPane* paneOf(VEActionMenuItem& item)
{
    // The item builds its pane once and keeps it. The cast gives null if the view is some other
    // widget.
    return qobject_cast<VEActionMenuPrefsPane*>(item.preferencesView());
}

QComboBox* popUp(VEActionMenuPrefsPane* pane, int tag)
{
    // prefsViewWithTag returns a plain widget, so the cast yields null for tags that are not
    // pop-ups.
    return qobject_cast<QComboBox*>(pane->prefsViewWithTag(tag));
}

QStringList titles(const QComboBox* box)
{
    QStringList result;
    for (int i = 0; i < box->count(); ++i)
        result << (box->itemData(i, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator")
                       ? QStringLiteral("-")
                       : box->itemText(i));
    return result;
}

// Chooses the entry of a pop-up as the user does.
void choose(QComboBox* box, int index)
{
    // setCurrentIndex does not emit activated, the signal for a user's choice, so it is emitted
    // here by hand to get the same reaction.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

int indexTitled(const QComboBox* box, const QString& title)
{
    // Gives -1 when no entry has that title.
    return box->findText(title);
}

class ActionPrefsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        installFakePlatform();
        ASSERT_TRUE(mDir.isValid());
        // Two minimal application entries, both named "App". The apps panel accepts them, and the
        // target pop-up shows them by that name.
        for (const char* name : {"a.desktop", "b.desktop"}) {
            QFile file(mDir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("[Desktop Entry]\nType=Application\nName=App\nExec=true\n");
        }
        // The runner captures this fixture, so TearDown clears it before the fixture is destroyed.
        VEOpenPanel::setRunner([this](const VEOpenPanelRequest& request) {
            mRequests.push_back(request);
            return mAnswer;
        });
    }
    void TearDown() override { VEOpenPanel::setRunner(nullptr); }

    QTemporaryDir mDir;
    QStringList mAnswer;
    std::vector<VEOpenPanelRequest> mRequests;
};

TEST_F(ActionPrefsTest, RowsFollowTheActionList)
{
    VEActionMenuItem item(nullptr);
    ASSERT_NE(item.preferencesView(), nullptr);
    // The same pointer comes back on every call.
    EXPECT_EQ(item.preferencesView(), item.preferencesView()) << "built once and kept";
    VEActionMenuPrefsPane* pane = paneOf(item);
    EXPECT_EQ(pane->prefsNameField()->text(), QStringLiteral("My Action"));
    EXPECT_EQ(pane->prefsNameField()->placeholderText(), QStringLiteral("None"));

    // Row 1: the seven types, the Launch entry selected, "None" as target.
    EXPECT_EQ(titles(popUp(pane, 100)),
              (QStringList{"Open", "Launch", "Quit", "Hide", "Show", "Switch To", "Run Script"}));
    EXPECT_EQ(popUp(pane, 100)->currentText(), QStringLiteral("Launch"));
    EXPECT_EQ(titles(popUp(pane, 101)), (QStringList{"None", "-", "Add Applications..."}));
    // Row 1's add button is enabled, while its remove button is disabled.
    EXPECT_TRUE(pane->prefsViewWithTag(1)->isEnabled());
    EXPECT_FALSE(pane->prefsViewWithTag(5)->isEnabled()) << "the only action cannot be removed";
    // Rows 2-4 are empty and disabled.
    for (int row = 2; row <= 4; ++row) {
        EXPECT_EQ(titles(popUp(pane, 100 * row)), QStringList{"None"});
        EXPECT_FALSE(popUp(pane, 100 * row + 1)->isEnabled());
        EXPECT_FALSE(pane->prefsViewWithTag(row)->isEnabled());
        EXPECT_FALSE(pane->prefsViewWithTag(row + 4)->isEnabled());
    }

    // Adding after row 1 inserts an Open action at index 1; four is the most.
    qobject_cast<QPushButton*>(pane->prefsViewWithTag(1))->click();
    EXPECT_EQ(item.actionCount(), 2);
    EXPECT_EQ(item.actionTypeAtIndex(1), kVEOpenAction);
    EXPECT_EQ(titles(popUp(pane, 201)), (QStringList{"None", "-", "Add Files..."}));
    qobject_cast<QPushButton*>(pane->prefsViewWithTag(1))->click();
    qobject_cast<QPushButton*>(pane->prefsViewWithTag(3))->click();
    EXPECT_EQ(item.actionCount(), 4);
    for (int row = 1; row <= 4; ++row) {
        EXPECT_FALSE(pane->prefsViewWithTag(row)->isEnabled());
        EXPECT_TRUE(pane->prefsViewWithTag(row + 4)->isEnabled());
    }
    // Removing row 1 drops the Launch at index 0, so an Open moves up to the front.
    qobject_cast<QPushButton*>(pane->prefsViewWithTag(5))->click();
    EXPECT_EQ(item.actionCount(), 3);
    EXPECT_EQ(item.actionTypeAtIndex(0), kVEOpenAction);

    // Choosing a type sets it and empties the targets; Hide offers keywords.
    item.setActionFilesAtIndex({QStringLiteral("/x")}, 0);
    // Choosing a type clears the existing targets, here "/x". Hide adds a second separator
    // followed by four keyword entries.
    choose(popUp(pane, 100), indexTitled(popUp(pane, 100), QStringLiteral("Hide")));
    EXPECT_EQ(item.actionTypeAtIndex(0), kVEHideAction);
    EXPECT_TRUE(item.actionFilesAtIndex(0).isEmpty());
    EXPECT_EQ(titles(popUp(pane, 101)),
              (QStringList{"None", "-", "Add Applications...", "-", "Current Application", "All Running Applications",
                           "All Hidden Applications", "All Visible Applications"}));
    // A keyword becomes the only target, and the pop-up shows it as its current entry.
    choose(popUp(pane, 101), indexTitled(popUp(pane, 101), QStringLiteral("All Visible Applications")));
    EXPECT_EQ(item.actionFilesAtIndex(0), QStringList{kVEAllVisibleApplications});
    EXPECT_EQ(popUp(pane, 101)->currentText(), QStringLiteral("All Visible Applications"));

    // The name field sets the name.
    pane->prefsNameField()->setText(QStringLiteral("Tidy"));
    // setText does not emit editingFinished, so the signal that commits the name is emitted by
    // hand.
    emit pane->prefsNameField()->editingFinished();
    EXPECT_EQ(item.preferencesName(), QStringLiteral("Tidy"));
}

TEST_F(ActionPrefsTest, AddingTargetsReplacesKeywordsAndAppendsToFiles)
{
    VEActionMenuItem item(nullptr);
    item.setActionTypeAtIndex(kVEQuitAction, 0);
    item.setActionFilesAtIndex({kVEAllHiddenApplications}, 0);
    VEActionMenuPrefsPane* pane = paneOf(item);
    const QString a = mDir.filePath(QStringLiteral("a.desktop"));
    const QString b = mDir.filePath(QStringLiteral("b.desktop"));

    // The first request asks for several applications and no directories. Its answer replaces the
    // keyword, and the pop-up then starts with the target's title, "App", followed by "Remove All
    // Applications".
    mAnswer = {a};
    choose(popUp(pane, 101), indexTitled(popUp(pane, 101), QStringLiteral("Add Applications...")));
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].title, QStringLiteral("Add Applications"));
    EXPECT_EQ(mRequests[0].prompt, QStringLiteral("Add"));
    EXPECT_TRUE(mRequests[0].allowsMultipleSelection);
    EXPECT_FALSE(mRequests[0].canChooseDirectories);
    EXPECT_EQ(item.actionFilesAtIndex(0), QStringList{a}) << "a keyword is replaced";
    EXPECT_EQ(titles(popUp(pane, 101)).mid(0, 4),
              (QStringList{"App", "-", "Add Applications...", "Remove All Applications"}));

    // A second answer is appended, keeping a. An empty answer then works as a cancel.
    mAnswer = {b};
    choose(popUp(pane, 101), indexTitled(popUp(pane, 101), QStringLiteral("Add Applications...")));
    EXPECT_EQ(item.actionFilesAtIndex(0), (QStringList{a, b})) << "one existing application is kept";
    mAnswer.clear();
    choose(popUp(pane, 101), indexTitled(popUp(pane, 101), QStringLiteral("Add Applications...")));
    EXPECT_EQ(item.actionFilesAtIndex(0), (QStringList{a, b})) << "a cancelled panel changes nothing";
    choose(popUp(pane, 101), indexTitled(popUp(pane, 101), QStringLiteral("Remove All Applications")));
    EXPECT_TRUE(item.actionFilesAtIndex(0).isEmpty());

    // A one-element list naming a missing file is replaced.
    item.setActionFilesAtIndex({QStringLiteral("/nowhere/gone.desktop")}, 0);
    pane->prefsRefresh();
    mAnswer = {a};
    choose(popUp(pane, 101), indexTitled(popUp(pane, 101), QStringLiteral("Add Applications...")));
    EXPECT_EQ(item.actionFilesAtIndex(0), QStringList{a});

    // The panels of the other types.
    EXPECT_EQ(VEActionMenuPrefsPane::_openPanelForType(kVEOpenAction).title, QStringLiteral("Add Files"));
    EXPECT_FALSE(VEActionMenuPrefsPane::_openPanelForType(kVEOpenAction).accepts);
    const VEOpenPanelRequest scripts = VEActionMenuPrefsPane::_openPanelForType(kVERunScriptAction);
    EXPECT_EQ(scripts.title, QStringLiteral("Add Scripts"));
    ASSERT_TRUE(scripts.accepts);
    EXPECT_FALSE(scripts.accepts(a));
    const VEOpenPanelRequest apps = VEActionMenuPrefsPane::_openPanelForType(kVELaunchAction);
    EXPECT_TRUE(apps.accepts(a));
    EXPECT_FALSE(apps.accepts(mDir.path()));
}

TEST_F(ActionPrefsTest, FirstFileGivesTheButtonItsIconOnlyForOneOpenOrLaunchAction)
{
    const QString a = mDir.filePath(QStringLiteral("a.desktop"));
    mAnswer = {a};
    // With a single Launch action, the first added application gives the button a custom picture
    // (index -1) and disables the colour pop-up. With a second action, the built-in picture 0
    // stays and the colour remains enabled.
    VEActionMenuItem single(nullptr);
    VEActionMenuPrefsPane* singlePane = paneOf(single);
    choose(popUp(singlePane, 101), indexTitled(popUp(singlePane, 101), QStringLiteral("Add Applications...")));
    EXPECT_EQ(single.imageIndex(), -1);
    EXPECT_FALSE(singlePane->buttonColorPopUp()->isEnabled());

    VEActionMenuItem two(nullptr);
    two.addActionForFiles(kVEOpenAction, {});
    VEActionMenuPrefsPane* twoPane = paneOf(two);
    choose(popUp(twoPane, 101), indexTitled(popUp(twoPane, 101), QStringLiteral("Add Applications...")));
    EXPECT_EQ(two.imageIndex(), 0) << "a second action keeps the built-in picture";
    EXPECT_TRUE(twoPane->buttonColorPopUp()->isEnabled());
}

TEST_F(ActionPrefsTest, PictureAndColourPopUps)
{
    VEActionMenuItem item(nullptr);
    VEActionMenuPrefsPane* pane = paneOf(item);
    QComboBox* pictures = pane->buttonImagePopUp();
    // Eight entries: one without a title, a separator, four pictures without titles, another
    // separator, and "Custom Image...". Entries 2 to 5 map to picture indexes 0 to 3, so entry 4
    // gives index 2.
    ASSERT_EQ(pictures->count(), 8);
    EXPECT_EQ(titles(pictures), (QStringList{"", "-", "", "", "", "", "-", "Custom Image..."}));
    EXPECT_EQ(titles(pane->buttonColorPopUp()),
              (QStringList{"Aqua", "Blue", "Gold", "Green", "Pink", "Purple", "Red", "Silver", "Yellow"}));
    EXPECT_EQ(pane->buttonColorPopUp()->currentText(), QStringLiteral("Aqua"));

    choose(pictures, 4);
    EXPECT_EQ(item.imageIndex(), 2);
    choose(pane->buttonColorPopUp(), 2);
    EXPECT_EQ(item.imageColorName().value_or(QString()), QStringLiteral("Gold"));
    EXPECT_EQ(item.image().toImage(), VEActionButtonPictures::pictureNamed(QStringLiteral("ABGold2")).toImage());
    // After a picture is chosen, the pop-up goes back to its first entry.
    EXPECT_EQ(pictures->currentIndex(), 0);

    // A custom picture from a file: a large image is scaled to the small size.
    QImage large(64, 48, QImage::Format_ARGB32);
    large.fill(Qt::red);
    const QString file = mDir.filePath(QStringLiteral("big.png"));
    ASSERT_TRUE(large.save(file));
    mAnswer = {file};
    // "Custom Image..." asks the panel for a file. The 64 by 48 image becomes the custom picture
    // at 16 by 16 device-independent size, and the colour controls are disabled and greyed.
    choose(pictures, 7);
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].title, QStringLiteral("Select file or image"));
    EXPECT_EQ(mRequests[0].prompt, QStringLiteral("Choose"));
    EXPECT_EQ(item.imageIndex(), -1);
    EXPECT_EQ(item.image().deviceIndependentSize(), QSizeF(16, 16));
    EXPECT_FALSE(pane->buttonColorPopUp()->isEnabled());
    EXPECT_EQ(pane->buttonColorLabel()->styleSheet(), QStringLiteral("color: grey;"));
    // The colour no longer changes the picture.
    choose(pane->buttonColorPopUp(), 6);
    EXPECT_EQ(item.image().deviceIndependentSize(), QSizeF(16, 16));
}

} // namespace
