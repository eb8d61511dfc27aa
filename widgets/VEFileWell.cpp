/*
 * Implements a framed, centred label that takes a single dragged local file. Drag enter decides
 * acceptance and sets the highlight, drag move follows that decision, leave clears it, and drop
 * stores the first path and emits activated. The highlight flag is the state shared between the
 * drag handlers and paintEvent, which frames the label in the palette's highlight colour while it
 * is set.
 */
#include "widgets/VEFileWell.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

VEFileWell::VEFileWell(QWidget* parent)
    : QLabel(parent)
{
    setAcceptDrops(true);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
}

QStringList VEFileWell::filePathsOfMimeData(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        // URLs that are not local files, or have no local path, are skipped; a web link plus a
        // file yields one path.
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    }
    return paths;
}

void VEFileWell::setHighlighted(bool highlighted)
{
    if (mHighlighted == highlighted)
        return;
    mHighlighted = highlighted;
    update();
}

void VEFileWell::dragEnterEvent(QDragEnterEvent* event)
{
    // Two files, or a drag that cannot copy, are refused.
    if (filePathsOfMimeData(event->mimeData()).size() == 1 && (event->possibleActions() & Qt::CopyAction)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        setHighlighted(true);
        return;
    }
    event->ignore();
    setHighlighted(false);
}

void VEFileWell::dragMoveEvent(QDragMoveEvent* event)
{
    // Reuses the enter decision instead of reading the mime data on every move.
    if (mHighlighted) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void VEFileWell::dragLeaveEvent(QDragLeaveEvent* event)
{
    setHighlighted(false);
    event->accept();
}

void VEFileWell::dropEvent(QDropEvent* event)
{
    setHighlighted(false);
    const QStringList paths = filePathsOfMimeData(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    mFilePath = paths.first();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    emit activated();
}

void VEFileWell::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!mHighlighted)
        return;
    QPainter painter(this);
    QPen pen(palette().color(QPalette::Highlight));
    pen.setWidth(3);
    painter.setPen(pen);
    // Inset so the 3-pixel pen stays inside the label.
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
}
