// Property lists, XML and binary: any bytes are read; a value read is written
// back (XML, as the preferences store does, and binary) and read again, and
// must come back the same, up to what the formats cannot keep (fractions of a
// second in XML dates, characters XML cannot carry in strings).
#include "services/VEPropertyList.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The string as a property list may hold it (characters XML 1.0 cannot carry
// become U+FFFD).
QString storable(const QString& string)
{
    QString out;
    const qsizetype n = string.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = string.at(i);
        if (c.isHighSurrogate() && i + 1 < n && string.at(i + 1).isLowSurrogate()) {
            out.append(c).append(string.at(++i));
            continue;
        }
        const char16_t u = c.unicode();
        const bool ok = !c.isSurrogate()
                        && (u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD));
        out.append(ok ? c : QChar(QChar::ReplacementCharacter));
    }
    return out;
}

// Whether b is what writing a (XML when wholeSeconds) and reading it gives.
bool same(const VEPlistValue& a, const VEPlistValue& b, bool wholeSeconds)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case VEPlistValue::Type::String:
        return storable(a.toString()) == b.toString();
    case VEPlistValue::Type::Real: {
        const double x = a.toReal();
        const double y = b.toReal();
        return (std::isnan(x) && std::isnan(y)) || x == y;
    }
    case VEPlistValue::Type::Date: {
        qint64 ms = a.toDate().toMSecsSinceEpoch();
        if (wholeSeconds)
            ms -= ((ms % 1000) + 1000) % 1000;
        return ms == b.toDate().toMSecsSinceEpoch();
    }
    case VEPlistValue::Type::Array: {
        const VEPlistArray& x = *a.arrayValue();
        const VEPlistArray& y = *b.arrayValue();
        if (x.size() != y.size())
            return false;
        for (size_t i = 0; i < x.size(); ++i) {
            if (!same(x[i], y[i], wholeSeconds))
                return false;
        }
        return true;
    }
    case VEPlistValue::Type::Dictionary: {
        // Keys that become equal once made storable: the last one is kept.
        std::map<QString, const VEPlistValue*> expected;
        for (const auto& [key, value] : *a.dictionaryValue())
            expected.insert_or_assign(storable(key), &value);
        const VEPlistDictionary& y = *b.dictionaryValue();
        if (expected.size() != y.size())
            return false;
        for (const auto& [key, value] : expected) {
            const auto found = y.find(key);
            if (found == y.end() || !same(*value, found->second, wholeSeconds))
                return false;
        }
        return true;
    }
    default:
        return a == b;
    }
}

void roundTrip(const VEPlistValue& value, const QByteArray& written, bool wholeSeconds)
{
    const std::optional<VEPlistValue> again = VEPlistValue::fromData(written);
    if (!again || !same(value, *again, wholeSeconds))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<VEPlistValue> value = VEPlistValue::fromData(bytes);
    if (!value || value->isNone())
        return 0;
    roundTrip(*value, value->toXml(), true);
    roundTrip(*value, value->toBinary(), false);
    return 0;
}
