#include "menus/VEListMenuItem.h"

#include "menus/VEMenusSupport.h"
#include "menus/VEScripts.h"
#include "services/VEFileManagerAdditions.h"
#include "services/VEIconManager.h"
#include "services/VEWorkspaceAdditions.h"
#include "strip/VEMenuItemRegistry.h"

#include <QAction>
#include <QDir>
#include <QMenu>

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

VEListMenuItem::~VEListMenuItem() = default;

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
    mItemList = entries;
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

void VEListMenuItem::_dropMenu()
{
    setMenu(nullptr);
}

// ---- The menu -----------------------------------------------------------------

QString VEListMenuItem::_titleForPath(const QString& path) const
{
    const QString name = VEFileManagerAdditions::displayNameAtPath(path);
    if (!mShowPathExtension || VEFileManagerAdditions::pathExtension(name) == QLatin1String("app"))
        return VEFileManagerAdditions::stringByDeletingRealPathExtension(name);
    return name;
}

QAction* VEListMenuItem::_addEntryForPath(QMenu* menu, const QString& path, bool withSubmenu)
{
    QAction* action = nullptr;
    if (withSubmenu) {
        // The submenu's own action is the folder's entry; it opens the submenu.
        auto* submenu = new VENSMenu(menu);
        submenu->setWillOpenCallbackTarget(this);
        if (mUseLargeIcons)
            submenu->setStyleSheet(QStringLiteral("QMenu { icon-size: %1px; }").arg(VEIconManager::kLargeSide));
        action = submenu->menuAction();
    } else {
        action = new QAction(menu);
        connect(action, &QAction::triggered, this, [this, action] { selectedItem(action); });
    }
    // "&" would mark a shortcut letter in a Qt menu title.
    QString text = _titleForPath(path);
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    action->setText(text);
    action->setData(path);
    action->setIconVisibleInMenu(true);
    const QPixmap icon = VEIconManager::sharedIconManager().iconForFileSmall(path, !mUseLargeIcons);
    if (!icon.isNull())
        action->setIcon(QIcon(icon));
    menu->addAction(action);
    return action;
}

void VEListMenuItem::addContentsOfFolderToMenuWithSubmenus(const QString& path, QMenu* menu, bool withSubmenus)
{
    if (!menu)
        return;
    const QStringList contents = VEFileManagerAdditions::absoluteDirectoryContentsAtPath(path);
    for (const QString& itemPath : contents) {
        bool isDirectory = false;
        const bool folder = withSubmenus &&
                            VEFileManagerAdditions::fileExistsAtPathIsDirectory(itemPath, &isDirectory) &&
                            isDirectory && !VEFileManagerAdditions::isFilePackageAtPath(itemPath);
        _addEntryForPath(menu, itemPath, folder);
    }
}

void VEListMenuItem::updateListMenu()
{
    _dropMenu();
    auto* menu = new VENSMenu(QString());
    if (mUseLargeIcons)
        menu->setStyleSheet(QStringLiteral("QMenu { icon-size: %1px; }").arg(VEIconManager::kLargeSide));
    // The pull-down's title entry: never shown.
    auto* placeholder = new QAction(QString(), menu);
    placeholder->setVisible(false);
    menu->addAction(placeholder);
    setMenu(menu);

    if (mItemList.isEmpty()) {
        QAction* none = menu->addAction(QStringLiteral("No Files Found"));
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

void VEListMenuItem::menuWillOpenFirstTime(VENSMenu* menu, bool firstTime)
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
    const QString path = representedPath(sender);
    if (path.isEmpty())
        return;
    // A script that cannot be started is opened like any other file.
    if (mRunScripts && VEScripts::isScriptAtPath(path) && VEScripts::runScriptAtPath(path))
        return;
    VEWorkspace::sharedWorkspace().openFile(path);
    VEIconManager::sharedIconManager().fadeOutIconForFile(path);
}
