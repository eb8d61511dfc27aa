#pragma once

#include "platform/VEGeometry.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

// The content of the desktop cover: the desktop picture redrawn without the
// desktop's icons, placed as the desktop settings say, or nothing (the window's
// background colour shows). It fades its window in and out and brings the file
// manager to the front when clicked.
class VEDesktopView : public QWidget {
    Q_OBJECT
public:
    // Fade timing: a step every 0.04 s, 0.3 of opacity per step (0.7 in the
    // oldest toolkit generations).
    static constexpr int kFadeIntervalMs = 40;

    explicit VEDesktopView(QWidget* parent = nullptr);
    ~VEDesktopView() override;

    void setDrawsDesktopImage(bool draws) { mDrawDesktopImage = draws; }
    bool drawsDesktopImage() const { return mDrawDesktopImage; }

    // Starts (or continues) the window's fade-in: the window comes up at
    // opacity 0 and reaches its full opacity in steps. A fade-out in progress
    // turns round.
    void fadeIn();
    // Starts (or continues) the fade-out; the last step takes the window off
    // the screen. A fade-in in progress turns round.
    void fadeOut();
    bool isFading() const { return mFadeTimer.isActive(); }
    // +1 while fading in, -1 while fading out, 0 otherwise.
    int fadeDirection() const { return mFadeTimer.isActive() ? mFadeDirection : 0; }
    // The opacity step of the running toolkit.
    static double fadeStep();
    // The opacity a fade-in ends at: 1 unless set (the cover's colour's own
    // opacity). A compositing manager shows it; without one the window is solid.
    void setFullOpacity(double opacity);
    double fullOpacity() const { return mFullOpacity; }

    // Reads the desktop settings and loads the picture; sets the placement.
    QImage desktopImage();
    // Forgets the cached picture and redraws (the desktop settings changed;
    // followed from the first picture drawn on).
    void reloadDesktopImage();
    bool hasCachedImage() const { return !mDesktopImage.isNull(); }
    int scalingType() const { return mScalingType; }
    double dissolve() const { return mDissolve; }

    // Where a picture of imageSize goes in a view of viewSize for a placement,
    // in the view's coordinates (origin bottom-left, y up).
    static VERect destinationRect(VESize viewSize, VESize imageSize, int placement);

    // The window's opacity as the fades set it.
    double windowOpacity() const;

    // The click: brings the file manager to the front.
    void mouseDown();
    // One step of the running fade (the timer's tick).
    void _fadeStep();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void setOpacity(double opacity);

    QImage mDesktopImage;
    bool mWatchesDesktopPicture = false;
    bool mDrawDesktopImage = false;
    int mScalingType = 0;
    QTimer mFadeTimer;
    int mFadeDirection = 0;
    double mDissolve = 1.0;
    double mFullOpacity = 1.0;
};

// The desktop blocker window: a frameless window over the menu-bar screen,
// kept below every normal window and above the desktop, out of task bars and
// pagers, never taking focus, but clickable. Its background colour shows
// where the view draws no picture: painted solid, the colour's own opacity is
// the window's when faded in (under a compositing manager the desktop shows
// through; without one the colour shows solid).
class VEDesktopBlockerWindow : public QWidget {
    Q_OBJECT
public:
    // The colour of the cover without a colour of the user's.
    static QColor defaultColor();

    VEDesktopBlockerWindow();

    VEDesktopView* desktopView() const { return mView; }
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return mColor; }
    // Gives the window the frame of the menu-bar screen again (at once) and
    // redraws the view.
    void updateFrame();

private:
    VEDesktopView* mView = nullptr;
    QColor mColor;
};
