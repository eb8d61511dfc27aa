#pragma once

#include <QList>
#include <QString>

#include <sys/types.h>

// An earlier Velmora: the installation at its old place, its login items and
// its copies still running. The first run and the General pane's "Remove Old
// Velmora..." clear it away through these; they ask and tell the user nothing.
//
// The earlier installation is deleted only at its exact path, reached without
// a link in the home folder's part of it, and never by following a link inside
// it. A running copy is another process of this user named "Velmora" in this
// session: the same X display and the same runtime folder (XDG_RUNTIME_DIR,
// where the one-copy lock lives); another session of the user keeps its copy.
// The updater asks the running copies to quit through these too.
namespace VEOldVelmora {

// The earlier installation: "Library/PreferencePanes/Velmora.prefPane" in the
// user's home folder.
QString earlierInstallationPath();
// Whether something (a link included) lies at the earlier installation's path.
bool oldVelmoraExists();
// Deletes the earlier installation (see above); false when it may not or not
// everything could be deleted.
bool removeEarlierInstallation();

// The process ids of the running copies (never this process).
QList<pid_t> oldVelmoraProcesses();
// Asks every running copy to quit (SIGTERM); the process ids asked. Nothing
// waits for them.
QList<pid_t> quitOldVelmora();
// Removes every login item of a bundle named "Velmora.app", wherever it lies.
bool removeOldAutoLaunches();

// Quits the running copies, removes the login items and deletes the earlier
// installation; false (and nothing done) when there is no earlier installation.
bool uninstallOldVelmora();

} // namespace VEOldVelmora
