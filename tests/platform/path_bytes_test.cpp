// Paths whose names are not UTF-8: carried through path strings without loss,
// shown with the replacement character, given to other programs as URIs of
// their real bytes.
#include "platform/VEPathBytes.h"

#include <gtest/gtest.h>

TEST(PathBytesTest, EveryByteSequenceComesBackUnchanged)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        QString shown;
    } cases[] = {
        {"UTF-8", "/home/u/été \xF0\x9F\x92\x80.txt", QStringLiteral("/home/u/été \U0001F480.txt")},
        {"Latin-1", "/d/caf\xE9.txt", QStringLiteral("/d/caf\uFFFD.txt")},
        {"lone continuation", "/d/\x80x", QStringLiteral("/d/\uFFFDx")},
        {"overlong slash", "/d/\xC0\xAF", QStringLiteral("/d/\uFFFD\uFFFD")},
        {"encoded surrogate", "/d/\xED\xA0\x80", QStringLiteral("/d/\uFFFD\uFFFD\uFFFD")},
        {"cut short at the end", "/d/\xE2\x82", QStringLiteral("/d/\uFFFD\uFFFD")},
        {"beyond U+10FFFF", "/d/\xF4\x90\x80\x80", QStringLiteral("/d/\uFFFD\uFFFD\uFFFD\uFFFD")},
        {"invalid after a four-byte character", "/\xF0\x9F\x92\x80\xFF", QStringLiteral("/\U0001F480\uFFFD")},
        {"a real replacement character", "/d/\xEF\xBF\xBD\xFE", QStringLiteral("/d/\uFFFD\uFFFD")},
    };
    for (const Case& c : cases) {
        const QString path = VEPathBytes::decode(c.bytes);
        EXPECT_EQ(VEPathBytes::encode(path), c.bytes) << c.what;
        EXPECT_EQ(VEPathBytes::displayable(path), c.shown) << c.what;
        EXPECT_EQ(VEPathBytes::hasEscapes(path), c.bytes != c.shown.toUtf8()) << c.what;
    }
    // A character whose second half lies in the escape range is a character.
    const QString skull = QStringLiteral("/\U0001F480");
    EXPECT_FALSE(VEPathBytes::hasEscapes(skull));
    EXPECT_EQ(VEPathBytes::encode(skull), skull.toUtf8());
    EXPECT_EQ(VEPathBytes::fileUri(VEPathBytes::decode(QByteArray("/d/caf\xE9 1%.txt"))),
              QByteArray("file:///d/caf%E9%201%25.txt"));
}
