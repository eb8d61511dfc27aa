/*
 * Validates property list bytes, XML or binary, before they are parsed, bounding nesting by
 * kMaxDepth and value count by kMaxValues. XmlChecker walks a QXmlStreamReader once, descending
 * recursively through value() and checking scalar text by hand. BinaryChecker reads the trailer
 * and offset table, then walks the object graph from the top object, marking objects Visiting to
 * refuse cycles and caching each sound object's subtree height and expanded count, so a shared
 * object is walked once but counted each time it is reached. Each checker object serves one call
 * of check().
 */
#include "services/VEPropertyListCheck.h"

#include <QDateTime>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// XML

class XmlChecker {
public:
    explicit XmlChecker(const QByteArray& bytes) : mReader(bytes) {}

    bool check()
    {
        // Prolog: declaration, a document type without entity declarations,
        // comments and processing instructions, then <plist>.
        if (!nextElementToken(true) || !mReader.isStartElement() || mReader.qualifiedName() != u"plist")
            return false;
        // The root value starts at depth 1; value() leaves the reader on its end element.
        if (!nextElementToken() || !mReader.isStartElement() || !value(1))
            return false;
        // After the root value the next element token must be </plist>.
        if (!nextElementToken() || !mReader.isEndElement())
            return false; // more than one value, or not closed
        // Nothing but space, comments and processing instructions may follow.
        return !nextElementToken() && mReader.tokenType() == QXmlStreamReader::EndDocument && !mReader.hasError();
    }

private:
    // Moves to the next start or end element, skipping whitespace, comments and
    // processing instructions; false on anything else or an error.
    bool nextElementToken(bool prolog = false)
    {
        while (!mReader.atEnd()) {
            switch (mReader.readNext()) {
            case QXmlStreamReader::StartElement:
            case QXmlStreamReader::EndElement:
                return true;
            case QXmlStreamReader::StartDocument:
                // StartDocument and DTD are accepted only during the prolog pass.
                if (!prolog)
                    return false;
                break;
            case QXmlStreamReader::DTD:
                if (!prolog || !mReader.entityDeclarations().isEmpty()
                    || !mReader.notationDeclarations().isEmpty())
                    return false;
                break;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                break;
            case QXmlStreamReader::Characters:
                // Non-whitespace text between elements, for example beside the items of an
                // <array>, is refused.
                if (!mReader.isWhitespace())
                    return false;
                break;
            // Covers entity references, invalid tokens and NoToken.
            default:
                return false;
            }
        }
        // check() relies on this false at end of input to recognise a clean end of document.
        return false;
    }

    // The text of a scalar element (at its start); none when it holds elements.
    std::optional<QString> scalarText()
    {
        // ErrorOnUnexpectedElement sets a reader error on any child element, so nested markup in a
        // scalar fails; afterwards the reader sits on the element's end, as value() requires.
        const QString text = mReader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (mReader.hasError())
            return std::nullopt;
        return text;
    }

    // One value, the reader at its start element; on success the reader is at
    // its end element.
    bool value(int depth)
    {
        // mValues counts every value across the whole document (keys are read by scalarText and
        // are not counted), so a wide flat list is bounded as well as a deep one; the limits are
        // checked before descending.
        if (depth > VEPropertyListCheck::kMaxDepth || ++mValues > VEPropertyListCheck::kMaxValues)
            return false;
        const QStringView name = mReader.qualifiedName();
        if (name == u"array") {
            for (;;) {
                if (!nextElementToken())
                    return false;
                if (mReader.isEndElement())
                    return true;
                if (!value(depth + 1))
                    return false;
            }
        }
        if (name == u"dict") {
            for (;;) {
                if (!nextElementToken())
                    return false;
                if (mReader.isEndElement())
                    return true;
                // A dictionary alternates a <key> with exactly one value; a key left without a
                // value fails, because the token after it is the dict's end element, not a start.
                if (mReader.qualifiedName() != u"key" || !scalarText())
                    return false;
                if (!nextElementToken() || !mReader.isStartElement() || !value(depth + 1))
                    return false;
            }
        }
        const std::optional<QString> text = scalarText();
        if (!text)
            return false;
        if (name == u"string")
            return true;
        // <true/> and <false/> may hold only whitespace.
        if (name == u"true" || name == u"false")
            return text->trimmed().isEmpty();
        if (name == u"integer")
            return isInteger(text->trimmed());
        if (name == u"real")
            return isReal(text->trimmed());
        if (name == u"date")
            return isDate(text->trimmed());
        // Data keeps its inner whitespace, which isBase64 skips.
        if (name == u"data")
            return isBase64(*text);
        return false; // <key> outside a dictionary, or an unknown element
    }

    // Sign, then hexadecimal digits after "0x" or "0X", or decimal digits.
    // Checked by hand: a pattern would load the expression engine into every
    // program that reads its settings.
    static bool isInteger(const QString& text)
    {
        qsizetype at = 0;
        const bool negative = text.startsWith(u'-');
        if (negative || text.startsWith(u'+'))
            at = 1;
        int base = 10;
        // "> 2" requires a digit after the prefix, so "0x" alone stays decimal and fails on 'x';
        // "-0x10" is read as hexadecimal.
        if (text.size() - at > 2 && text[at] == u'0' && (text[at + 1] == u'x' || text[at + 1] == u'X')) {
            base = 16;
            at += 2;
        }
        const QStringView digits = QStringView(text).mid(at);
        if (digits.isEmpty())
            return false;
        for (const QChar c : digits) {
            const char16_t u = c.unicode();
            const bool decimal = u >= u'0' && u <= u'9';
            const bool hex = decimal || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
            if (base == 10 ? !decimal : !hex)
                return false;
        }
        bool ok = false;
        // toULongLong fails beyond 2^64 - 1, which is the largest positive value accepted; a
        // negative one must stay at or above -2^63, so -9223372036854775809 fails.
        const qulonglong magnitude = digits.toULongLong(&ok, base);
        if (!ok)
            return false; // beyond 64 bits
        // Negative numbers down to the smallest signed 64-bit number.
        return !negative || magnitude <= static_cast<qulonglong>(std::numeric_limits<qint64>::max()) + 1;
    }

    static bool isReal(const QString& text)
    {
        bool ok = false;
        text.toDouble(&ok);
        if (ok)
            return true;
        QStringView word(text);
        if (word.startsWith(u'+') || word.startsWith(u'-'))
            word = word.mid(1);
        for (const char16_t* special : {u"inf", u"infinity", u"nan"})
            if (word.compare(QStringView(special), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    static bool isDate(const QString& text)
    {
        // YYYY-MM-DDTHH:MM:SSZ, ASCII digits.
        static constexpr char16_t kShape[] = u"dddd-dd-ddTdd:dd:ddZ";
        // The array size minus its terminating null: 20 characters.
        constexpr qsizetype kLength = sizeof kShape / sizeof kShape[0] - 1;
        if (text.size() != kLength)
            return false;
        for (qsizetype i = 0; i < kLength; ++i) {
            const char16_t c = text[i].unicode();
            if (kShape[i] == u'd' ? (c < u'0' || c > u'9') : c != kShape[i])
                return false;
        }
        // The shape fixes digits and separators; fromString then refuses impossible values such as
        // month 13 or February 30.
        return QDateTime::fromString(text, Qt::ISODate).isValid();
    }

    static bool isBase64(const QString& text)
    {
        QByteArray compact;
        compact.reserve(text.size());
        for (const QChar c : text) {
            if (c.isSpace())
                continue;
            const char16_t u = c.unicode();
            const bool alphabet = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')
                                  || u == '+' || u == '/' || u == '=';
            if (!alphabet)
                return false;
            compact.append(static_cast<char>(u));
        }
        // Padding is required: "QQ==" passes, "QQ" fails on its length of 2.
        if (compact.size() % 4 != 0)
            return false;
        // The abort mode rejects misplaced padding, and the decoding result converts to true only
        // when decoding succeeded.
        return bool(QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors));
    }

    QXmlStreamReader mReader;
    quint64 mValues = 0;
};

// ---------------------------------------------------------------------------
// Binary

class BinaryChecker {
public:
    explicit BinaryChecker(const QByteArray& bytes)
        : mData(reinterpret_cast<const unsigned char*>(bytes.constData())), mSize(static_cast<quint64>(bytes.size()))
    {
    }

    bool check()
    {
        constexpr quint64 kHeader = 8;
        constexpr quint64 kTrailer = 32;
        // The minimum is the 8-byte header, one object byte and the 32-byte trailer: 41 bytes.
        if (mSize < kHeader + 1 + kTrailer || std::memcmp(mData, "bplist00", kHeader) != 0)
            return false;
        const unsigned char* trailer = mData + mSize - kTrailer;
        // Trailer as read here: byte 6 is the offset width, byte 7 the reference width, then three
        // 8-byte big-endian fields give the object count, the top object index and the offset
        // table position.
        mOffsetSize = trailer[6];
        mRefSize = trailer[7];
        const quint64 count = bigEndian(trailer + 8, 8);
        const quint64 top = bigEndian(trailer + 16, 8);
        const quint64 tableOffset = bigEndian(trailer + 24, 8);
        if (mOffsetSize < 1 || mOffsetSize > 8 || mRefSize < 1 || mRefSize > 8)
            return false;
        const quint64 tableEnd = mSize - kTrailer;
        // The offset table lies between the objects and the trailer.
        if (count < 1 || top >= count || tableOffset < kHeader + 1 || tableOffset > tableEnd
            || count > (tableEnd - tableOffset) / mOffsetSize)
            return false;
        mObjectsEnd = tableOffset;
        mOffsets.resize(count);
        for (quint64 i = 0; i < count; ++i) {
            mOffsets[i] = bigEndian(mData + tableOffset + i * mOffsetSize, mOffsetSize);
            // Each offset must point at a marker byte inside the object area, which is what lets
            // object() read mData[at] unchecked.
            if (mOffsets[i] < kHeader || mOffsets[i] >= mObjectsEnd)
                return false;
        }
        mState.assign(count, State::Unseen);
        mExpanded.assign(count, 0);
        mHeight.assign(count, 0);
        // The top's expanded count includes a shared object each time it is reached, so a small
        // file referencing one large array many times still fails the kMaxValues test.
        return object(top, 1, false) && mExpanded[top] <= VEPropertyListCheck::kMaxValues;
    }

private:
    enum class State : unsigned char { Unseen, Visiting, Sound };

    static quint64 bigEndian(const unsigned char* p, quint64 width)
    {
        quint64 v = 0;
        // width is at most 8 here, so no bits are lost; bytes 01 02 give 0x0102.
        for (quint64 i = 0; i < width; ++i)
            v = (v << 8) | p[i];
        return v;
    }

    // Whether [start, start + length) lies inside the object area.
    bool fits(quint64 start, quint64 length) const
    {
        // Written with a subtraction so start + length cannot wrap around.
        return start <= mObjectsEnd && length <= mObjectsEnd - start;
    }

    // The element count of a data, string or container object at `at` whose
    // marker's low nibble is `nibble`; *body is set to where its contents start.
    bool count(quint64 at, unsigned nibble, quint64* result, quint64* body) const
    {
        // A nibble below 15 is the count itself; 15 means an integer object follows holding the
        // count, 1, 2, 4 or 8 bytes wide. Example: 5F 11 00 20 gives 32, with the body after those
        // four bytes.
        if (nibble != 0xF) {
            *result = nibble;
            *body = at + 1;
            return true;
        }
        if (!fits(at + 1, 1))
            return false;
        const unsigned char marker = mData[at + 1];
        if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3)
            return false;
        const quint64 width = quint64(1) << (marker & 0x0F);
        if (!fits(at + 2, width))
            return false;
        *result = bigEndian(mData + at + 2, width);
        *body = at + 2 + width;
        return true;
    }

    bool asciiString(quint64 body, quint64 length, bool key) const
    {
        if (!fits(body, length))
            return false;
        for (quint64 i = 0; i < length; ++i) {
            const unsigned char c = mData[body + i];
            // Bytes of 0x80 and above are refused, and a key may not contain a zero byte.
            if (c >= 0x80 || (key && c == 0))
                return false;
        }
        return true;
    }

    bool utf16String(quint64 body, quint64 units, bool key) const
    {
        // units is bounded by half the area first, so units * 2 cannot overflow.
        if (units > mObjectsEnd / 2 || !fits(body, units * 2))
            return false;
        for (quint64 i = 0; i < units; ++i) {
            const unsigned u = static_cast<unsigned>(bigEndian(mData + body + 2 * i, 2));
            if (key && u == 0)
                return false;
            if (u >= 0xD800 && u <= 0xDBFF) { // a high surrogate needs a low one
                if (i + 1 >= units)
                    return false;
                const unsigned next = static_cast<unsigned>(bigEndian(mData + body + 2 * (i + 1), 2));
                if (next < 0xDC00 || next > 0xDFFF)
                    return false;
                ++i;
            } else if (u >= 0xDC00 && u <= 0xDFFF) {
                return false;
            }
        }
        return true;
    }

    // The object reference at position `at`.
    quint64 reference(quint64 at) const { return bigEndian(mData + at, mRefSize); }

    bool object(quint64 index, int depth, bool key)
    {
        // Indices come from the file, so each is checked against the table here.
        if (index >= mOffsets.size() || depth > VEPropertyListCheck::kMaxDepth)
            return false;
        if (mState[index] == State::Visiting)
            return false; // a cycle
        // A sound non-key object is not walked again; its cached height stands in, so height 3
        // reached at depth d needs d + 2 <= kMaxDepth.
        const quint64 at = mOffsets[index];
        const unsigned char marker = mData[at];
        const unsigned type = marker >> 4;
        const unsigned nibble = marker & 0x0F;
        // A dictionary key must be a string, wherever else the object is used.
        if (key && type != 0x5 && type != 0x6)
            return false;
        // A shared object checked before: its subtree must still fit below this
        // depth.
        if (mState[index] == State::Sound && !key)
            return depth + mHeight[index] - 1 <= VEPropertyListCheck::kMaxDepth;
        // Marked before descending so a reference back to this object from below is seen as a
        // cycle; a key already Sound is re-checked here rather than taken from the cache.
        mState[index] = State::Visiting;
        quint64 expanded = 1;
        int height = 1;
        bool ok = false;
        quint64 n = 0;
        quint64 body = 0;
        switch (type) {
        case 0x0:
            ok = marker == 0x08 || marker == 0x09; // false, true
            break;
        case 0x1: // integers of 1 to 16 bytes
            // Nibble n means 2^n bytes, so 0 to 4 gives 1 to 16 bytes.
            ok = nibble <= 4 && fits(at + 1, quint64(1) << nibble);
            break;
        case 0x2: // reals of 4 or 8 bytes
            ok = (nibble == 2 || nibble == 3) && fits(at + 1, quint64(1) << nibble);
            break;
        case 0x3: // date
            // The date marker carries a fixed 8-byte payload.
            ok = marker == 0x33 && fits(at + 1, 8);
            break;
        case 0x4: // data
            ok = count(at, nibble, &n, &body) && fits(body, n);
            break;
        case 0x5:
            ok = count(at, nibble, &n, &body) && asciiString(body, n, key);
            break;
        case 0x6:
            ok = count(at, nibble, &n, &body) && utf16String(body, n, key);
            break;
        case 0x8: // UID of 1 to 8 bytes
            // A UID is nibble + 1 bytes wide.
            ok = nibble <= 7 && fits(at + 1, nibble + 1);
            break;
        case 0xA: // array
        case 0xD: { // dictionary: n key references, then n value references
            const quint64 per = type == 0xD ? 2 : 1;
            // Bounding n by the area first keeps n * per * mRefSize from overflowing before fits
            // sees it.
            ok = count(at, nibble, &n, &body) && n <= mObjectsEnd / (per * mRefSize)
                 && fits(body, n * per * mRefSize);
            for (quint64 i = 0; ok && i < n * per; ++i) {
                const quint64 child = reference(body + i * mRefSize);
                // In a dictionary the first n references are keys and the rest values: with n = 2
                // and 1-byte references the bytes run k0 k1 v0 v1.
                const bool isKey = type == 0xD && i < n;
                ok = object(child, depth + 1, isKey);
                if (ok) {
                    // The cap at kMaxValues + 1 keeps the sum from overflowing while still
                    // exceeding the limit.
                    expanded = std::min(expanded + mExpanded[child], VEPropertyListCheck::kMaxValues + 1);
                    height = std::max(height, mHeight[child] + 1);
                }
            }
            break;
        }
        default: // null, fill, sets, unknown markers
            ok = false;
        }
        // A failed object stays Visiting, but every caller then returns false, so the walk ends
        // without reading it again.
        if (!ok)
            return false;
        mState[index] = State::Sound;
        mExpanded[index] = expanded;
        mHeight[index] = height;
        return true;
    }

    const unsigned char* mData;
    quint64 mSize;
    // The offset table's position; every object byte must lie before it.
    quint64 mObjectsEnd = 0;
    quint64 mOffsetSize = 0;
    quint64 mRefSize = 0;
    // Start of each object in mData, indexed by object number.
    std::vector<quint64> mOffsets;
    std::vector<State> mState;
    // Values the subtree yields with shared children counted each time they are referenced, capped
    // at kMaxValues + 1.
    std::vector<quint64> mExpanded;
    std::vector<int> mHeight; // levels of the object's subtree, itself included
};

} // namespace

namespace VEPropertyListCheck {

bool isSoundXml(const QByteArray& bytes)
{
    return XmlChecker(bytes).check();
}

bool isSoundBinary(const QByteArray& bytes)
{
    return BinaryChecker(bytes).check();
}

} // namespace VEPropertyListCheck
