#pragma once

#include <QString>
#include <optional>

// Starting the program again: a small shell script "MyRelaunchScript", written
// into the user's runtime folder ($XDG_RUNTIME_DIR, or the private folder that
// the single-instance lock uses when it is not set) and run by /bin/sh, starts
// a new copy in the background once this process has ended (the new copy would
// otherwise find this one still holding the one-copy lock and hand over to it).
namespace VERelaunch {

inline const QString kScriptName = QStringLiteral("MyRelaunchScript");
// How long the script waits for the old copy to end, in tenths of a second.
constexpr int kWaitSteps = 100;

// The text quoted for sh: inside single quotes, each single quote written as
// '\'' so that spaces, double quotes, '$', backticks and backslashes are taken
// literally.
QString shellQuoted(const QString& text);
// The script's whole content for an executable and the process to wait for.
QString scriptContent(const QString& executablePath, qint64 waitForPid);
// Writes the script into the folder as a new file of mode 0700: an older
// script is removed first, and the file is created exclusively without
// following a link at its name. The script's path, or none when it cannot be
// written.
std::optional<QString> writeScript(const QString& folder, const QString& content);
// The folder the program writes its script into (empty when there is none).
QString scriptFolder();
// Writes the script for this program and runs it with /bin/sh, waiting for the
// shell (which ends at once). False when the script could not be written or
// the shell could not run; the caller then keeps running.
bool startRelaunchScript(const QString& executablePath);

} // namespace VERelaunch
