#pragma once

#include "strip/VEMenuItem.h"

#include <QString>

// An item of a fixed length, with a class name of the test's choice.
class VETestItem : public VEMenuItem {
public:
    explicit VETestItem(float length, const QString& name = QStringLiteral("VETestItem"))
        : VEMenuItem(VERect(0, 0, 0, kItemHeight)), mFixedLength(length), mName(name)
    {
        VETestItem::_updateLength();
    }
    QString className() const override { return mName; }
    void _updateLength() override { _setLengthAndUpdate(mFixedLength); }
    void setFixedLength(float length)
    {
        mFixedLength = length;
        _updateLength();
    }

private:
    float mFixedLength;
    QString mName;
};
