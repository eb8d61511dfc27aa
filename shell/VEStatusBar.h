#pragma once

#include "platform/VEGeometry.h"
#include "shell/VEStatusItem.h"

#include <QPointer>
#include <QWidget>
#include <memory>

// The program's own bar for status-item mode. The Linux desktop has no system
// menu bar, so Velmora provides one: a dock window 22 points high along the top
// edge of the menu-bar screen (just below any panel that already reserves that
// edge), which reserves its height on that monitor only (a partial strut). The
// bar holds one status item, the strip view, at its right end, as wide as the
// strip.
//
// The status item is on screen only while the bar has room for the whole strip:
// the bar's width less what else it holds (nothing). Without room the strip is
// not shown, until the clipping pass has clipped enough items.
class VEStatusBar final : public VEStatusItem {
    Q_OBJECT
public:
    VEStatusBar();
    ~VEStatusBar() override;

    void setView(QWidget* view) override;
    QWidget* view() const override { return mView.data(); }
    bool isOnScreen() const override;
    // Unmaps the bar window, giving its band of the screen back, or maps it
    // again; a screen change does not bring a hidden bar back.
    void setHidden(bool hidden) override;

    // The bar window (none while there is no screen).
    QWidget* barWindow() const;
    // The bar's frame in global points.
    VERect frame() const;
    // The room for status items: the bar's width (the bar holds nothing else).
    float freeWidth() const;

    // Where the bar goes on a screen whose top band of the given height is
    // already reserved by other panels.
    static VERect barFrameForScreen(const VERect& screenFrame, float reservedTop);

    static constexpr float kHeight = 22;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeBar();
    void placeView();

    class Window;
    std::unique_ptr<Window> mWindow;
    QPointer<QWidget> mView;
    VERect mFrame;
    bool mHidden = false;
};
