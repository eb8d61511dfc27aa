/*
 * Tests the list menu item's preferences pane on the fake platform. Each test builds a
 * VEListMenuItem, takes its pane from preferencesView(), and drives the pane's widgets and its
 * table model through drag data, drops, removal and adding. It then checks the item's list, its
 * settings and whether its menu still exists. The fixture swaps the open-panel runner for a lambda
 * that records each request and returns mAnswer, and TearDown puts the runner back. The last test
 * clears the runner so the real QFileDialog runs, and PanelUser answers that dialog from a
 * zero-delay timer. Several checks call updateListMenu() first, so a later change can be seen to
 * drop the menu, leaving menu() null.
 */
#include "menus/VEListMenuItem.h"
#include "menus/VEListMenuPrefsPane.h"
#include "platform/fake/VEFakePlatform.h"
#include "widgets/VECustomTableView.h"
#include "widgets/VEFileWell.h"
#include "widgets/VEOpenPanel.h"
#include "strip/VELazyMenu.h"
#include "tests/menus/list_menu_support.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QTimer>
#include <QTreeView>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The item's pane, filled from the item.
VEListMenuPrefsPane* paneOf(VEListMenuItem& item)
{
    // qobject_cast gives null when the view is not a VEListMenuPrefsPane, which is why callers
    // assert the result is non-null before using it.
    return qobject_cast<VEListMenuPrefsPane*>(item.preferencesView());
}

// Reads the display text of column 0 for every row. A separator therefore shows up as its dashed
// title, not as the marker string stored in the item's list.
QStringList rowTitles(VEListMenuPrefsPane* pane)
{
    QStringList titles;
    QAbstractItemModel* model = pane->prefsFilesTable()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        titles << model->index(row, 0).data().toString();
    return titles;
}

class ListPrefsTest : public ::testing::Test {
protected:
    // The fake platform goes in before any item is built. The runner returns mAnswer, which stays
    // empty, meaning nothing chosen, unless a test fills it before calling prefsAddFiles().
    void SetUp() override
    {
        installFakePlatform();
        ASSERT_TRUE(mDir.isValid());
        // The lambda captures this, so it must not outlive the fixture; TearDown clears it for
        // that reason.
        VEOpenPanel::setRunner([this](const VEOpenPanelRequest& request) {
            mRequests.push_back(request);
            return mAnswer;
        });
    }
    // Clearing the runner lets later tests, and the last test in this file, get the real open
    // panel.
    void TearDown() override { VEOpenPanel::setRunner(nullptr); }
    // Joins with '/', so a name may itself hold a subfolder, as "F/inside.txt" does.
    QString path(const QString& name) const { return mDir.path() + QLatin1Char('/') + name; }

    QTemporaryDir mDir;
    // Returned by the fake panel for each request; an empty list stands for a cancelled panel.
    QStringList mAnswer;
    // One entry per panel run, so tests can check both the count and the title and options asked
    // for.
    std::vector<VEOpenPanelRequest> mRequests;
};

TEST_F(ListPrefsTest, PaneShowsTheSettings)
{
    VEListMenuItem item(nullptr);
    // An empty title leaves the field empty, so its "None" placeholder is what shows.
    item.setTitle(QString());
    item.setItemList({path(QStringLiteral("A.txt")), QStringLiteral("<SeparatorItem>")});
    item.setUsesLargeIcons(true);
    item.setRunsScripts(true);
    VEListMenuPrefsPane* pane = paneOf(item);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(item.preferencesView(), pane);
    EXPECT_TRUE(pane->prefsTitleField()->text().isEmpty());
    EXPECT_EQ(pane->prefsTitleField()->placeholderText(), QStringLiteral("None"));
    EXPECT_FALSE(pane->prefsIconRemoveButton()->isEnabled());
    EXPECT_FALSE(pane->prefsNoIconString()->isHidden());
    // Id 1 is the large-icon button; button(0) further down switches to small icons.
    EXPECT_EQ(pane->prefsIconSizeRadio()->checkedId(), 1);
    EXPECT_TRUE(pane->prefsRunScriptsCheckBox()->isChecked());
    EXPECT_FALSE(pane->prefsFolderContentsCheckBox()->isChecked());
    // Nothing here sets the extensions option, so this is the value a new item starts with.
    EXPECT_TRUE(pane->prefsShowExtensionsCheckBox()->isChecked());
    EXPECT_FALSE(pane->prefsRemoveFilesButton()->isEnabled());
    EXPECT_EQ(rowTitles(pane), (QStringList{QStringLiteral("A.txt"), QStringLiteral("---------------------------")}));
    QAbstractItemModel* model = pane->prefsFilesTable()->model();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Files"));
    // Cells are read-only; titles come from the stored paths and cannot be typed over.
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->index(1, 0).data(Qt::DecorationRole).isNull()) << "a separator has no icon";

    // Selecting a row enables the remove button.
    pane->prefsFilesTable()->selectRow(0);
    EXPECT_TRUE(pane->prefsRemoveFilesButton()->isEnabled());

    // The title field and the check boxes change the item; options drop the menu.
    pane->prefsTitleField()->setText(QStringLiteral("Work"));
    // setText() alone does not emit editingFinished, and the title is only committed on that
    // signal, so the test emits it itself.
    emit pane->prefsTitleField()->editingFinished();
    EXPECT_EQ(item.title().value_or(QString()), QStringLiteral("Work"));
    // Builds a menu so the next step can show that switching folder contents on throws it away.
    item.updateListMenu();
    pane->prefsFolderContentsCheckBox()->click();
    EXPECT_TRUE(item.showsFolderContents());
    EXPECT_EQ(item.menu(), nullptr);
    item.updateListMenu();
    // Unlike the folder-contents and icon-size options, unchecking run-scripts leaves the built
    // menu in place.
    pane->prefsRunScriptsCheckBox()->click();
    EXPECT_FALSE(item.runsScripts());
    EXPECT_NE(item.menu(), nullptr);
    pane->prefsIconSizeRadio()->button(0)->click();
    EXPECT_FALSE(item.usesLargeIcons());
    EXPECT_EQ(item.menu(), nullptr);
}

TEST_F(ListPrefsTest, IconWellTakesImagesAndIcons)
{
    VEListMenuItem item(nullptr);
    VEListMenuPrefsPane* pane = paneOf(item);
    // 40x30 is larger than the 16-point icon, so it must be scaled down.
    QImage large(40, 30, QImage::Format_ARGB32);
    large.fill(Qt::red);
    ASSERT_TRUE(large.save(path(QStringLiteral("big.png"))));
    QImage small(12, 12, QImage::Format_ARGB32);
    small.fill(Qt::blue);
    ASSERT_TRUE(small.save(path(QStringLiteral("small.png"))));

    pane->_setImageFromFile(path(QStringLiteral("big.png")));
    // The larger image is reduced to 16x16 device-independent points.
    EXPECT_EQ(item.image().deviceIndependentSize(), QSizeF(16, 16));
    EXPECT_TRUE(pane->prefsIconRemoveButton()->isEnabled());
    EXPECT_TRUE(pane->prefsNoIconString()->isHidden());
    pane->_setImageFromFile(path(QStringLiteral("small.png")));
    // A 12x12 image is kept at its own size, not enlarged to 16.
    EXPECT_EQ(item.image().size(), QSize(12, 12));
    // Removing the icon clears the item's image and returns the well to its empty state: button
    // disabled, no-icon text shown.
    pane->prefsIconRemoveButton()->click();
    EXPECT_FALSE(item.hasImage());
    EXPECT_FALSE(pane->prefsIconRemoveButton()->isEnabled());
    EXPECT_FALSE(pane->prefsNoIconString()->isHidden());
}

TEST_F(ListPrefsTest, EntryListEditing)
{
    const QStringList abcd = {path(QStringLiteral("A")), path(QStringLiteral("B")), path(QStringLiteral("C")),
                              path(QStringLiteral("D"))};
    VEListMenuItem item(nullptr);
    item.setItemList(abcd);
    VEListMenuPrefsPane* pane = paneOf(item);

    // Moving rows 0 and 2 to the drop row 4 gives B, D, A, C, the moved rows selected.
    EXPECT_EQ(pane->_moveRowsToRow({2, 0}, 4), (QList<int>{2, 3}));
    // The rows are passed out of order, yet A still lands before C. Removing A and C leaves B, D,
    // and row 4 is past the end, so they are appended in list order; their new rows 2 and 3 are
    // returned.
    EXPECT_EQ(item.itemList(), (QStringList{abcd[1], abcd[3], abcd[0], abcd[2]}));
    // Moving row 3 to the top.
    EXPECT_EQ(pane->_moveRowsToRow({3}, 0), QList<int>{0});
    // From B, D, A, C, row 3 is C; it moves to index 0, giving C, B, D, A and the returned
    // selection {0}.
    EXPECT_EQ(item.itemList(), (QStringList{abcd[2], abcd[1], abcd[3], abcd[0]}));

    // The same through the table's drag data, selection included.
    QAbstractItemModel* model = pane->prefsFilesTable()->model();
    // The drag carries rows 0 and 1 (C, B) from C, B, D, A. The drop at row 3 falls before A; with
    // the two moved rows taken out, that is index 1 in D, A, giving D, C, B, A with rows 1 and 2
    // selected.
    QMimeData* rows = model->mimeData({model->index(0, 0), model->index(1, 0)});
    ASSERT_TRUE(model->canDropMimeData(rows, Qt::MoveAction, 3, 0, {}));
    ASSERT_TRUE(model->dropMimeData(rows, Qt::MoveAction, 3, 0, {}));
    // The caller owns the QMimeData that mimeData() returns, so it is deleted here once the drop
    // is done.
    delete rows;
    EXPECT_EQ(item.itemList(), (QStringList{abcd[3], abcd[2], abcd[1], abcd[0]}));
    EXPECT_EQ(pane->prefsFilesTable()->selectedRowNumbers(), (QList<int>{1, 2}));

    // Files dropped on a row go above it, without resolving links.
    auto files = std::make_unique<QMimeData>();
    files->setUrls({QUrl::fromLocalFile(path(QStringLiteral("E"))), QUrl::fromLocalFile(path(QStringLiteral("F")))});
    // Row and column -1 with parent index(1, 0) means a drop onto row 1 (C). E and F go in before
    // it: D, E, F, C, B, A.
    ASSERT_TRUE(model->dropMimeData(files.get(), Qt::CopyAction, -1, -1, model->index(1, 0)));
    EXPECT_EQ(item.itemList().mid(1, 3), (QStringList{path(QStringLiteral("E")), path(QStringLiteral("F")), abcd[2]}));

    // Removing rows selects the row where the first removed one stood.
    item.updateListMenu();
    // Removing E and F restores D, C, B, A; row 1, where E stood, now holds C and becomes the
    // selection.
    pane->prefsRemoveRows({1, 2});
    EXPECT_EQ(item.itemList(), (QStringList{abcd[3], abcd[2], abcd[1], abcd[0]}));
    EXPECT_EQ(pane->prefsFilesTable()->selectedRowNumbers(), QList<int>{1});
    EXPECT_EQ(item.menu(), nullptr);

    // Separators and files from the open panel are appended.
    pane->prefsAddSeparator();
    EXPECT_EQ(item.itemList().constLast(), QStringLiteral("<SeparatorItem>"));
    // Set before the call: the fake runner hands these paths back as if chosen in the panel.
    mAnswer = {path(QStringLiteral("G")), path(QStringLiteral("H"))};
    pane->prefsAddFiles();
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].title, QStringLiteral("Add Files"));
    EXPECT_TRUE(mRequests[0].canChooseDirectories);
    EXPECT_TRUE(mRequests[0].allowsMultipleSelection);
    // The list is now D, C, B, A, the separator, G, H, so everything from index 5 is what the
    // panel returned.
    EXPECT_EQ(item.itemList().mid(5), mAnswer);
    // The table follows the item's list: seven rows.
    EXPECT_EQ(rowTitles(pane).size(), 7);

    // The delete key removes the selection.
    pane->prefsFilesTable()->selectRow(0);
    // Calls the data source the way the delete key does; one of the seven entries goes.
    pane->prefsFilesTable()->dataSource()->tableViewDeleteRows(pane->prefsFilesTable(), {0});
    EXPECT_EQ(item.itemList().size(), 6);
}

TEST_F(ListPrefsTest, DropsOnAnEmptyListAreRefused)
{
    VEListMenuItem item(nullptr);
    VEListMenuPrefsPane* pane = paneOf(item);
    QAbstractItemModel* model = pane->prefsFilesTable()->model();
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(path(QStringLiteral("E")))});
    // With no entries at all, even file URLs are refused.
    EXPECT_FALSE(model->canDropMimeData(&files, Qt::CopyAction, 0, 0, {}));
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    // Once the list has one entry, plain text is still refused, while file URLs are accepted.
    item.setItemList({path(QStringLiteral("A"))});
    EXPECT_FALSE(model->canDropMimeData(&text, Qt::CopyAction, 0, 0, {}));
    EXPECT_TRUE(model->canDropMimeData(&files, Qt::CopyAction, 0, 0, {}));
}

} // namespace

namespace {

// Answers the open panel the pane runs, as a user would: the names typed into
// its name field, then its accept button. What it found is kept for the test.
struct PanelUser {
    // Full paths; each is quoted when typed, so names with spaces stay whole.
    QStringList names;
    // True when the dialog closed after the accept click.
    bool accepted = false;
    // Kept only for the failure message of the width check.
    QSize size;
    int columnsWidth = 0;
    int viewWidth = 0;
    // Width of header section 3, taken as the date column; it stays 0 when the view has fewer than
    // four columns.
    int dateColumnWidth = 0;
    // Pixel width of one timestamp in the system locale's short format, the text a date cell must
    // fit.
    int dateWidth = 0;

    // prefsAddFiles() blocks in the dialog, so this must be called before it. The zero-delay timer
    // fires inside the dialog's event loop. If no modal file dialog is up yet, the function
    // schedules itself again and keeps doing so until one is.
    void answerSoon()
    {
        QTimer::singleShot(0, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return answerSoon();
            // Shown first so the size and column measurements below are taken from the visible
            // dialog.
            dialog->show();
            size = dialog->size();
            // Looks the view up by object name; if it is not found, every measured width stays 0
            // and the width checks fail.
            if (auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
                columnsWidth = view->header()->length();
                viewWidth = view->viewport()->width();
                dateColumnWidth = view->header()->count() > 3 ? view->header()->sectionSize(3) : 0;
                const QDateTime late(QDate(2000, 12, 28), QTime(23, 59, 59));
                dateWidth = view->fontMetrics().horizontalAdvance(QLocale::system().toString(late, QLocale::ShortFormat));
            }
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            if (field && buttons) {
                // Quoted and space-joined, the name field takes several files in one entry.
                QStringList quoted;
                for (const QString& name : std::as_const(names))
                    quoted << QLatin1Char('"') + name + QLatin1Char('"');
                field->setText(quoted.join(QLatin1Char(' ')));
                for (QAbstractButton* button : buttons->buttons())
                    if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                        button->click();
            }
            // After the accept click an accepted dialog is no longer visible, so visibility is the
            // test of acceptance.
            accepted = !dialog->isVisible();
            // A panel that would not take the answer must not keep the test.
            if (!accepted)
                dialog->reject();
        });
    }
};

} // namespace

// The real panel: a folder and a file chosen together are both added, and the
// folder opens as a submenu.
TEST_F(ListPrefsTest, AddFilesTakesFoldersAndFilesFromTheOpenPanel)
{
    // With no runner set, prefsAddFiles() opens the real file dialog.
    VEOpenPanel::setRunner(nullptr);
    ASSERT_TRUE(QDir(mDir.path()).mkdir(QStringLiteral("F")));
    listmenutest::touch(path(QStringLiteral("F/inside.txt")));
    listmenutest::touch(path(QStringLiteral("A.txt")));
    VEListMenuItem item(nullptr);
    // Starts empty, so every path in the list afterwards was added by the panel.
    item.setItemList({});
    VEListMenuPrefsPane* pane = paneOf(item);
    ASSERT_NE(pane, nullptr);

    // A label for failure messages, the names typed into the dialog, and the full paths expected
    // in the list.
    struct Case {
        const char* what;
        QStringList names;
        QStringList added;
    };
    const Case cases[] = {
        {"a folder alone", {QStringLiteral("F")}, {path(QStringLiteral("F"))}},
        {"a folder and a file", {QStringLiteral("F"), QStringLiteral("A.txt")},
         {path(QStringLiteral("F")), path(QStringLiteral("A.txt"))}},
    };
    for (const Case& c : cases) {
        // Reset on every pass, so only this case's additions are compared.
        item.setItemList({});
        // A fresh user per case; it lives on the stack through the blocking prefsAddFiles() call
        // its timer answers.
        PanelUser user;
        for (const QString& name : c.names)
            user.names << path(name);
        user.answerSoon();
        pane->prefsAddFiles();
        EXPECT_TRUE(user.accepted) << c.what;
        QStringList added = item.itemList();
        QStringList expected = c.added;
        // Both lists are sorted, so the order in which the panel returns several choices does not
        // matter.
        added.sort();
        expected.sort();
        EXPECT_EQ(added.join(QLatin1Char(' ')), expected.join(QLatin1Char(' '))) << c.what;
        // Wide enough for its columns: no sideways scrolling to read a date.
        EXPECT_GE(user.viewWidth, user.columnsWidth) << c.what << ": " << user.size.width() << " wide";
        EXPECT_GT(user.dateColumnWidth, user.dateWidth) << c.what;
    }

    // The item now holds F and A.txt from the last case; this builds its menu.
    item.updateListMenu();
    QMenu* menu = item.menu();
    ASSERT_NE(menu, nullptr);
    QAction* folder = nullptr;
    // Keeps the last action titled "F", the folder's entry.
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("F"))
            folder = action;
    ASSERT_NE(folder, nullptr);
    // The folder's entry carries a VELazyMenu; a null here means the folder was not turned into a
    // submenu.
    auto* submenu = qobject_cast<VELazyMenu*>(folder->menu());
    ASSERT_NE(submenu, nullptr);
    // Fills the lazy submenu directly rather than opening it on screen, and the listing should
    // hold only inside.txt.
    submenu->menuWillOpen();
    EXPECT_EQ(listmenutest::entries(submenu), QStringList{QStringLiteral("inside.txt")});
}
