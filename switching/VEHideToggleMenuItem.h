#pragma once

#include "services/VEHotKeyManager.h"
#include "strip/VEMenuItem.h"

#include <QPointer>
#include <QToolButton>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class VEApplicationSwitcherMenuItem;

// A two-state button in the strip that turns the application switcher's
// auto-hide-others mode on and off and shows whether it is on, with a global
// hot key (F7, key code 98, by default). It acts on, and mirrors, the first
// application switcher of the strip; without one it does nothing. Its settings
// pane also hosts the switcher's desktop cover options and its file manager
// setting. Main thread only.
class VEHideToggleMenuItem : public VEMenuItem, public VEHotKeyObserver {
    Q_OBJECT
public:
    static constexpr int32_t kDefaultHotKey = 98;
    static constexpr int32_t kNoHotKey = -1;
    static constexpr float kWidth = 20;

    explicit VEHideToggleMenuItem(const VEPlistDictionary* dictionary);
    ~VEHideToggleMenuItem() override;

    static void registerClass();
    QString className() const override;
    VEPlistDictionary saveDictionary() const override;

    // Draws nothing and keeps its length: the button does both.
    void drawRect(const VERect& rect) override;
    void _updateLength() override;

    void doAction();
    void hotKeyDown(int32_t keyCode) override;
    // The first switcher of the strip, remembered once found.
    static VEApplicationSwitcherMenuItem* _appSwitcherItem(const QWidget* near = nullptr);
    void _syncAutoHideSetting();

    QWidget* preferencesView() override;
    QString preferencesName() override;
    QPixmap preferencesIcon() override;
    void prefsChangeSettings();
    void prefsChangeHotKey();

    int32_t hotKey() const { return mHotKey; }
    QToolButton* button() const { return mPrefsButton; }
    QCheckBox* fileManagerHideOthersCheckBox() const { return mFileManagerHideOthersCheckBox; }
    QComboBox* hotKeyPopUp() const { return mHotKeyPopUp; }
    QGroupBox* prefsBox() const { return mPrefsBox; }
    // The key codes the pop-up offers, in order, with their titles.
    static QList<QPair<int32_t, QString>> hotKeyChoices();

    // Forgets the remembered switcher (tests).
    static void _forgetAppSwitcherItem();

private:
    void buildPreferencesView();

    QToolButton* mPrefsButton = nullptr;
    int32_t mHotKey = kDefaultHotKey;
    // A stored "HotKeyCode" that names no key code (out of range): kept as it
    // was and saved back unchanged until the user chooses a key.
    std::optional<VEPlistValue> mUnusableHotKey;
    QPointer<QWidget> mPrefsView;
    QGroupBox* mPrefsBox = nullptr;
    QCheckBox* mFileManagerHideOthersCheckBox = nullptr;
    QComboBox* mHotKeyPopUp = nullptr;
};
