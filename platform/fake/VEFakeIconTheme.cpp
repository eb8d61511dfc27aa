/*
 * Answers icon requests with plain squares whose colour comes from the requested name or path.
 * Every request is logged before the code decides whether an icon exists.
 */
#include "platform/fake/VEFakeIconTheme.h"

#include <QHash>
#include <QPixmap>

namespace {

QIcon squareOf(const QColor& color)
{
    QPixmap square(VEFakeIconTheme::kIconSide, VEFakeIconTheme::kIconSide);
    square.fill(color);
    return QIcon(square);
}

} // namespace

QColor VEFakeIconTheme::colorFor(const QString& name)
{
    // With a fixed seed, the colour depends only on the name. The upper half of the hash is folded
    // into the lower half before its low 24 bits become RGB with full alpha.
    const size_t hash = qHash(name, 0);
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | (static_cast<uint32_t>(hash ^ (hash >> 32)) & 0xFFFFFFu)));
}

QIcon VEFakeIconTheme::iconNamed(const QString& name) const
{
    // Logged first, so empty and missing names appear in mRequests too.
    mRequests.append(name);
    if (name.isEmpty() || mMissingNames.contains(name))
        return {};
    return squareOf(colorFor(name));
}

QIcon VEFakeIconTheme::iconFromFile(const QString& path) const
{
    mRequests.append(path);
    if (!mImageFiles.contains(path))
        return {};
    return squareOf(colorFor(path));
}
