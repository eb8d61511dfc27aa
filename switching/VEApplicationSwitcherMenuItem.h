#pragma once

#include "services/VEDesktop.h"
#include "strip/VEMenuItem.h"

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>

class VEApplicationSwitcherPrefsPane;
class VEDesktopBlockerWindow;

// Posted after every toggle of the auto-hide-others mode (object: the switcher).
inline const QString kVEAutoHideOthersModeDidChangeNotification = QStringLiteral("VEAutoHideOthersModeDidChange");

// The application switcher: shows the front application's icon and name; a
// click opens a menu of every running application (the front one checked)
// with, above it, "Auto-Hide Others", "Hide <front>", "Hide Others" and
// "Show All". An application is one row however many processes and windows it
// has; choosing it raises all its windows. An application with more than one
// window lists them beneath its row by title, the most recently used first,
// the one with the focus checked; choosing one brings it to the front above
// the others. The menu is one column that scrolls when it is longer than the
// screen has room for, and follows applications and windows that go away
// while it is open. In auto-hide-others mode every application but the front one and
// those of the never-hide list is hidden (iconified) whenever another
// application comes to the front, unless that application is on the
// no-trigger list, is the file manager (while its setting says so) or Shift is
// held down. While the mode is on, a cover can hide the desktop below the
// windows (VEDesktopBlockerWindow).
//
// Every switching action goes through VEDesktop; icons come from
// VEIconManager. Its settings pane is VEApplicationSwitcherPrefsPane. Main
// thread only.
class VEApplicationSwitcherMenuItem : public VEMenuItem {
    Q_OBJECT
public:
    // The tag of the "Auto-Hide Others" entry.
    static constexpr int kAutoHideEntryTag = 99;

    explicit VEApplicationSwitcherMenuItem(const VEPlistDictionary* dictionary);
    ~VEApplicationSwitcherMenuItem() override;

    static void registerClass();
    QString className() const override;
    VEPlistDictionary saveDictionary() const override;

    void mouseDown(QMouseEvent* event) override;
    // The settings pane, filled from the item.
    QWidget* preferencesView() override;
    // The settings pane as it is, built on the first request and kept (the
    // hide toggle borrows its desktop cover options).
    VEApplicationSwitcherPrefsPane* prefsPane();
    QString preferencesName() override;
    // Read as a button with a menu whose value is the front application's name.
    QAccessible::Role accessibleItemRole() const override { return QAccessible::ButtonMenu; }
    QString accessibleItemValue() const override;
    QPixmap preferencesIcon() override;

    // Fills the menu from the running applications; a menu filled from the same
    // rows (applications, windows, front, hidden, settings) is kept.
    void updateApplicationList();
    // Takes the rows of applications and windows that have gone out of the
    // open menu.
    void _applicationsDidChange();
    // The properties of the rows: the packed application handle, and the
    // window of a window row.
    static constexpr const char* kApplicationProperty = "veApplication";
    static constexpr const char* kWindowProperty = "veWindow";
    static quint64 packHandle(VEApplicationHandle handle) { return (quint64(handle.high) << 32) | handle.low; }
    // Menu commands (the entry or sender is not needed).
    void switchApplication(const QString& path);
    void switchWindow(VEApplicationHandle handle, quint64 window);
    void hideFrontApplication();
    void hideOtherApplications();
    void showAllApplications();
    void toggleAutoHideOthers();

    bool autoHidesOthers() const { return mAutoHide; }
    bool finderShouldHideOthers() const { return mFinderShouldHideOthers; }
    void setFinderShouldHideOthers(bool value) { mFinderShouldHideOthers = value; }

    // Follows the front application (the notification handler).
    void frontApplicationDidChange();
    // The screens changed: the cover takes the menu-bar screen's frame again.
    void updateDesktopWindow();

    // What auto-hide decides when an application comes to the front.
    struct AutoHideInputs {
        bool autoHide = false;
        QString frontPath;
        QStringList noTriggerList;
        bool frontIsFileManager = false;
        bool finderShouldHideOthers = false;
        bool shiftDown = false;
    };
    static bool shouldHideOthers(const AutoHideInputs& inputs);
    // Whether the desktop cover should be up.
    static bool coverShouldBeUp(bool hideDesktop, bool autoHide, bool frontIsFileManager);

    // ---- State (tests, the hide toggle and the preferences window) ----
    bool hidesDesktop() const { return mHideDesktop; }
    std::optional<QColor> hideDesktopColor() const { return mHideDesktopColor; }
    bool showsIcon() const { return mShowIcon; }
    bool showsText() const { return mShowText; }
    bool usesLargeIcons() const { return mUseLargeIcons; }
    bool sortsAlphabetically() const { return mSortAlphabetically; }
    bool dimsHiddenApps() const { return mDimHiddenApps; }
    bool showsAutoHideOption() const { return mShowAutoHideOption; }
    bool showsHideOptions() const { return mShowHideOptions; }
    const QStringList& noAutoHideList() const { return mNoAutoHideList; }
    const QStringList& noAutoHideOthersList() const { return mNoAutoHideOthersList; }
    const std::optional<VEApplicationDictionary>& savedAppDict() const { return mSavedAppDict; }
    VEDesktopBlockerWindow* desktopBlockerWindow() const { return mDesktopBlockerWindow.get(); }

    // ---- Changes (the settings pane) ----
    // How the strip shows the front application; the strip follows at once.
    void setShowsIconAndText(bool showIcon, bool showText);
    void setSortsAlphabetically(bool value) { mSortAlphabetically = value; }
    void setDimsHiddenApps(bool value) { mDimHiddenApps = value; }
    void setUsesLargeIcons(bool value) { mUseLargeIcons = value; }
    void setShowsAutoHideOption(bool value) { mShowAutoHideOption = value; }
    void setShowsHideOptions(bool value) { mShowHideOptions = value; }
    void setNoAutoHideList(const QStringList& paths) { mNoAutoHideList = paths; }
    void setNoAutoHideOthersList(const QStringList& paths) { mNoAutoHideOthersList = paths; }
    // The desktop cover: whether it goes up while auto-hiding, and its plain
    // colour (none: the desktop picture). The cover follows at once.
    void setDesktopCover(bool hideDesktop, const std::optional<QColor>& color);

protected:
    void enterEvent(QEnterEvent* event) override;

private:
    void readDictionary(const VEPlistDictionary* dictionary);
    // The front application now: the active one, or the current visible one
    // when this program is in front (or nothing is, when allowed).
    std::optional<VEApplicationDictionary> frontApplication(bool useVisibleWhenNone) const;
    bool isFileManager(const QString& path) const;
    // Shows or hides the cover by the rule.
    void applyDesktopCoverRule(bool frontIsFileManager);
    // The strip's image and title for the saved application.
    void refreshStripDisplay(const std::optional<VEApplicationDictionary>& application);
    // The cover shows the plain colour, or the desktop picture without one.
    void applyCoverColor();

    bool mAutoHide = false;
    bool mHideDesktop = false;
    bool mFinderShouldHideOthers = false;
    std::optional<QColor> mHideDesktopColor;
    bool mShowIcon = false;
    bool mShowText = false;
    bool mUseLargeIcons = false;
    bool mSortAlphabetically = false;
    bool mDimHiddenApps = false;
    bool mShowAutoHideOption = false;
    bool mShowHideOptions = false;
    std::optional<VEApplicationDictionary> mSavedAppDict;
    QStringList mNoAutoHideList;
    QStringList mNoAutoHideOthersList;
    std::unique_ptr<VEDesktopBlockerWindow> mDesktopBlockerWindow;

    QPointer<VEApplicationSwitcherPrefsPane> mPrefsPane;
    int mApplicationsObserver = 0;
    // What the current menu was filled from (updateApplicationList).
    QString mMenuSignature;
};
