/*
 * Presents the strip host's item list to a table view without keeping its own copy: every count
 * and cell is read from the host at the time of the call. Cells come from an item's preferences
 * name and icon, or from its enabled state. Drags and drops are passed to VEMenuItemsDrop, which
 * checks and performs them.
 */
#include "preferences/VEMenuItemsModel.h"

#include "preferences/VEMenuItemsDrop.h"
#include "services/VEBundle.h"
#include "strip/VEMenuItem.h"
#include "strip/VEStripHost.h"

#include <QColor>
#include <QCoreApplication>
#include <QMimeData>
#include <QPixmap>

VEMenuItemsModel::VEMenuItemsModel(VEStripHost* stripHost, VEMenuItemsDrop* drop, QObject* parent)
    : QAbstractTableModel(parent), mStripHost(stripHost), mDrop(drop)
{
}

void VEMenuItemsModel::reload()
{
    // Nothing is stored, so a reset only tells the views to read the host's list again. Call it
    // after items are added, removed or moved.
    beginResetModel();
    endResetModel();
}

void VEMenuItemsModel::rowChanged(int row)
{
    // Rows outside the list are ignored. Both columns of a valid row are refreshed.
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

QList<VEMenuItem*> VEMenuItemsModel::items() const
{
    return mStripHost ? mStripHost->menuItems() : QList<VEMenuItem*>{};
}

int VEMenuItemsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(items().size());
}

int VEMenuItemsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant VEMenuItemsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return section == kItemColumn ? QCoreApplication::translate("VEMenuItemsModel", "Item") : QCoreApplication::translate("VEMenuItemsModel", "Status");
    return {};
}

QVariant VEMenuItemsModel::data(const QModelIndex& index, int role) const
{
    const QList<VEMenuItem*> list = items();
    // The row is checked against the live list, since the host's items may have changed since the
    // view last asked.
    if (!index.isValid() || index.row() >= list.size())
        return {};
    VEMenuItem* item = list[index.row()];
    return index.column() == kItemColumn ? _itemData(item, role) : _statusData(item, role);
}

QVariant VEMenuItemsModel::_itemData(VEMenuItem* item, int role) const
{
    const QString name = item->preferencesName();
    switch (role) {
    case Qt::DisplayRole:
        return name.isEmpty() ? QCoreApplication::translate("VEMenuItemsModel", "No Name") : name;
    case Qt::DecorationRole: {
        // A missing icon falls back to GenericMenu. Large icons are scaled to 16 points in device
        // pixels with their aspect kept, so a 128 by 64 pixel icon at ratio 2 becomes 32 by 16
        // pixels.
        QPixmap icon = item->preferencesIcon();
        if (icon.isNull())
            icon = VEBundle::imageNamed(QStringLiteral("GenericMenu"));
        // Rows are 22 points high: larger icons are shown at 16 points.
        if (icon.deviceIndependentSize().height() > 16)
            icon = icon.scaled(QSize(16, 16) * icon.devicePixelRatio(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return icon;
    }
    case Qt::ForegroundRole:
        // Unnamed items are drawn gray, alongside the No Name placeholder.
        return QColor(name.isEmpty() ? Qt::gray : Qt::black);
    default:
        return {};
    }
}

QVariant VEMenuItemsModel::_statusData(VEMenuItem* item, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return item->isEnabled() ? QCoreApplication::translate("VEMenuItemsModel", "On") : QCoreApplication::translate("VEMenuItemsModel", "Off");
    case Qt::EditRole:
        // EditRole gives 0 for on and 1 for off.
        return item->isEnabled() ? 0 : 1;
    case Qt::DecorationRole:
        return VEBundle::imageNamed(item->isEnabled() ? QStringLiteral("GreenBlip") : QStringLiteral("RedBlip"));
    default:
        return {};
    }
}

Qt::ItemFlags VEMenuItemsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    // Not editable; drops go between rows, never onto one.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

Qt::DropActions VEMenuItemsModel::supportedDropActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

Qt::DropActions VEMenuItemsModel::supportedDragActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

QStringList VEMenuItemsModel::mimeTypes() const
{
    return {VEMenuItemsDrop::kDraggedRowsType, QStringLiteral("text/uri-list")};
}

QMimeData* VEMenuItemsModel::mimeData(const QModelIndexList& indexes) const
{
    QList<int> rows;
    // Each selected row gives one index per column, so row 3 arrives as (3,0) and (3,1).
    // Duplicates are removed before writeRows, which needs exactly one row.
    for (const QModelIndex& index : indexes)
        if (!rows.contains(index.row()))
            rows.append(index.row());
    return VEMenuItemsDrop::writeRows(rows);
}

bool VEMenuItemsModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&) const
{
    // Only the MIME data decides; the action, row and parent play no part.
    return VEMenuItemsDrop::validateDrop(data) != VEMenuItemsDrop::DropValidation::Refuse;
}

bool VEMenuItemsModel::dropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent)
{
    // Every drop falls between rows, above the proposed row.
    int proposed = row;
    if (proposed < 0)
        proposed = parent.isValid() ? parent.row() : rowCount();
    // Without a drop handler every drop fails.
    return mDrop && mDrop->acceptDrop(data, proposed);
}
