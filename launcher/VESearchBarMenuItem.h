#pragma once

#include "launcher/VESearchBarViews.h"
#include "launcher/VESearchIndex.h"
#include "services/VEHotKeyManager.h"
#include "strip/VECustomWindow.h"
#include "strip/VEMenuItem.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <vector>

class VESearchBarPrefsPane;

// The quick launcher of the strip: a small search field over an index of
// applications and documents (VESearchIndex) and two lists of recently opened
// ones. A click or the hot key (F8 unless changed) puts a real search field
// over the picture in the strip; each change of the text filters the index and
// lists at most 11 applications and 21 matches in all in a window below the
// item; Return opens the selected match (Alt+Return reveals it in the file
// manager), Escape closes everything.
//
// Smart results (on unless turned off) rank the matches (VESearchIndex::
// rankedFilter, with usage from the recent lists and the launch counts kept in
// their own preferences domain), show a calculator row first when the text is
// arithmetic (Return copies the result) and the desktop actions of the top
// application beneath it. Off, matching is the plain walk of filter().
class VESearchBarMenuItem : public VEMenuItem, public VEHotKeyObserver {
    Q_OBJECT
public:
    explicit VESearchBarMenuItem(const VEPlistDictionary* dictionary);
    ~VESearchBarMenuItem() override;

    static void registerClass();
    QString className() const override;
    VEPlistDictionary saveDictionary() const override;
    void setEnabled(bool enabled) override;
    void mouseDown(QMouseEvent* event) override;
    void drawRect(const VERect& rect) override;
    void hotKeyDown(int32_t keyCode) override;

    // ---- Index and recent lists ----
    void _syncRecentItems();
    void _addRecentApp(const QString& path);
    void _addRecentFile(const QString& path);
    // Merges two platform lists (most recent first) into the recent lists.
    void _mergeRecentItems(const QStringList& apps, const QStringList& docs);
    VESearchIndex& searchIndex() { return *mIndex; }
    QStringList recentApplicationPaths() const;
    QStringList recentFilePaths() const;
    bool usesRecentItems() const { return mUseRecentItems; }
    int hotKey() const { return mHotKey; }
    QTimer* recentItemsTimer() const { return mRecentTimer.data(); }

    // ---- Field and results ----
    void createSearchFieldWindow();
    void showSearchFieldWindow();
    void hideSearchFieldWindow();
    void controlTextDidChange();
    void doSearch();
    void filterPathsWithString(const QString& text);
    void doAction();
    void handleSpecialKeyDown(QKeyEvent* event);
    void setMouseDownCallback();
    int numberOfRowsInSearchTableView() const { return static_cast<int>(mRows.size()); }
    QVariant searchTableViewObjectValue(const QString& column, int row) const;

    // A row of the result list.
    struct Row {
        enum Kind { Path, Calculation, Action };
        Kind kind = Path;
        QString path;             // the match, or the application of an action
        bool application = false;
        QString text;             // the calculator's result, or the action's name
        QString action;           // the action's id
    };
    const std::vector<Row>& rows() const { return mRows; }
    // The row, or null past the end.
    const Row* rowAt(int row) const;
    // The paths of the matches (rows of kind Path), in order.
    const QStringList& filteredPaths() const { return mFilteredPaths; }
    int applicationMatchCount() const { return mApplicationMatches; }
    VECustomWindow* fieldWindow() const { return mFieldWindow.data(); }
    VECustomWindow* resultsWindow() const { return mResultsWindow.data(); }
    VESearchBarTextView* searchField() const { return mSearchField.data(); }
    VESearchBarTableView* resultsTable() const { return mResultsTable.data(); }
    QPixmap fieldImage() const { return mFieldImage; }
    bool isResultsWindowVisible() const;

    // Where the result window goes: its frame for `height` points of rows below
    // the anchor (the item's point (-1, 1) on screen), under the field: its
    // left edge on the field's (4 points right of the anchor), or, when that
    // leaves the screen, its right edge on the field's; always kept 5 points
    // inside the screen's right edge; 29 points above the bottom of the item's
    // window when there is no room below.
    static VERect resultsWindowFrame(VEPoint anchor, VESize size, const VERect& screen, float itemWindowY);

    // ---- Settings pane (VESearchBarPrefsPane) ----
    // The pane, built on the first request and kept.
    QWidget* preferencesView() override;
    QString preferencesName() override;
    // Read as an editable text whose value is the text typed into the field.
    QAccessible::Role accessibleItemRole() const override { return QAccessible::EditableText; }
    QString accessibleItemValue() const override;
    QPixmap preferencesIcon() override;
    void setUsesRecentItems(bool uses) { mUseRecentItems = uses; }
    bool usesSmartResults() const { return mSmartResults; }
    void setUsesSmartResults(bool uses) { mSmartResults = uses; }
    // Times each path was opened from the results (smart results' usage).
    qint64 launchCount(const QString& path) const { return mLaunchCounts.value(path, 0); }
    // Listens to the key code from now on (-1: none).
    void setHotKey(int keyCode);

    static constexpr int kMaxRecentItems = 40;
    static constexpr int kMaxLaunchCounts = 200;
    static inline const QString kLaunchCountsDomain = QStringLiteral("com.Corvane.Velmora.LaunchCounts");
    static constexpr int kMaxApplicationMatches = 11;
    static constexpr int kMaxMatches = 21;
    static constexpr int kDefaultHotKey = 100; // F8
    static constexpr float kRowHeight = 16;
    static constexpr float kMaxResultsHeight = 192;
    static constexpr float kResultsWidth = 280;
    // The model's role of a result name's matched letters: (start, length)
    // pairs, QList<QPair<int, int>>.
    static constexpr int kMatchedRangesRole = Qt::UserRole + 1;
    // The letters of the name that the typed words match, as sorted (start,
    // length) ranges: each word where it appears in the name whole (ignoring
    // case), else its letters in order; nothing for a word that matches
    // neither way.
    static QList<QPair<int, int>> matchedRanges(const QString& name, const QString& typed);
    // Text is typed and nothing matches: the list shows one row saying so.
    bool showsNoResults() const { return mNoResults; }

private:
    void readDictionary(const VEPlistDictionary* dictionary);
    void addRecent(std::vector<VESearchIndex::Recent>& list, const QString& path);
    void countLaunch(const QString& path);
    QHash<QString, double> usageScores() const;

    QPointer<VESearchBarTextView> mSearchField;
    QPointer<VECustomWindow> mResultsWindow;
    QPointer<VESearchBarTableView> mResultsTable;
    QPointer<VECustomWindow> mFieldWindow;
    QPixmap mFieldImage;
    bool mUseRecentItems = true;
    int mHotKey = kDefaultHotKey;
    bool mMouseDownEventHandler = false;
    std::unique_ptr<VESearchIndex> mIndex;
    std::vector<VESearchIndex::Recent> mRecentApplicationPaths;
    std::vector<VESearchIndex::Recent> mRecentFilePaths;
    QStringList mFilteredPaths;
    std::vector<Row> mRows;
    bool mSmartResults = true;
    QHash<QString, qint64> mLaunchCounts;
    int mApplicationMatches = 0;
    bool mNoResults = false;
    QPointer<QTimer> mRecentTimer;
    class VESearchResultsModel* mResultsModel = nullptr;

    QPointer<VESearchBarPrefsPane> mPrefsPane;
};
