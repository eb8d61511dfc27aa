/*
 * Converts between file-name bytes and path strings, escaping each byte of invalid UTF-8 as a lone
 * surrogate in U+DC80..U+DCFF. decode uses Qt's UTF-8 decoding when that yields no replacement
 * character, and otherwise walks the bytes with its own strict validator. encode, hasEscapes and
 * displayable find the escapes with isEscapeAt.
 */
#include "platform/VEPathBytes.h"

namespace VEPathBytes {
namespace {

constexpr char16_t kFirstEscape = 0xDC80;
constexpr char16_t kLastEscape = 0xDCFF;

// An escaped byte: a low surrogate in the range that stands alone (the second
// half of a pair is a character).
bool isEscapeAt(QStringView path, qsizetype i)
{
    const char16_t unit = path[i].unicode();
    return unit >= kFirstEscape && unit <= kLastEscape && (i == 0 || !path[i - 1].isHighSurrogate());
}

// The length of the valid UTF-8 sequence at `at` (strict: no overlong forms,
// no surrogates, nothing above U+10FFFF), or 0.
size_t validSequence(std::string_view bytes, size_t at)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 are left out because they only begin overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0 the second byte must be A0..BF, so there is no overlong form. After ED it must
        // be 80..9F, which excludes UTF-16 surrogates.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After F0 the second byte must be 90..BF and after F4 it must be 80..8F, keeping code
        // points within U+10000..U+10FFFF.
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input is invalid, so each of its bytes is escaped.
    if (at + length > bytes.size())
        return 0;
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    return length;
}

} // namespace

QString decode(std::string_view bytes)
{
    QString fast = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // A name holding a literal U+FFFD also takes the slow path, which decodes it the same way.
    if (!fast.contains(QChar::ReplacementCharacter))
        return fast;
    QString result;
    result.reserve(static_cast<qsizetype>(bytes.size()));
    for (size_t at = 0; at < bytes.size();) {
        const size_t length = validSequence(bytes, at);
        if (length == 0) {
            // Bytes below 0x80 always form a valid sequence, so only 0x80..0xFF reach here. For
            // example, 0xFF becomes U+DC80 + 0x7F = U+DCFF.
            result.append(QChar(static_cast<char16_t>(kFirstEscape + (static_cast<unsigned char>(bytes[at]) - 0x80))));
            ++at;
            continue;
        }
        result.append(QString::fromUtf8(bytes.data() + at, static_cast<qsizetype>(length)));
        at += length;
    }
    return result;
}

QByteArray encode(QStringView path)
{
    if (!hasEscapes(path))
        return path.toUtf8();
    QByteArray result;
    result.reserve(path.size() * 3);
    qsizetype start = 0;
    // The loop runs one step past the end so that the text after the last escape is flushed.
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !isEscapeAt(path, i))
            continue;
        result.append(path.mid(start, i - start).toUtf8());
        if (i < path.size())
            result.append(static_cast<char>(0x80 + (path[i].unicode() - kFirstEscape)));
        start = i + 1;
    }
    return result;
}

bool hasEscapes(QStringView path)
{
    for (qsizetype i = 0; i < path.size(); ++i)
        if (isEscapeAt(path, i))
            return true;
    return false;
}

QString displayable(QStringView path)
{
    QString result = path.toString();
    for (qsizetype i = 0; i < path.size(); ++i)
        if (isEscapeAt(path, i))
            result[i] = QChar::ReplacementCharacter;
    return result;
}

QByteArray fileUri(QStringView path)
{
    // Besides the unreserved characters only "/" stays unencoded, so "a b" becomes "a%20b".
    return QByteArray("file://") + encode(path).toPercentEncoding("/");
}

} // namespace VEPathBytes
