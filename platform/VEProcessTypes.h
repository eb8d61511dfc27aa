#pragma once

#include <cstdint>

// An application handle: how the application table names one running
// application (a desktop entry, else a WM_CLASS, over all its processes and
// windows) for as long as it runs; never a process id. A pair of unsigned
// 32-bit words: (0, 0) names no application, (0, 2) this program itself.
struct VEApplicationHandle {
    uint32_t high = 0;
    uint32_t low = 0;
    friend bool operator==(const VEApplicationHandle&, const VEApplicationHandle&) = default;
};

inline constexpr VEApplicationHandle kVENoApplication{0, 0};
inline constexpr VEApplicationHandle kVEThisProgram{0, 2};
