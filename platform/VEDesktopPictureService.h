#pragma once

#include "platform/VEService.h"

#include <QImage>
#include <QObject>

// The picture the desktop shows, and how it is placed on the screen.
struct VEDesktopPicture {
    QImage image;
    int placement = 0; // 0 zoom to cover, 1 stretch, 2 centred, 3 tiled (one centred copy)
};

// The desktop picture as the desktop's settings give it. The Linux backend
// reads the GNOME-family settings, the root window's background pixmap and the
// distribution's default picture; the fake answers what the test sets.
//
// The service tells of changes of the picture settings through
// desktopPictureDidChange. Main thread only.
class VEDesktopPictureService : public QObject, public VEService<VEDesktopPictureService> {
    Q_OBJECT
public:
    // Reads the settings afresh and loads the picture (a null image when the
    // desktop gives none).
    virtual VEDesktopPicture currentPicture() const = 0;

signals:
    // The desktop picture settings changed.
    void desktopPictureDidChange();
};
