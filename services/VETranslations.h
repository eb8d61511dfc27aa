#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QCoreApplication;

// The language of the program's texts, chosen from the environment the way the
// desktop's other programs choose it (gettext's rules): the messages locale is
// the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty; when it
// is the C locale (C, C.*, POSIX) or none, the texts stay in English; otherwise
// LANGUAGE, a colon-separated list of languages most wanted first, decides when
// it is set, and the messages locale when it is not. The first language on the
// list that is English or has a translation wins, a regional name ("de_AT")
// falling back to its language ("de").
//
// The translations are compiled into the program (":/i18n/velmora_LANG.qm").
// Dates, times and numbers are not concerned: they follow QLocale::system().
// Texts the preferences store (item titles, key names) stay in English and are
// translated where they are shown.
namespace VETranslations {

// Reads one environment variable; an unset variable reads as empty.
using Environment = std::function<QString(const char* name)>;

// The languages asked for, most wanted first, each without encoding or
// modifier ("de_DE.UTF-8@euro" gives "de_DE"); empty for the C locale.
QStringList requestedLanguages(const Environment& environment);

// The translation to load for the languages asked for, given the translations
// there are ("de", "fr"): the first language asked for that has one, by its
// full name and then by its language; an empty string when English (or a
// language without a translation further down the list) comes first, or when
// none has one.
QString chooseTranslation(const QStringList& requested, const QStringList& available);

// The languages the program has translations for, from its resources.
QStringList availableTranslations();

// Loads the translation the process environment asks for into the application,
// with Qt's own texts for the same language when they are installed. Returns
// the chosen language, or an empty string for English. Call once, before the
// first window is made.
QString install(QCoreApplication* application);

} // namespace VETranslations
