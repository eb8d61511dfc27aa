#pragma once

#include <QObject>
#include <QWidget>

class QWidget;

// One status item of variable length in the program's bar at the top of the
// screen: its view is the strip view, and its width follows the view's width.
//
// The clipping pass asks isOnScreen(): whether the status item's window is among
// the program's on-screen windows, which holds only while the bar has room for
// the whole view. A bar without room leaves the item off screen (not shown).
class VEStatusItem : public QObject {
    Q_OBJECT
public:
    ~VEStatusItem() override = default;

    // Makes the view the status item's view: the bar takes it in, places it at
    // its right end and shows it. The view stays the caller's: before the status
    // item is destroyed the caller takes it out again (setParent(nullptr)).
    virtual void setView(QWidget* view) = 0;
    virtual QWidget* view() const = 0;
    // Whether the status item is shown, that is whether the bar has room for the
    // view's current width.
    virtual bool isOnScreen() const = 0;
    // Hides the status item's window (the strip is out of sight and takes no
    // room), or shows it again. The room it would have is unchanged, so
    // isOnScreen() does not follow it.
    virtual void setHidden(bool hidden)
    {
        if (QWidget* shown = view() ? view()->window() : nullptr)
            shown->setVisible(!hidden);
    }

signals:
    // The room in the bar changed (screen geometry, other panels).
    void spaceDidChange();

protected:
    VEStatusItem() = default;
};
