#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <functional>

// Where the desktop picture comes from on this desktop, in this order:
// 1. the GNOME-family setting org.gnome.desktop.background "picture-uri"
//    ("picture-uri-dark" while the dark style is chosen) with its
//    "picture-options" as the placement, when that schema is installed;
// 2. the root window's _XROOTPMAP_ID pixmap, as feh, nitrogen and xwallpaper
//    set it (drawn stretched: it already covers the screen);
// 3. the distribution's default desktop picture (placement 0).
// A source that gives no picture passes on to the next one.
//
// The object also reports changes of either source (the GSettings "changed"
// signal, a PropertyNotify of _XROOTPMAP_ID on the root window). Main thread
// only.
struct VEDesktopPicture {
    QImage image;
    int placement = 0; // 0 zoom to cover, 1 stretch, 2 centred, 3 tiled (one centred copy)
};

class VEDesktopBackground final : public QObject {
    Q_OBJECT
public:
    static VEDesktopBackground& shared();

    // Reads the sources afresh and loads the picture (a null image when none
    // of them gives one).
    VEDesktopPicture currentPicture() const;

    // The placement of a GSettings "picture-options" value.
    static int placementForPictureOptions(const QString& options);
    // The distribution's default pictures, first existing one wins.
    static QStringList defaultPicturePaths();
    // The GSettings picture, when the schema is installed and names a readable picture.
    static VEDesktopPicture gsettingsPicture();
    // The root window's background pixmap, when one is set.
    static VEDesktopPicture rootPixmapPicture();

signals:
    // The desktop picture settings changed.
    void desktopPictureDidChange();

private:
    VEDesktopBackground();
    ~VEDesktopBackground() override;
    void watchGSettings();

    class RootWatcher;
    RootWatcher* mRootWatcher = nullptr;
    void* mSettings = nullptr; // GSettings*
};
