#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <string_view>

// File names are bytes; the program's paths are strings. A name that is not
// valid UTF-8 is carried in a path string without loss: each byte of an
// invalid sequence becomes the lone surrogate U+DC80 + (byte - 0x80), which no
// valid name decodes to, and becomes that byte again on the way back to the
// file system. Such a path is shown with the replacement character.
namespace VEPathBytes {

// Bytes to a path string: valid UTF-8 decoded, other bytes escaped.
QString decode(std::string_view bytes);
inline QString decode(const QByteArray& bytes)
{
    return decode(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}
// A path string back to its bytes (what the file system gets).
QByteArray encode(QStringView path);
// Whether the path carries escaped bytes.
bool hasEscapes(QStringView path);
// The path for showing: every escaped byte as U+FFFD.
QString displayable(QStringView path);
// The file:// URI of an absolute path, its bytes percent-encoded.
QByteArray fileUri(QStringView path);

} // namespace VEPathBytes
