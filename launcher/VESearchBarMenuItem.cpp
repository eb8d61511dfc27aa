/*
 * Implements the strip's quick-launcher item: a picture of a search field drawn in the strip that,
 * when clicked or when its hot key is pressed, opens a typing window. The typed text is matched
 * against a background file index, and the matches appear in a result-list window placed next to
 * the item. Each text change runs doSearch, which rebuilds mRows through filterPathsWithString,
 * resets the model, and then places and shows the results window or hides it, posting tracking
 * notifications as it appears or goes. doAction then opens, launches, reveals or copies the
 * selected row, counts the launch and updates the recent lists. The recent lists are also merged
 * from the desktop's bookmark file when the item starts, when it is enabled and every half hour.
 * Settings and recent lists round-trip through the item's dictionary, and launch counts go to
 * their own user-defaults domain.
 */
#include "launcher/VESearchBarMenuItem.h"

#include "launcher/VERecentItems.h"
#include "launcher/VESearchBarPrefsPane.h"
#include "launcher/VESmartMatch.h"
#include "platform/VECoordinates.h"
#include "platform/VEInputService.h"
#include "platform/VEMenuEvents.h"
#include "platform/VEProcessService.h"
#include "platform/VESoundPlayer.h"
#include "platform/VEWindowSystem.h"
#include "services/VEBundle.h"
#include "services/VEDictionaryValues.h"
#include "services/VEFileManagerAdditions.h"
#include "services/VEIconManager.h"
#include "services/VENotificationCenter.h"
#include "services/VEDesktop.h"
#include "services/VEUserDefaults.h"
#include "strip/VEMenuItemRegistry.h"
#include "strip/VEScreenAdditions.h"
#include "strip/VEStripNotifications.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

// ---- Result list model ---------------------------------------------------------------

class VESearchResultsModel : public QAbstractTableModel {
public:
    // Holds no rows of its own: every call asks the item, so each change to the item's rows must
    // be followed by reload().
    explicit VESearchResultsModel(VESearchBarMenuItem* item) : mItem(item) {}
    int rowCount(const QModelIndex& parent) const override
    {
        if (parent.isValid())
            return 0;
        // When nothing matched, a single row carries the "No results" message.
        return mItem->showsNoResults() ? 1 : mItem->numberOfRowsInSearchTableView();
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // The row saying that nothing matched is nothing to choose.
        return mItem->showsNoResults() ? Qt::NoItemFlags : QAbstractTableModel::flags(index);
    }
    // Column 0 holds the icon and column 1 the name; returning zero under a valid parent keeps the
    // model a flat table.
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (mItem->showsNoResults()) {
            if (index.column() == 1 && role == Qt::DisplayRole)
                return VESearchBarMenuItem::tr("No results");
            if (index.column() == 1 && role == Qt::ForegroundRole)
                return QColor(0x6e, 0x6e, 0x6e);
            return {};
        }
        // Highlight ranges exist only for path rows. They are computed on each request from the
        // displayed name (the File column) against the raw typed text.
        if (index.column() == 1 && role == VESearchBarMenuItem::kMatchedRangesRole) {
            const VESearchBarMenuItem::Row* row = mItem->rowAt(index.row());
            if (!row || row->kind != VESearchBarMenuItem::Row::Path || !mItem->searchField())
                return {};
            return QVariant::fromValue(VESearchBarMenuItem::matchedRanges(
                mItem->searchTableViewObjectValue(QStringLiteral("File"), index.row()).toString(),
                mItem->searchField()->text()));
        }
        const QString column = index.column() == 0 ? QStringLiteral("Icon") : QStringLiteral("File");
        // Column 0 answers only the decoration role; column 1 gives the same string for display
        // and tooltip.
        if (index.column() == 0 && role == Qt::DecorationRole)
            return mItem->searchTableViewObjectValue(column, index.row());
        if (index.column() == 1 && (role == Qt::DisplayRole || role == Qt::ToolTipRole))
            return mItem->searchTableViewObjectValue(column, index.row());
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return section == 0 ? QCoreApplication::translate("VESearchBarMenuItem", "Icon") : QCoreApplication::translate("VESearchBarMenuItem", "File");
        return {};
    }
    void reload()
    {
        // An empty reset is enough because data is always read live from the item. The reset also
        // clears the view's selection, which doSearch then sets again.
        beginResetModel();
        endResetModel();
    }

private:
    VESearchBarMenuItem* mItem;
};

namespace {

// Sizes in the strip's units: the item is 66 wide, and the field is 60 by 15 with a margin of 2 on
// each side, so the field window is 64 by 19.
constexpr float kItemWidth = 66;
constexpr float kFieldWidth = 60;
constexpr float kFieldHeight = 15;
constexpr float kFieldMargin = 2;


// Keeps only the non-empty strings of the array; a missing key or a value that is not an array
// gives an empty list.
QStringList stringArray(const VEPlistDictionary& dictionary, const QString& key)
{
    QStringList result;
    const auto it = dictionary.find(key);
    if (it == dictionary.end() || !it->second.isArray())
        return result;
    for (const VEPlistValue& value : *it->second.arrayValue())
        if (value.isString() && !value.toString().isEmpty())
            result.append(value.toString());
    return result;
}

void beep()
{
    if (VESoundPlayer::isInstalled())
        VESoundPlayer::shared().beep();
    else
        QApplication::beep();
}

// The option key is read from the input service's modifiers when that service is installed,
// otherwise from Qt's Alt state. doAction uses it to choose revealing over opening.
bool optionKeyDown()
{
    if (VEInputService::isInstalled())
        return (VEInputService::shared().currentKeyModifiers() & VEOptionKeyBit) != 0;
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

} // namespace

// ---- Creation --------------------------------------------------------------------

VESearchBarMenuItem::VESearchBarMenuItem(const VEPlistDictionary* dictionary)
    : VEMenuItem(dictionary), mIndex(std::make_unique<VESearchIndex>())
{
    // readDictionary sets the index's search folders before startScan is called, so the first scan
    // uses the configured folders.
    mIndex->setEnabled(mEnabled);
    mIndex->setLive(true);
    readDictionary(dictionary);
    setFrame(VERect(0, 0, kItemWidth, kItemHeight));
    setMouseDownCallback();
    mIndex->startScan();
    _syncRecentItems();
    // Recent items are read again from the desktop's file every 1800 seconds. The timer is a child
    // of the item, so it is deleted with the item.
    mRecentTimer = new QTimer(this);
    mRecentTimer->setInterval(1800 * 1000);
    connect(mRecentTimer, &QTimer::timeout, this, [this] { _syncRecentItems(); });
    mRecentTimer->start();
    // A hot key of -1 means that no key is observed.
    if (mHotKey != -1)
        VEHotKeyManager::sharedHotKeyManager().addObserverForKeyCode(this, mHotKey);
    VENotificationCenter& center = VENotificationCenter::defaultCenter();
    // Switching the front application, collapsing the menu view or starting a drag of the bar
    // hides the field and its results.
    for (const QString& name :
         {kVelmoraFrontApplicationDidChangeNotification, kVEMenuViewWillCollapseNotification, kVEDragBarDidBeginDragNotification})
        center.addObserver(this, name, nullptr, [this](const VENotification&) { hideSearchFieldWindow(); });
}

VESearchBarMenuItem::~VESearchBarMenuItem()
{
    // A results list that is still showing gets the end-of-tracking notification that pairs the
    // begin notification posted when it appeared.
    if (isResultsWindowVisible())
        VENotificationCenter::defaultCenter().postNotificationName(kVEMenuItemDidEndTrackingNotification, this);
    VENotificationCenter::defaultCenter().removeObserver(this);
    VEMenuEvents::removeMenuOpeningHandler(this);
    VEHotKeyManager::sharedHotKeyManager().removeObserver(this);
    // The two windows and the settings pane are deleted here explicitly.
    delete mFieldWindow.data();
    delete mResultsWindow.data();
    delete mPrefsPane.data();
    // The scan thread stops after the folder it is listing; the index goes with it.
    mIndex.reset();
}

void VESearchBarMenuItem::registerClass()
{
    VEMenuItemRegistry::shared().registerItemClass<VESearchBarMenuItem>(QStringLiteral("VESearchBarMenuItem"));
}

QString VESearchBarMenuItem::className() const
{
    return QStringLiteral("VESearchBarMenuItem");
}

void VESearchBarMenuItem::readDictionary(const VEPlistDictionary* dictionary)
{
    // Both options default to true, also when the dictionary lacks their keys. Stored launch
    // counts with an empty path, a non-number or a count of zero or less are skipped.
    mUseRecentItems = true;
    mSmartResults = true;
    if (dictionary) {
        mUseRecentItems = VEDictionaryBoolForKey(*dictionary, QStringLiteral("UseRecentItems"), true);
        mSmartResults = VEDictionaryBoolForKey(*dictionary, QStringLiteral("SmartResults"), true);
    }
    // Launch counts: path to a positive number, in their own domain.
    if (const auto counts = VEUserDefaults::standardUserDefaults().persistentDomainForName(kLaunchCountsDomain))
        for (const auto& [path, count] : *counts)
            if (!path.isEmpty() && count.isNumber() && count.toInteger() > 0)
                mLaunchCounts.insert(path, count.toInteger());
    // Saved folder lists are used only when both keys hold arrays. Otherwise both lists fall back
    // to the defaults and the stored recent lists are ignored.
    const auto apps = dictionary ? dictionary->find(QStringLiteral("ApplicationSearchPaths")) : VEPlistDictionary::const_iterator();
    const auto files = dictionary ? dictionary->find(QStringLiteral("FileSearchPaths")) : VEPlistDictionary::const_iterator();
    if (dictionary && apps != dictionary->end() && files != dictionary->end() && apps->second.isArray() &&
        files->second.isArray()) {
        mIndex->setApplicationSearchPaths(VESearchFolderLists::fromPlist(*apps->second.arrayValue()));
        mIndex->setFileSearchPaths(VESearchFolderLists::fromPlist(*files->second.arrayValue()));
        // Oldest first, so that the stored order comes back.
        const QStringList recentApps = stringArray(*dictionary, QStringLiteral("RecentApplicationPaths"));
        const QStringList recentFiles = stringArray(*dictionary, QStringLiteral("RecentFilePaths"));
        // addRecent puts each path at the front, so walking from the last kept entry back to the
        // first restores the stored order: ["a", "b"] adds "b" and then "a", which gives [a, b].
        // Entries past kMaxRecentItems are dropped.
        for (qsizetype i = std::min<qsizetype>(recentApps.size(), kMaxRecentItems) - 1; i >= 0; --i)
            _addRecentApp(recentApps[i]);
        for (qsizetype i = std::min<qsizetype>(recentFiles.size(), kMaxRecentItems) - 1; i >= 0; --i)
            _addRecentFile(recentFiles[i]);
    } else {
        mIndex->setApplicationSearchPaths(VESearchFolderLists::defaultApplicationFolders());
        mIndex->setFileSearchPaths(VESearchFolderLists::defaultDocumentFolders());
    }
    mHotKey = kDefaultHotKey;
    if (dictionary) {
        const auto it = dictionary->find(QStringLiteral("HotKeyCode"));
        if (it != dictionary->end() && it->second.isNumber()) {
            const qint64 code = it->second.toInteger();
            // Zero selects the default key, -1 stays as no key, and any value below -1 or above
            // 0xFFFF turns into -1: 70000 gives -1, 42 gives 42. A missing key keeps
            // kDefaultHotKey.
            mHotKey = code == 0 ? kDefaultHotKey : (code < -1 || code > 0xFFFF ? -1 : static_cast<int>(code));
        }
    }
}

VEPlistDictionary VESearchBarMenuItem::saveDictionary() const
{
    // Recent lists are written newest first, the order that the backwards walk in readDictionary
    // rebuilds.
    VEPlistDictionary dictionary = VEMenuItem::saveDictionary();
    dictionary[QStringLiteral("ApplicationSearchPaths")] =
        VEPlistValue(VESearchFolderLists::toPlist(mIndex->applicationSearchPaths()));
    dictionary[QStringLiteral("FileSearchPaths")] = VEPlistValue(VESearchFolderLists::toPlist(mIndex->fileSearchPaths()));
    VEPlistValue::Array apps;
    for (const auto& recent : mRecentApplicationPaths)
        apps.push_back(VEPlistValue(recent.path));
    VEPlistValue::Array files;
    for (const auto& recent : mRecentFilePaths)
        files.push_back(VEPlistValue(recent.path));
    dictionary[QStringLiteral("RecentApplicationPaths")] = VEPlistValue(apps);
    dictionary[QStringLiteral("RecentFilePaths")] = VEPlistValue(files);
    dictionary[QStringLiteral("UseRecentItems")] = VEPlistValue(mUseRecentItems);
    dictionary[QStringLiteral("SmartResults")] = VEPlistValue(mSmartResults);
    dictionary[QStringLiteral("HotKeyCode")] = VEPlistValue(static_cast<qint64>(mHotKey));
    return dictionary;
}

void VESearchBarMenuItem::setEnabled(bool enabled)
{
    // The old state is read before VEMenuItem::setEnabled, so only a change from disabled to
    // enabled restarts the scan and rereads recent items; every disable hides the windows.
    const bool wasEnabled = mEnabled;
    VEMenuItem::setEnabled(enabled);
    mIndex->setEnabled(enabled);
    if (enabled && !wasEnabled) {
        mIndex->startScan();
        _syncRecentItems();
    }
    if (!enabled)
        hideSearchFieldWindow();
}

void VESearchBarMenuItem::setHotKey(int keyCode)
{
    mHotKey = keyCode;
    VEHotKeyManager& manager = VEHotKeyManager::sharedHotKeyManager();
    // Drops all of this item's key registrations before adding the new one, so at most one key is
    // observed; -1 leaves none.
    manager.removeObserver(this);
    if (mHotKey != -1)
        manager.addObserverForKeyCode(this, mHotKey);
}

// ---- Settings pane ----------------------------------------------------------------

QString VESearchBarMenuItem::accessibleItemValue() const
{
    return mSearchField ? mSearchField->text() : QString();
}

QString VESearchBarMenuItem::preferencesName()
{
    return tr("Quick Launcher");
}

QPixmap VESearchBarMenuItem::preferencesIcon()
{
    return VEBundle::imageNamed(QStringLiteral("Dartwing"));
}

QWidget* VESearchBarMenuItem::preferencesView()
{
    // The pane is built on the first request and reused after that.
    if (!mPrefsPane)
        mPrefsPane = new VESearchBarPrefsPane(this);
    return mPrefsPane.data();
}

// ---- Recent lists ----------------------------------------------------------------

void VESearchBarMenuItem::addRecent(std::vector<VESearchIndex::Recent>& list, const QString& path)
{
    // An empty path is ignored. Erasing earlier occurrences first keeps each path in the list once
    // and moves a repeated path to the front.
    if (path.isEmpty())
        return;
    std::erase_if(list, [&path](const VESearchIndex::Recent& recent) { return recent.path == path; });
    // The name is read now, so that filtering reads no file.
    list.insert(list.begin(), {path, VESearchNames::folded(VESearchNames::displayNameForPath(path))});
    // Only one entry is added after the erase, so at most one entry is over the cap, and that
    // entry is the oldest.
    if (list.size() > static_cast<size_t>(kMaxRecentItems))
        list.pop_back();
}

void VESearchBarMenuItem::_addRecentApp(const QString& path)
{
    addRecent(mRecentApplicationPaths, path);
}

void VESearchBarMenuItem::_addRecentFile(const QString& path)
{
    addRecent(mRecentFilePaths, path);
}

void VESearchBarMenuItem::_mergeRecentItems(const QStringList& apps, const QStringList& docs)
{
    // Walking backwards puts each list's first element at the front last. The bookmark lists are
    // newest first, so afterwards the newest bookmark leads, ahead of older entries already held.
    for (qsizetype i = apps.size() - 1; i >= 0; --i)
        _addRecentApp(apps[i]);
    for (qsizetype i = docs.size() - 1; i >= 0; --i)
        _addRecentFile(docs[i]);
}

void VESearchBarMenuItem::_syncRecentItems()
{
    // A disabled item reads no file. A missing, too large or unparsable file leaves both lists
    // unchanged.
    if (!mEnabled)
        return;
    const auto lists = VERecentItems::readRecentItemsAtPath(VERecentItems::recentItemsPath(), kMaxRecentItems);
    if (!lists)
        return;
    _mergeRecentItems(lists->apps, lists->docs);
}

QStringList VESearchBarMenuItem::recentApplicationPaths() const
{
    QStringList paths;
    for (const auto& recent : mRecentApplicationPaths)
        paths.append(recent.path);
    return paths;
}

QStringList VESearchBarMenuItem::recentFilePaths() const
{
    QStringList paths;
    for (const auto& recent : mRecentFilePaths)
        paths.append(recent.path);
    return paths;
}

// ---- Windows ---------------------------------------------------------------------

void VESearchBarMenuItem::createSearchFieldWindow()
{
    if (mFieldWindow)
        return;
    // The window is the field plus its margin on every side.
    const VERect content(0, 0, kFieldWidth + 2 * kFieldMargin, kFieldHeight + 2 * kFieldMargin);
    // Made for typing: it takes the keyboard when shown and gives it back.
    auto* window = new VECustomWindow(content, VECustomWindow::Kind::Typing);
    // Without an installed window-system service, translucency is assumed to be available.
    const bool translucent = !VEWindowSystem::isInstalled() || VEWindowSystem::shared().supportsTranslucentWindows();
    window->setAttribute(Qt::WA_TranslucentBackground, translucent);
    window->setWindowTitle(tr("Quick Launcher"));
    auto* view = new QWidget;
    view->resize(static_cast<int>(content.width()), static_cast<int>(content.height()));
    // An opaque window gets a filled light grey background in place of transparency.
    if (!translucent) {
        view->setAutoFillBackground(true);
        QPalette colours = view->palette();
        colours.setColor(QPalette::Window, QColor(0xec, 0xec, 0xec));
        view->setPalette(colours);
    }
    window->setContentView(view);

    auto* field = new VESearchBarTextView(view);
    field->setHelper(this);
    QFont font = QApplication::font();
    // "Search" fits whole beside the magnifier.
    font.setPointSizeF(8);
    field->setFont(font);
    field->setPlaceholderText(tr("Search"));
    field->setFrame(false);
    // Room for the magnifier at the left, and at the right for the rounded
    // end, which long text never runs into.
    field->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: black; border: 1px solid #8e8e8e;"
                                        " border-radius: 7px; padding: 0px %1px 0px %2px; }")
                             .arg(VESearchBarTextView::kEndRoom - 1)
                             .arg(VESearchBarTextView::kMagnifierRoom - 1));
    // The field is sized before it is rendered, so the picture has its final size. Its pixmap is
    // in device pixels: at a ratio of 2, a 60 by 15 field gives 120 by 30. The field is moved
    // inside the margin only after rendering.
    field->resize(static_cast<int>(kFieldWidth), static_cast<int>(kFieldHeight));
    // The picture in the strip is the field as drawn once, empty, on nothing:
    // the strip shows through its rounded corners.
    const qreal scale = field->devicePixelRatioF();
    QPixmap picture(field->size() * scale);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    field->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    // A non-null mFieldImage marks the windows as built; drawRect tests it to build them once.
    mFieldImage = picture;
    field->move(static_cast<int>(kFieldMargin), static_cast<int>(kFieldMargin));
    if (!translucent) {
        // Without a compositing manager the window takes the field's rounded
        // shape: no square of its background shows around the field.
        QPainterPath shape;
        shape.addRoundedRect(QRectF(field->geometry()), kFieldHeight / 2, kFieldHeight / 2);
        window->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
    // Every text change searches at once.
    connect(field, &QLineEdit::textChanged, this, [this] { controlTextDidChange(); });
    // Focusing the view hands the focus to the field.
    view->setFocusProxy(field);

    auto* table = new VESearchBarTableView;
    table->setTarget(this);
    mResultsModel = new VESearchResultsModel(this);
    // The model is parented to the table, so it is deleted with the table.
    mResultsModel->setParent(table);
    table->setModel(mResultsModel);
    // Column 0 is 20 wide for the icon, and the name column takes the rest of the width.
    table->setColumnWidth(0, 20);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setItemDelegateForColumn(1, new VESearchResultDelegate(table));
    table->setFrameShape(QFrame::NoFrame);
    // A double click acts on the selected row, the same as choosing it.
    connect(table, &QAbstractItemView::doubleClicked, this, [this] { doAction(); });

    // Shown without taking the keyboard: the field keeps typing. The list
    // lies in a pane with the rounded corners of the other pop-ups.
    auto* results = new VECustomWindow(VERect(0, 0, kResultsWidth, kRowHeight), VECustomWindow::Kind::Overlay);
    results->setWindowTitle(tr("Quick Launcher Results"));
    results->setAttribute(Qt::WA_TranslucentBackground, translucent);
    results->setContentView(new VESearchResultsPane(table));

    // The members are set only after every part exists.
    mSearchField = field;
    mFieldWindow = window;
    mResultsTable = table;
    mResultsWindow = results;
}

void VESearchBarMenuItem::drawRect(const VERect&)
{
    // The windows are built on the first draw. The strip shows the stored picture at (3, 3), not
    // the live field.
    if (mFieldImage.isNull())
        createSearchFieldWindow();
    compositeImageAt(mFieldImage, VEPoint{3, 3});
}

void VESearchBarMenuItem::mouseDown(QMouseEvent*)
{
    showSearchFieldWindow();
}

void VESearchBarMenuItem::hotKeyDown(int32_t)
{
    showSearchFieldWindow();
}

void VESearchBarMenuItem::showSearchFieldWindow()
{
    // The field window's origin is put at the item's point (1, 1), mapped to global coordinates of
    // the window system.
    const QPointF local = VECoordinates::toQtLocal(VEPoint{1, 1}, static_cast<float>(height()));
    const VEPoint point = VECoordinates::fromQt(mapToGlobal(local));
    if (mSearchField) {
        // Clearing a non-empty field emits textChanged, so doSearch runs with empty text and hides
        // any results window that is showing, even when the field window is then not shown.
        mSearchField->clear();
    }
    // Before the item has been drawn once (or while it is not in a shown strip)
    // there is no window to show.
    if (!mFieldWindow || !isVisible())
        return;
    mFieldWindow->setFrameOrigin(point);
    mFieldWindow->show();
    mFieldWindow->raise();
    // The field takes the keyboard on purpose; hidden, it gives it back to the
    // window that had it.
    if (VEWindowSystem::isInstalled())
        VEWindowSystem::shared().activateWindow(mFieldWindow);
    else
        mFieldWindow->activateWindow();
    // Focus is set after the window is activated, so that typing goes into the field.
    mSearchField->setFocus(Qt::OtherFocusReason);
}

bool VESearchBarMenuItem::isResultsWindowVisible() const
{
    return mResultsWindow && mResultsWindow->isVisible();
}

void VESearchBarMenuItem::hideSearchFieldWindow()
{
    // End of tracking is posted only when the results window was showing, pairing the begin
    // notification from doSearch.
    if (isResultsWindowVisible())
        VENotificationCenter::defaultCenter().postNotificationName(kVEMenuItemDidEndTrackingNotification, this);
    if (mFieldWindow)
        mFieldWindow->hide();
    if (mResultsWindow)
        mResultsWindow->hide();
}

void VESearchBarMenuItem::controlTextDidChange()
{
    doSearch();
}

void VESearchBarMenuItem::filterPathsWithString(const QString& text)
{
    // All three outputs are reset before anything is matched, so empty text leaves no rows and no
    // application matches.
    mFilteredPaths.clear();
    mRows.clear();
    mApplicationMatches = 0;
    if (text.isEmpty())
        return;
    // With recent items off, null lists are passed so that matching uses no recent list.
    const auto* recentApplications = mUseRecentItems ? &mRecentApplicationPaths : nullptr;
    const auto* recentFiles = mUseRecentItems ? &mRecentFilePaths : nullptr;
    // Plain mode: the index reports how many application matches it gave, and the first that many
    // rows are marked as applications. With 3 of 10 matches, rows 0 to 2 are applications.
    if (!mSmartResults) {
        mFilteredPaths = mIndex->filter(VESearchNames::folded(text), recentApplications, recentFiles,
                                        kMaxApplicationMatches, kMaxMatches, &mApplicationMatches);
        for (qsizetype i = 0; i < mFilteredPaths.size(); ++i)
            mRows.push_back({Row::Path, mFilteredPaths[i], i < mApplicationMatches, {}, {}});
        return;
    }
    // Smart mode: a calculation row comes first when the text evaluates to a number.
    if (const std::optional<double> value = VESmartMatch::calculate(text))
        mRows.push_back({Row::Calculation, {}, false, VESmartMatch::formatResult(*value), {}});
    const QHash<QString, double> usage = usageScores();
    const std::vector<VESearchResult> results = mIndex->rankedFilter(
        VESearchNames::folded(text), recentApplications, recentFiles, &usage, kMaxApplicationMatches, kMaxMatches);
    for (size_t i = 0; i < results.size(); ++i) {
        const VESearchResult& result = results[i];
        mFilteredPaths.append(result.path);
        mApplicationMatches += result.application ? 1 : 0;
        mRows.push_back({Row::Path, result.path, result.application, {}, {}});
        // Only the top result gets its actions, listed right below it and only when it is an
        // application. Each action row carries the application's path and the action's id.
        if (i == 0 && result.application)
            for (const VEApplicationDetails::Action& action : mIndex->applicationActions(result.path))
                mRows.push_back({Row::Action, result.path, true, action.name, action.id});
    }
}

QHash<QString, double> VESearchBarMenuItem::usageScores() const
{
    // Each launch counts one; a place in a recent list adds up to one more,
    // the most recent the most.
    QHash<QString, double> scores;
    // A path's score adds its launch count to a share for each recent list holding it: place i
    // adds (kMaxRecentItems - i) / kMaxRecentItems. If kMaxRecentItems is 10, the fourth entry (i
    // = 3) adds 0.7.
    for (auto it = mLaunchCounts.constBegin(); it != mLaunchCounts.constEnd(); ++it)
        scores[it.key()] += static_cast<double>(it.value());
    if (mUseRecentItems)
        for (const auto* list : {&mRecentApplicationPaths, &mRecentFilePaths})
            for (size_t i = 0; i < list->size(); ++i)
                scores[(*list)[i].path] += static_cast<double>(kMaxRecentItems - static_cast<int>(i)) / kMaxRecentItems;
    return scores;
}

void VESearchBarMenuItem::countLaunch(const QString& path)
{
    // operator[] starts a new path at zero, and the count stops at 2^30.
    qint64& count = mLaunchCounts[path];
    count = std::min<qint64>(count + 1, 1 << 30);
    // A small table: the least used go first.
    while (mLaunchCounts.size() > kMaxLaunchCounts) {
        auto least = mLaunchCounts.begin();
        for (auto it = mLaunchCounts.begin(); it != mLaunchCounts.end(); ++it)
            if (it.value() < least.value() && it.key() != path)
                least = it;
        mLaunchCounts.erase(least);
    }
    // The whole table is written again to its domain after each launch.
    VEPlistDictionary domain;
    for (auto it = mLaunchCounts.constBegin(); it != mLaunchCounts.constEnd(); ++it)
        domain[it.key()] = VEPlistValue(it.value());
    VEUserDefaults::standardUserDefaults().setPersistentDomainForName(domain, kLaunchCountsDomain);
}

VERect VESearchBarMenuItem::resultsWindowFrame(VEPoint anchor, VESize size, const VERect& screen, float itemWindowY)
{
    // The list first goes at the field's left edge, offset by (size.height + 1) from the anchor.
    // If it would pass 5 short of the screen's right edge, it is aligned with the field's right
    // edge, and if that still passes, it is pushed against the edge. With anchor.x 1500, width 250
    // and maxX 1600, fieldLeft is 1504, 1754 passes 1595, and x becomes 1504 + 60 - 250 = 1314. A
    // y under screen.minY becomes itemWindowY + 29.
    const float fieldLeft = anchor.x + 1 + 1 + kFieldMargin;
    float x = fieldLeft;
    float y = anchor.y - (size.height + 1);
    if (x + size.width > screen.maxX() - 5)
        x = fieldLeft + kFieldWidth - size.width;
    if (x + size.width > screen.maxX() - 5)
        x = screen.maxX() - size.width - 5;
    if (y < screen.minY())
        y = itemWindowY + 29;
    return VERect(x, y, size.width, size.height);
}

void VESearchBarMenuItem::doSearch()
{
    const QString text = mSearchField ? mSearchField->text() : QString();
    filterPathsWithString(text);
    // The "No results" row shows only for non-empty text that produced no rows.
    mNoResults = mRows.empty() && !text.isEmpty();
    if (mResultsModel)
        mResultsModel->reload();
    if (!mResultsWindow)
        return;
    if (!mRows.empty() || mNoResults) {
        // The height is the rows times kRowHeight plus two insets, at least one row high and at
        // most kMaxResultsHeight.
        const float height = std::min(kRowHeight * static_cast<float>(std::max<size_t>(mRows.size(), 1)) +
                                          2 * VESearchResultsPane::kInset,
                                      kMaxResultsHeight);
        const QPointF local = VECoordinates::toQtLocal(VEPoint{-1, 1}, static_cast<float>(this->height()));
        const VEPoint anchor = VECoordinates::fromQt(mapToGlobal(local));
        const VERect itemWindow = VECustomWindow::frameOfWindow(window());
        // Uses the screen of the item's window, or else the screen of the anchor. With neither,
        // the list is placed by the anchor alone.
        std::optional<VEScreen> screen = VEScreenAdditions::screenForFrame(itemWindow);
        if (!screen)
            screen = VEScreenAdditions::screenForPoint(anchor);
        const VESize size{kResultsWidth, height};
        const VERect frame = screen ? resultsWindowFrame(anchor, size, screen->frame, itemWindow.y())
                                    : VERect(anchor.x, anchor.y - (height + 1), size.width, size.height);
        VECustomWindow::setFrameOfWindow(mResultsWindow, frame, true, false);
        if (!mResultsWindow->testAttribute(Qt::WA_TranslucentBackground)) {
            // Without a compositing manager the window takes the pane's shape.
            QPainterPath shape;
            shape.addRoundedRect(QRectF(0, 0, frame.width(), frame.height()), VESearchResultsPane::kCornerRadius,
                                 VESearchResultsPane::kCornerRadius);
            mResultsWindow->setMask(QRegion(shape.toFillPolygon().toPolygon()));
        }
        // The first row is selected so that doAction has a row to act on without the user choosing
        // one.
        if (!mRows.empty())
            mResultsTable->selectRow(0);
        if (!mResultsWindow->isVisible()) {
            // Observers of the begin notification may delete the item or its window, so both are
            // checked before showing.
            QPointer<VESearchBarMenuItem> self(this);
            VENotificationCenter::defaultCenter().postNotificationName(kVEMenuItemWillBeginTrackingNotification, this);
            if (!self || !mResultsWindow)
                return;
            mResultsWindow->show();
            mResultsWindow->raise();
        }
        return;
    }
    // With nothing to show, a visible list is hidden and end of tracking is posted, pairing the
    // begin notification.
    if (mResultsWindow->isVisible()) {
        mResultsWindow->hide();
        VENotificationCenter::defaultCenter().postNotificationName(kVEMenuItemDidEndTrackingNotification, this);
    }
}

QVariant VESearchBarMenuItem::searchTableViewObjectValue(const QString& column, int row) const
{
    if (row < 0 || row >= static_cast<int>(mRows.size()))
        return {};
    const Row& entry = mRows[static_cast<size_t>(row)];
    // Unknown column names fall through to the text below; "NA" gives nothing.
    if (column == QLatin1String("NA"))
        return {};
    // Only path rows have icons.
    if (column == QLatin1String("Icon"))
        return entry.kind == Row::Path ? VEIconManager::sharedIconManager().iconForFileSmall(entry.path, true)
                                       : QVariant();
    // A calculation shows behind "= ", and an action is indented four spaces below its
    // application.
    switch (entry.kind) {
    case Row::Calculation:
        return QStringLiteral("= ") + entry.text;
    case Row::Action:
        return QStringLiteral("    ") + entry.text;
    case Row::Path:
        break;
    }
    return VESearchNames::displayNameForPath(entry.path);
}

void VESearchBarMenuItem::doAction()
{
    // Uses the row of the first selected index, or -1 when there is no table or no selection.
    const int row = mResultsTable && mResultsTable->selectionModel() && mResultsTable->selectionModel()->hasSelection()
                        ? mResultsTable->selectionModel()->selectedRows().value(0).row()
                        : -1;
    // Beeps when there are no rows, including while "No results" shows. A missing or out-of-range
    // selection does nothing.
    if (mRows.empty()) {
        beep();
        return;
    }
    if (row < 0 || row >= static_cast<int>(mRows.size()))
        return;
    // The row is taken by value, so it stays valid whatever the calls below do to mRows.
    const Row entry = mRows[static_cast<size_t>(row)];
    // A calculation copies its result text, without the "= " prefix, and neither counts a launch
    // nor touches the recent lists.
    if (entry.kind == Row::Calculation) {
        hideSearchFieldWindow();
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(entry.text);
        return;
    }
    const QString path = entry.path;
    const bool application = entry.application;
    // The option key is read before the window hides.
    const bool reveal = optionKeyDown();
    hideSearchFieldWindow();
    // Action rows launch the application's action, count a launch and move the application to the
    // front of the recent list, whatever the option key says.
    if (entry.kind == Row::Action) {
        if (VEProcessService::isInstalled())
            VEDesktop::sharedDesktop().launchApplicationAction(path, entry.action);
        countLaunch(path);
        _addRecentApp(path);
        return;
    }
    // Without the process service nothing is opened, but counts and recent lists are still
    // updated.
    if (VEProcessService::isInstalled()) {
        VEDesktop& desktop = VEDesktop::sharedDesktop();
        if (reveal) {
            desktop.selectFileInFileViewerRootedAtPath(path, QString());
        } else {
            // Application desktop entries are launched and other files opened; either way the
            // file's icon fades out.
            if (VEFileManagerAdditions::isApplicationDesktopEntryAtPath(path))
                desktop.launchApplication(path);
            else
                desktop.openFile(path);
            VEIconManager::sharedIconManager().fadeOutIconForFile(path);
        }
    }
    // Revealing does not count as a launch, but it still moves the path to the front of its recent
    // list.
    if (!reveal)
        countLaunch(path);
    if (application)
        _addRecentApp(path);
    else
        _addRecentFile(path);
}

void VESearchBarMenuItem::handleSpecialKeyDown(QKeyEvent* event)
{
    // Escape hides everything; every other special key goes to the result table.
    if (event->key() == Qt::Key_Escape) {
        hideSearchFieldWindow();
        return;
    }
    if (mResultsTable)
        mResultsTable->keyDown(event);
}

void VESearchBarMenuItem::setMouseDownCallback()
{
    // The handler is installed once per item and hides the field whenever a menu opens. It
    // captures nothing and finds the item through the installer it is given.
    if (mMouseDownEventHandler)
        return;
    VEMenuEvents::installMenuOpeningHandler(this, [](QObject* installer, QMenu*) {
        if (auto* item = qobject_cast<VESearchBarMenuItem*>(installer))
            item->hideSearchFieldWindow();
    });
    mMouseDownEventHandler = true;
}

const VESearchBarMenuItem::Row* VESearchBarMenuItem::rowAt(int row) const
{
    // Null for any index outside mRows.
    return row >= 0 && row < static_cast<int>(mRows.size()) ? &mRows[static_cast<size_t>(row)] : nullptr;
}

QList<QPair<int, int>> VESearchBarMenuItem::matchedRanges(const QString& name, const QString& typed)
{
    // One flag per UTF-16 unit of the name. Each space-separated word marks its first
    // case-insensitive occurrence, or failing that its letters as a subsequence found greedily
    // left to right. Runs of marked units then become (start, length) pairs. For "Text Editor" and
    // "tedt" there is no occurrence, the letters land at 0, 1, 6 and 8, and the result is (0,2),
    // (6,1), (8,1).
    std::vector<bool> marked(static_cast<size_t>(name.size()), false);
    for (const QString& word : typed.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype whole = name.indexOf(word, 0, Qt::CaseInsensitive);
        if (whole >= 0) {
            for (qsizetype i = whole; i < whole + word.size(); ++i)
                marked[static_cast<size_t>(i)] = true;
            continue;
        }
        // Its letters in order.
        std::vector<qsizetype> letters;
        qsizetype from = 0;
        for (const QChar letter : word) {
            qsizetype at = from;
            while (at < name.size() && name.at(at).toCaseFolded() != letter.toCaseFolded())
                ++at;
            // A word whose letters cannot all be found in order marks nothing.
            if (at >= name.size()) {
                letters.clear();
                break;
            }
            letters.push_back(at);
            from = at + 1;
        }
        for (const qsizetype at : letters)
            marked[static_cast<size_t>(at)] = true;
    }
    QList<QPair<int, int>> ranges;
    // A marked unit that directly follows the last range lengthens it; any other marked unit
    // starts a new range.
    for (size_t i = 0; i < marked.size(); ++i) {
        if (!marked[i])
            continue;
        if (!ranges.isEmpty() && ranges.back().first + ranges.back().second == static_cast<int>(i))
            ++ranges.back().second;
        else
            ranges.append({static_cast<int>(i), 1});
    }
    return ranges;
}
