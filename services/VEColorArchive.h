#pragma once

#include <QByteArray>
#include <QColor>
#include <optional>

// Colours as stored in item dictionaries: a small versioned archive (magic
// 'VECO', version 1, a presence flag, then the colour in RGB) kept as data.
// None and invalid colours archive as "no colour"; anything that is not such
// an archive reads as none.
namespace VEColorArchive {

QByteArray archiveColor(const std::optional<QColor>& color);
std::optional<QColor> unarchiveColor(const QByteArray& data);

} // namespace VEColorArchive
