/*
 * Reads the program's arguments into one outcome (help, version, an error, or a run with at most
 * one action and some plugin files) and builds the text printed for each outcome. addOptions
 * builds the same option set for parsing and for the help, so the help lists exactly what parse
 * accepts. Qt's own options are registered but hidden, so the parser accepts them instead of
 * rejecting them as unknown. finish prints the text for the outcome and returns the exit status.
 */
#include "shell/VECommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>

#include <array>
#include <cstdio>

namespace {

using Action = VESingleInstance::Action;

// Pairs an option name, written without dashes, with the action it requests. The table order is
// also the order in which a two-action error lists the actions.
struct ActionOption {
    const char* name;
    Action action;
};

constexpr std::array<ActionOption, 5> kActionOptions{{
    {"toggle-hide", Action::ToggleHide},
    {"show-launcher", Action::ShowLauncher},
    {"toggle-auto-hide", Action::ToggleAutoHide},
    {"preferences", Action::Preferences},
    {"quit", Action::Quit},
}};

// QApplication's own options (it reads them from the arguments itself): those
// that take a value, and those that do not.
constexpr std::array kQtValueOptions{"platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger",
                                     "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "display",
                                     "geometry", "style", "stylesheet", "name", "title", "visual"};
// These take no value, so in "-sync a.vlplug" the file stays a positional argument. The value
// options above take the next word.
constexpr std::array kQtFlagOptions{"reverse", "widgetcount", "nograb", "dograb", "sync"};

QString programName(const QString& programPath)
{
    const QString name = QFileInfo(programPath).fileName();
    // An empty path, or one ending in a separator, has no file name, so the fixed fallback name is
    // shown in its place.
    return name.isEmpty() ? QStringLiteral("velmora") : name;
}

QString actionDescription(Action action)
{
    switch (action) {
    case Action::ToggleHide:
        return VECommandLine::tr("Hide the strip, or show it again.");
    case Action::ShowLauncher:
        return VECommandLine::tr("Open the quick launcher's search field.");
    case Action::ToggleAutoHide:
        return VECommandLine::tr("Turn the switcher's auto-hide-others mode on or off.");
    case Action::Preferences:
        return VECommandLine::tr("Open the preferences window.");
    case Action::Quit:
        return VECommandLine::tr("Quit the running copy, saving its strip.");
    case Action::None:
        break;
    }
    // None gets an empty text, since it has no option in the table.
    return {};
}

// The parser with every option; the texts are only needed for the help.
void addOptions(QCommandLineParser& parser)
{
    // Single-dash words count as long options, so "-display :0" is the display option and not the
    // letters d, i, s and so on.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Options after a file are still read. So "velmora a.vlplug --quit" is reported as an action
    // with files, and "--quit" is not taken as a file.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    parser.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                                        VECommandLine::tr("Show this help and exit.")));
    parser.addOption(QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                                        VECommandLine::tr("Show the version and exit.")));
    for (const ActionOption& option : kActionOptions)
        parser.addOption(QCommandLineOption(QLatin1String(option.name), actionDescription(option.action)));
    for (const char* name : kQtValueOptions) {
        QCommandLineOption option(QLatin1String(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : kQtFlagOptions) {
        QCommandLineOption option{QLatin1String(name)};
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addPositionalArgument(VECommandLine::tr("files"),
                                 VECommandLine::tr("Plugin bundles (.vlplug) to add to the strip."),
                                 VECommandLine::tr("[files...]"));
}

} // namespace

VECommandLine::Parsed VECommandLine::parse(const QStringList& arguments)
{
    Parsed parsed;
    QCommandLineParser parser;
    addOptions(parser);
    // An empty list has no program path: the parser takes the first word as one.
    const QStringList words = arguments.isEmpty() ? QStringList{QStringLiteral("velmora")} : arguments;
    // An unknown option, or a value option with no value after it, makes parsing fail; the
    // parser's own message becomes the error.
    if (!parser.parse(words)) {
        parsed.outcome = Outcome::Error;
        parsed.error = parser.errorText();
        return parsed;
    }
    // Help is checked before version, and both come before any action or file, which are then left
    // unchecked.
    if (parser.isSet(QStringLiteral("help"))) {
        parsed.outcome = Outcome::Help;
        return parsed;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        parsed.outcome = Outcome::Version;
        return parsed;
    }
    QStringList actions;
    for (const ActionOption& option : kActionOptions) {
        if (parser.isSet(QLatin1String(option.name))) {
            actions.append(QStringLiteral("--") + QLatin1String(option.name));
            // With several actions, the last in table order is kept here and then discarded below.
            // For example, "--quit --preferences" reports "--preferences, --quit".
            parsed.action = option.action;
        }
    }
    parsed.files = parser.positionalArguments();
    if (actions.size() > 1) {
        parsed.outcome = Outcome::Error;
        parsed.error = tr("%1: one action at a time.").arg(actions.join(QStringLiteral(", ")));
    } else if (!actions.isEmpty() && !parsed.files.isEmpty()) {
        parsed.outcome = Outcome::Error;
        parsed.error = tr("%1 takes no files.").arg(actions.front());
    }
    // An error result carries no action and no files, whatever was set above.
    if (parsed.outcome == Outcome::Error) {
        parsed.action = Action::None;
        parsed.files.clear();
    }
    return parsed;
}

QString VECommandLine::usageLine(const QString& programPath)
{
    return tr("Usage: %1 [options] [files...]").arg(programName(programPath)) + QLatin1Char('\n');
}

QString VECommandLine::helpText(const QString& programPath)
{
    QCommandLineParser parser;
    addOptions(parser);
    parser.setApplicationDescription(tr("A strip of small tools at the top of the screen."));
    // The parser's own first line names no program without an application
    // object; the usage line takes its place.
    QString options = parser.helpText();
    // Removes everything up to and including the first new line. With no new line, indexOf gives
    // -1 and nothing is removed.
    options.remove(0, options.indexOf(QLatin1Char('\n')) + 1);
    return usageLine(programPath) + options + QLatin1Char('\n') +
           tr("An action goes to the copy of Velmora running on this display;\n"
              "when none runs, one starts (not for --quit).") +
           QLatin1Char('\n');
}

QString VECommandLine::versionText()
{
    return QStringLiteral("Velmora %1\n").arg(QStringLiteral(VELMORA_VERSION_STRING));
}

QString VECommandLine::errorText(const QString& programPath, const QString& error)
{
    return programName(programPath) + QStringLiteral(": ") + error + QLatin1Char('\n') + usageLine(programPath);
}

int VECommandLine::finish(const Parsed& parsed, const QString& programPath)
{
    switch (parsed.outcome) {
    case Outcome::Help:
        std::fputs(helpText(programPath).toLocal8Bit().constData(), stdout);
        return 0;
    case Outcome::Version:
        std::fputs(versionText().toLocal8Bit().constData(), stdout);
        return 0;
    case Outcome::Error:
        std::fputs(errorText(programPath, parsed.error).toLocal8Bit().constData(), stderr);
        return kUsageErrorStatus;
    case Outcome::Run:
        break;
    }
    // Run prints nothing; the 0 it returns only means there was no usage error.
    return 0;
}
