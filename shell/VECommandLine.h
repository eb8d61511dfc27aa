#pragma once

#include "shell/VESingleInstance.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// The program's command line, read before anything needs a display.
//
//   velmora [--toggle-hide | --show-launcher | --toggle-auto-hide |
//            --preferences | --quit] [files...]
//   velmora --help | --version
//
// An action is sent to the running copy through the one-copy socket
// (VESingleInstance); files are plugin bundles to add. The options of Qt's
// own (-platform, -display, -style, -session, ...) are taken and left for
// QApplication, which reads them itself. A word beginning with "-" that is no
// option, two actions, or an action with files is a usage error: one line
// saying what is wrong, the usage line, exit status 2.
class VECommandLine final {
    Q_DECLARE_TR_FUNCTIONS(VECommandLine)
public:
    enum class Outcome {
        Run,     // start, or hand the request to the running copy
        Help,    // print the help, exit 0
        Version, // print the version, exit 0
        Error    // print the error and the usage line, exit 2
    };

    struct Parsed {
        Outcome outcome = Outcome::Run;
        VESingleInstance::Action action = VESingleInstance::Action::None;
        QStringList files;
        // What is wrong (Error only), without the program's name.
        QString error;
    };

    static constexpr int kUsageErrorStatus = 2;

    // Reads the arguments, the program's path first.
    static Parsed parse(const QStringList& arguments);

    // The texts printed for each outcome, for the program named by its path
    // (the file name is shown). Each ends with a new line.
    static QString helpText(const QString& programPath);
    static QString versionText();
    static QString usageLine(const QString& programPath);
    static QString errorText(const QString& programPath, const QString& error);

    // What an outcome other than Run prints (to standard output for help and
    // version, to standard error for an error) and its exit status.
    static int finish(const Parsed& parsed, const QString& programPath);
};
