/*
 * Exposes a VEMenuItem to Qt accessibility. A factory, registered once, maps each VEMenuItem
 * object to a new VEMenuItemAccessible. Its name, role and value come from the item's
 * accessibleItem functions, but a name or description set on the widget takes precedence. Items
 * that report a number also answer the value interface, which reads the current, minimum and
 * maximum values from that number.
 */
#include "strip/VEMenuItemAccessible.h"

#include "strip/VEMenuItem.h"

namespace {

// Qt asks each installed factory for an interface. Returning null for any object that is not a
// VEMenuItem leaves it to other factories or Qt's default.
QAccessibleInterface* menuItemInterface(const QString& className, QObject* object)
{
    (void)className;
    if (auto* item = qobject_cast<VEMenuItem*>(object))
        return new VEMenuItemAccessible(item);
    return nullptr;
}

} // namespace

VEMenuItemAccessible::VEMenuItemAccessible(VEMenuItem* item) : QAccessibleWidget(item)
{
}

VEMenuItem* VEMenuItemAccessible::item() const
{
    return static_cast<VEMenuItem*>(widget());
}

QString VEMenuItemAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name: {
        const QString set = widget()->accessibleName();
        return set.isEmpty() ? item()->accessibleItemName() : set;
    }
    case QAccessible::Description: {
        // Readers that show no value read the description: the value, unless
        // a description was set.
        const QString set = widget()->accessibleDescription();
        return set.isEmpty() ? text(QAccessible::Value) : set;
    }
    case QAccessible::Value:
        // A numeric item with an empty value string reads out its number, so a value of 5 becomes
        // "5". A non-empty value string wins even when a number exists.
        if (const auto number = item()->accessibleItemNumber(); number && item()->accessibleItemValue().isEmpty())
            return QString::number(number->value);
        return item()->accessibleItemValue();
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::Role VEMenuItemAccessible::role() const
{
    return item()->accessibleItemRole();
}

void* VEMenuItemAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Only items that report a number offer the value interface. Other items fall through to the
    // widget's interfaces, so assistive tools see no range for them.
    if (type == QAccessible::ValueInterface && item()->accessibleItemNumber())
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QVariant VEMenuItemAccessible::currentValue() const
{
    const auto number = item()->accessibleItemNumber();
    return number ? QVariant(number->value) : QVariant();
}

void VEMenuItemAccessible::setCurrentValue(const QVariant& value)
{
    (void)value;
}

QVariant VEMenuItemAccessible::maximumValue() const
{
    const auto number = item()->accessibleItemNumber();
    return number ? QVariant(number->maximum) : QVariant();
}

QVariant VEMenuItemAccessible::minimumValue() const
{
    const auto number = item()->accessibleItemNumber();
    return number ? QVariant(number->minimum) : QVariant();
}

QVariant VEMenuItemAccessible::minimumStepSize() const
{
    // The step is a fixed 1, whatever the number's range.
    return QVariant(1.0);
}

void VEMenuItemAccessible::installFactory()
{
    // The function-local static runs the lambda only on the first call, so later calls never
    // register the factory a second time.
    static const bool installed = [] {
        QAccessible::installFactory(menuItemInterface);
        return true;
    }();
    (void)installed;
}
