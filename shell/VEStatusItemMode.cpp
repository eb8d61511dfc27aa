#include "shell/VEStatusItemMode.h"

#include "shell/VEStatusBar.h"
#include "shell/VEStatusItem.h"
#include "strip/VEMenuItem.h"
#include "strip/VEMenuView.h"
#include "strip/VEStripHost.h"

#include <QTimer>

VEStatusItemMode::VEStatusItemMode(VEStripHost& host, QObject* parent) : QObject(parent), mHost(host)
{
    mClippingPassTimer = new QTimer(this);
    mClippingPassTimer->setSingleShot(true);
    mClippingPassTimer->setInterval(static_cast<int>(kClippingPassDelay * 1000));
    connect(mClippingPassTimer, &QTimer::timeout, this, [this] { runClippingPass(); });
    mStatusItemFactory = [] { return std::unique_ptr<VEStatusItem>(std::make_unique<VEStatusBar>()); };
}

VEStatusItemMode::~VEStatusItemMode()
{
    release();
}

void VEStatusItemMode::setStatusItemFactory(StatusItemFactory factory)
{
    mStatusItemFactory = std::move(factory);
}

void VEStatusItemMode::open(VEMenuView* view)
{
    if (mStatusItem || !view)
        return;
    mView = view;
    mView->setAutoCollapses(false);
    mView->setCollapsed(false);
    mView->setDisplaysFlipped(true);
    mView->setFrameOrigin(VEPoint{0, 0});
    mView->setShowsDragBar(false);

    mStatusItem = mStatusItemFactory ? mStatusItemFactory() : nullptr;
    if (!mStatusItem)
        return;
    connect(mStatusItem.get(), &VEStatusItem::spaceDidChange, this, [this] { scheduleClippingPass(); });
    mStatusItem->setView(mView);
    mLastStripWidth = mView->frame().width();
}

void VEStatusItemMode::release()
{
    if (!mStatusItem)
        return;
    if (mView && mStatusItem->view() == mView) {
        mView->hide();
        mView->setParent(nullptr);
    }
    mStatusItem.reset();
}

void VEStatusItemMode::stripFrameDidChange()
{
    if (!mStatusItem || !mView || mInClippingPass)
        return;
    // In the bar, a strip that grew past the room (a longer title) or that shrank
    // while items are clipped gets a clipping pass, as after a front application
    // change.
    const float width = mView->frame().width();
    const bool shrank = width < mLastStripWidth;
    mLastStripWidth = width;
    bool anyClipped = false;
    for (VEMenuItem* item : mView->menuItems())
        anyClipped = anyClipped || item->isClipped();
    if (!mStatusItem->isOnScreen() || (shrank && anyClipped))
        scheduleClippingPass();
}

void VEStatusItemMode::scheduleClippingPass()
{
    if (!mClippingPassTimer->isActive())
        mClippingPassTimer->start();
}

bool VEStatusItemMode::isClippingPassPending() const
{
    return mClippingPassTimer->isActive();
}

void VEStatusItemMode::runClippingPass()
{
    mClippingPassTimer->stop();
    if (!mStatusItem || !mView || mStatusItem->view() != mView)
        return;

    // The pass runs within one turn of the event loop and the strip is painted
    // only when the loop runs again, so the layouts in between are never seen
    // (there is no need to hide items while they are tried).
    mInClippingPass = true;
    ++mClippingPassCount;
    const QList<VEMenuItem*> items = mView->menuItems();
    _unclipWhileOnScreen(items);
    mHost.update();
    mHost.update();
    _clipUntilOnScreen(items);
    mInClippingPass = false;
    mLastStripWidth = mView->frame().width();
}

void VEStatusItemMode::_unclipWhileOnScreen(const QList<VEMenuItem*>& items)
{
    // Growing: unclip items in list order while the strip is on screen.
    for (VEMenuItem* item : items) {
        if (!mStatusItem->isOnScreen())
            break;
        if (item->isClipped()) {
            item->setClipped(false);
            mHost.update();
        }
    }
}

void VEStatusItemMode::_clipUntilOnScreen(const QList<VEMenuItem*>& items)
{
    // Shrinking: clip items from the end of the list until the strip fits.
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        if (mStatusItem->isOnScreen())
            break;
        if (!(*it)->isClipped()) {
            (*it)->setClipped(true);
            mHost.update();
        }
    }
}
