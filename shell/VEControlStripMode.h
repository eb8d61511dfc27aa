#pragma once

#include "platform/VEGeometry.h"

#include <QObject>
#include <QPointer>

#include <optional>

class VECustomWindow;
struct VEScreen;
class VEMenuView;

// The strip in its floating control strip window (control-strip mode): puts
// the strip view into a window of its own at the stored place
// ("ControlStripOrigin", "IsFlipped"), or at the top right of the menu-bar
// screen the first time; fits the window to the strip and docks it at a
// screen edge whenever the strip or the screens change; stores its place and
// side; and gives the strip view back when the mode ends. Main thread only.
class VEControlStripMode final : public QObject {
    Q_OBJECT
public:
    // The margin above and below the strip inside the window.
    static constexpr float kWindowMargin = 7;

    explicit VEControlStripMode(QObject* parent = nullptr);
    ~VEControlStripMode() override;

    // Re-fits the window whenever a screen is added, removed or changes.
    void observeScreenChanges();
    // Puts the strip view into a new window and shows it; nothing while a
    // window exists.
    void open(VEMenuView* view);
    // Stores the window's origin and the strip's side; nothing without a window.
    void storePlace() const;
    // Takes the strip view out of the window and closes it.
    void release();
    // Fits the window to the strip and docks it at its screen's edge.
    void update();
    VECustomWindow* window() const { return mWindow; }

private:
    // The stored origin, brought near the screens; none when missing.
    static std::optional<VEPoint> _storedOrigin();
    // Places the new window where it was, or at the top right of the menu-bar
    // screen, and sets the strip's side.
    void _placeWindow();
    // Keeps a window frame within the screen's height and docks it at the
    // screen's left edge, or its right edge when the strip is flipped.
    static void _dock(VERect& frame, const VEScreen& screen, bool flipped);

    QPointer<VEMenuView> mView;
    VECustomWindow* mWindow = nullptr;
};
