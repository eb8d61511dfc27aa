#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class VECustomTableView;
class VEFileWell;
class VEListMenuFilesModel;
class VEListMenuItem;

// The list menu's settings pane ("ListItemPrefs"): the title field, the icon
// well, the entry table (rows dragged to move them, files dropped between
// rows, the delete key) with its buttons, and the display options. Every change
// reaches the item at once, through its public interface. Created and owned by
// its item. Main thread only.
class VEListMenuPrefsPane : public QWidget {
    Q_OBJECT
public:
    explicit VEListMenuPrefsPane(VEListMenuItem* item);

    // Fills every control from the item.
    void _refreshPreferencesView();
    // The entry table shows the item's entries again.
    void _reloadFilesTable();

    // The pane's entry list actions (also for tests).
    void prefsAddFiles();
    void prefsRemoveFiles();
    void prefsRemoveRows(const QList<int>& rows);
    void prefsAddSeparator();
    // Moves the rows (any order) to the drop row, as a drag in the table does;
    // answers the rows the moved entries now occupy.
    QList<int> _moveRowsToRow(QList<int> rows, int dropRow);
    // Inserts dropped files at the row (0 when negative, appended past the end).
    void _insertPathsAtRow(const QStringList& paths, int row);
    // What the icon well does with a dropped file.
    void _setImageFromFile(const QString& path);
    void _clearImage();
    void _selectRows(const QList<int>& rows);

    // Controls of the pane (for tests).
    VECustomTableView* prefsFilesTable() const { return mPrefsFilesTable; }
    QLineEdit* prefsTitleField() const { return mPrefsTitleField; }
    QPushButton* prefsRemoveFilesButton() const { return mPrefsRemoveFilesButton; }
    QPushButton* prefsIconRemoveButton() const { return mPrefsIconRemoveButton; }
    QLabel* prefsNoIconString() const { return mPrefsNoIconString; }
    VEFileWell* prefsIconWell() const { return mPrefsIconWell; }
    QButtonGroup* prefsIconSizeRadio() const { return mPrefsIconSizeRadio; }
    QCheckBox* prefsFolderContentsCheckBox() const { return mPrefsFolderContentsCheckBox; }
    QCheckBox* prefsShowExtensionsCheckBox() const { return mPrefsShowExtensionsCheckBox; }
    QCheckBox* prefsRunScriptsCheckBox() const { return mPrefsRunScriptsCheckBox; }

    // The type of rows dragged inside the entry table: a property list of row numbers.
    static const QString kDraggedRowsType;

private:
    void _buildTitleAndIcon(QVBoxLayout* layout);
    void _buildFilesTable(QVBoxLayout* layout);
    void _buildOptions(QVBoxLayout* layout);
    void _updateNoIconLabel();

    VEListMenuItem* mItem; // owns the pane
    VECustomTableView* mPrefsFilesTable = nullptr;
    VEListMenuFilesModel* mPrefsFilesModel = nullptr;
    QPushButton* mPrefsRemoveFilesButton = nullptr;
    QCheckBox* mPrefsShowExtensionsCheckBox = nullptr;
    QLineEdit* mPrefsTitleField = nullptr;
    VEFileWell* mPrefsIconWell = nullptr;
    QPushButton* mPrefsIconRemoveButton = nullptr;
    QLabel* mPrefsNoIconString = nullptr;
    QButtonGroup* mPrefsIconSizeRadio = nullptr;
    QCheckBox* mPrefsFolderContentsCheckBox = nullptr;
    QCheckBox* mPrefsRunScriptsCheckBox = nullptr;
};
