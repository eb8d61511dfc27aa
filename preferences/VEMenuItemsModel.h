#pragma once

#include <QAbstractTableModel>
#include <QList>

class VEMenuItem;
class VEMenuItemsDrop;
class VEStripHost;

// The items table's rows: the strip host's live item list (no copy), one row
// per item with its name and icon ("Item") and its On/Off state ("Status").
// Rows are dragged one at a time and dropped between rows; what is dropped is
// handed to the drop handler, which decides and does the rest.
class VEMenuItemsModel final : public QAbstractTableModel {
public:
    static constexpr int kItemColumn = 0;
    static constexpr int kStatusColumn = 1;

    VEMenuItemsModel(VEStripHost* stripHost, VEMenuItemsDrop* drop, QObject* parent);

    // The list changed as a whole.
    void reload();
    // The row's name or icon changed.
    void rowChanged(int row);
    QList<VEMenuItem*> items() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    QVariant _itemData(VEMenuItem* item, int role) const;
    QVariant _statusData(VEMenuItem* item, int role) const;

    VEStripHost* mStripHost;
    VEMenuItemsDrop* mDrop;
};
