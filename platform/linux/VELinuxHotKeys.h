#pragma once

#include "platform/VEHotKeyService.h"

#include <QAbstractNativeEventFilter>
#include <map>
#include <set>
#include <vector>

// Global hot keys on X: a registration grabs the key on the root window (with
// the registration's modifiers, for every combination of NumLock and CapsLock so
// that the key works with either lock on); presses arrive through Qt's native
// event filter on the main thread and go to the installed handler. A key that
// another client has grabbed cannot be had: the registration fails and grabs
// nothing. Keyboard mapping changes are followed by grabbing the keys anew. A
// key held down counts once, however long the server repeats it.
class VELinuxHotKeys final : public VEHotKeyService, public QAbstractNativeEventFilter {
public:
    VELinuxHotKeys();
    ~VELinuxHotKeys() override;
    VELinuxHotKeys(const VELinuxHotKeys&) = delete;
    VELinuxHotKeys& operator=(const VELinuxHotKeys&) = delete;

    void installHotKeyHandler(Handler handler) override { mHandler = std::move(handler); }
    bool registerEventHotKey(int32_t keyCode, uint32_t modifiers, VEEventHotKeyID identifier) override;
    void unregisterEventHotKey(int32_t keyCode, uint32_t modifiers) override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Registration {
        int32_t keyCode = 0;
        uint32_t modifiers = 0;
        VEEventHotKeyID identifier;
        // The X key codes grabbed and the X modifier mask.
        std::vector<uint8_t> keycodes;
        uint16_t xModifiers = 0;
    };

    bool grab(Registration& registration);
    void ungrab(const Registration& registration);
    // The extra modifier masks of the lock keys: none, NumLock, CapsLock, both.
    std::vector<uint16_t> lockCombinations();
    void keyboardMappingChanged(void* event);

    Handler mHandler;
    std::vector<Registration> mRegistrations;
    // Key codes held down (a held key repeats; only its first press counts).
    std::set<uint8_t> mDown;
    // The time of each grabbed key's last release: a press with the same time
    // is the server repeating a held key.
    std::map<uint8_t, uint32_t> mReleaseTimes;
    void* mKeySymbols = nullptr; // xcb_key_symbols_t
    void* mSymbolsConnection = nullptr;
};
