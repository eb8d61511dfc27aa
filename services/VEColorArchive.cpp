/*
 * Writes and reads the colour archive through QDataStream at a fixed stream version, so the bytes
 * do not depend on the Qt version that runs.
 */
#include "services/VEColorArchive.h"

#include <QDataStream>
#include <QIODevice>

namespace VEColorArchive {

namespace {
constexpr quint32 kColorArchiveMagic = 0x5645434f; // 'VECO'
constexpr quint32 kColorArchiveVersion = 1;
} // namespace

QByteArray archiveColor(const std::optional<QColor>& color)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    // The presence flag is written for a missing colour too, so the archive of none still carries
    // the magic and version.
    out << kColorArchiveMagic << kColorArchiveVersion << bool(color && color->isValid());
    if (color && color->isValid())
        out << color->toRgb();
    return data;
}

std::optional<QColor> unarchiveColor(const QByteArray& data)
{
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, version = 0;
    bool present = false;
    in >> magic >> version >> present;
    // Short or damaged data, a wrong magic or version, and an archived "no colour" all come back
    // as nullopt alike.
    if (in.status() != QDataStream::Ok || magic != kColorArchiveMagic || version != kColorArchiveVersion || !present)
        return std::nullopt;
    QColor color;
    in >> color;
    if (in.status() != QDataStream::Ok || !color.isValid())
        return std::nullopt;
    return color;
}

} // namespace VEColorArchive
