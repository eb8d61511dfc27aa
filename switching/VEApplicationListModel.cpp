/*
 * A one-column list model over a string list it does not hold: every call asks the ListAccess
 * function for the current list, so the rows are whatever the owner has now, and reload only tells
 * the views to read them again. Dropped local file URLs are checked by the switcher's settings
 * pane and then passed, with a target row, to the DropHandler. Delete requests from the table go
 * to the DeleteHandler.
 */
#include "switching/VEApplicationListModel.h"

#include "services/VEIconManager.h"
#include "services/VEDesktop.h"
#include "switching/VEApplicationSwitcherPrefsPane.h"

#include <QIcon>
#include <QMimeData>
#include <QUrl>

namespace {

// A single non-local URL empties the whole result, so a mixed drop is judged as no paths at all.
QStringList localPaths(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        paths.append(url.toLocalFile());
    }
    return paths;
}

} // namespace

VEApplicationListModel::VEApplicationListModel(ListAccess list, DropHandler drop, DeleteHandler remove,
                                               QObject* parent)
    : QAbstractListModel(parent)
    , mList(std::move(list))
    , mDrop(std::move(drop))
    , mDelete(std::move(remove))
{
}

void VEApplicationListModel::reload()
{
    // An empty reset: the model keeps no copy of the list, so telling the views to ask again is
    // all a reload needs.
    beginResetModel();
    endResetModel();
}

int VEApplicationListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // The access function may return null (no list yet), which reads as zero rows.
    const QStringList* list = mList();
    return list ? int(list->size()) : 0;
}

QVariant VEApplicationListModel::data(const QModelIndex& index, int role) const
{
    const QStringList* list = mList();
    // The row is checked against the current list, which may have shrunk since the view asked for
    // it.
    if (!list || !index.isValid() || index.row() >= list->size())
        return {};
    const QString& path = list->at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return VEDesktop::sharedDesktop().displayNameAtPath(path);
    case Qt::DecorationRole: {
        const QPixmap icon = VEIconManager::sharedIconManager().iconForFileSmall(path, true);
        // A null pixmap becomes an empty variant, so the view draws no icon.
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    case Qt::ToolTipRole:
        return path;
    default:
        return {};
    }
}

QVariant VEApplicationListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return tr("Files");
    return {};
}

Qt::ItemFlags VEApplicationListModel::flags(const QModelIndex& index) const
{
    // The invalid index stands for the space around the rows. Only there may something be dropped;
    // the rows themselves are neither drop targets nor editable.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QStringList VEApplicationListModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

Qt::DropActions VEApplicationListModel::supportedDropActions() const
{
    return Qt::CopyAction;
}

bool VEApplicationListModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                             const QModelIndex&) const
{
    return VEApplicationSwitcherPrefsPane::validateDrop(localPaths(data));
}

bool VEApplicationListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                          const QModelIndex& parent)
{
    if (action == Qt::IgnoreAction)
        return true;
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // A drop on a row falls above it; one below the last row, at the end.
    if (row < 0 && parent.isValid())
        row = parent.row();
    else if (row < 0)
        row = rowCount();
    // With no drop handler the drop fails. The paths are read from the data a second time.
    // Example: in a list of five rows, a drop on row 2 inserts at 2, and a drop below the last row
    // inserts at 5.
    return mDrop && mDrop(localPaths(data), row);
}

void VEApplicationListModel::tableViewDeleteRows(VECustomTableView* table, const QList<int>& rows)
{
    // Without a handler the delete key does nothing.
    if (mDelete)
        mDelete(table, rows);
}
