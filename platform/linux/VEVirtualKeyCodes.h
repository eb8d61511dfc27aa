#pragma once

#include <cstdint>

// The virtual key codes of an ANSI keyboard that hot keys are given in (98 is
// F7, 100 F8, 0 the A key), and the X key symbols they stand for: function
// keys F1 to F20, letters, digits, the keypad, the arrows and the editing and
// navigation keys. 0 for a code that names no key.
uint32_t keySymForVirtualKeyCode(int32_t keyCode);
