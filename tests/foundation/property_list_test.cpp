/*
 * Tests for VEPlistValue's XML and binary property-list reading and writing, plus the
 * VEDictionaryBoolForKey helper. sampleDictionary builds one value holding every kind, and
 * kPythonSample builds the same value in Python. Together they let values written here be checked
 * with plistlib, and values written by plistlib be checked here. Other tests feed fromData
 * hand-made, truncated, damaged or random bytes and expect std::nullopt or at least no crash. Each
 * test gets a fresh temporary folder from the fixture; tests that call runPython need a python3 on
 * the path.
 */
#include "services/VEDictionaryValues.h"
#include "services/VEPropertyList.h"
#include "tests/foundation/plist_test_support.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Builds a UTC QDateTime so expected dates do not depend on the machine's time zone; ms defaults
// to 0 because XML dates carry only whole seconds.
QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// One value of every kind, with the awkward corners of each. The same value is
// built by the Python script below.
VEPlistValue sampleDictionary()
{
    // "deep" pairs a boolean with an empty array, so reading must keep an empty container nested
    // two levels down.
    VEPlistDictionary nested;
    nested.emplace(QStringLiteral("deep"), VEPlistArray{true, VEPlistArray{}});
    VEPlistDictionary inArray;
    inArray.emplace(QStringLiteral("k"), "v");
    // Holds each byte value 0 through 255 once, matching Python's bytes(range(256)).
    QByteArray allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes.append(static_cast<char>(i));

    VEPlistDictionary d;
    // Covers two-byte Latin letters, CJK, a dash, a check mark and a character outside the Basic
    // Multilingual Plane, which needs a surrogate pair in UTF-16.
    d.emplace(QStringLiteral("String"), QStringLiteral("Grüße, 東京 — ✓ \U0001F600"));
    // Holds each character XML must escape, and the CDATA terminator "]]>".
    d.emplace(QStringLiteral("Markup"), "plain & <escaped> \"quoted\" 'single' ]]>");
    d.emplace(QStringLiteral("Spaces"), "  leading and trailing\n\ttabs  ");
    d.emplace(QStringLiteral("Empty"), "");
    d.emplace(QStringLiteral("True"), true);
    d.emplace(QStringLiteral("False"), false);
    d.emplace(QStringLiteral("Zero"), 0);
    d.emplace(QStringLiteral("Negative"), -42);
    d.emplace(QStringLiteral("MinusOne"), -1);
    // 2^31 is one past the largest 32-bit signed value, so a reader that narrows integers to 32
    // bits fails here.
    d.emplace(QStringLiteral("IntMaxPlusOne"), qint64(2147483648LL));
    d.emplace(QStringLiteral("Big"), qint64(1) << 40);
    // Max and Min are the two ends of qint64; plistlib writes the same values as 2**63 - 1 and
    // -2**63.
    d.emplace(QStringLiteral("Max"), std::numeric_limits<qint64>::max());
    d.emplace(QStringLiteral("Min"), std::numeric_limits<qint64>::min());
    d.emplace(QStringLiteral("Real"), 3.141592653589793);
    d.emplace(QStringLiteral("NegativeReal"), -0.5);
    d.emplace(QStringLiteral("Tiny"), 1e-300);
    // The largest finite double; it comes back the same only if the writer prints enough digits.
    d.emplace(QStringLiteral("Huge"), 1.7976931348623157e308);
    d.emplace(QStringLiteral("Third"), 1.0 / 3.0);
    // A real with no fraction must stay a real; Python's `same` compares types, so float 2.0 and
    // int 2 differ.
    d.emplace(QStringLiteral("WholeReal"), 2.0);
    d.emplace(QStringLiteral("Data"), allBytes);
    d.emplace(QStringLiteral("EmptyData"), QByteArray());
    d.emplace(QStringLiteral("Date"), utc(2024, 2, 29, 13, 45, 30));
    d.emplace(QStringLiteral("OldDate"), utc(1999, 12, 31, 23, 59, 59));
    // Zero seconds from the 2001-01-01 reference date that binary dates count from.
    d.emplace(QStringLiteral("ReferenceDate"), utc(2001, 1, 1, 0, 0, 0));
    d.emplace(QStringLiteral("Array"), VEPlistArray{1, "two", VEPlistArray{3.5}, VEPlistValue(inArray)});
    d.emplace(QStringLiteral("EmptyArray"), VEPlistArray{});
    d.emplace(QStringLiteral("EmptyDictionary"), VEPlistDictionary{});
    d.emplace(QStringLiteral("Ünïcödé ключ"), VEPlistValue(nested));
    // The dictionary key itself is non-ASCII, which tests key encoding in both formats.
    return VEPlistValue(d);
}

// Builds the same value in Python (plistlib reads dates as naive UTC).
const char* const kPythonSample = R"PY(
import datetime, plistlib, sys
def sample():
    return {
        "String": "Grüße, 東京 — ✓ \U0001F600",
        "Markup": "plain & <escaped> \"quoted\" 'single' ]]>",
        "Spaces": "  leading and trailing\n\ttabs  ",
        "Empty": "",
        "True": True, "False": False,
        "Zero": 0, "Negative": -42, "MinusOne": -1, "IntMaxPlusOne": 2**31,
        "Big": 2**40, "Max": 2**63 - 1, "Min": -2**63,
        "Real": 3.141592653589793, "NegativeReal": -0.5, "Tiny": 1e-300,
        "Huge": 1.7976931348623157e308, "Third": 1.0 / 3.0, "WholeReal": 2.0,
        "Data": bytes(range(256)), "EmptyData": b"",
        "Date": datetime.datetime(2024, 2, 29, 13, 45, 30),
        "OldDate": datetime.datetime(1999, 12, 31, 23, 59, 59),
        "ReferenceDate": datetime.datetime(2001, 1, 1, 0, 0, 0),
        "Array": [1, "two", [3.5], {"k": "v"}],
        "EmptyArray": [], "EmptyDictionary": {},
        "Ünïcödé ключ": {"deep": [True, []]},
    }
def same(a, b, path="root"):
    if type(a) is not type(b):
        return "%s: type %s != %s (%r vs %r)" % (path, type(a).__name__, type(b).__name__, a, b)
    if isinstance(a, dict):
        if set(a) != set(b):
            return "%s: keys %r != %r" % (path, sorted(a), sorted(b))
        for k in a:
            r = same(a[k], b[k], path + "/" + k)
            if r: return r
        return None
    if isinstance(a, list):
        if len(a) != len(b):
            return "%s: length %d != %d" % (path, len(a), len(b))
        for i, (x, y) in enumerate(zip(a, b)):
            r = same(x, y, "%s[%d]" % (path, i))
            if r: return r
        return None
    return None if a == b else "%s: %r != %r" % (path, a, b)
)PY";

// Puts the shared sample() and same() definitions ahead of a test's body, so the body can call
// them.
QString pythonScript(const char* body)
{
    return QString::fromUtf8(kPythonSample) + QString::fromUtf8(body);
}

// Every test using this fixture gets a new QTemporaryDir that is removed when the test ends, so
// file names can repeat across tests.
class VEPropertyListTest : public ::testing::Test {
protected:
    QTemporaryDir mDir;
    QString path(const QString& name) const { return mDir.filePath(name); }
    // Returns false if the file cannot be opened or fewer bytes than requested are written;
    // callers wrap it in ASSERT_TRUE.
    static bool writeBytes(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
};

} // namespace

// Checks that reading back what the writer made gives an equal value, for both formats and for
// roots that are not dictionaries.
TEST_F(VEPropertyListTest, RoundTripsEveryTypeThroughXmlAndBinary)
{
    const VEPlistValue sample = sampleDictionary();
    const QByteArray xml = sample.toXml();
    const QByteArray binary = sample.toBinary();
    // The prefix checks show which format each writer produced, so fromData is known to take one
    // path for the XML bytes and another for the binary bytes.
    ASSERT_TRUE(xml.startsWith("<?xml"));
    ASSERT_TRUE(binary.startsWith("bplist00"));
    EXPECT_EQ(VEPlistValue::fromData(xml), sample);
    EXPECT_EQ(VEPlistValue::fromData(binary), sample);

    // Roots other than dictionaries, and the millisecond part of dates (binary
    // keeps it, XML has whole seconds).
    const QDateTime precise = utc(2010, 6, 1, 8, 30, 15, 250);
    // A date before 2001 gives a negative offset from the reference date, so the sign and fraction
    // of binary dates are both exercised.
    const QDateTime beforeReference = utc(1990, 3, 4, 5, 6, 7, 125);
    for (const VEPlistValue& root : {VEPlistValue("alone"), VEPlistValue(7), VEPlistValue(VEPlistArray{1, 2}),
                                     VEPlistValue(precise), VEPlistValue(beforeReference)}) {
        EXPECT_EQ(VEPlistValue::fromData(root.toBinary()), root) << describePlist(root);
    }
    // XML drops the 250 ms, so the expected value is the same date with whole seconds.
    EXPECT_EQ(VEPlistValue::fromData(VEPlistValue(precise).toXml()), VEPlistValue(utc(2010, 6, 1, 8, 30, 15)));
    EXPECT_EQ(VEPlistValue::fromData(VEPlistValue(beforeReference).toXml()), VEPlistValue(utc(1990, 3, 4, 5, 6, 7)));

    // None has no representation; inside containers it is left out.
    EXPECT_TRUE(VEPlistValue().toXml().isEmpty());
    // A None entry in a dictionary is skipped when written, so only "kept" comes back.
    VEPlistDictionary withNone{{QStringLiteral("gone"), VEPlistValue()}, {QStringLiteral("kept"), 1}};
    const VEPlistDictionary kept{{QStringLiteral("kept"), 1}};
    EXPECT_EQ(VEPlistValue::fromData(VEPlistValue(withNone).toXml()), VEPlistValue(kept));
}

// Python must read both of our files as the sample; the script prints "OK" or one line per failing
// file, naming the first path that differs.
TEST_F(VEPropertyListTest, PythonReadsWhatWeWrite)
{
    const VEPlistValue sample = sampleDictionary();
    ASSERT_TRUE(writeBytes(path("ours.xml.plist"), sample.toXml()));
    ASSERT_TRUE(writeBytes(path("ours.binary.plist"), sample.toBinary()));
    const PythonResult result = runPython(pythonScript(R"PY(
failures = []
for name in sys.argv[1:]:
    with open(name, "rb") as f:
        value = plistlib.load(f)
    r = same(value, sample())
    if r: failures.append(name + ": " + r)
print("\n".join(failures) if failures else "OK")
)PY"),
                                          {path("ours.xml.plist"), path("ours.binary.plist")});
    // Exit code 0 alone does not pass the test, because the script also exits 0 when it prints
    // failures; the next check reads the printed text.
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_EQ(result.output.trimmed(), "OK") << result.output.toStdString();
}

// Python writes the sample in both formats, and readFile must give back an equal value; a missing
// file or a folder path gives std::nullopt.
TEST_F(VEPropertyListTest, WeReadWhatPythonWrites)
{
    const PythonResult result = runPython(pythonScript(R"PY(
with open(sys.argv[1], "wb") as f:
    plistlib.dump(sample(), f, fmt=plistlib.FMT_XML)
with open(sys.argv[2], "wb") as f:
    plistlib.dump(sample(), f, fmt=plistlib.FMT_BINARY)
print("OK")
)PY"),
                                          {path("python.xml.plist"), path("python.binary.plist")});
    // ASSERT stops here if Python failed, since the reads below would only add confusing failures.
    ASSERT_EQ(result.output.trimmed(), "OK") << result.output.toStdString();
    const VEPlistValue sample = sampleDictionary();
    EXPECT_EQ(VEPlistValue::readFile(path("python.xml.plist")), sample);
    EXPECT_EQ(VEPlistValue::readFile(path("python.binary.plist")), sample);
    EXPECT_EQ(VEPlistValue::readFile(path("missing.plist")), std::nullopt);
    EXPECT_EQ(VEPlistValue::readFile(mDir.path()), std::nullopt); // a folder
}

// Refusal means std::nullopt, never a partly read value.
TEST_F(VEPropertyListTest, GarbageAndTruncatedInputReadAsNone)
{
    const VEPlistValue sample = sampleDictionary();
    const QByteArray xml = sample.toXml();
    const QByteArray binary = sample.toBinary();

    // 100000 levels of nested arrays; the reader must refuse this, and cannot do so by recursing
    // once per level.
    const QByteArray nested = QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\">")
                              + QByteArray("<array>").repeated(100000) + QByteArray("</array>").repeated(100000)
                              + "</plist>";
    const std::vector<QByteArray> notPlists = {
        QByteArray(),
        QByteArray("x"),
        QByteArray("<?xml"),
        QByteArray("bplist00"),
        QByteArray("bplist00") + QByteArray(32, '\xff'),
        QByteArray("<plist version=\"1.0\"><dict><key>a</key></dict></plist>"),
        QByteArray("<plist version=\"1.0\"><integer>12</string></plist>"),
        QByteArray("<plist version=\"1.0\"><data>!!!not base64</data></plist>"),
        QByteArray("<plist version=\"1.0\"><dict><key>a</key><key>b</key></dict></plist>"),
        QByteArray("<plist version=\"1.0\"><unknown/></plist>"),
        QByteArray("\0\0\0\0", 4),
        QByteArray("{\"json\": true}"),
        nested,
    };
    for (const QByteArray& bytes : notPlists)
        EXPECT_EQ(VEPlistValue::fromData(bytes), std::nullopt) << bytes.left(80).toStdString();

    // Every truncation of a well-formed file is refused, unless only trailing
    // space is cut: never a part of the value.
    const qsizetype whole = xml.trimmed().size();
    // Cutting inside the value must fail, while cutting only trailing whitespace must still read.
    // If the XML ends in "</plist>\n", whole is one less than xml.size(), so n == whole expects
    // the sample and every smaller n expects nullopt.
    for (qsizetype n = 0; n < xml.size(); ++n) {
        const std::optional<VEPlistValue> value = VEPlistValue::fromData(xml.left(n));
        EXPECT_EQ(value, n >= whole ? std::optional<VEPlistValue>(sample) : std::nullopt)
            << "XML cut at " << n << " of " << xml.size();
    }
    // Binary data has no trailing whitespace, so every proper prefix is refused, because the
    // trailer is read from the end of the file.
    for (qsizetype n = 0; n < binary.size(); ++n) {
        const std::optional<VEPlistValue> value = VEPlistValue::fromData(binary.left(n));
        EXPECT_EQ(value, std::nullopt) << "binary cut at " << n << " of " << binary.size();
    }

    // Random damage must not crash the reader (results are not checked: a
    // flipped byte inside a string is still a property list).
    QRandomGenerator random(20240229);
    // The fixed seed makes every run damage the same bytes, so a crash can be reproduced. Odd
    // rounds damage the XML and even rounds the binary.
    for (int round = 0; round < 2000; ++round) {
        QByteArray damaged = round % 2 ? xml : binary;
        // bounded(8) yields 0 to 7, so each round changes 1 to 8 bytes.
        const int flips = 1 + static_cast<int>(random.bounded(8));
        for (int i = 0; i < flips; ++i)
            damaged[static_cast<qsizetype>(random.bounded(static_cast<quint32>(damaged.size())))] =
                static_cast<char>(random.bounded(256));
        (void)VEPlistValue::fromData(damaged);
    }
    for (int round = 0; round < 200; ++round) {
        // bounded(1, 512) gives 1 to 511 bytes, so the buffer is never empty.
        QByteArray noise(static_cast<qsizetype>(random.bounded(1, 512)), '\0');
        for (char& c : noise)
            c = static_cast<char>(random.bounded(256));
        // On odd rounds the binary header is put in front, so the noise reaches the binary parser
        // and not only format detection.
        if (round % 2)
            noise.prepend("bplist00");
        (void)VEPlistValue::fromData(noise);
    }
}

// Accepts the other legal ways to write the same XML: comments, whitespace inside numbers, hex and
// signed integers, CDATA, character references, empty elements, base64 split over lines, and the
// full header with DOCTYPE.
TEST_F(VEPropertyListTest, ValidXmlInAllItsSpellingsReadsWhole)
{
    // Wraps a body in the usual XML declaration, DOCTYPE and plist root, as a file written
    // elsewhere would have them.
    const auto plist = [](const char* body) {
        return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">")
               + body + "</plist>\n";
    };
    struct Case {
        const char* body;
        VEPlistValue expected;
    };
    const std::vector<Case> cases = {
        {"<!-- a comment --><dict><!-- c --><key>a</key><!-- c --><integer> 12 </integer></dict>",
         VEPlistDictionary{{QStringLiteral("a"), 12}}},
        {"<integer>0x1F</integer>", 31},
        {"<integer>-9223372036854775808</integer>", std::numeric_limits<qint64>::min()},
        {"<integer>+5</integer>", 5},
        {"<real>-2.5e3</real>", -2500.0},
        {"<string><![CDATA[a<b & c]]></string>", "a<b & c"},
        {"<string>&#x1F600; &lt;&amp;&gt;</string>", QStringLiteral("\U0001F600 <&>")},
        {"<string/>", ""},
        {"<dict/>", VEPlistDictionary{}},
        {"<array><true/><false/></array>", VEPlistArray{true, false}},
        {"<data>\n  AAEC\n  /w==\n</data>", QByteArray("\x00\x01\x02\xff", 4)},
        {"<date>2024-02-29T13:45:30Z</date>", utc(2024, 2, 29, 13, 45, 30)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VEPlistValue::fromData(plist(c.body)), c.expected) << c.body;

    // Comments and processing instructions after the closing root are allowed; no XML declaration
    // is needed.
    EXPECT_EQ(VEPlistValue::fromData("<plist><true/></plist>\n<!-- end --><?pi x?>\n"), VEPlistValue(true));

    // The resource the first launch reads.
    const std::optional<VEPlistValue> defaults =
        VEPlistValue::readFile(QStringLiteral(VELMORA_SOURCE_DIR "/resources/DefaultItems.plist"));
    // The first-launch resource must parse, and its "MenuItems" entry must be an array.
    ASSERT_TRUE(defaults);
    EXPECT_TRUE(defaults->operator[](QStringLiteral("MenuItems")).isArray());
}

// Any flaw anywhere refuses the whole document, instead of skipping the bad part.
TEST_F(VEPropertyListTest, UnsoundXmlIsRefusedWhole)
{
    const auto plist = [](const char* body) {
        return QByteArray("<plist version=\"1.0\">") + body + "</plist>";
    };
    for (const char* body : {
             "<dict><key>a</key></dict>",                       // key without a value
             "<dict><key>a</key><key>b</key><true/></dict>",    // two keys in a row
             "<dict><string>a</string><true/></dict>",          // value where a key belongs
             "<dict>junk<key>a</key><true/></dict>",            // text between elements
             "<array><key>a</key></array>",                      // key outside a dictionary
             "<integer>12abc</integer>",
             "<integer></integer>",
             "<integer>18446744073709551616</integer>",         // beyond 64 bits
             "<integer>-9223372036854775809</integer>",
             "<real>abc</real>",
             "<date>2024-13-45T00:00:00Z</date>",
             "<date>yesterday</date>",
             "<data>AAE</data>",                                 // not whole base64 groups
             "<data>AA=C</data>",
             "<true>yes</true>",
             "<string>a<b/></string>",                            // an element inside a string
             "<true/><false/>",                                   // two values
             "",                                                  // none
         })
        EXPECT_EQ(VEPlistValue::fromData(plist(body)), std::nullopt) << body;

    // These are whole documents without the wrapper: a missing plist root, an internal DTD
    // defining an entity, a second root, an unclosed root, and text after the root.
    for (const char* document : {
             "<dict><key>a</key><true/></dict>", // no <plist> root
             "<!DOCTYPE plist [<!ENTITY x \"boom\">]><plist><string>&x;</string></plist>",
             "<plist><string>a</string></plist><plist/>",
             "<plist><string>unfinished</string>",
             "<plist><true/></plist>trailing text",
         })
        EXPECT_EQ(VEPlistValue::fromData(document), std::nullopt) << document;

    // Nesting deeper than any settings file.
    const QByteArray deep = "<plist>" + QByteArray("<array>").repeated(300) + QByteArray("</array>").repeated(300) + "</plist>";
    // With 300 levels refused and 200 accepted, the reader's depth limit lies somewhere from 200
    // up to under 300.
    EXPECT_EQ(VEPlistValue::fromData(deep), std::nullopt);
    const QByteArray fine = "<plist>" + QByteArray("<array>").repeated(200) + QByteArray("</array>").repeated(200) + "</plist>";
    EXPECT_NE(VEPlistValue::fromData(fine), std::nullopt);
}

// Bad binary input must give std::nullopt without looping, running out of memory or reading past
// the buffer.
TEST_F(VEPropertyListTest, UnsoundBinaryIsRefusedWithoutHarm)
{
    const QByteArray yes("\x09", 1);
    const QByteArray keyA("\x51" "a", 2);
    // Sanity: the hand-made encoding is understood when it is sound.
    EXPECT_EQ(VEPlistValue::fromData(binaryPlist({QByteArray("\xD1\x01\x02", 3), keyA, yes})),
              VEPlistValue(VEPlistDictionary{{QStringLiteral("a"), true}}));

    // A chain of arrays, each holding the next twice: 2^40 values once expanded.
    std::vector<QByteArray> expanding;
    // Object i refers to object i + 1 twice, and the last object is the boolean. Expanded, that
    // gives 2^40 leaves, so a reader that copies shared objects without a limit would never
    // finish.
    for (int i = 0; i < 40; ++i)
        expanding.push_back(QByteArray("\xA2") + char(i + 1) + char(i + 1));
    expanding.push_back(yes);

    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The "what" text is streamed into each failure message to name the case.
    const std::vector<Case> cases = {
        {"NUL in a key", binaryPlistWithNulInKey()},
        {"NUL in a UTF-16 key", binaryPlist({QByteArray("\xD1\x01\x02", 3), QByteArray("\x61\x00\x00", 3), yes})},
        {"a key that is not a string", binaryPlist({QByteArray("\xD1\x01\x02", 3), QByteArray("\x10\x05", 2), yes})},
        {"an array holding itself", binaryPlist({QByteArray("\xA1\x00", 2)})},
        {"two arrays holding each other", binaryPlist({QByteArray("\xA1\x01", 2), QByteArray("\xA1\x00", 2)})},
        {"a reference past the objects", binaryPlist({QByteArray("\xA1\x07", 2), yes})},
        {"a string longer than the file", binaryPlist({QByteArray("\x5F\x10\x7F" "abc", 6)})},
        {"a string of non-ASCII bytes", binaryPlist({QByteArray("\x52\xC3\xA9", 3)})},
        {"an unpaired UTF-16 surrogate", binaryPlist({QByteArray("\x61\xD8\x00", 3)})},
        {"a null object", binaryPlist({QByteArray("\x00", 1)})},
        {"a set", binaryPlist({QByteArray("\xC1\x01", 2), yes})},
        {"a 3-byte real", binaryPlist({QByteArray("\x21\x00\x00", 3)})},
        {"values beyond any settings file", binaryPlist(expanding)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VEPlistValue::fromData(c.bytes), std::nullopt) << c.what;

    // Damaged trailers and offset tables.
    const QByteArray good = binaryPlist({QByteArray("\xD1\x01\x02", 3), keyA, yes});
    // t is where the 32-byte trailer starts. As binaryPlist lays it out, t + 6 is the offset size,
    // t + 7 the reference size, t + 15 the object count, t + 23 the low byte of the top-object
    // index, and t + 30 and t + 31 the offset-table position.
    const qsizetype t = good.size() - 32;
    const auto damaged = [&](qsizetype at, char value) {
        QByteArray b = good;
        b[at] = value;
        return b;
    };
    // In order: offset size 0 or 9; reference size 0; zero or 100 objects; top object 3 of 3; a
    // table offset of 2, inside the header; a table offset at the end of the file; and a last
    // table entry of 100, pointing past the data.
    for (const QByteArray& bytes : {damaged(t + 6, 0), damaged(t + 6, 9), damaged(t + 7, 0), damaged(t + 15, 0),
                                    damaged(t + 15, 100), damaged(t + 23, 3), damaged(t + 31, 2),
                                    damaged(t + 31, static_cast<char>(good.size())), damaged(t - 1, 100)})
        EXPECT_EQ(VEPlistValue::fromData(bytes), std::nullopt);

    // Shared objects are fine: plistlib writes a repeated string once.
    const std::optional<VEPlistValue> shared = VEPlistValue::fromData(
        binaryPlist({QByteArray("\xA3\x01\x01\x01", 4), QByteArray("\x52" "ok", 3)}));
    // Three references to object 1 must give three equal strings, unlike the self-referencing
    // arrays above.
    EXPECT_EQ(shared, VEPlistValue(VEPlistArray{"ok", "ok", "ok"}));
}

// Integers above qint64's maximum become reals, because narrowing them would wrap 2^63 to a
// negative number.
TEST_F(VEPropertyListTest, NumbersBeyondSigned64BitsReadAsRealsNotNegatives)
{
    const PythonResult result = runPython(QStringLiteral(R"PY(
import plistlib, sys
value = {"Huge": 2**64 - 1, "Above": 2**63, "Minus": -1, "Min": -2**63}
open(sys.argv[1], "wb").write(plistlib.dumps(value, fmt=plistlib.FMT_XML))
open(sys.argv[2], "wb").write(plistlib.dumps(value, fmt=plistlib.FMT_BINARY))
print("OK")
)PY"),
                                          {path("big.xml"), path("big.binary")});
    ASSERT_EQ(result.output.trimmed(), "OK") << result.output.toStdString();
    // As a double, 2^64 - 1 rounds to 2^64; the literal names the integer plistlib wrote, and both
    // sides hold the same double.
    const VEPlistValue expected(VEPlistDictionary{{QStringLiteral("Huge"), 18446744073709551615.0},
                                                  {QStringLiteral("Above"), 9223372036854775808.0},
                                                  {QStringLiteral("Minus"), -1},
                                                  {QStringLiteral("Min"), std::numeric_limits<qint64>::min()}});
    EXPECT_EQ(VEPlistValue::readFile(path("big.xml")), expected);
    EXPECT_EQ(VEPlistValue::readFile(path("big.binary")), expected);
}

// Characters XML cannot hold become U+FFFD in both formats, so XML and binary read the same. Tab,
// CR, LF and non-BMP characters pass unchanged.
TEST_F(VEPropertyListTest, StringsXmlCannotCarryAreWrittenReadably)
{
    // One stray control character must not make the whole file unreadable.
    const QChar replacement(QChar::ReplacementCharacter);
    struct Case {
        QString written;
        QString read;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("a\x01" "b\x1b"), QStringLiteral("a") + replacement + "b" + replacement},
        {QStringLiteral("nul") + QChar(0) + "x", QStringLiteral("nul") + replacement + "x"},
        {QString(QChar(0xFFFE)) + QChar(0xFFFF), QString(replacement) + replacement},
        {QString(QChar(0xD800)) + "x", QString(replacement) + "x"},
        {QStringLiteral("tab\tcr\r\nlf\n"), QStringLiteral("tab\tcr\r\nlf\n")},
        {QStringLiteral("\U0001F600 kept"), QStringLiteral("\U0001F600 kept")},
    };
    for (const Case& c : cases) {
        // The string is used as both key and value, so keys get the same replacement.
        const VEPlistValue written(VEPlistDictionary{{c.written, c.written}});
        const VEPlistValue expected(VEPlistDictionary{{c.read, c.read}});
        EXPECT_EQ(VEPlistValue::fromData(written.toXml()), expected) << c.written.toStdString();
        EXPECT_EQ(VEPlistValue::fromData(written.toBinary()), expected) << c.written.toStdString();
    }

    // Python reads the carriage return back too.
    ASSERT_TRUE(writeBytes(path("cr.plist"), VEPlistValue(VEPlistArray{QStringLiteral("a\rb")}).toXml()));
    // CR is checked in Python too, because an XML parser turns a raw CR into LF unless it was
    // written as a character reference.
    const PythonResult result = runPython(QStringLiteral("import plistlib, sys\n"
                                                         "print('OK' if plistlib.load(open(sys.argv[1], 'rb')) == ['a\\rb'] else 'bad')"),
                                          {path("cr.plist")});
    EXPECT_EQ(result.output.trimmed(), "OK") << result.output.toStdString();
}

namespace {

// Wraps a body in a declaration and plist root, for tests that build XML by hand.
QByteArray plistXml(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

// A binary date object holding the seconds since 2001-01-01 as they are.
QByteArray binaryDate(double seconds)
{
    // Copies the double's bits into an integer, which can then be shifted a byte at a time.
    quint64 bits = 0;
    std::memcpy(&bits, &seconds, sizeof bits);
    QByteArray object(1, '\x33');
    // i counts down from 7, so the most significant byte comes first; binary plists store numbers
    // big-endian.
    for (int i = 7; i >= 0; --i)
        object.append(static_cast<char>(bits >> (8 * i)));
    return object;
}

} // namespace

// Checks dates both inside and outside the seconds range a signed 32-bit count from 2001 can hold,
// in XML, in binary, and when written back as XML text.
TEST_F(VEPropertyListTest, DatesBeyond32BitSecondsComeBackUnchanged)
{
    // The second ones either side of the signed 32-bit seconds, and the first and
    // last dates XML can spell.
    const char* const dates[] = {
        "2100-01-01T07:00:00Z", "1900-01-01T00:00:00Z", "2069-01-19T03:14:07Z", "2069-01-19T03:14:08Z",
        "1932-12-13T20:45:52Z", "1932-12-13T20:45:51Z", "0001-01-01T00:00:00Z", "9999-12-31T23:59:59Z",
        "2026-06-15T12:00:00Z",
    };
    for (const char* text : dates) {
        const QDateTime date = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
        ASSERT_TRUE(date.isValid()) << text;
        const std::optional<VEPlistValue> read
            = VEPlistValue::fromData(plistXml(QByteArray("<array><date>") + text + "</date></array>"));
        const VEPlistValue expected(VEPlistArray{VEPlistValue(date)});
        EXPECT_EQ(read, expected) << text;
        // The written XML must spell the date exactly as the input did, which includes four-digit
        // years such as 0001.
        EXPECT_TRUE(expected.toXml().contains(QByteArray("<date>") + text + "</date>")) << expected.toXml().toStdString();
        EXPECT_EQ(VEPlistValue::fromData(expected.toXml()), expected) << text;
        EXPECT_EQ(VEPlistValue::fromData(expected.toBinary()), expected) << text;
    }
    // Milliseconds survive in binary, far from the reference date too.
    const VEPlistValue precise(QDateTime(QDate(2150, 7, 1), QTime(10, 20, 30, 456), Qt::UTC));
    EXPECT_EQ(VEPlistValue::fromData(precise.toBinary()), precise);
}

// Objects: 0 is the dictionary, 1 and 2 its keys, 3 the array, 4 the integer 7, and 5 to 10 the
// six dates. In the expected value, bad dates drop out of the array, and "kept" stays.
TEST_F(VEPropertyListTest, DatesThatAreNotNumbersOrBeyondYear9999ReadAsNone)
{
    // [NaN, +inf, -inf, 1e300, -1e18, the reference date] under "dates", and a
    // neighbour that must survive them.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QByteArray bytes = binaryPlist({
        QByteArray("\xD2\x01\x02\x03\x04", 5), QByteArray("\x55" "dates", 6), QByteArray("\x54" "kept", 5),
        QByteArray("\xA6\x05\x06\x07\x08\x09\x0A", 7), QByteArray("\x10\x07", 2),
        binaryDate(nan), binaryDate(inf), binaryDate(-inf), binaryDate(1e300), binaryDate(-1e18), binaryDate(0.0),
    });
    const VEPlistValue expected(VEPlistDictionary{
        {QStringLiteral("dates"), VEPlistArray{VEPlistValue(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC))}},
        {QStringLiteral("kept"), 7}});
    // Only the reference date, zero seconds, remains of the six.
    EXPECT_EQ(VEPlistValue::fromData(bytes), expected);
    // A date that stands alone as the whole list reads as no list.
    EXPECT_EQ(VEPlistValue::fromData(binaryPlist({binaryDate(nan)})), std::nullopt);
}

// Each value is written inside an array, read back, and compared, covering infinities, reals at
// and around 2^63, the smallest subnormal, and the qint64 ends.
TEST_F(VEPropertyListTest, RealsAndIntegersAtTheEdgesRoundTripThroughXml)
{
    const double two63 = 9223372036854775808.0;
    const std::vector<VEPlistValue> values = {
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        two63, -two63, 2 * two63, 1e300, -1.7976931348623157e308, 9.3e18, 0.1, 5e-324, -0.5,
        std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), qint64(-1),
    };
    for (const VEPlistValue& value : values) {
        const VEPlistValue array(VEPlistArray{value});
        EXPECT_EQ(VEPlistValue::fromData(array.toXml()), array) << array.toXml().toStdString();
    }
    // NaN is checked apart from the others, since NaN never equals itself and EXPECT_EQ would fail
    // even after a correct round trip.
    const std::optional<VEPlistValue> nan
        = VEPlistValue::fromData(VEPlistValue(VEPlistArray{std::numeric_limits<double>::quiet_NaN()}).toXml());
    ASSERT_TRUE(nan && nan->arrayValue() && nan->arrayValue()->size() == 1);
    EXPECT_TRUE(std::isnan(nan->arrayValue()->front().toReal()));

    // The other spellings of the special reals read too.
    const std::optional<VEPlistValue> spelled
        = VEPlistValue::fromData(plistXml("<array><real>inf</real><real>-Infinity</real><real>NaN</real></array>"));
    ASSERT_TRUE(spelled && spelled->arrayValue() && spelled->arrayValue()->size() == 3);
    EXPECT_EQ(spelled->arrayValue()->at(0).toReal(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(spelled->arrayValue()->at(1).toReal(), -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(spelled->arrayValue()->at(2).toReal()));
}

// The third argument is the result when the value is missing or unusable. Booleans and the
// integers 1 and 0 read as themselves. In the table, 0.5 reads false even with a true default, and
// a string always gives the default.
TEST(DictionaryValues, FlagsReadBooleansAndNumbersElseTheDefault)
{
    const VEPlistDictionary dictionary{{QStringLiteral("yes"), VEPlistValue(true)},
                                       {QStringLiteral("no"), VEPlistValue(false)},
                                       {QStringLiteral("one"), VEPlistValue(1)},
                                       {QStringLiteral("zero"), VEPlistValue(0)},
                                       {QStringLiteral("half"), VEPlistValue(0.5)},
                                       {QStringLiteral("text"), VEPlistValue("YES")}};
    struct Case {
        const char* key;
        bool missing;
        bool expected;
    };
    const Case cases[] = {{"yes", false, true},  {"no", true, false},   {"one", false, true},
                          {"zero", true, false}, {"half", true, false}, {"text", false, false},
                          {"text", true, true},  {"absent", true, true}, {"absent", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(VEDictionaryBoolForKey(dictionary, QString::fromLatin1(c.key), c.missing), c.expected);
    }
}
