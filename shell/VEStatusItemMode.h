#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QTimer;
class VEMenuItem;
class VEMenuView;
class VEStatusItem;
class VEStripHost;

// The strip in the program's bar at the top of the screen (status-item mode):
// makes the status item around the strip view, and fits the strip to the room
// the bar has with the clipping pass. A pass runs 0.5 seconds after the front
// application changes, the bar's room changes, the strip grows past the room
// or shrinks while items are clipped; it shows clipped items again in list
// order while the strip is on screen, then clips items from the end of the
// list until it fits. The host lays the strip out between the steps. Main
// thread only.
class VEStatusItemMode final : public QObject {
    Q_OBJECT
public:
    using StatusItemFactory = std::function<std::unique_ptr<VEStatusItem>()>;

    // The delay of the clipping pass, in seconds.
    static constexpr double kClippingPassDelay = 0.5;

    explicit VEStatusItemMode(VEStripHost& host, QObject* parent = nullptr);
    ~VEStatusItemMode() override;

    // How status items are made (tests put a bar of their own in).
    void setStatusItemFactory(StatusItemFactory factory);
    // Readies the strip view for the bar and makes the status item around it;
    // nothing while one exists.
    void open(VEMenuView* view);
    // Takes the strip view out of the status item and drops the item.
    void release();
    VEStatusItem* statusItem() const { return mStatusItem.get(); }

    // Schedules the clipping pass unless one is pending.
    void scheduleClippingPass();
    bool isClippingPassPending() const;
    // The clipping pass, now.
    void runClippingPass();
    // How many clipping passes have run.
    int clippingPassCount() const { return mClippingPassCount; }
    // The strip's frame changed: a pass when it no longer fits, or when it
    // shrank while items are clipped.
    void stripFrameDidChange();

private:
    // The pass's two steps, each laying the strip out after every change.
    void _unclipWhileOnScreen(const QList<VEMenuItem*>& items);
    void _clipUntilOnScreen(const QList<VEMenuItem*>& items);

    VEStripHost& mHost;
    QPointer<VEMenuView> mView;
    std::unique_ptr<VEStatusItem> mStatusItem;
    StatusItemFactory mStatusItemFactory;
    QTimer* mClippingPassTimer = nullptr;
    bool mInClippingPass = false;
    int mClippingPassCount = 0;
    float mLastStripWidth = 0;
};
