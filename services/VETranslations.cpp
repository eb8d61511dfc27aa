/*
 * Picks the interface language from the locale environment variables and loads a matching built-in
 * translation, plus Qt's own one when the system has it. requestedLanguages reads variables
 * through the function it is given, so it can run without the process environment.
 * chooseTranslation matches its list against availableTranslations, which takes language names
 * from the resource file names. install joins the three and parents each translator to the
 * application so it lives as long as the application does.
 */
#include "services/VETranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTranslator>

namespace {

const QString kFolder = QStringLiteral(":/i18n");
const QString kPrefix = QStringLiteral("velmora_");

// "de_DE.UTF-8@euro" gives "de_DE".
QString bareName(const QString& locale)
{
    QString name = locale.trimmed();
    // Cuts at the first '.' or '@', whichever comes first: "sr_RS@latin" gives "sr_RS" and
    // "C.UTF-8" gives "C".
    const qsizetype cut = name.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0)
        name.truncate(cut);
    return name;
}

bool isCLocale(const QString& locale)
{
    return locale.isEmpty() || locale == QLatin1String("C") || locale.startsWith(QLatin1String("C.")) ||
           locale == QLatin1String("POSIX");
}

bool isEnglish(const QString& language)
{
    return language == QLatin1String("en") || language.startsWith(QLatin1String("en_"));
}

} // namespace

QStringList VETranslations::requestedLanguages(const Environment& environment)
{
    QString messages;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        messages = environment(name).trimmed();
        if (!messages.isEmpty())
            break;
    }
    if (isCLocale(messages))
        return {};
    QStringList requested;
    const QString list = environment("LANGUAGE");
    for (const QString& entry : list.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString language = bareName(entry);
        if (!language.isEmpty() && !requested.contains(language))
            requested.append(isCLocale(language) ? QStringLiteral("en") : language);
    }
    // When LANGUAGE is unset or holds only empty entries, the messages locale alone is asked for:
    // LANG=fr_CA.UTF-8 gives ["fr_CA"].
    if (requested.isEmpty())
        requested.append(bareName(messages));
    return requested;
}

QString VETranslations::chooseTranslation(const QStringList& requested, const QStringList& available)
{
    for (const QString& language : requested) {
        if (isEnglish(language))
            return {};
        if (available.contains(language))
            return language;
        const QString base = language.section(QLatin1Char('_'), 0, 0);
        if (available.contains(base))
            return base;
    }
    return {};
}

QStringList VETranslations::availableTranslations()
{
    QStringList languages;
    const QStringList files = QDir(kFolder).entryList({kPrefix + QStringLiteral("*.qm")}, QDir::Files, QDir::Name);
    for (const QString& file : files)
        languages.append(file.mid(kPrefix.size()).chopped(3));
    return languages;
}

QString VETranslations::install(QCoreApplication* application)
{
    const QStringList requested = requestedLanguages([](const char* name) { return qEnvironmentVariable(name); });
    const QString language = chooseTranslation(requested, availableTranslations());
    if (language.isEmpty() || !application)
        return {};
    auto* own = new QTranslator(application);
    // On a failed load the translator is deleted at once instead of staying under the application,
    // and nothing is installed.
    if (!own->load(kPrefix + language, kFolder)) {
        delete own;
        return {};
    }
    QCoreApplication::installTranslator(own);
    // Qt's own texts (the file dialogs' buttons, the text fields' context
    // menu), when the system has them for this language.
    auto* qt = new QTranslator(application);
    if (qt->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    return language;
}
