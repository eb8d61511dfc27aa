#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

class VEMenuItem;

// What assistive technologies (through Qt's accessibility bridge, AT-SPI on
// Linux) see of a strip item: the name, role and value the item gives through
// VEMenuItem's accessibleItem... functions, its place and state as a widget's,
// and, for an item with a number for a value, the value interface (read only:
// the item's own controls change it).
class VEMenuItemAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit VEMenuItemAccessible(VEMenuItem* item);

    QString text(QAccessible::Text t) const override;
    QAccessible::Role role() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

    // Makes every VEMenuItem answer through this class; once per process.
    static void installFactory();

private:
    VEMenuItem* item() const;
};
