#pragma once

#include "platform/VEInputService.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>

#include <optional>

// Mouse, keyboard and menu-bar state from the X server.
//
// The pointer position, the button and the modifier keys come from a
// QueryPointer request on the root window, so they are right even while no
// window of the program has the pointer or the keyboard. The modifier bits are
// mapped through the server's modifier mapping: whichever of Mod1..Mod5 holds an
// Alt (or Meta) key is Option, whichever holds a Super key is Command.
//
// The menu bar height is the band reserved at the top of the menu-bar screen
// (Qt's first screen): the largest top strut of the managed windows
// (_NET_WM_STRUT_PARTIAL, or _NET_WM_STRUT) that covers that screen's columns,
// or, when the window manager publishes no client list, the rows above its
// _NET_WORKAREA. 0 when nothing reserves a band. The strip asks for it several
// times a second, so the answer is kept until the client list or the work area
// of the root window changes, and for one second at the most.
//
// Without an X connection (offscreen, Wayland) the pointer position is Qt's
// cursor position and the other answers are "nothing held", 0.
class VELinuxInput final : public VEInputService, public QAbstractNativeEventFilter {
public:
    VELinuxInput();
    ~VELinuxInput() override;
    VELinuxInput(const VELinuxInput&) = delete;
    VELinuxInput& operator=(const VELinuxInput&) = delete;

    VEPoint mouseLocation() const override;
    bool button() const override;
    uint32_t currentKeyModifiers() const override;
    float menuBarHeight() const override;

    // The VEKeyModifier bits for an X modifier state (the mask of a pointer
    // query), given which X modifier bits hold Option and Command keys.
    static uint32_t modifiersForState(uint16_t state, uint16_t optionMask, uint16_t commandMask);

    // Forgets the kept menu bar height when the root window's client list or
    // work area changes.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct ModifierMasks {
        uint16_t option = 0;
        uint16_t command = 0;
    };
    ModifierMasks modifierMasks() const;

    float _readMenuBarHeight() const;

    mutable ModifierMasks mMasks;
    mutable QElapsedTimer mMasksAge;
    mutable std::optional<float> mMenuBarHeight;
    mutable QElapsedTimer mMenuBarHeightAge;
};
