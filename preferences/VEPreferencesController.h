#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QMainWindow;
class QScrollArea;
class QToolBar;
class QWidget;
class VEGeneralPane;
class VEMenuItemsDrop;
class VEMenuItemsPane;
class VEStripHost;

// The preferences window: a toolbar with the "General" and "Menu Items" panes.
// The window is this controller's; it builds the panes and the drop handler
// of the items table, wires them together and to the web pages, and switches
// between the panes, sizing the window to the pane shown (and to an item's
// settings pane that needs more room), but never beyond the screen's free
// area: a pane larger than that scrolls. The window's top-left corner stays
// where it is when panes change, unless the window would then reach past the
// free area: it moves just enough to stay on it.
//
// The window is built on the first showPrefs and kept; closing it hides it and
// writes the preferences to disk. Main thread only.
class VEPreferencesController final : public QObject {
    Q_OBJECT
public:
    explicit VEPreferencesController(VEStripHost* stripHost, QObject* parent = nullptr);
    ~VEPreferencesController() override;

    // ---- Opening and panes
    void showPrefs();
    void loadPreferencesNib();
    void setupToolbar();
    // The "General" or "Menu Items" toolbar action; anything else (none) shows
    // "Menu Items".
    void toolbarItemSelected(QAction* item);

    // ---- The parts (they exist from the start; their widgets once the window does)
    VEMenuItemsPane* itemsPane() const { return mItemsPane; }
    VEMenuItemsDrop* itemsDrop() const { return mItemsDrop; }
    VEGeneralPane* generalPane() const { return mGeneralPane; }

    // ---- Web pages
    void bugReport();
    void openURL();
    void checkPlugins();
    // The maker's web page at the path (https only).
    static QString webPageURL(const QString& path);
    // Called with every URL the window opens instead of opening it (tests).
    void setURLOpener(std::function<void(const QString&)> opener) { mURLOpener = std::move(opener); }

    // The window is closing: the preferences go to disk.
    void windowWillClose();

    // ---- What tests and the strip look at
    QMainWindow* window() const { return mWindow; }
    QWidget* generalView() const;
    QWidget* menuItemsView() const;
    QWidget* currentPane() const;
    QAction* toolbarItem(const QString& identifier) const;
    QString selectedToolbarItemIdentifier() const;

    // The window's title, in English; shown through tr().
    static constexpr const char* kWindowTitle = QT_TR_NOOP("Velmora Preferences");
    static inline const QString kGeneralIdentifier = QStringLiteral("General");
    static inline const QString kMenuItemsIdentifier = QStringLiteral("Menu Items");

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showView(QWidget* view);
    void _placeWindowOnFirstOpening();
    void _animateToSize(const QSize& target);
    void _growWindowToFitPane();
    // The largest size of the window (without its frame) whose frame fits the
    // screen's free area.
    QSize _largestWindowSize() const;
    // Shrinks a window larger than the free area (its frame became known, the
    // screen changed).
    void _fitWindowToScreen();
    // Moves the window as little as it takes for its frame (as far as Qt
    // knows it) to lie inside its screen's free area: a window that fits
    // where it is keeps its top-left corner.
    void _keepWindowOnScreen();
    void openWebPage(const QString& path);

    VEMenuItemsPane* mItemsPane = nullptr;
    VEMenuItemsDrop* mItemsDrop = nullptr;
    VEGeneralPane* mGeneralPane = nullptr;
    QMainWindow* mWindow = nullptr;
    QToolBar* mToolbar = nullptr;
    QWidget* mPaneHolder = nullptr;
    // Holds the pane holder: a pane larger than the window scrolls.
    QScrollArea* mPaneScroll = nullptr;
    bool mWindowPlaced = false;
    // Set on showing until the window manager's frame is known.
    bool mAwaitingFrame = false;
    std::function<void(const QString&)> mURLOpener;
};
