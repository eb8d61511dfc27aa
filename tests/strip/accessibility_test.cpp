// What assistive technologies read of strip items: the name, role and value
// each item gives through VEMenuItem, answered by VEMenuItemAccessible.
#include "platform/fake/VEFakePlatform.h"
#include "strip/VEDragBarMenuItem.h"
#include "strip/VEMenuItem.h"
#include "strip/VEPreferencesMenuItem.h"
#include "strip/VESeparatorMenuItem.h"
#include "tests/strip/strip_test_support.h"
#include "tests/support/VETestEnvironment.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QMenu>
#include <gtest/gtest.h>

#include <memory>

namespace {

// An item with a value: text, or a number in a range.
class VEValueItem : public VETestItem {
public:
    // Both value sources start empty, so until the test fills one in, this item reports no value,
    // just like the plain items in the first test.
    VEValueItem() : VETestItem(30) {}
    // These overrides return the live members, and the test changes them after fetching the
    // interface, so the interface must query the item each time it is asked rather than keep an
    // earlier answer.
    QString accessibleItemValue() const override { return mText; }
    std::optional<AccessibleNumber> accessibleItemNumber() const override { return mNumber; }
    QString mText;
    std::optional<AccessibleNumber> mNumber;
};

// Each test starts on the fake platform with preferences reset, so no item reads settings left
// over from an earlier test.
class StripAccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        installFakePlatform();
        VETestEnvironment::resetPreferences();
    }
};

QAccessibleInterface* interfaceOf(QWidget* widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

} // namespace

TEST_F(StripAccessibilityTest, ItemsAnswerWithTheirNameRoleAndValue)
{
    // The case owns its item through a unique_ptr, so every item is destroyed with the array when
    // the test ends.
    struct Case {
        const char* what;
        std::unique_ptr<VEMenuItem> item;
        QString name;
        QAccessible::Role role;
    };
    auto titled = std::make_unique<VETestItem>(40);
    titled->setTitle(QStringLiteral("Documents"));
    auto withMenu = std::make_unique<VETestItem>(40);
    withMenu->setTitle(QStringLiteral("Projects"));
    // Giving the item a menu is what turns its role from Button into ButtonMenu, as the second
    // case expects.
    withMenu->setMenu(new QMenu);
    Case cases[] = {
        {"a titled item: its title, a button", std::move(titled), QStringLiteral("Documents"), QAccessible::Button},
        {"an item with a menu: a menu button", std::move(withMenu), QStringLiteral("Projects"), QAccessible::ButtonMenu},
        {"the separator", std::make_unique<VESeparatorMenuItem>(nullptr), QStringLiteral("Separator Item"),
         QAccessible::Separator},
        {"the drag handle", std::make_unique<VEDragBarMenuItem>(nullptr), QStringLiteral("Strip Handle"),
         QAccessible::Grip},
        {"the preferences button", std::make_unique<VEPreferencesMenuItem>(nullptr),
         QStringLiteral("Velmora Preferences"), QAccessible::Button},
    };
    for (Case& c : cases) {
        // ASSERT_NE inside the loop ends the whole test on the first item without an interface, so
        // later cases are then not checked.
        QAccessibleInterface* accessible = interfaceOf(c.item.get());
        ASSERT_NE(accessible, nullptr) << c.what;
        EXPECT_EQ(accessible->text(QAccessible::Name), c.name) << c.what;
        EXPECT_EQ(accessible->role(), c.role) << c.what;
        // None of these items has a value, so the Value text is empty and no value interface is
        // offered.
        EXPECT_TRUE(accessible->text(QAccessible::Value).isEmpty()) << c.what;
        EXPECT_EQ(accessible->valueInterface(), nullptr) << c.what;
    }
}

TEST_F(StripAccessibilityTest, AValueIsReadAsTextOrAsANumberInItsRange)
{
    VEValueItem item;
    item.setTitle(QStringLiteral("Level"));
    QAccessibleInterface* accessible = interfaceOf(&item);
    ASSERT_NE(accessible, nullptr);

    item.mText = QStringLiteral("12:30");
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("12:30"));
    // Readers that show only descriptions read the value there.
    EXPECT_EQ(accessible->text(QAccessible::Description), QStringLiteral("12:30"));
    // A text value alone does not bring a value interface; only a number does.
    EXPECT_EQ(accessible->valueInterface(), nullptr);

    // The text is cleared first so that the number is the only source of the value; the Value text
    // below comes from it.
    item.mText.clear();
    // The three fields are current, minimum and maximum, in that order, as the next checks read
    // them back: 40, 0 and 100.
    item.mNumber = VEMenuItem::AccessibleNumber{40, 0, 100};
    QAccessibleValueInterface* value = accessible->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toDouble(), 40);
    EXPECT_EQ(value->minimumValue().toDouble(), 0);
    EXPECT_EQ(value->maximumValue().toDouble(), 100);
    // With no text set, the number is formatted as the Value text: 40 reads as "40".
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("40"));
    // The item's own controls change it, not the reader.
    value->setCurrentValue(70);
    // The reader's write is ignored, so the value is still the item's own 40 rather than 70.
    EXPECT_EQ(value->currentValue().toDouble(), 40);

    // A name or description set on the widget wins.
    item.setAccessibleName(QStringLiteral("Loudness"));
    item.setAccessibleDescription(QStringLiteral("How loud"));
    // The widget's accessible name overrides the item's title "Level".
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Loudness"));
    EXPECT_EQ(accessible->text(QAccessible::Description), QStringLiteral("How loud"));
}
