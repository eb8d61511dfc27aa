// Drag and drop on the items table on the fake platform: rows moved above the
// proposed row, what a drop may be, and dropped files made into list menus and
// shortcuts where they were dropped.
#include "menus/VEActionMenuItem.h"
#include "menus/VEListMenuItem.h"
#include "tests/preferences/preferences_test_support.h"
#include "strip/VEMenuView.h"
#include "tests/support/VEXSession.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>

using namespace preferences_test;

TEST_F(PreferencesTest, RowMovesLandAboveTheProposedRow)
{
    struct Case {
        qsizetype source, proposed, destination;
    };
    // Each case is source, proposed, destination. The proposed row is counted with the dragged row
    // still in place, so a move downward lands one row higher: 2 to 5 gives 4, and 0 to 9 gives 8.
    // A move upward lands on the proposed row: 2 to 1 gives 1. Proposing the row itself or the row
    // just below it (2 or 3, from 2) leaves it at 2.
    for (const Case& c : {Case{2, 5, 4}, Case{2, 1, 1}, Case{2, 2, 2}, Case{2, 3, 2}, Case{0, 9, 8}})
        EXPECT_EQ(VEMenuItemsDrop::destinationOfMove(c.source, c.proposed), c.destination)
            << c.source << " -> " << c.proposed;

    mPrefs->showPrefs();
    const QList<VEMenuItem*> original = mController->menuItems();
    ASSERT_GE(original.size(), 6);
    // writeRows packs a single row into mime data that validateDrop reports as a Move. The caller
    // owns the returned object, hence the unique_ptr.
    std::unique_ptr<QMimeData> drag(VEMenuItemsDrop::writeRows({2}));
    ASSERT_TRUE(drag);
    EXPECT_EQ(VEMenuItemsDrop::validateDrop(drag.get()), VEMenuItemsDrop::DropValidation::Move);
    // The checks below compare both the controller's list and the menu view's list, so a move must
    // keep the two in step, and the selection must follow the moved item to its new row.
    ASSERT_TRUE(drop()->acceptDrop(drag.get(), 5));
    EXPECT_EQ(mController->menuItems()[4], original[2]);
    EXPECT_EQ(mController->menuView()->menuItems()[4], original[2]);
    EXPECT_EQ(items()->selectedRow(), 4);
    // Dropped just below itself: no change.
    std::unique_ptr<QMimeData> again(VEMenuItemsDrop::writeRows({4}));
    // Per the rule above, destinationOfMove(4, 5) is 4, so the list order stays as it was.
    ASSERT_TRUE(drop()->acceptDrop(again.get(), 5));
    EXPECT_EQ(mController->menuItems()[4], original[2]);
    // Only one row at a time can be dragged.
    EXPECT_EQ(VEMenuItemsDrop::writeRows({1, 2}), nullptr);
    // An empty row list gives no drag data either, just as two rows do.
    EXPECT_EQ(VEMenuItemsDrop::writeRows({}), nullptr);
}

TEST_F(PreferencesTest, FileDropDecisions)
{
    using Kind = VEMenuItemsDrop::FileDropKind;
    struct Case {
        QStringList paths;
        Kind kind;
    };
    // A single path ending in ".vlplug" is a Plugin, even with a trailing separator. The suffix
    // match is case sensitive, since ".VLPLUG" counts as plain Files. A plugin beside any other
    // path, two plugins together, or no paths at all are refused.
    const std::vector<Case> cases = {
        {{QStringLiteral("/a/Load.vlplug")}, Kind::Plugin},
        {{QStringLiteral("/a/Load.vlplug/")}, Kind::Plugin},
        {{QStringLiteral("/a/Load.vlplug"), QStringLiteral("/a/doc.txt")}, Kind::Refuse},
        {{QStringLiteral("/a/One.vlplug"), QStringLiteral("/a/Two.vlplug")}, Kind::Refuse},
        {{QStringLiteral("/a/doc.txt"), QStringLiteral("/a/folder")}, Kind::Files},
        {{QStringLiteral("/a/Load.VLPLUG")}, Kind::Files},
        {{}, Kind::Refuse},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VEMenuItemsDrop::fileDropKind(c.paths), c.kind) << c.paths.join(QLatin1Char(',')).toStdString();

    // Text with no URLs is refused. File URLs without a plugin are a Copy. A plugin mixed with a
    // document is refused by both validateDrop and acceptDrop.
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    EXPECT_EQ(VEMenuItemsDrop::validateDrop(&text), VEMenuItemsDrop::DropValidation::Refuse);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/a/doc.txt"))});
    EXPECT_EQ(VEMenuItemsDrop::validateDrop(&files), VEMenuItemsDrop::DropValidation::Copy);
    QMimeData mixed;
    mixed.setUrls({QUrl::fromLocalFile(QStringLiteral("/a/P.vlplug")), QUrl::fromLocalFile(QStringLiteral("/a/d.txt"))});
    EXPECT_EQ(VEMenuItemsDrop::validateDrop(&mixed), VEMenuItemsDrop::DropValidation::Refuse);
    EXPECT_FALSE(drop()->acceptDrop(&mixed, 0));

    // A plugin dropped alone asks first; "Cancel" refuses the drop.
    mPrefs->showPrefs();
    QMimeData plugin;
    plugin.setUrls({QUrl::fromLocalFile(QStringLiteral("/nowhere/Load.vlplug"))});
    // The alert is recorded in mAlerts as "title | message" before anything is installed, so a
    // path that does not exist still gets asked about. The plugin is named from the bundle without
    // its suffix ("Load").
    mAnswer = VEAlert::kAlternate;
    EXPECT_FALSE(drop()->acceptDrop(&plugin, 1));
    ASSERT_EQ(mAlerts.size(), 1);
    EXPECT_EQ(mAlerts.front(), QStringLiteral("Add Velmora Plugin | Would you like to add the plugin 'Load' to your "
                                              "menu items?"));
}

TEST_F(PreferencesTest, DroppedFilesMakeListMenusAndShortcuts)
{
    mPrefs->showPrefs();
    // The files are real ones under the fixture's private data folder. touch returns each full
    // path. The two scripts get a "#!/bin/sh" first line, while the documents stay empty.
    const QString root = mData.path() + QStringLiteral("/drops");
    QDir().mkpath(root + QStringLiteral("/Projects"));
    auto touch = [&](const QString& name, const QByteArray& content = {}) {
        QFile file(root + QLatin1Char('/') + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    };
    const QString folder = root + QStringLiteral("/Projects");
    const QString doc1 = touch(QStringLiteral("Notes.txt"));
    const QString doc2 = touch(QStringLiteral("Plan.txt"));
    const QString doc3 = touch(QStringLiteral("List.txt"));
    const QString script1 = touch(QStringLiteral("backup.sh"), "#!/bin/sh\n");
    const QString script2 = touch(QStringLiteral("clean.sh"), "#!/bin/sh\n");

    // A null className means the drop must add nothing. title is the list menu's title or the
    // shortcut's name. folderContents and runsScripts are checked only for list menus, and
    // actionType only for a shortcut's first action.
    struct Case {
        const char* name;
        QStringList paths;
        VEAlert::Answer answer;
        const char* className; // none: nothing is added
        QString title;
        bool folderContents = false;
        bool runsScripts = false;
        const char* actionType = "";
    };
    // A single path asks nothing, so its answer goes unused. With several paths, kDefault makes a
    // multi-item shortcut named after the first file, kOther makes a drop-down menu titled
    // "MyFiles", and kAlternate adds nothing. The same script-led paths give a VEOpenAction
    // shortcut but a menu that runs scripts.
    const std::vector<Case> cases = {
        {"folder", {folder}, VEAlert::kDefault, "VEListMenuItem", QStringLiteral("Projects"), true, false},
        {"document", {doc1}, VEAlert::kDefault, "VEActionMenuItem", QStringLiteral("Notes"), false, false, "VEOpenAction"},
        {"script", {script1}, VEAlert::kDefault, "VEActionMenuItem", QStringLiteral("backup"), false, false,
         "VERunScriptAction"},
        {"three documents as a menu", {doc1, doc2, doc3}, VEAlert::kOther, "VEListMenuItem", QStringLiteral("MyFiles")},
        {"three documents, cancelled", {doc1, doc2, doc3}, VEAlert::kAlternate, nullptr, QString()},
        {"scripts and a document as a shortcut", {script1, script2, doc1}, VEAlert::kDefault, "VEActionMenuItem",
         QStringLiteral("backup"), false, false, "VEOpenAction"},
        {"scripts and a document as a menu", {script1, script2, doc1}, VEAlert::kOther, "VEListMenuItem",
         QStringLiteral("MyFiles"), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The alerts are cleared and the answer is set on every round, since each case counts its
        // own alerts.
        mAlerts.clear();
        mAnswer = c.answer;
        const qsizetype before = mController->menuItems().size();
        // The drop row decides where acceptFileDrop inserts. The new item is expected at row 1 and
        // selected there.
        drop()->setDropRow(1);
        const bool added = drop()->acceptFileDrop(c.paths);
        // Only multi-path drops ask. The message names the number of files, which is 3 in each
        // such case here.
        EXPECT_EQ(mAlerts.size(), c.paths.size() > 1 ? 1 : 0);
        if (c.paths.size() > 1) {
            EXPECT_EQ(mAlerts.front(), QStringLiteral("Add menu item | Would you like to create a multi-item shortcut "
                                                      "or a drop-down menu for the 3 files?"));
        }
        if (!c.className) {
            EXPECT_FALSE(added);
            EXPECT_EQ(mController->menuItems().size(), before);
            continue;
        }
        ASSERT_TRUE(added);
        ASSERT_EQ(mController->menuItems().size(), before + 1);
        VEMenuItem* item = mController->menuItems()[1];
        ASSERT_EQ(item->className(), QString::fromLatin1(c.className));
        EXPECT_EQ(items()->selectedRow(), 1);
        // A list menu keeps the dropped paths in drop order in itemList, while a shortcut keeps
        // them as the files of its first action.
        if (auto* list = qobject_cast<VEListMenuItem*>(item)) {
            EXPECT_EQ(list->title().value_or(QString()), c.title);
            EXPECT_EQ(list->itemList(), c.paths);
            EXPECT_EQ(list->showsFolderContents(), c.folderContents);
            EXPECT_EQ(list->runsScripts(), c.runsScripts);
        } else {
            auto* action = qobject_cast<VEActionMenuItem*>(item);
            ASSERT_TRUE(action);
            EXPECT_EQ(action->name().value_or(QString()), c.title);
            EXPECT_EQ(action->actionTypeAtIndex(0), QString::fromLatin1(c.actionType));
            EXPECT_EQ(action->actionFilesAtIndex(0), c.paths);
        }
    }

    // A drop of files on the table runs 0.1 second later, after the drag.
    QMimeData data;
    // acceptDrop returns true and records row 3 at once, but it inserts nothing yet. The single
    // document then becomes a shortcut at row 3 once the deferred run happens, which waitUntil
    // polls for.
    data.setUrls({QUrl::fromLocalFile(doc2)});
    const qsizetype before = mController->menuItems().size();
    EXPECT_TRUE(drop()->acceptDrop(&data, 3));
    EXPECT_EQ(drop()->dropRow(), 3);
    EXPECT_EQ(mController->menuItems().size(), before);
    EXPECT_TRUE(VEXSession::waitUntil([&] { return mController->menuItems().size() == before + 1; }, 2));
    EXPECT_EQ(mController->menuItems()[3]->className(), QStringLiteral("VEActionMenuItem"));
}
