// The clock's item dictionary: defaults, the round trip of every stored key,
// bad values, and the registry.
#include "tests/clock/clock_support.h"

#include "services/VEColorArchive.h"
#include "strip/VEMenuItemRegistry.h"

TEST_F(ClockTest, DictionaryDefaultsAndRoundTrip)
{
    // A null dictionary yields the built-in defaults, which differ from those of an empty
    // dictionary below.
    VEClockMenuItem fresh(nullptr);
    EXPECT_TRUE(fresh.settings().showAMPM);
    EXPECT_EQ(fresh.settings().fontSize, 14);
    EXPECT_EQ(fresh.settings().chimeSound, QStringLiteral("Glass"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fresh.settings().alarm(i).hour, 12);
        EXPECT_EQ(fresh.settings().alarm(i).buzzer, QStringLiteral("Sosumi"));
        EXPECT_FALSE(fresh.settings().alarm(i).enabled);
    }
    EXPECT_TRUE(fresh.isEnabled());
    EXPECT_NE(fresh.clockTimer(), nullptr);
    // The clock's timer exists from construction and fires every 1000 ms.
    EXPECT_EQ(fresh.clockTimer()->interval(), 1000);

    VEPlistDictionary empty;
    // An empty dictionary reads missing flags as false and missing numbers as 0. Sound names still
    // fall back to Glass and Sosumi, and the colour is absent.
    VEClockMenuItem missing(&empty);
    EXPECT_FALSE(missing.settings().showAMPM);
    EXPECT_EQ(missing.settings().fontSize, 0);
    EXPECT_EQ(missing.settings().chimeSound, QStringLiteral("Glass"));
    EXPECT_EQ(missing.settings().alarm(1).hour, 0);
    EXPECT_EQ(missing.settings().alarm(2).buzzer, QStringLiteral("Sosumi"));
    EXPECT_FALSE(missing.settings().customColor.has_value());

    VEPlistDictionary d;
    d[QStringLiteral("Enabled")] = true;
    d[QStringLiteral("DropShadow")] = true;
    d[QStringLiteral("24HourFormat")] = true;
    d[QStringLiteral("ShowSeconds")] = true;
    d[QStringLiteral("ShowAMPM")] = false;
    d[QStringLiteral("FlashSeparators")] = true;
    d[QStringLiteral("ChimeOnHour")] = true;
    d[QStringLiteral("UseCustomColor")] = true;
    d[QStringLiteral("BoldText")] = true;
    d[QStringLiteral("BoldTimeOnly")] = true;
    d[QStringLiteral("FontSize")] = 12;
    d[QStringLiteral("ChimeSound")] = QStringLiteral("Marimba");
    d[QStringLiteral("DayFormatString")] = QStringLiteral("%a");
    d[QStringLiteral("DateFormatString")] = QStringLiteral("%b %e");
    for (int i = 0; i < 3; ++i) {
        d[QStringLiteral("AlarmHour%1").arg(i)] = 6 + i;
        d[QStringLiteral("AlarmMinute%1").arg(i)] = 15 * i;
        d[QStringLiteral("AlarmBuzzer%1").arg(i)] = QStringLiteral("Knock");
        d[QStringLiteral("AlarmEnabled%1").arg(i)] = i != 1;
    }
    d[QStringLiteral("CustomColor")] = VEColorArchive::archiveColor(QColor(10, 120, 200));
    // ClassName is included because the saved dictionary carries it, and the equality below
    // compares whole dictionaries.
    d[QStringLiteral("ClassName")] = QStringLiteral("VEClockMenuItem");
    VEClockMenuItem item(&d);
    EXPECT_EQ(item.settings().customColor, QColor(10, 120, 200));
    const VEPlistDictionary saved = item.saveDictionary();
    // Equality proves that every key round-trips unchanged and that no extra key is written.
    EXPECT_EQ(saved, d);

    // No colour: the key still holds an archive, of no colour.
    const VEPlistDictionary plain = fresh.saveDictionary();
    ASSERT_TRUE(plain.count(QStringLiteral("CustomColor")));
    EXPECT_FALSE(VEColorArchive::unarchiveColor(plain.at(QStringLiteral("CustomColor")).toData()).has_value());
    // 28 keys, the same count as d above: 14 settings keys, 12 alarm keys, CustomColor and
    // ClassName.
    EXPECT_EQ(plain.size(), 3u + 12u + 4u * 3u + 1u);
}

TEST_F(ClockTest, BadValuesReadAsMissing)
{
    // Wrongly typed values are read as missing, and out-of-range numbers are clamped. For example,
    // hour 31 becomes 23, minute -4 becomes 0, and an unreadable colour archive yields no colour.
    VEPlistDictionary d;
    d[QStringLiteral("ShowAMPM")] = QStringLiteral("yes");
    d[QStringLiteral("FontSize")] = QStringLiteral("big");
    d[QStringLiteral("ChimeSound")] = 5;
    d[QStringLiteral("AlarmHour0")] = 31;
    d[QStringLiteral("AlarmMinute0")] = -4;
    d[QStringLiteral("CustomColor")] = QByteArray("not an archive");
    VEClockMenuItem item(&d);
    EXPECT_FALSE(item.settings().showAMPM);
    EXPECT_EQ(item.settings().fontSize, 0);
    EXPECT_EQ(item.settings().chimeSound, QStringLiteral("Glass"));
    EXPECT_EQ(item.settings().alarm(0).hour, 23);
    EXPECT_EQ(item.settings().alarm(0).minute, 0);
    EXPECT_FALSE(item.settings().customColor.has_value());
}

TEST_F(ClockTest, RegisteredByClassName)
{
    // Registration must happen before the registry can build the item from its class name.
    VEClockMenuItem::registerClass();
    auto item = VEMenuItemRegistry::shared().createItem(QStringLiteral("VEClockMenuItem"), nullptr);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->className(), QStringLiteral("VEClockMenuItem"));
    EXPECT_EQ(item->preferencesName(), QStringLiteral("Clock"));
    EXPECT_FALSE(item->preferencesIcon().isNull());
}
