/*
 * Maps the virtual key codes that hot keys are stored in to X key symbols through one fixed table
 * of pairs, searched in order on each call. Letters, digits, punctuation and the space bar use
 * their character codes, which X uses as the key symbols of these characters. Function keys are
 * counted from F1, and the remaining keys are written out as key symbols.
 */
#include "platform/linux/VEVirtualKeyCodes.h"

#include <utility>

namespace {

// X key symbols (keysymdef.h values).
constexpr uint32_t kF1 = 0xffbe; // F1 ... F35 follow in order
// The key symbol of function key n, counted from F1: f(1) is kF1 itself, and f(7) is 0xffbe + 6 =
// 0xffc4.
constexpr uint32_t f(int n)
{
    return kF1 + static_cast<uint32_t>(n - 1);
}
// Goes through unsigned char so that a character above 127 gives 128 to 255 rather than a
// sign-extended value.
constexpr uint32_t ch(char c)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(c));
}

constexpr std::pair<int32_t, uint32_t> kTable[] = {
    // Letters.
    {0, ch('a')},  {11, ch('b')}, {8, ch('c')},  {2, ch('d')},  {14, ch('e')}, {3, ch('f')},  {5, ch('g')},
    {4, ch('h')},  {34, ch('i')}, {38, ch('j')}, {40, ch('k')}, {37, ch('l')}, {46, ch('m')}, {45, ch('n')},
    {31, ch('o')}, {35, ch('p')}, {12, ch('q')}, {15, ch('r')}, {1, ch('s')},  {17, ch('t')}, {32, ch('u')},
    {9, ch('v')},  {13, ch('w')}, {7, ch('x')},  {16, ch('y')}, {6, ch('z')},
    // Digits of the main block.
    {29, ch('0')}, {18, ch('1')}, {19, ch('2')}, {20, ch('3')}, {21, ch('4')}, {23, ch('5')}, {22, ch('6')},
    {26, ch('7')}, {28, ch('8')}, {25, ch('9')},
    // Punctuation.
    {24, ch('=')}, {27, ch('-')}, {30, ch(']')}, {33, ch('[')}, {39, ch('\'')}, {41, ch(';')}, {42, ch('\\')},
    {43, ch(',')}, {44, ch('/')}, {47, ch('.')}, {50, ch('`')}, {49, ch(' ')},
    // Function keys.
    {122, f(1)},   {120, f(2)},   {99, f(3)},    {118, f(4)},   {96, f(5)},    {97, f(6)},    {98, f(7)},
    {100, f(8)},   {101, f(9)},   {109, f(10)},  {103, f(11)},  {111, f(12)},  {105, f(13)},  {107, f(14)},
    {113, f(15)},  {106, f(16)},  {64, f(17)},   {79, f(18)},   {80, f(19)},   {90, f(20)},
    // Keypad.
    {82, 0xffb0},  {83, 0xffb1},  {84, 0xffb2},  {85, 0xffb3},  {86, 0xffb4},  {87, 0xffb5},  {88, 0xffb6},
    {89, 0xffb7},  {91, 0xffb8},  {92, 0xffb9},  {65, 0xffae},  {67, 0xffaa},  {69, 0xffab},  {75, 0xffaf},
    {78, 0xffad},  {81, 0xffbd},  {76, 0xff8d},
    // Editing, navigation and the rest.
    {36, 0xff0d},  {48, 0xff09},  {51, 0xff08},  {53, 0xff1b},  {117, 0xffff}, {114, 0xff6a}, {115, 0xff50},
    {119, 0xff57}, {116, 0xff55}, {121, 0xff56}, {123, 0xff51}, {124, 0xff53}, {125, 0xff54}, {126, 0xff52},
};

} // namespace

// Linear search in which the first pair with the code wins. A code that is not in the table gives
// 0, so callers must treat 0 as no key.
uint32_t keySymForVirtualKeyCode(int32_t keyCode)
{
    for (const auto& [code, keySym] : kTable) {
        if (code == keyCode)
            return keySym;
    }
    return 0;
}
