#pragma once

#include "platform/VEInputService.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>

#include <functional>
#include <map>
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
// _NET_WORKAREA. 0 when nothing reserves a band. The answer is kept until a
// PropertyNotify says that the root window's client list or work area, or a
// strut of a client, changed (property changes of the clients are selected
// when the height is read; this program's own windows are Qt's and already
// report theirs).
//
// Pointer watchers learn of motion and button events from XInput 2 raw events
// on the root window, selected only while a watcher exists, and of a pointer
// warped by a program (which moves without device events) from the motion
// events of the root window and the crossing and motion events of this
// program's own windows: nothing is grabbed, no
// window covers the screen, and nothing wakes while the pointer is still.
// Without XInput 2 no watcher is taken (the caller polls).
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

    int addPointerWatcher(std::function<void()> callback) override;
    void removePointerWatcher(int identifier) override;

    // Forgets the kept menu bar height when the root window's client list or
    // work area, or a client's strut, changes; passes pointer events on to the
    // watchers.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct ModifierMasks {
        uint16_t option = 0;
        uint16_t command = 0;
    };
    ModifierMasks modifierMasks() const;

    float _readMenuBarHeight() const;
    // Selects (or, with none, deselects) the raw pointer events on the root
    // window; false when the server has no XInput 2.
    bool _selectRawEvents(bool select);
    void _pointerEvent();

    mutable ModifierMasks mMasks;
    mutable QElapsedTimer mMasksAge;
    mutable std::optional<float> mMenuBarHeight;
    std::map<int, std::function<void()>> mPointerWatchers;
    int mNextWatcher = 1;
    // The XInput extension's opcode while raw events are selected, else 0.
    uint8_t mInputOpcode = 0;
    void* mRawEventsConnection = nullptr;
    bool mPointerEventPending = false;
};
