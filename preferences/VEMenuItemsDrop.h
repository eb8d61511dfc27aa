#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QMimeData;
class QPixmap;
class VEMenuItem;
class VEMenuItemsPane;
class VEStripHost;

// Drag and drop on the items table. A row dragged to another place moves its
// item in the strip; a plugin bundle dropped alone is added after asking; other
// dropped files become a drop-down menu (a folder, or several files when the
// user says so) or a shortcut button that opens or runs them, inserted where
// they were dropped.
//
// Main thread only.
class VEMenuItemsDrop final : public QObject {
    Q_OBJECT
public:
    // The pasteboard type of dragged rows.
    static inline const QString kDraggedRowsType = QStringLiteral("VelmoraMenuItemsDraggedRows");
    // The deferral of a file drop, in seconds.
    static constexpr double kFileDropDelay = 0.1;

    enum class DropValidation { Refuse, Move, Copy };
    // What a list of dropped files may be: refused, a plugin alone, or files.
    enum class FileDropKind { Refuse, Plugin, Files };

    VEMenuItemsDrop(VEStripHost* stripHost, VEMenuItemsPane* pane, QObject* parent = nullptr);

    // A drag of exactly one row; none for any other number of rows.
    static QMimeData* writeRows(const QList<int>& rows);
    static DropValidation validateDrop(const QMimeData* data);
    static FileDropKind fileDropKind(const QStringList& paths);
    // The list index where a row dragged from source to the proposed row p lands.
    static qsizetype destinationOfMove(qsizetype source, qsizetype proposed);

    // A drop above the proposed row; false when it is refused.
    bool acceptDrop(const QMimeData* data, int proposedRow);
    // Makes a list menu or an action button from dropped files at the drop row.
    bool acceptFileDrop(const QStringList& paths);
    int dropRow() const { return mDropRow; }
    void setDropRow(int row) { mDropRow = row; }

private:
    bool _moveRow(qsizetype source, int proposedRow);
    bool _acceptPluginDrop(const QString& path, int proposedRow);
    // A drop-down menu (dropDown) or a shortcut for the files.
    static std::unique_ptr<VEMenuItem> _itemForFiles(const QStringList& paths, bool dropDown, const QPixmap& icon);
    // Asks whether several files make a drop-down menu; none when cancelled.
    static std::optional<bool> _asksForDropDown(qsizetype fileCount);
    // Puts the new item into the strip at the drop row; false when it cannot.
    bool _insertItemAtDropRow(std::unique_ptr<VEMenuItem> item);

    VEStripHost* mStripHost;
    VEMenuItemsPane* mPane;
    int mDropRow = -1;
};
