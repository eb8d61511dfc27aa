#pragma once

#include <QString>

// Script files of the list menus and action buttons. A file is a script when its
// extension is "sh", or when it is an executable regular file whose first line
// begins with "#!".
//
// A script runs detached, with its path as the program (a ".sh" file without a
// "#!" line or not executable runs as "/bin/sh -- PATH"), in its own folder, with no standard
// input. The path is never put into a shell command line, so a path holding
// spaces, quotes, "$(...)", backticks, leading dashes or newlines runs exactly
// that file and nothing else.
namespace VEScripts {

bool isScriptAtPath(const QString& path);

// Starts the script; false when it is no script or cannot be started. Nothing
// waits for it and nothing is reported.
bool runScriptAtPath(const QString& path);

} // namespace VEScripts
