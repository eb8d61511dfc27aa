// This program's own login item: which bundle it names, and switching it on
// and off in the autostart folder, an item of the same bundle name elsewhere
// replaced and other programs' items kept.
#include "services/VELoginItems.h"
#include "services/VEProgramLoginItem.h"
#include "tests/support/VEPrivateHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ProgramLoginItemTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mHome.isValid()); }

    static QStringList paths()
    {
        QStringList result;
        for (const VELoginItem& item : VELoginItems::autoLaunchedApplications())
            result.append(item.path);
        return result;
    }

    VEPrivateHome mHome{VEPrivateHome::Variable::ConfigHome};
};

} // namespace

TEST_F(ProgramLoginItemTest, NamesTheRunningProgramsBundleUnlessToldAnother)
{
    VEProgramLoginItem item;
    EXPECT_EQ(item.bundlePath(), QFileInfo(QCoreApplication::applicationDirPath()).absoluteFilePath());
    EXPECT_EQ(item.bundlePath(), VEProgramLoginItem::runningBundlePath());
    item.setBundlePath(QStringLiteral("/opt/Velmora.app"));
    EXPECT_EQ(item.bundlePath(), QStringLiteral("/opt/Velmora.app"));
    item.setBundlePath(QString());
    EXPECT_EQ(item.bundlePath(), VEProgramLoginItem::runningBundlePath());
}

TEST_F(ProgramLoginItemTest, SwitchesTheItemAndReplacesOneOfTheSameBundleNameElsewhere)
{
    VEProgramLoginItem item;
    item.setBundlePath(QStringLiteral("/opt/Velmora.app"));
    EXPECT_FALSE(item.autoLaunches());
    // An item of an older copy elsewhere, and another program's.
    ASSERT_TRUE(VELoginItems::setAutoLaunches(QStringLiteral("/old/place/Velmora.app"), true));
    const QString other = VELoginItems::autostartFolder() + QStringLiteral("/other.desktop");
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray otherText = "[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/other\n";
    file.write(otherText);
    file.close();
    EXPECT_FALSE(item.autoLaunches());

    EXPECT_TRUE(item.setAutoLaunches(true));
    EXPECT_TRUE(item.autoLaunches());
    QStringList found = paths();
    found.sort();
    EXPECT_EQ(found, (QStringList{QStringLiteral("/opt/Velmora.app"), QStringLiteral("/usr/bin/other")}));

    EXPECT_TRUE(item.setAutoLaunches(false));
    EXPECT_FALSE(item.autoLaunches());
    EXPECT_EQ(paths(), QStringList{QStringLiteral("/usr/bin/other")});
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), otherText);
}

TEST_F(ProgramLoginItemTest, SwitchingOnFailsWhenTheAutostartFolderCannotBeMade)
{
    // A file holds the configuration folder's place.
    ASSERT_TRUE(QDir(mHome.config()).removeRecursively());
    QFile blocker(mHome.config());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    VEProgramLoginItem item;
    item.setBundlePath(QStringLiteral("/opt/Velmora.app"));
    EXPECT_FALSE(item.setAutoLaunches(true));
    EXPECT_FALSE(item.autoLaunches());
}
