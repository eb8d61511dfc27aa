#pragma once

#include <QLabel>
#include <QString>

class QMimeData;

// An image view that accepts exactly one file dragged onto it and reports it
// to its owner through activated() (its action). It never changes its own
// image: the receiver reads filePath() and updates the view.
class VEFileWell : public QLabel {
    Q_OBJECT
public:
    explicit VEFileWell(QWidget* parent = nullptr);

    // The path of the last file dropped (empty until the first drop).
    QString filePath() const { return mFilePath; }
    bool isHighlighted() const { return mHighlighted; }

    // The local file paths a drag carries, in order.
    static QStringList filePathsOfMimeData(const QMimeData* data);

signals:
    void activated();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHighlighted(bool highlighted);

    QString mFilePath;
    bool mHighlighted = false;
};
