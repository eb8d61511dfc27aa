#pragma once

#include "platform/VEDesktopPictureService.h"

#include <QString>
#include <QStringList>

// The desktop picture on Linux. It comes from these sources, in this order:
// 1. the GNOME-family setting org.gnome.desktop.background "picture-uri"
//    ("picture-uri-dark" while the dark style is chosen) with its
//    "picture-options" as the placement, when that schema is installed;
// 2. the root window's _XROOTPMAP_ID pixmap, as feh, nitrogen and xwallpaper
//    set it (drawn stretched: it already covers the screen);
// 3. the distribution's default desktop picture (placement 0).
// A source that gives no picture passes on to the next one.
//
// Once something connects to desktopPictureDidChange, the service watches
// both settings (the GSettings "changed" signal, a PropertyNotify of
// _XROOTPMAP_ID on the root window). Main thread only.
class VELinuxDesktopPicture final : public VEDesktopPictureService {
    Q_OBJECT
public:
    VELinuxDesktopPicture();
    ~VELinuxDesktopPicture() override;

    VEDesktopPicture currentPicture() const override;

    // The placement of a GSettings "picture-options" value.
    static int placementForPictureOptions(const QString& options);
    // The distribution's default pictures, first existing one wins.
    static QStringList defaultPicturePaths();
    // The GSettings picture, when the schema is installed and names a readable picture.
    static VEDesktopPicture gsettingsPicture();
    // The root window's background pixmap, when one is set.
    static VEDesktopPicture rootPixmapPicture();

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    void _startWatching();
    void watchRootWindow();
    void watchGSettings();

    class RootWatcher;
    RootWatcher* mRootWatcher = nullptr;
    void* mSettings = nullptr; // GSettings*
    bool mWatching = false;
};
