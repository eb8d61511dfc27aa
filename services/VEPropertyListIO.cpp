// Reading and writing property lists through libplist (2.2).
//
// libplist keeps every integer as an unsigned 64-bit number with a width tag:
// 8 bytes means "signed 64-bit", 16 bytes means "unsigned above INT64_MAX". Our
// integers are signed 64-bit: nodes are made with the 8-byte tag (so negative
// numbers are written as negative numbers), and read values are taken as the
// signed reading of the 64 bits, except numbers above INT64_MAX (the 16-byte
// tag, which libplist 2.2 offers no accessor for): they cannot be integers here
// and read as the nearest real rather than as a negative number.
//
// libplist dates are seconds and microseconds since 2001-01-01 00:00:00 UTC, the
// seconds held in 32 bits (about 1933 to 2069); dates outside that range are
// clamped to it. XML keeps whole seconds only.

#include "services/VEPropertyList.h"
#include "services/VEPropertyListCheck.h"

#include <QFile>
#include <plist/plist.h>

#include <cstdlib>
#include <limits>
#include <memory>

namespace {

// 2001-01-01T00:00:00Z in milliseconds since the Unix epoch.
constexpr qint64 kReferenceDateMsecs = 978307200LL * 1000;

struct PlistDeleter {
    void operator()(void* node) const
    {
        if (node)
            plist_free(node);
    }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

std::optional<VEPlistValue> fromNode(plist_t node, int depth);

// Whether an integer node whose 64 bits have the top bit set holds a number
// above INT64_MAX rather than a negative one: libplist's own writer spells the
// first without a sign.
bool isUnsignedBeyondSigned(plist_t node)
{
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(node, &xml, &length);
    if (!xml)
        return false;
    const QByteArray text(xml, static_cast<qsizetype>(length));
    plist_to_xml_free(xml);
    const qsizetype start = text.indexOf("<integer>");
    return start >= 0 && text.mid(start + 9, 1) != "-";
}

std::optional<VEPlistValue> dateFromNode(plist_t node)
{
    // (plist_date_val_compare compares the packed values unsigned, so it cannot
    // order dates before the reference date; the accessor alone is used.)
    int32_t sec = 0;
    int32_t usec = 0;
    plist_get_date_val(node, &sec, &usec);
    // The accessor truncates toward zero and reports the fraction unsigned.
    const qint64 fraction = static_cast<qint64>(std::abs(usec)) / 1000;
    const qint64 msecs = static_cast<qint64>(sec) * 1000 + (sec < 0 ? -fraction : fraction);
    return VEPlistValue(QDateTime::fromMSecsSinceEpoch(kReferenceDateMsecs + msecs, Qt::UTC));
}

std::optional<VEPlistValue> fromNode(plist_t node, int depth)
{
    if (!node || depth > VEPropertyListCheck::kMaxDepth)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return VEPlistValue(b != 0);
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        if (u > static_cast<uint64_t>(std::numeric_limits<qint64>::max()) && isUnsignedBeyondSigned(node))
            return VEPlistValue(static_cast<double>(u));
        return VEPlistValue(static_cast<qint64>(u));
    }
    case PLIST_UID: {
        // A keyed-archive reference; kept the way XML spells it.
        uint64_t u = 0;
        plist_get_uid_val(node, &u);
        VEPlistDictionary uid;
        uid.emplace(QStringLiteral("CF$UID"), VEPlistValue(static_cast<qint64>(u)));
        return VEPlistValue(std::move(uid));
    }
    case PLIST_REAL: {
        double r = 0;
        plist_get_real_val(node, &r);
        return VEPlistValue(r);
    }
    case PLIST_KEY: {
        char* key = nullptr;
        plist_get_key_val(node, &key);
        const QString name = QString::fromUtf8(key ? key : "");
        std::free(key);
        return VEPlistValue(name);
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* s = plist_get_string_ptr(node, &length);
        if (!s)
            return VEPlistValue(QString());
        return VEPlistValue(QString::fromUtf8(s, static_cast<qsizetype>(length)));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        return VEPlistValue(QByteArray(bytes ? bytes : "", bytes ? static_cast<qsizetype>(length) : 0));
    }
    case PLIST_DATE:
        return dateFromNode(node);
    case PLIST_ARRAY: {
        VEPlistArray array;
        const uint32_t n = plist_array_get_size(node);
        array.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            std::optional<VEPlistValue> item = fromNode(plist_array_get_item(node, i), depth + 1);
            if (!item)
                return std::nullopt;
            array.push_back(std::move(*item));
        }
        return VEPlistValue(std::move(array));
    }
    case PLIST_DICT: {
        VEPlistDictionary dict;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        if (!it)
            return VEPlistValue(std::move(dict));
        bool ok = true;
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            if (!value) {
                std::free(key);
                break;
            }
            std::optional<VEPlistValue> item = fromNode(value, depth + 1);
            const QString name = QString::fromUtf8(key ? key : "");
            std::free(key);
            if (!item) {
                ok = false;
                break;
            }
            dict.insert_or_assign(name, std::move(*item));
        }
        std::free(it);
        if (!ok)
            return std::nullopt;
        return VEPlistValue(std::move(dict));
    }
    case PLIST_NONE:
    default:
        return std::nullopt;
    }
}

// The UTF-8 of a string as a property list may hold it: characters XML 1.0
// cannot carry (NUL and the other control characters except tab, line feed and
// carriage return, lone surrogates, U+FFFE and U+FFFF) become U+FFFD. Written
// as they are, one such character would make the whole file unreadable, and a
// NUL would silently cut the string short.
QByteArray storableUtf8(const QString& string)
{
    const auto allowed = [](char32_t c) {
        return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
               || (c >= 0x10000 && c <= 0x10FFFF);
    };
    QString clean;
    const qsizetype n = string.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = string.at(i);
        if (c.isHighSurrogate() && i + 1 < n && string.at(i + 1).isLowSurrogate()) {
            if (!clean.isNull())
                clean.append(c).append(string.at(i + 1));
            ++i;
            continue;
        }
        const bool ok = !c.isSurrogate() && allowed(c.unicode());
        if (ok && clean.isNull())
            continue; // nothing replaced so far: the string is used as it is
        if (clean.isNull())
            clean = string.left(i);
        clean.append(ok ? c : QChar(QChar::ReplacementCharacter));
    }
    return (clean.isNull() ? string : clean).toUtf8();
}

plist_t newInteger(qint64 value)
{
    // plist_new_uint tags values above INT_MAX as unsigned 128-bit-wide numbers,
    // which would write negative numbers as huge positive ones; setting the value
    // afterwards gives the plain 8-byte (signed) tag.
    plist_t node = plist_new_uint(0);
    plist_set_uint_val(node, static_cast<uint64_t>(value));
    return node;
}

plist_t newDate(const QDateTime& date, bool wholeSeconds)
{
    const qint64 msecs = date.isValid() ? date.toMSecsSinceEpoch() - kReferenceDateMsecs : 0;
    qint64 sec = msecs / 1000;
    qint64 rem = msecs % 1000;
    if (rem < 0) {
        rem += 1000;
        --sec;
    }
    constexpr qint64 maxSec = std::numeric_limits<int32_t>::max();
    constexpr qint64 minSec = std::numeric_limits<int32_t>::min();
    if (sec > maxSec) {
        sec = maxSec;
        rem = 0;
    } else if (sec < minSec) {
        sec = minSec;
        rem = 0;
    }
    if (wholeSeconds)
        rem = 0;
    return plist_new_date(static_cast<int32_t>(sec), static_cast<int32_t>(rem * 1000));
}

plist_t toNode(const VEPlistValue& value, bool wholeSeconds)
{
    switch (value.type()) {
    case VEPlistValue::Type::None:
        return nullptr;
    case VEPlistValue::Type::String:
        return plist_new_string(storableUtf8(*value.stringValue()).constData());
    case VEPlistValue::Type::Boolean:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case VEPlistValue::Type::Integer:
        return newInteger(value.toInteger());
    case VEPlistValue::Type::Real:
        return plist_new_real(value.toReal());
    case VEPlistValue::Type::Data: {
        const QByteArray bytes = value.toData();
        return plist_new_data(bytes.constData(), static_cast<uint64_t>(bytes.size()));
    }
    case VEPlistValue::Type::Date:
        return newDate(value.toDate(), wholeSeconds);
    case VEPlistValue::Type::Array: {
        plist_t array = plist_new_array();
        for (const VEPlistValue& item : *value.arrayValue()) {
            // An array cannot hold "none"; such entries are left out.
            if (plist_t node = toNode(item, wholeSeconds))
                plist_array_append_item(array, node);
        }
        return array;
    }
    case VEPlistValue::Type::Dictionary: {
        plist_t dict = plist_new_dict();
        for (const auto& [key, item] : *value.dictionaryValue()) {
            if (plist_t node = toNode(item, wholeSeconds))
                plist_dict_set_item(dict, storableUtf8(key).constData(), node);
        }
        return dict;
    }
    }
    return nullptr;
}

} // namespace

std::optional<VEPlistValue> VEPlistValue::fromData(const QByteArray& bytes)
{
    if (bytes.isEmpty() || static_cast<quint64>(bytes.size()) > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    // libplist is lenient and, for some damaged binary files, fatal: it only
    // sees bytes whose structure has been checked.
    plist_t root = nullptr;
    const auto length = static_cast<uint32_t>(bytes.size());
    if (bytes.startsWith("bplist00")) {
        if (!VEPropertyListCheck::isSoundBinary(bytes))
            return std::nullopt;
        plist_from_bin(bytes.constData(), length, &root);
    } else {
        if (!VEPropertyListCheck::isSoundXml(bytes))
            return std::nullopt;
        plist_from_xml(bytes.constData(), length, &root);
    }
    PlistPtr owner(root);
    if (!root)
        return std::nullopt;
    return fromNode(root, 0);
}

std::optional<VEPlistValue> VEPlistValue::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return fromData(file.readAll());
}

QByteArray VEPlistValue::toXml() const
{
    PlistPtr root(toNode(*this, true));
    if (!root)
        return {};
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    if (!xml)
        return {};
    QByteArray out(xml, static_cast<qsizetype>(length));
    plist_to_xml_free(xml);
    // A carriage return inside text would be read back as a line feed (XML
    // normalises line ends); as a character reference it survives. libplist's
    // own layout uses only line feeds and tabs.
    out.replace('\r', "&#13;");
    return out;
}

QByteArray VEPlistValue::toBinary() const
{
    PlistPtr root(toNode(*this, false));
    if (!root)
        return {};
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.get(), &bin, &length);
    if (!bin)
        return {};
    QByteArray out(bin, static_cast<qsizetype>(length));
    plist_to_bin_free(bin);
    return out;
}
