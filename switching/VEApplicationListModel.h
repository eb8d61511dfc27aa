#pragma once

#include "widgets/VECustomTableView.h"

#include <QAbstractListModel>
#include <QStringList>
#include <functional>

// One column ("Files") of application paths for the switcher's settings
// tables: the display name and small icon of each path, nothing editable,
// applications dropped from the file manager inserted where they fall, and
// the delete key handed to the owner.
class VEApplicationListModel final : public QAbstractListModel, public VETableViewDeleting {
    Q_OBJECT
public:
    using ListAccess = std::function<const QStringList*()>;
    using DropHandler = std::function<bool(const QStringList& paths, int row)>;
    using DeleteHandler = std::function<void(VECustomTableView* table, const QList<int>& rows)>;

    VEApplicationListModel(ListAccess list, DropHandler drop, DeleteHandler remove, QObject* parent = nullptr);

    // The list changed: rows are read again.
    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    void tableViewDeleteRows(VECustomTableView* table, const QList<int>& rows) override;

private:
    ListAccess mList;
    DropHandler mDrop;
    DeleteHandler mDelete;
};
