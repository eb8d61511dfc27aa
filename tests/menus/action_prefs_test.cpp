#include "menus/VEActionButtonPictures.h"
#include "menus/VEActionMenuItem.h"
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

QComboBox* popUp(VEActionMenuItem& item, int tag)
{
    return qobject_cast<QComboBox*>(item.prefsViewWithTag(tag));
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
    box->setCurrentIndex(index);
    emit box->activated(index);
}

int indexTitled(const QComboBox* box, const QString& title)
{
    return box->findText(title);
}

class ActionPrefsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        installFakePlatform();
        ASSERT_TRUE(mDir.isValid());
        for (const char* name : {"a.desktop", "b.desktop"}) {
            QFile file(mDir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("[Desktop Entry]\nType=Application\nName=App\nExec=true\n");
        }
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
    EXPECT_EQ(item.preferencesView(), item.preferencesView()) << "built once and kept";
    EXPECT_EQ(item.prefsNameField()->text(), QStringLiteral("My Action"));
    EXPECT_EQ(item.prefsNameField()->placeholderText(), QStringLiteral("None"));

    // Row 1: the seven types, the Launch entry selected, "None" as target.
    EXPECT_EQ(titles(popUp(item, 100)),
              (QStringList{"Open", "Launch", "Quit", "Hide", "Show", "Switch To", "Run Script"}));
    EXPECT_EQ(popUp(item, 100)->currentText(), QStringLiteral("Launch"));
    EXPECT_EQ(titles(popUp(item, 101)), (QStringList{"None", "-", "Add Applications..."}));
    EXPECT_TRUE(item.prefsViewWithTag(1)->isEnabled());
    EXPECT_FALSE(item.prefsViewWithTag(5)->isEnabled()) << "the only action cannot be removed";
    // Rows 2-4 are empty and disabled.
    for (int row = 2; row <= 4; ++row) {
        EXPECT_EQ(titles(popUp(item, 100 * row)), QStringList{"None"});
        EXPECT_FALSE(popUp(item, 100 * row + 1)->isEnabled());
        EXPECT_FALSE(item.prefsViewWithTag(row)->isEnabled());
        EXPECT_FALSE(item.prefsViewWithTag(row + 4)->isEnabled());
    }

    // Adding after row 1 inserts an Open action at index 1; four is the most.
    qobject_cast<QPushButton*>(item.prefsViewWithTag(1))->click();
    EXPECT_EQ(item.actionCount(), 2);
    EXPECT_EQ(item.actionTypeAtIndex(1), kVEOpenAction);
    EXPECT_EQ(titles(popUp(item, 201)), (QStringList{"None", "-", "Add Files..."}));
    qobject_cast<QPushButton*>(item.prefsViewWithTag(1))->click();
    qobject_cast<QPushButton*>(item.prefsViewWithTag(3))->click();
    EXPECT_EQ(item.actionCount(), 4);
    for (int row = 1; row <= 4; ++row) {
        EXPECT_FALSE(item.prefsViewWithTag(row)->isEnabled());
        EXPECT_TRUE(item.prefsViewWithTag(row + 4)->isEnabled());
    }
    qobject_cast<QPushButton*>(item.prefsViewWithTag(5))->click();
    EXPECT_EQ(item.actionCount(), 3);
    EXPECT_EQ(item.actionTypeAtIndex(0), kVEOpenAction);

    // Choosing a type sets it and empties the targets; Hide offers keywords.
    item.setActionFilesAtIndex({QStringLiteral("/x")}, 0);
    choose(popUp(item, 100), indexTitled(popUp(item, 100), QStringLiteral("Hide")));
    EXPECT_EQ(item.actionTypeAtIndex(0), kVEHideAction);
    EXPECT_TRUE(item.actionFilesAtIndex(0).isEmpty());
    EXPECT_EQ(titles(popUp(item, 101)),
              (QStringList{"None", "-", "Add Applications...", "-", "Current Application", "All Running Applications",
                           "All Hidden Applications", "All Visible Applications"}));
    choose(popUp(item, 101), indexTitled(popUp(item, 101), QStringLiteral("All Visible Applications")));
    EXPECT_EQ(item.actionFilesAtIndex(0), QStringList{kVEAllVisibleApplications});
    EXPECT_EQ(popUp(item, 101)->currentText(), QStringLiteral("All Visible Applications"));

    // The name field sets the name.
    item.prefsNameField()->setText(QStringLiteral("Tidy"));
    emit item.prefsNameField()->editingFinished();
    EXPECT_EQ(item.preferencesName(), QStringLiteral("Tidy"));
}

TEST_F(ActionPrefsTest, AddingTargetsReplacesKeywordsAndAppendsToFiles)
{
    VEActionMenuItem item(nullptr);
    item.setActionTypeAtIndex(kVEQuitAction, 0);
    item.setActionFilesAtIndex({kVEAllHiddenApplications}, 0);
    item.preferencesView();
    const QString a = mDir.filePath(QStringLiteral("a.desktop"));
    const QString b = mDir.filePath(QStringLiteral("b.desktop"));

    mAnswer = {a};
    choose(popUp(item, 101), indexTitled(popUp(item, 101), QStringLiteral("Add Applications...")));
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].title, QStringLiteral("Add Applications"));
    EXPECT_EQ(mRequests[0].prompt, QStringLiteral("Add"));
    EXPECT_TRUE(mRequests[0].allowsMultipleSelection);
    EXPECT_FALSE(mRequests[0].canChooseDirectories);
    EXPECT_EQ(item.actionFilesAtIndex(0), QStringList{a}) << "a keyword is replaced";
    EXPECT_EQ(titles(popUp(item, 101)).mid(0, 4),
              (QStringList{"App", "-", "Add Applications...", "Remove All Applications"}));

    mAnswer = {b};
    choose(popUp(item, 101), indexTitled(popUp(item, 101), QStringLiteral("Add Applications...")));
    EXPECT_EQ(item.actionFilesAtIndex(0), (QStringList{a, b})) << "one existing application is kept";
    mAnswer.clear();
    choose(popUp(item, 101), indexTitled(popUp(item, 101), QStringLiteral("Add Applications...")));
    EXPECT_EQ(item.actionFilesAtIndex(0), (QStringList{a, b})) << "a cancelled panel changes nothing";
    choose(popUp(item, 101), indexTitled(popUp(item, 101), QStringLiteral("Remove All Applications")));
    EXPECT_TRUE(item.actionFilesAtIndex(0).isEmpty());

    // A one-element list naming a missing file is replaced.
    item.setActionFilesAtIndex({QStringLiteral("/nowhere/gone.desktop")}, 0);
    item.prefsRefresh();
    mAnswer = {a};
    choose(popUp(item, 101), indexTitled(popUp(item, 101), QStringLiteral("Add Applications...")));
    EXPECT_EQ(item.actionFilesAtIndex(0), QStringList{a});

    // The panels of the other types.
    EXPECT_EQ(VEActionMenuItem::_openPanelForType(kVEOpenAction).title, QStringLiteral("Add Files"));
    EXPECT_FALSE(VEActionMenuItem::_openPanelForType(kVEOpenAction).accepts);
    const VEOpenPanelRequest scripts = VEActionMenuItem::_openPanelForType(kVERunScriptAction);
    EXPECT_EQ(scripts.title, QStringLiteral("Add AppleScripts"));
    ASSERT_TRUE(scripts.accepts);
    EXPECT_FALSE(scripts.accepts(a));
    const VEOpenPanelRequest apps = VEActionMenuItem::_openPanelForType(kVELaunchAction);
    EXPECT_TRUE(apps.accepts(a));
    EXPECT_FALSE(apps.accepts(mDir.path()));
}

TEST_F(ActionPrefsTest, FirstFileGivesTheButtonItsIconOnlyForOneOpenOrLaunchAction)
{
    const QString a = mDir.filePath(QStringLiteral("a.desktop"));
    mAnswer = {a};
    VEActionMenuItem single(nullptr);
    single.preferencesView();
    choose(popUp(single, 101), indexTitled(popUp(single, 101), QStringLiteral("Add Applications...")));
    EXPECT_EQ(single.imageIndex(), -1);
    EXPECT_FALSE(single.buttonColorPopUp()->isEnabled());

    VEActionMenuItem two(nullptr);
    two.addActionForFiles(kVEOpenAction, {});
    two.preferencesView();
    choose(popUp(two, 101), indexTitled(popUp(two, 101), QStringLiteral("Add Applications...")));
    EXPECT_EQ(two.imageIndex(), 0) << "a second action keeps the built-in picture";
    EXPECT_TRUE(two.buttonColorPopUp()->isEnabled());
}

TEST_F(ActionPrefsTest, PictureAndColourPopUps)
{
    VEActionMenuItem item(nullptr);
    item.preferencesView();
    QComboBox* pictures = item.buttonImagePopUp();
    ASSERT_EQ(pictures->count(), 8);
    EXPECT_EQ(titles(pictures), (QStringList{"", "-", "", "", "", "", "-", "Custom Image..."}));
    EXPECT_EQ(titles(item.buttonColorPopUp()),
              (QStringList{"Aqua", "Blue", "Gold", "Green", "Pink", "Purple", "Red", "Silver", "Yellow"}));
    EXPECT_EQ(item.buttonColorPopUp()->currentText(), QStringLiteral("Aqua"));

    choose(pictures, 4);
    EXPECT_EQ(item.imageIndex(), 2);
    choose(item.buttonColorPopUp(), 2);
    EXPECT_EQ(item.imageColorName().value_or(QString()), QStringLiteral("Gold"));
    EXPECT_EQ(item.image().toImage(), VEActionButtonPictures::pictureNamed(QStringLiteral("ABGold2")).toImage());
    EXPECT_EQ(pictures->currentIndex(), 0);

    // A custom picture from a file: a large image is scaled to the small size.
    QImage large(64, 48, QImage::Format_ARGB32);
    large.fill(Qt::red);
    const QString file = mDir.filePath(QStringLiteral("big.png"));
    ASSERT_TRUE(large.save(file));
    mAnswer = {file};
    choose(pictures, 7);
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].title, QStringLiteral("Select file or image"));
    EXPECT_EQ(mRequests[0].prompt, QStringLiteral("Choose"));
    EXPECT_EQ(item.imageIndex(), -1);
    EXPECT_EQ(item.image().deviceIndependentSize(), QSizeF(16, 16));
    EXPECT_FALSE(item.buttonColorPopUp()->isEnabled());
    EXPECT_EQ(item.buttonColorLabel()->styleSheet(), QStringLiteral("color: grey;"));
    // The colour no longer changes the picture.
    choose(item.buttonColorPopUp(), 6);
    EXPECT_EQ(item.image().deviceIndependentSize(), QSizeF(16, 16));
}

} // namespace
