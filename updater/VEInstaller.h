#pragma once

#include <QString>
#include <QStringList>

// The file work of the updater: checking that an install can be done, copying
// a bundle in beside its destination, swapping it into place, and removing
// earlier copies, safely. Trees are copied and removed by services/VEFileTree;
// running copies are asked to quit through services/VEOldVelmora.
//
// Nothing here follows a symbolic link to delete what it points to: trees are
// removed with the links in them, never their targets, and a bundle path that
// is itself a link is never treated as a bundle. Only a folder named
// "Velmora.app" holding a "Velmora" executable (a regular file) is ever
// removed as an earlier installation.
namespace VEInstaller {

inline const QString kBundleName = QStringLiteral("Velmora.app");
inline const QString kExecutableName = QStringLiteral("Velmora");

// A real folder (not a link) named Velmora.app holding an executable regular
// file named Velmora.
bool isVelmoraBundle(const QString& path);

// Why an install could not be done. Nothing at the destination has changed
// then: the earlier copy there (and its login item) stay and work.
enum class Problem {
    None,
    SourceIncomplete,  // the new bundle is no Velmora bundle or cannot be read whole
    FolderNotWritable, // the destination folder is missing or not writable
    InTheWay,          // something else than a Velmora bundle or a link holds its name
    DiskFull,          // no room for the copy
    CopyFailed,        // the copy or the swap failed otherwise (error says why)
};
struct Result {
    Problem problem = Problem::None;
    QString path = {}; // the file or folder the problem is about
    int error = 0;     // errno, when a call failed
};

// Everything an install needs, checked before anything is touched: the new
// bundle whole and readable, the folder writable, nothing but an earlier
// Velmora (or a link) at folder/Velmora.app, and room on the disk.
Result checkInstall(const QString& source, const QString& folder);

// Installs the bundle at source as folder/Velmora.app: clears what an
// interrupted install left (clearLeftovers), checks (checkInstall), copies the
// bundle into a new hidden folder beside the destination and flushes it to
// disk, then swaps it into place with one atomic rename, and only then removes
// the copy that was there before. Killed at any moment, the destination holds
// the old or the new copy, whole. A destination that exists but is not a
// Velmora bundle (nor a link) is never replaced.
Result install(const QString& source, const QString& folder);
// install(), true when it succeeded.
bool installBundle(const QString& source, const QString& folder);

// The steps of install() on their own: the staged copy's path, or "" when it
// could not be made (nothing left behind; result, when given, says why).
QString stageBundle(const QString& source, const QString& folder, Result* result = nullptr);
// Moves a staged copy into folder/Velmora.app and removes what was there;
// removes the staged copy and returns false when it cannot.
bool replaceWithStaged(const QString& staged, const QString& folder);
// Removes this user's hidden folders of installs that were stopped (killed,
// or a machine that went down) in the folder, first putting back an earlier
// copy that had been set aside when the destination is empty.
void clearLeftovers(const QString& folder);

// The explanation an alert gives for a failed install: a full disk says the
// disk is full, a folder that cannot be written says so, and so on.
QString failureText(const Result& result);

// The Velmora bundles that desktop entries of the applications folders
// ($XDG_DATA_HOME and $XDG_DATA_DIRS) and autostart files name, as written.
QStringList installedBundles();

// Whether two paths name the same file (after resolving links), or both
// nothing that exists and the same text.
bool isSameFile(const QString& a, const QString& b);

// Removes an earlier installation: only a Velmora bundle owned by this user
// that is not the source bundle (nor holds it) and that the Debian package did
// not install. True when it was removed.
bool removeOldBundle(const QString& path, const QString& sourceBundle);

// Writes the desktop entry that shows the installed bundle in application
// menus: $XDG_DATA_HOME/applications/velmora.desktop. Its TryExec names the
// executable, so desktops hide it once the bundle is gone.
bool writeApplicationEntry(const QString& bundle);
QString applicationEntryPath();

} // namespace VEInstaller
