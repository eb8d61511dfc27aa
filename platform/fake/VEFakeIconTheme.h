#pragma once

#include "platform/VEIconTheme.h"

#include <QColor>
#include <QSet>
#include <QStringList>

// Icon theme for unit tests: every name has an icon (a 64-point square of the
// colour colorFor(name)) unless the test lists it in mMissingNames; image files
// have one only when listed in mImageFiles. Every request is recorded.
class VEFakeIconTheme final : public VEIconTheme {
public:
    QIcon iconNamed(const QString& name) const override;
    QIcon iconFromFile(const QString& path) const override;

    // The colour of the fake icon of a name or image file: different names give
    // different colours.
    static QColor colorFor(const QString& name);
    static constexpr int kIconSide = 64;

    QSet<QString> mMissingNames;
    QSet<QString> mImageFiles;
    mutable QStringList mRequests; // names and files asked for, in order
};
