/*
 * Turns drops on the items table into changes to the strip. validateDrop judges a drag from its
 * MIME data alone, and acceptDrop then acts on it. A dragged row is moved at once through the
 * strip host. A lone plugin bundle is added after a question. Other files are queued for
 * acceptFileDrop, which builds a list menu or an action item and inserts it at the stored drop
 * row. After each change the pane reloads and selects the row, and the strip redraws.
 */
#include "preferences/VEMenuItemsDrop.h"

#include "menus/VEActionMenuItem.h"
#include "menus/VEListMenuItem.h"
#include "menus/VEScripts.h"
#include "platform/VEProcessService.h"
#include "preferences/VEFileNames.h"
#include "preferences/VEMenuItemsPane.h"
#include "services/VEFileManagerAdditions.h"
#include "services/VEIconManager.h"
#include "services/VEPluginBundles.h"
#include "services/VEPropertyList.h"
#include "services/VEDesktop.h"
#include "strip/VEMenuItem.h"
#include "strip/VEStripHost.h"
#include "widgets/VEAlert.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

// Only local file URLs are kept, so a drop of web links alone gives an empty list, which
// fileDropKind refuses.
QStringList localPaths(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    return paths;
}

// The row travels as an XML property-list array and its last element is taken. A missing, empty or
// non-integer array gives none.
std::optional<qsizetype> draggedRow(const QMimeData* data)
{
    if (!data || !data->hasFormat(VEMenuItemsDrop::kDraggedRowsType))
        return std::nullopt;
    const auto value = VEPlistValue::fromData(data->data(VEMenuItemsDrop::kDraggedRowsType));
    if (!value || !value->arrayValue() || value->arrayValue()->empty())
        return std::nullopt;
    const VEPlistValue& last = value->arrayValue()->back();
    if (last.type() != VEPlistValue::Type::Integer)
        return std::nullopt;
    return static_cast<qsizetype>(last.toInteger(-1));
}

// Questions about a drop come up in front of the application the drag came from.
void bringSelfToFront()
{
    // Nothing is raised unless the process service is installed.
    if (VEProcessService::isInstalled())
        VEDesktop::sharedDesktop().setCurrentApplicationFront();
}

} // namespace

VEMenuItemsDrop::VEMenuItemsDrop(VEStripHost* stripHost, VEMenuItemsPane* pane, QObject* parent)
    : QObject(parent), mStripHost(stripHost), mPane(pane)
{
}

// Several rows return null, so Qt starts no drag for them. One row, say 3, is written as the array
// [3] under kDraggedRowsType.
QMimeData* VEMenuItemsDrop::writeRows(const QList<int>& rows)
{
    if (rows.size() != 1)
        return nullptr;
    auto* data = new QMimeData;
    const VEPlistValue array(VEPlistArray{VEPlistValue(rows.front())});
    data->setData(kDraggedRowsType, array.toXml());
    return data;
}

// Counts the paths with a plugin extension. None means plain files, and one path that is a plugin
// means a plugin drop. A mix, or several plugins, is refused: a plugin with a text file gives a
// count of 1 against a size of 2, so Refuse.
VEMenuItemsDrop::FileDropKind VEMenuItemsDrop::fileDropKind(const QStringList& paths)
{
    if (paths.isEmpty())
        return FileDropKind::Refuse;
    const auto plugins = std::count_if(paths.begin(), paths.end(), VEPluginBundles::hasPluginExtension);
    if (plugins == 0)
        return FileDropKind::Files;
    return paths.size() == 1 ? FileDropKind::Plugin : FileDropKind::Refuse;
}

VEMenuItemsDrop::DropValidation VEMenuItemsDrop::validateDrop(const QMimeData* data)
{
    if (!data)
        return DropValidation::Refuse;
    // The row format is checked before URLs, so a drag that carries both is judged as a move.
    if (data->hasFormat(kDraggedRowsType))
        return draggedRow(data) ? DropValidation::Move : DropValidation::Refuse;
    if (data->hasUrls())
        return fileDropKind(localPaths(data)) == FileDropKind::Refuse ? DropValidation::Refuse : DropValidation::Copy;
    return DropValidation::Refuse;
}

// Taking the source out first shifts the later rows up by one. Dragging row 1 above row 4 gives
// index 3, while dragging row 4 above row 1 gives 1.
qsizetype VEMenuItemsDrop::destinationOfMove(qsizetype source, qsizetype proposed)
{
    return source < proposed ? proposed - 1 : proposed;
}

bool VEMenuItemsDrop::acceptDrop(const QMimeData* data, int proposedRow)
{
    if (!mStripHost)
        return false;
    const qsizetype count = mStripHost->menuItems().size();
    // The proposed row is clamped to 0..count, where count means after the last item.
    proposedRow = std::clamp<int>(proposedRow, 0, static_cast<int>(count));
    if (const auto source = draggedRow(data))
        return _moveRow(*source, proposedRow);
    const QStringList paths = localPaths(data);
    switch (fileDropKind(paths)) {
    case FileDropKind::Refuse:
        return false;
    case FileDropKind::Plugin:
        return _acceptPluginDrop(paths.front(), proposedRow);
    case FileDropKind::Files:
        // After the drag has ended, so that questions come up on their own.
        mDropRow = proposedRow;
        // The drop reports success now, before any file is added. The files are handled about 100
        // milliseconds later, and a cancelled question or a failed insert then changes nothing.
        QTimer::singleShot(static_cast<int>(kFileDropDelay * 1000), this, [this, paths] { acceptFileDrop(paths); });
        return true;
    }
    return false;
}

bool VEMenuItemsDrop::_moveRow(qsizetype source, int proposedRow)
{
    // Reordering: the item leaves its row and comes back at the drop.
    VEMenuItem* item = mPane->itemAtRow(static_cast<int>(source));
    if (!item)
        return false;
    // When the destination equals the source, the strip is left alone but the row is still
    // reselected.
    const qsizetype destination = destinationOfMove(source, proposedRow);
    if (destination != source) {
        std::unique_ptr<VEMenuItem> taken = mStripHost->removeMenuItem(item);
        if (!taken)
            return false;
        // If the host refuses the index, the item is appended instead, so once taken out of the
        // strip it is never lost.
        if (mStripHost->insertMenuItemAtIndex(taken.get(), destination))
            taken.release();
        else
            mStripHost->addMenuItem(taken.release());
    }
    mPane->reloadAndSelectRow(static_cast<int>(destination));
    mStripHost->update();
    return true;
}

bool VEMenuItemsDrop::_acceptPluginDrop(const QString& path, int proposedRow)
{
    bringSelfToFront();
    const VEAlert::Answer answer = VEAlert::runAlert(
        tr("Add Velmora Plugin"),
        tr("Would you like to add the plugin '%1' to your menu items?")
            .arg(fileNameWithoutExtension(path)),
        {tr("OK"), tr("Cancel")}, QMessageBox::Information);
    // Only the default OK answer adds the plugin. The pane installs it and inserts it at the
    // proposed row.
    if (answer != VEAlert::kDefault)
        return false;
    mPane->insertPluginWithPath(path, proposedRow);
    return true;
}

bool VEMenuItemsDrop::acceptFileDrop(const QStringList& dropped)
{
    if (dropped.isEmpty() || !mStripHost)
        return false;
    // Links resolved.
    QStringList paths;
    for (const QString& path : dropped) {
        // An alias that resolves to an empty string keeps its original path.
        const QString resolved = VEFileManagerAdditions::resolveAliasFileAtPath(path);
        paths.append(resolved.isEmpty() ? path : resolved);
    }
    // The first file's icon stands for the whole item.
    const QPixmap icon = VEIconManager::sharedIconManager().iconForFileSmall(paths.front(), true);
    // A folder alone is a drop-down menu; for several files the user decides.
    std::optional<bool> dropDown;
    if (paths.size() == 1)
        dropDown = QFileInfo(paths.front()).isDir() && !VEFileManagerAdditions::isFilePackageAtPath(paths.front());
    else
        dropDown = _asksForDropDown(paths.size());
    if (!dropDown)
        return false;
    return _insertItemAtDropRow(_itemForFiles(paths, *dropDown, icon));
}

std::optional<bool> VEMenuItemsDrop::_asksForDropDown(qsizetype fileCount)
{
    bringSelfToFront();
    const VEAlert::Answer answer = VEAlert::runAlert(
        tr("Add menu item"),
        tr("Would you like to create a multi-item shortcut or a drop-down menu for the %1 files?")
            .arg(fileCount),
        {tr("Shortcut"), tr("Cancel"), tr("Drop-down menu")},
        QMessageBox::Information);
    // kAlternate ends the drop with nothing added, and kOther means a drop-down menu. Any other
    // answer means a shortcut.
    if (answer == VEAlert::kAlternate)
        return std::nullopt;
    return answer == VEAlert::kOther;
}

std::unique_ptr<VEMenuItem> VEMenuItemsDrop::_itemForFiles(const QStringList& paths, bool dropDown, const QPixmap& icon)
{
    // A drop-down runs scripts if any file is one. A shortcut runs scripts only if every file is
    // one, and otherwise opens them all.
    const bool anyScript = std::any_of(paths.begin(), paths.end(), VEScripts::isScriptAtPath);
    const bool allScripts = std::all_of(paths.begin(), paths.end(), VEScripts::isScriptAtPath);
    const QString name = fileNameWithoutExtension(paths.front());
    if (dropDown) {
        auto list = std::make_unique<VEListMenuItem>(nullptr);
        // Several files make a list titled MyFiles. A single folder keeps its name and lists its
        // contents.
        list->setTitle(paths.size() > 1 ? QStringLiteral("MyFiles") : name);
        list->setItemList(paths);
        list->setShowsFolderContents(paths.size() == 1);
        list->setImage(icon);
        if (anyScript)
            list->setRunsScripts(true);
        return list;
    }
    auto action = std::make_unique<VEActionMenuItem>(nullptr);
    action->setActionTypeAtIndex(allScripts ? QStringLiteral("VERunScriptAction") : QStringLiteral("VEOpenAction"), 0);
    action->setActionFilesAtIndex(paths, 0);
    action->setName(name);
    action->setIcon(icon);
    return action;
}

bool VEMenuItemsDrop::_insertItemAtDropRow(std::unique_ptr<VEMenuItem> item)
{
    const qsizetype count = mStripHost->menuItems().size();
    // A drop row outside 0..count, including the default -1, means the end.
    const qsizetype row = mDropRow < 0 || mDropRow > count ? count : mDropRow;
    // On failure the unique_ptr still owns the item and deletes it. Ownership passes to the host
    // only after a successful insert.
    if (!mStripHost->insertMenuItemAtIndex(item.get(), row))
        return false;
    item.release();
    mPane->reloadAndSelectRow(static_cast<int>(row));
    mStripHost->update();
    return true;
}
