/*
 * Checks the mapping from virtual key codes to key symbols. A table of known codes is compared
 * with their expected symbols, and a list of other codes must map to 0. A sweep over codes 0 to
 * 127 then shows that the 26 letters and 10 digits each come from exactly one code.
 */
#include "platform/linux/VEVirtualKeyCodes.h"

#include <gtest/gtest.h>
#include <set>

TEST(VirtualKeyCodes, MapToTheKeySymbolsOfTheSameKeys)
{
    struct Case {
        int32_t keyCode;
        uint32_t keySym;
    };
    const Case cases[] = {
        {98, 0xffc4},  {100, 0xffc5}, {122, 0xffbe}, {111, 0xffc9}, {90, 0xffd1}, // F7, F8, F1, F12, F20
        {0, 'a'},      {6, 'z'},      {40, 'k'},     {29, '0'},     {25, '9'},    {18, '1'},
        {49, ' '},     {36, 0xff0d},  {53, 0xff1b},  {126, 0xff52}, {82, 0xffb0}, // space, return, escape, up, keypad 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(keySymForVirtualKeyCode(c.keyCode), c.keySym) << c.keyCode;
    for (const int32_t unknown : {-1, 10, 52, 66, 71, 127, 500})
        EXPECT_EQ(keySymForVirtualKeyCode(unknown), 0u) << unknown;
}

TEST(VirtualKeyCodes, EveryLetterAndDigitHasItsOwnCode)
{
    std::set<uint32_t> symbols;
    for (int32_t code = 0; code < 128; ++code) {
        const uint32_t keySym = keySymForVirtualKeyCode(code);
        if ((keySym >= 'a' && keySym <= 'z') || (keySym >= '0' && keySym <= '9')) {
            // insert returns false when a second code yields a symbol already seen, and the
            // failure names that code.
            EXPECT_TRUE(symbols.insert(keySym).second) << code;
        }
    }
    // 36 is 26 letters plus 10 digits, so no letter or digit may lack a code.
    EXPECT_EQ(symbols.size(), 36u);
}
