/*
 * Tests how the program picks its user-interface language and checks that its translations are
 * complete. requestedLanguages turns an injected environment lookup into an ordered list of locale
 * names, and chooseTranslation matches that list against the available languages, with an empty
 * result meaning English. A test also parses the German and French .ts sources directly to check
 * every message. The InstalledTranslation fixture clears the locale variables before each test and
 * afterwards deletes the translators that install attached to the application, so real process
 * variables can drive install.
 */
#include "services/VETranslations.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

using Variables = QHash<QString, QString>;

// The map stands in for the process environment, so a case sees no real variables. A missing name
// reads as an empty string, the same as a variable set to empty.
VETranslations::Environment environmentOf(const Variables& variables)
{
    return [variables](const char* name) { return variables.value(QString::fromLatin1(name)); };
}

// An empty chosen value means English, which needs no translator.
struct LanguageCase {
    const char* what;
    Variables environment;
    QStringList requested;
    QString chosen; // with German and French available
};

// Restores the process environment and removes the translators a test installed.
class InstalledTranslation : public ::testing::Test {
protected:
    // The saved values are restored in TearDown. An empty saved value cannot be told apart from an
    // unset one, so it comes back unset.
    void SetUp() override
    {
        for (const char* name : kNames)
            mSaved.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
        for (const char* name : kNames)
            qunsetenv(name);
    }
    void TearDown() override
    {
        // install attaches its translators as direct children of the application object, so
        // deleting those children undoes it.
        qDeleteAll(qApp->findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly));
        for (const char* name : kNames) {
            const QString value = mSaved.value(QString::fromLatin1(name));
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value.toUtf8());
        }
    }
    // These are the variables requestedLanguages consults.
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    Variables mSaved;
};

} // namespace

TEST(VETranslations, TheLanguageFollowsTheEnvironmentAsGettextReadsIt)
{
    const QStringList available = {QStringLiteral("de"), QStringLiteral("fr")};
    // Encoding and modifier are stripped, so fr_BE.UTF-8@euro gives fr_BE, and a region matches
    // its bare language. In the pt_BR:de_CH:fr case, pt has no translation, so de_CH matches de
    // before fr is reached.
    const LanguageCase cases[] = {
        {"nothing set: English", {}, {}, {}},
        {"LANG alone", {{"LANG", "de_DE.UTF-8"}}, {"de_DE"}, "de"},
        {"LANG with a modifier", {{"LANG", "fr_BE.UTF-8@euro"}}, {"fr_BE"}, "fr"},
        {"the language without a region", {{"LANG", "fr"}}, {"fr"}, "fr"},
        {"LC_MESSAGES before LANG", {{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, {"fr_FR"}, "fr"},
        {"LC_ALL before LC_MESSAGES",
         {{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}, {"LC_ALL", "de_AT.UTF-8"}},
         {"de_AT"},
         "de"},
        {"an empty LC_ALL counts as unset", {{"LC_ALL", ""}, {"LANG", "fr_CA.UTF-8"}}, {"fr_CA"}, "fr"},
        {"LANGUAGE before the locale", {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "fr_FR:de"}}, {"fr_FR", "de"}, "fr"},
        {"LANGUAGE skips languages without a translation",
         {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "pt_BR:de_CH:fr"}},
         {"pt_BR", "de_CH", "fr"},
         "de"},
        {"English early in LANGUAGE wins", {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "en_GB:de"}}, {"en_GB", "de"}, {}},
        {"LANGUAGE is ignored in the C locale", {{"LANG", "C"}, {"LANGUAGE", "de"}}, {}, {}},
        {"LANGUAGE is ignored in C.UTF-8", {{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", "fr"}}, {}, {}},
        {"LANGUAGE is ignored without a locale", {{"LANGUAGE", "de"}}, {}, {}},
        {"POSIX is English", {{"LANG", "POSIX"}}, {}, {}},
        {"LC_ALL=C wins over LANG", {{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}}, {}, {}},
        {"an empty LANGUAGE counts as unset", {{"LANG", "fr_FR.UTF-8"}, {"LANGUAGE", ""}}, {"fr_FR"}, "fr"},
        {"empty entries of LANGUAGE are skipped", {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "::it:fr:"}}, {"it", "fr"},
         "fr"},
        {"a language without a translation is English", {{"LANG", "ja_JP.UTF-8"}}, {"ja_JP"}, {}},
    };
    for (const LanguageCase& c : cases) {
        const QStringList requested = VETranslations::requestedLanguages(environmentOf(c.environment));
        EXPECT_EQ(requested, c.requested) << c.what;
        // requestedLanguages and chooseTranslation are checked separately, so a failure shows
        // which step went wrong.
        EXPECT_EQ(VETranslations::chooseTranslation(requested, available), c.chosen) << c.what;
    }
}

TEST(VETranslations, GermanAndFrenchAreCompiledIn)
{
    const QStringList available = VETranslations::availableTranslations();
    EXPECT_TRUE(available.contains(QStringLiteral("de"))) << available.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(available.contains(QStringLiteral("fr"))) << available.join(QLatin1Char(' ')).toStdString();
}

// Every text of the sources has a finished translation that keeps the text's
// place markers (%1, %2, ...) and its trailing ellipsis or colon.
TEST(VETranslations, EveryTextIsTranslatedWithItsPlaceMarkers)
{
    // Only one digit is matched, so %10 would count as %1.
    const QRegularExpression markers(QStringLiteral("%\\d"));
    for (const char* language : {"de", "fr"}) {
        // VELMORA_SOURCE_DIR is a string literal joined to the path at compile time.
        QFile file(QStringLiteral(VELMORA_SOURCE_DIR "/resources/translations/velmora_%1.ts")
                       .arg(QLatin1String(language)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << language;
        QXmlStreamReader xml(&file);
        int messages = 0;
        QString source;
        while (!xml.atEnd()) {
            // The last source seen is kept until its translation element arrives, since a source
            // precedes its translation within each message.
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("source")) {
                source = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation")) {
                // A type attribute marks a translation that is not final. Only messages without
                // one pass.
                const QString type = xml.attributes().value(QLatin1String("type")).toString();
                const QString translation = xml.readElementText();
                ++messages;
                EXPECT_TRUE(type.isEmpty()) << language << ": unfinished or obsolete: " << source.toStdString();
                EXPECT_FALSE(translation.isEmpty()) << language << ": empty: " << source.toStdString();
                QStringList expected, found;
                for (const auto& m : markers.globalMatch(source))
                    expected << m.captured();
                for (const auto& m : markers.globalMatch(translation))
                    found << m.captured();
                // Sorting lets a translation reorder its markers, so "%1 of %2" may become a text
                // holding %2 before %1.
                expected.sort();
                found.sort();
                EXPECT_EQ(found, expected) << language << ": " << source.toStdString();
                // Both three dots and the single ellipsis character count as an ellipsis.
                for (const QString& ending : {QStringLiteral("..."), QStringLiteral("…"), QStringLiteral(":")}) {
                    if (source.endsWith(ending)) {
                        EXPECT_TRUE(translation.endsWith(ending)) << language << ": " << source.toStdString();
                    }
                }
            }
        }
        EXPECT_FALSE(xml.hasError()) << language << ": " << xml.errorString().toStdString();
        // This fails for a file that parses but yields 100 messages or fewer.
        EXPECT_GT(messages, 100) << language;
    }
}

TEST_F(InstalledTranslation, TheProgramSpeaksTheLanguageTheEnvironmentAsksFor)
{
    struct Case {
        const char* language;
        const char* lang;
        const char* quit; // "Quit Velmora" in that language
    };
    const Case cases[] = {
        {"de", "de_DE.UTF-8", "Velmora beenden"},
        {"fr", "fr_FR.UTF-8", "Quitter Velmora"},
        {"", "C.UTF-8", "Quit Velmora"},
    };
    for (const Case& c : cases) {
        // SetUp unset the other variables, so LANG alone decides here.
        qputenv("LANG", c.lang);
        // install returns the chosen language code, which is empty for English.
        EXPECT_EQ(VETranslations::install(qApp), QLatin1String(c.language)) << c.lang;
        EXPECT_EQ(QCoreApplication::translate("VEGeneralPane", "Quit Velmora"), QString::fromUtf8(c.quit)) << c.lang;
        // Removing the translator keeps the next case from falling back to the previous language's
        // text.
        qDeleteAll(qApp->findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly));
    }
    // LANGUAGE chooses among the languages when the locale is not C, whatever
    // locales the system has generated.
    qputenv("LANG", "de_DE.UTF-8");
    qputenv("LANGUAGE", "fr");
    EXPECT_EQ(VETranslations::install(qApp), QStringLiteral("fr"));
    // The context name must match the one under which the text was translated, or the English
    // source comes back.
    EXPECT_EQ(QCoreApplication::translate("VEVolumeMenuItem", "Mute"), QStringLiteral("Muet"));
}
