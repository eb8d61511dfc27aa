#include "menus/VEListMenuItem.h"

#include "menus/VEFolderListView.h"
#include "menus/VEListMenuPrefsPane.h"
#include "menus/VEMenusSupport.h"
#include "menus/VEScripts.h"
#include "menus/VETypeSelect.h"
#include "services/VEFileManagerAdditions.h"
#include "services/VEIconManager.h"
#include "services/VEDesktop.h"
#include "strip/VEMenuItemRegistry.h"

#include <QAction>
#include <QCollator>
#include <QDir>
#include <QLocale>
#include <QMenu>
#include <QSet>
#include <QWidgetAction>

const QString VEListMenuItem::kSeparatorMarker = QStringLiteral("<SeparatorItem>");

namespace {

const QString kItemListKey = QStringLiteral("ItemList");
const QString kUseLargeIconsKey = QStringLiteral("UseLargeIcons");
const QString kShowFolderContentsKey = QStringLiteral("ShowFolderContents");
const QString kShowPathExtensionKey = QStringLiteral("ShowPathExtension");
const QString kRunScriptsKey = QStringLiteral("RunScripts");
// The entry's path travels in the action's data.
QString representedPath(const QAction* action)
{
    return action ? action->data().toString() : QString();
}

} // namespace

VEListMenuItem::VEListMenuItem(const VEPlistDictionary* dictionary) : VEMenuItem(dictionary)
{
    if (dictionary) {
        setItemList(VEMenusSupport::stringList(VEMenusSupport::valueForKey(*dictionary, kItemListKey)));
        mUseLargeIcons = VEMenusSupport::boolForKey(*dictionary, kUseLargeIconsKey);
        mShowFolderContents = VEMenusSupport::boolForKey(*dictionary, kShowFolderContentsKey);
        mShowPathExtension = VEMenusSupport::boolForKey(*dictionary, kShowPathExtensionKey);
        mRunScripts = VEMenusSupport::boolForKey(*dictionary, kRunScriptsKey);
    } else {
        mShowFolderContents = false;
        mShowPathExtension = true;
        mUseLargeIcons = false;
        mRunScripts = false;
    }
}

VEListMenuItem::~VEListMenuItem()
{
    // The item owns its pane, wherever the preferences window has put it.
    delete mPrefsPane.data();
}

void VEListMenuItem::registerClass()
{
    VEMenuItemRegistry::shared().registerItemClass<VEListMenuItem>(QStringLiteral("VEListMenuItem"));
}

QString VEListMenuItem::className() const
{
    return QStringLiteral("VEListMenuItem");
}

VEPlistDictionary VEListMenuItem::saveDictionary() const
{
    VEPlistDictionary dictionary = VEMenuItem::saveDictionary();
    VEPlistArray list;
    list.reserve(static_cast<size_t>(mItemList.size()));
    for (const QString& entry : mItemList)
        list.emplace_back(entry);
    dictionary[kItemListKey] = std::move(list);
    dictionary[kUseLargeIconsKey] = mUseLargeIcons;
    dictionary[kShowFolderContentsKey] = mShowFolderContents;
    dictionary[kShowPathExtensionKey] = mShowPathExtension;
    dictionary[kRunScriptsKey] = mRunScripts;
    if (hasImage()) {
        const QByteArray bytes = VEMenusSupport::imageData(image());
        if (!bytes.isEmpty())
            dictionary[QStringLiteral("Image")] = bytes;
    }
    if (const std::optional<QString> itemTitle = title())
        dictionary[QStringLiteral("Title")] = *itemTitle;
    return dictionary;
}

void VEListMenuItem::setItemList(const QStringList& list)
{
    QStringList entries;
    entries.reserve(list.size());
    for (const QString& entry : list) {
        if (entry == kSeparatorMarker)
            entries << entry;
        else
            entries << VEFileManagerAdditions::resolveAliasFileAtPath(VEMenusSupport::standardizedPath(entry));
    }
    _setEntries(entries);
}

void VEListMenuItem::_setEntries(const QStringList& entries)
{
    mItemList = entries;
    if (mPrefsPane)
        mPrefsPane->_reloadFilesTable();
    _dropMenu();
}

void VEListMenuItem::setShowsFolderContents(bool shows)
{
    if (shows == mShowFolderContents)
        return;
    mShowFolderContents = shows;
    _dropMenu();
}

void VEListMenuItem::setRunsScripts(bool runs)
{
    mRunScripts = runs;
}

void VEListMenuItem::setShowsPathExtension(bool shows)
{
    mShowPathExtension = shows;
    _dropMenu();
}

void VEListMenuItem::setUsesLargeIcons(bool large)
{
    mUseLargeIcons = large;
    _dropMenu();
}

QWidget* VEListMenuItem::preferencesView()
{
    if (!mPrefsPane)
        mPrefsPane = new VEListMenuPrefsPane(this);
    mPrefsPane->_refreshPreferencesView();
    return mPrefsPane.data();
}

void VEListMenuItem::_dropMenu()
{
    setMenu(nullptr);
}

namespace {

// Puts a folder's entries in the order they are shown: by title, case aside,
// numbers by value.
void sortRowsByTitle(QVector<VEFolderListView::Row>& rows)
{
    // The C locale (no language set) collates by code point, capitals first;
    // the common default collation is what a reader expects there too.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // One key per title, compared as bytes: far cheaper than collating each
    // comparison anew in a folder of thousands.
    QVector<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        keys.push_back({collator.sortKey(rows.at(i).title), i});
    std::stable_sort(keys.begin(), keys.end(), [&rows](const auto& a, const auto& b) {
        const int order = a.first.compare(b.first);
        // Titles the collation holds equal keep a stable, byte-wise order.
        return order != 0 ? order < 0 : rows.at(a.second).title < rows.at(b.second).title;
    });
    QVector<VEFolderListView::Row> sorted;
    sorted.reserve(rows.size());
    for (const auto& key : std::as_const(keys))
        sorted.push_back(std::move(rows[key.second]));
    rows = std::move(sorted);
}

} // namespace

// ---- The menu -----------------------------------------------------------------

QString VEListMenuItem::_titleForPath(const QString& path) const
{
    const QString name = VEFileManagerAdditions::displayNameAtPath(path);
    // An application's name is no file name: it has no extension to hide.
    if (VEFileManagerAdditions::pathExtension(path) == QLatin1String("desktop") &&
        name != VEFileManagerAdditions::lastPathComponent(path))
        return name;
    if (!mShowPathExtension || VEFileManagerAdditions::pathExtension(name) == QLatin1String("app"))
        return VEFileManagerAdditions::stringByDeletingRealPathExtension(name);
    return name;
}

QAction* VEListMenuItem::_addEntryForPath(QMenu* menu, const QString& path, bool withSubmenu)
{
    return _addEntryForPathWithTitle(menu, path, _titleForPath(path), withSubmenu);
}

QAction* VEListMenuItem::_addEntryForPathWithTitle(QMenu* menu, const QString& path, QString text, bool withSubmenu)
{
    QAction* action = nullptr;
    if (withSubmenu) {
        // The submenu's own action is the folder's entry; it opens the submenu.
        auto* submenu = new VELazyMenu(menu);
        _prepareFolderSubmenu(submenu);
        action = submenu->menuAction();
    } else {
        action = new QAction(menu);
        connect(action, &QAction::triggered, this, [this, action] { selectedItem(action); });
    }
    // "&" would mark a shortcut letter in a Qt menu title.
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    action->setText(text);
    action->setData(path);
    action->setIconVisibleInMenu(true);
    const QIcon icon = _iconForPath(path);
    if (!icon.isNull())
        action->setIcon(icon);
    menu->addAction(action);
    return action;
}

QIcon VEListMenuItem::_iconForPath(const QString& path)
{
    const QPixmap icon = VEIconManager::sharedIconManager().iconForFileSmall(path, !mUseLargeIcons);
    if (icon.isNull())
        return {};
    // Entries of one type share their picture: one icon per picture.
    auto cached = mMenuIcons.constFind(icon.cacheKey());
    if (cached == mMenuIcons.constEnd())
        cached = mMenuIcons.insert(icon.cacheKey(), QIcon(icon));
    return *cached;
}

void VEListMenuItem::_prepareFolderSubmenu(VELazyMenu* submenu)
{
    submenu->setWillOpenCallbackTarget(this);
    VEMenuTypeSelect::installOn(submenu);
    if (mUseLargeIcons)
        VEMenusSupport::setUsesLargeIcons(submenu);
}

void VEListMenuItem::addContentsOfFolderToMenuWithSubmenus(const QString& path, QMenu* menu, bool withSubmenus)
{
    if (!menu)
        return;
    // A Linux directory listing comes in no useful order: the entries are
    // shown by title, as a file manager sorts them (case aside,
    // numbers by value: "Track 9" before "Track 10").
    const QStringList contents = VEFileManagerAdditions::absoluteDirectoryContentsAtPath(path);
    QVector<VEFolderListView::Row> rows;
    rows.reserve(contents.size());
    for (const QString& itemPath : contents)
        rows.push_back({itemPath, _titleForPath(itemPath), false});
    sortRowsByTitle(rows);
    // The folders among the contents (packages left out), from the directory
    // records rather than one status query per entry.
    QSet<QString> folders;
    if (withSubmenus) {
        const QStringList found = VEFileManagerAdditions::directoriesAtPath(path);
        folders = QSet<QString>(found.begin(), found.end());
    }
    // A folder submenu holding more entries than its screen shows at once
    // lists them in one scrolling list, which makes and draws only the rows in
    // view: a menu entry per file would cost far more, and would scroll anyway.
    if (withSubmenus && menu != mMenu.data() && menu->actions().isEmpty() &&
        contents.size() > VEFolderListView::rowsThatFit(menu)) {
        for (VEFolderListView::Row& row : rows)
            row.folder = folders.contains(row.path);
        const QPointer<VEListMenuItem> self(this);
        VEFolderListView::Callbacks callbacks;
        callbacks.iconForPath = [self](const QString& itemPath) { return self ? self->_iconForPath(itemPath) : QIcon(); };
        callbacks.choosePath = [self](const QString& itemPath) {
            if (self)
                self->_selectedPath(itemPath);
        };
        callbacks.prepareSubmenu = [self](VELazyMenu* submenu) {
            if (self)
                self->_prepareFolderSubmenu(submenu);
        };
        VEFolderListView::addToMenu(menu, std::move(rows), std::move(callbacks));
        return;
    }
    for (const VEFolderListView::Row& row : std::as_const(rows))
        _addEntryForPathWithTitle(menu, row.path, row.title, folders.contains(row.path));
}

void VEListMenuItem::updateListMenu()
{
    _dropMenu();
    // The spliced folders as they are now: the next click builds the menu
    // again only when one of them changes after this.
    if (mShowFolderContents)
        (void)_topLevelFoldersHaveChanged();
    auto* menu = new VELazyMenu(QString());
    // Spliced folders can make the menu taller than the screen: it scrolls.
    VEMenusSupport::setListMenuStyle(menu, mUseLargeIcons);
    VEMenuTypeSelect::installOn(menu);
    // The pull-down's title entry: never shown.
    auto* placeholder = new QAction(QString(), menu);
    placeholder->setVisible(false);
    menu->addAction(placeholder);
    setMenu(menu);

    if (mItemList.isEmpty()) {
        QAction* none = menu->addAction(tr("No Files Found"));
        none->setEnabled(false);
        return;
    }
    for (const QString& entry : std::as_const(mItemList)) {
        if (entry == kSeparatorMarker) {
            menu->addSeparator();
            continue;
        }
        const QString path = VEFileManagerAdditions::resolveAliasFileAtPath(entry);
        bool isDirectory = false;
        const bool exists = VEFileManagerAdditions::fileExistsAtPathIsDirectory(path, &isDirectory);
        if (!exists || !isDirectory || VEFileManagerAdditions::isFilePackageAtPath(path)) {
            _addEntryForPath(menu, path, false);
        } else if (mShowFolderContents) {
            addContentsOfFolderToMenuWithSubmenus(path, menu, true);
        } else {
            _addEntryForPath(menu, path, true);
        }
    }
    menu->setWillOpenCallbackTarget(this);
}

void VEListMenuItem::menuWillOpenFirstTime(VELazyMenu* menu, bool firstTime)
{
    if (!menu || menu == mMenu.data())
        return;
    const QString path = representedPath(menu->menuAction());
    if (path.isEmpty())
        return;
    const uint32_t current = VEFileManagerAdditions::timestampForFile(path);
    const auto stored = mFolderTimestamps.constFind(path);
    if (!firstTime && stored != mFolderTimestamps.constEnd() && *stored == current)
        return;
    const QList<QAction*> old = menu->actions();
    for (qsizetype i = old.size() - 1; i >= 0; --i) {
        menu->removeAction(old.at(i));
        // Entries made here are the menu's children; a submenu's action belongs
        // to its submenu, which is the menu's child too.
        if (QMenu* sub = old.at(i)->menu())
            delete sub;
        else if (old.at(i)->parent() == menu)
            delete old.at(i);
    }
    mFolderTimestamps.insert(path, current);
    addContentsOfFolderToMenuWithSubmenus(path, menu, true);
}

bool VEListMenuItem::_topLevelFoldersHaveChanged()
{
    bool changed = false;
    for (const QString& entry : std::as_const(mItemList)) {
        if (entry == kSeparatorMarker)
            continue;
        bool isDirectory = false;
        if (!VEFileManagerAdditions::fileExistsAtPathIsDirectory(entry, &isDirectory) || !isDirectory)
            continue;
        const uint32_t current = VEFileManagerAdditions::timestampForFile(entry);
        const auto stored = mFolderTimestamps.constFind(entry);
        if (stored == mFolderTimestamps.constEnd() || *stored != current) {
            mFolderTimestamps.insert(entry, current);
            changed = true;
        }
    }
    return changed;
}

void VEListMenuItem::enterEvent(QEnterEvent* event)
{
    VEMenuItem::enterEvent(event);
    if (!isEnabled() || mMenu)
        return;
    updateListMenu();
}

void VEListMenuItem::mouseDown(QMouseEvent* event)
{
    if (mShowFolderContents && mMenu && _topLevelFoldersHaveChanged())
        _dropMenu();
    if (!mMenu)
        updateListMenu();
    VEMenuItem::mouseDown(event);
}

void VEListMenuItem::selectedItem(QAction* sender)
{
    _selectedPath(representedPath(sender));
}

void VEListMenuItem::_selectedPath(const QString& path)
{
    if (path.isEmpty())
        return;
    // A script that cannot be started is opened like any other file.
    if (mRunScripts && VEScripts::isScriptAtPath(path) && VEScripts::runScriptAtPath(path))
        return;
    VEMenusSupport::openPathWithFeedback(path);
}
