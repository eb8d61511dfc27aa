// Reading and writing property lists. libplist (2.2) parses both formats and
// writes the binary one; XML is written here.
//
// libplist keeps every integer as an unsigned 64-bit number with a width tag:
// 8 bytes means "signed 64-bit", 16 bytes means "unsigned above INT64_MAX". Our
// integers are signed 64-bit: nodes are made with the 8-byte tag (so negative
// numbers are written as negative numbers), and read values are taken as the
// signed reading of the 64 bits, except numbers above INT64_MAX (the 16-byte
// tag, which libplist 2.2 offers no accessor for): they cannot be integers here
// and read as the nearest real rather than as a negative number.
//
// libplist holds a date as a double of seconds since 2001-01-01 00:00:00 UTC, but
// its accessors pass whole seconds as 32-bit integers (about 1933 to 2069). Both
// that width tag and a date's own double are therefore read from the node's
// binary encoding, and date nodes are made from one. Dates are kept to the
// millisecond between 0001-01-01 and 9999-12-31 (what an XML date can spell);
// a date outside that span, or not a number, reads as none and is left out of
// its array or dictionary. XML keeps whole seconds only.
//
// libplist's XML writer converts reals and integers in ways that are undefined
// for NaN, infinities, magnitudes of 2^63 and more and the smallest integer, so
// XML is written here: reals in their shortest exact form, "nan", "+infinity"
// and "-infinity".

#include "services/VEPropertyList.h"
#include "services/VEPropertyListCheck.h"

#include <QFile>
#include <plist/plist.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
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

// The earliest and latest dates kept, in milliseconds since the reference date:
// 0001-01-01T00:00:00Z and 9999-12-31T23:59:59.999Z.
constexpr qint64 kEarliestDateMsecs = -63113904000LL * 1000;
constexpr qint64 kLatestDateMsecs = 252423993600LL * 1000 - 1;

// The encoding of a lone copy of the node in a binary property list, from its
// object marker on (the offset table and trailer follow); empty on failure.
QByteArray binaryObject(plist_t node)
{
    PlistPtr copy(plist_copy(node));
    char* bin = nullptr;
    uint32_t length = 0;
    if (copy)
        plist_to_bin(copy.get(), &bin, &length);
    if (!bin)
        return {};
    QByteArray out(bin, static_cast<qsizetype>(length));
    plist_to_bin_free(bin);
    return out.size() > 8 ? out.mid(8) : QByteArray();
}

quint64 bigEndian64(const char* bytes)
{
    quint64 value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

// Whether an integer node holds a number above INT64_MAX (the 16-byte tag,
// written as a 16-byte integer) rather than a negative one.
bool isUnsignedBeyondSigned(plist_t node)
{
    const QByteArray object = binaryObject(node);
    return !object.isEmpty() && static_cast<unsigned char>(object.at(0)) == 0x14;
}

std::optional<VEPlistValue> dateFromNode(plist_t node)
{
    const QByteArray object = binaryObject(node);
    if (object.size() < 9 || static_cast<unsigned char>(object.at(0)) != 0x33)
        return VEPlistValue();
    const quint64 bits = bigEndian64(object.constData() + 1);
    double seconds = 0;
    std::memcpy(&seconds, &bits, sizeof seconds);
    // Compared as reals first: NaN fails both, and no conversion can overflow.
    const double msecs = seconds * 1000.0;
    if (!(msecs >= static_cast<double>(kEarliestDateMsecs) && msecs <= static_cast<double>(kLatestDateMsecs)))
        return VEPlistValue();
    return VEPlistValue(QDateTime::fromMSecsSinceEpoch(kReferenceDateMsecs + std::llround(msecs), Qt::UTC));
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
            if (!item->isNone())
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
            if (!item->isNone())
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

// A date's milliseconds since the reference date, kept within the dates a
// property list holds; the reference date itself for an invalid date.
qint64 referenceMsecs(const QDateTime& date)
{
    if (!date.isValid())
        return 0;
    return std::clamp(date.toMSecsSinceEpoch() - kReferenceDateMsecs, kEarliestDateMsecs, kLatestDateMsecs);
}

// A date node holding the seconds as they are: parsed from a one-object binary
// property list, since libplist's setters take 32-bit seconds.
plist_t newDate(const QDateTime& date)
{
    const double seconds = static_cast<double>(referenceMsecs(date)) / 1000.0;
    quint64 bits = 0;
    std::memcpy(&bits, &seconds, sizeof bits);
    char bytes[8 + 9 + 1 + 32] = "bplist00";
    bytes[8] = '\x33';
    for (int i = 0; i < 8; ++i)
        bytes[9 + i] = static_cast<char>(bits >> (56 - 8 * i));
    bytes[17] = 8; // the offset table: one one-byte offset
    char* trailer = bytes + 18;
    std::memset(trailer, 0, 32);
    trailer[6] = 1;  // offset size
    trailer[7] = 1;  // reference size
    trailer[15] = 1; // one object, the top object 0
    trailer[31] = 17; // where the offset table starts
    plist_t node = nullptr;
    plist_from_bin(bytes, sizeof bytes, &node);
    return node;
}

plist_t toNode(const VEPlistValue& value)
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
        return newDate(value.toDate());
    case VEPlistValue::Type::Array: {
        plist_t array = plist_new_array();
        for (const VEPlistValue& item : *value.arrayValue()) {
            // An array cannot hold "none"; such entries are left out.
            if (plist_t node = toNode(item))
                plist_array_append_item(array, node);
        }
        return array;
    }
    case VEPlistValue::Type::Dictionary: {
        plist_t dict = plist_new_dict();
        for (const auto& [key, item] : *value.dictionaryValue()) {
            if (plist_t node = toNode(item))
                plist_dict_set_item(dict, storableUtf8(key).constData(), node);
        }
        return dict;
    }
    }
    return nullptr;
}

// XML text: the storable UTF-8 with markup characters escaped. A carriage return
// would be read back as a line feed (XML normalises line ends); as a character
// reference it survives.
void appendText(QByteArray& out, const QString& text)
{
    for (const char c : storableUtf8(text)) {
        switch (c) {
        case '&': out.append("&amp;"); break;
        case '<': out.append("&lt;"); break;
        case '>': out.append("&gt;"); break;
        case '\r': out.append("&#13;"); break;
        default: out.append(c);
        }
    }
}

QByteArray realText(double r)
{
    if (std::isnan(r))
        return QByteArrayLiteral("nan");
    if (std::isinf(r))
        return r > 0 ? QByteArrayLiteral("+infinity") : QByteArrayLiteral("-infinity");
    char buffer[64];
    const std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer, r);
    return QByteArray(buffer, static_cast<qsizetype>(end.ptr - buffer));
}

QByteArray dateText(const QDateTime& date)
{
    // Whole seconds, rounded down.
    qint64 msecs = referenceMsecs(date);
    msecs -= ((msecs % 1000) + 1000) % 1000;
    return QDateTime::fromMSecsSinceEpoch(kReferenceDateMsecs + msecs, Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"))
        .toLatin1();
}

void appendXml(QByteArray& out, const VEPlistValue& value, int depth)
{
    const auto indent = [&out](int n) { out.append(QByteArray(n, '\t')); };
    switch (value.type()) {
    case VEPlistValue::Type::None:
        return;
    case VEPlistValue::Type::String:
        out.append("<string>");
        appendText(out, *value.stringValue());
        out.append("</string>");
        break;
    case VEPlistValue::Type::Boolean:
        out.append(value.toBool() ? "<true/>" : "<false/>");
        break;
    case VEPlistValue::Type::Integer:
        out.append("<integer>").append(QByteArray::number(value.toInteger())).append("</integer>");
        break;
    case VEPlistValue::Type::Real:
        out.append("<real>").append(realText(value.toReal())).append("</real>");
        break;
    case VEPlistValue::Type::Data:
        out.append("<data>").append(value.toData().toBase64()).append("</data>");
        break;
    case VEPlistValue::Type::Date:
        out.append("<date>").append(dateText(value.toDate())).append("</date>");
        break;
    case VEPlistValue::Type::Array: {
        const VEPlistArray& array = *value.arrayValue();
        bool empty = true;
        for (const VEPlistValue& item : array) {
            if (item.isNone())
                continue; // an array cannot hold "none"
            out.append(empty ? "<array>\n" : "");
            empty = false;
            indent(depth + 1);
            appendXml(out, item, depth + 1);
        }
        if (empty) {
            out.append("<array/>");
        } else {
            indent(depth);
            out.append("</array>");
        }
        break;
    }
    case VEPlistValue::Type::Dictionary: {
        // Keys that become equal once storable: the last one wins.
        std::map<QByteArray, const VEPlistValue*> entries;
        for (const auto& [key, item] : *value.dictionaryValue()) {
            if (!item.isNone())
                entries.insert_or_assign(storableUtf8(key), &item);
        }
        if (entries.empty()) {
            out.append("<dict/>");
            break;
        }
        out.append("<dict>\n");
        for (const auto& [key, item] : entries) {
            indent(depth + 1);
            out.append("<key>");
            appendText(out, QString::fromUtf8(key));
            out.append("</key>\n");
            indent(depth + 1);
            appendXml(out, *item, depth + 1);
        }
        indent(depth);
        out.append("</dict>");
        break;
    }
    }
    out.append('\n');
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
    std::optional<VEPlistValue> value = fromNode(root, 0);
    if (value && value->isNone())
        return std::nullopt;
    return value;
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
    if (isNone())
        return {};
    QByteArray out = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                       "<plist version=\"1.0\">\n");
    appendXml(out, *this, 0);
    out.append("</plist>\n");
    return out;
}

QByteArray VEPlistValue::toBinary() const
{
    PlistPtr root(toNode(*this));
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
