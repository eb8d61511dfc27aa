/*
 * Reads and rewrites the XDG autostart folder through GLib's key-file parser, keeping no state
 * between calls: each call reads the folder again. readFolder turns every *.desktop file into an
 * Entry through readEntry, which takes the program from Exec with programOfExec and maps a program
 * inside a *.app folder to that folder. The public calls filter these entries, or delete their
 * files through removeEntries. setAutoLaunches writes the text of desktopFileForBundle through
 * QSaveFile before it deletes the other files of the same bundle name. quotedExecArgument produces
 * exactly what programOfExec undoes.
 */
#include "services/VELoginItems.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <glib.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

const char* const kGroup = "Desktop Entry";
const char* const kHideKey = "X-Velmora-Hide";

// KeyFile frees the GKeyFile on every return path, the early returns of readEntry included.
struct KeyFileDeleter {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileDeleter>;

// One desktop file of the autostart folder, as far as login items care.
struct Entry {
    QString file;
    QString path;
    bool hide = false;
    bool enabled = true;
};

// Trailing slashes go first, so "/a/Velmora.app/" gives "Velmora.app". The size guard keeps "/",
// which then gives "". A path without a slash is returned whole, because lastIndexOf gives -1 and
// mid(0) is the whole string.
QString lastComponent(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// A boolean key's value; none when it is missing or not a boolean.
std::optional<bool> booleanKey(GKeyFile* file, const char* key)
{
    // g_key_file_get_boolean gives FALSE both for a false value and on failure, so only the error
    // tells a missing or malformed key apart from a real false.
    GError* error = nullptr;
    const gboolean value = g_key_file_get_boolean(file, kGroup, key, &error);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    return value != FALSE;
}

// The login item a desktop file describes, or none when it is not an
// application entry with a program to start.
std::optional<Entry> readEntry(const QString& path)
{
    KeyFile file(g_key_file_new());
    // A file that cannot be read or parsed is skipped, not reported.
    if (!g_key_file_load_from_file(file.get(), QFile::encodeName(path).constData(), G_KEY_FILE_NONE, nullptr))
        return std::nullopt;
    gchar* type = g_key_file_get_string(file.get(), kGroup, "Type", nullptr);
    const bool application = type && qstrcmp(type, "Application") == 0;
    g_free(type);
    if (!application)
        return std::nullopt;
    gchar* exec = g_key_file_get_string(file.get(), kGroup, "Exec", nullptr);
    // The program is empty when Exec is missing, cannot be parsed, or is only a field code; such
    // files are no login items.
    const QString program = exec ? VELoginItems::programOfExec(QString::fromUtf8(exec)) : QString();
    g_free(exec);
    if (program.isEmpty())
        return std::nullopt;

    Entry entry;
    entry.file = path;
    entry.path = program;
    // A program inside a folder named *.app is that bundle's executable.
    const QFileInfo programInfo(program);
    // A relative program such as "velmora" is kept as it is; only an absolute one can map to a
    // bundle. Example: "/opt/Velmora.app/Velmora" has the folder "/opt/Velmora.app", which ends in
    // ".app", so that folder becomes the path.
    if (programInfo.isAbsolute()) {
        const QString folder = programInfo.path();
        if (lastComponent(folder).endsWith(QLatin1String(".app")) && folder != QLatin1String("/"))
            entry.path = folder;
    }
    entry.hide = booleanKey(file.get(), kHideKey).value_or(false);
    // A missing or non-boolean Hidden counts as false, and a missing or non-boolean
    // X-GNOME-Autostart-enabled counts as true, so such files are enabled.
    entry.enabled = !booleanKey(file.get(), "Hidden").value_or(false) &&
                    booleanKey(file.get(), "X-GNOME-Autostart-enabled").value_or(true);
    return entry;
}

// Every application entry of the folder, enabled or not, by file name.
QList<Entry> readFolder()
{
    QList<Entry> entries;
    const QDir folder(VELoginItems::autostartFolder());
    // QDir::Hidden lets dot-files in, and sorting by name gives the item order promised for
    // autoLaunchedApplications.
    const QStringList names = folder.entryList({QStringLiteral("*.desktop")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names)
        if (auto entry = readEntry(folder.filePath(name)))
            entries.append(std::move(*entry));
    return entries;
}

// Deletes the files of the entries the predicate picks; false when one stays.
template <typename Predicate>
bool removeEntries(const QList<Entry>& entries, Predicate picks)
{
    bool removed = true;
    for (const Entry& entry : entries)
        if (picks(entry) && !QFile::remove(entry.file) && QFileInfo::exists(entry.file))
            removed = false;
    return removed;
}

// A file name for a new login item of the bundle that no file holds yet.
QString freeFileName(const QDir& folder, const QString& bundlePath)
{
    // Example: "/opt/My App.app" becomes "My App", then "My_App", then "My_App.desktop", or
    // "My_App-2.desktop" when that is taken. An empty or dot-leading base gets "login-item" in
    // front, so ".app" gives "login-item.desktop" and no hidden file is made.
    QString base = lastComponent(bundlePath);
    if (base.endsWith(QLatin1String(".app")))
        base.chop(4);
    base.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    if (base.isEmpty() || base.startsWith(QLatin1Char('.')))
        base.prepend(QStringLiteral("login-item"));
    QString name = base + QStringLiteral(".desktop");
    // isSymLink is checked as well because exists() follows links: a dangling link reports no
    // file, and writing to that name would go through the link.
    for (int n = 2; QFileInfo(folder.filePath(name)).exists() || QFileInfo(folder.filePath(name)).isSymLink(); ++n)
        name = QStringLiteral("%1-%2.desktop").arg(base).arg(n);
    return folder.filePath(name);
}

} // namespace

namespace VELoginItems {

QString autostartFolder()
{
    QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(config + QStringLiteral("/autostart"));
}

// Example: "/a/Velmora.app/" gives the name "Velmora" and the trimmed bundle "/a/Velmora.app", so
// the result is "/a/Velmora.app/Velmora". A bundle path without ".app" gets its whole last
// component appended.
QString executableForBundle(const QString& bundlePath)
{
    QString name = lastComponent(bundlePath);
    if (name.endsWith(QLatin1String(".app")))
        name.chop(4);
    QString bundle = bundlePath;
    while (bundle.size() > 1 && bundle.endsWith(QLatin1Char('/')))
        bundle.chop(1);
    return bundle + QLatin1Char('/') + name;
}

QList<VELoginItem> autoLaunchedApplications()
{
    QList<VELoginItem> items;
    for (const Entry& entry : readFolder())
        if (entry.enabled)
            items.append(VELoginItem{entry.path, entry.hide, entry.file});
    return items;
}

bool containsPath(const QString& bundlePath)
{
    const QList<VELoginItem> items = autoLaunchedApplications();
    // The comparison is exact text, so "/a/Velmora.app/" does not match an item "/a/Velmora.app".
    return std::any_of(items.begin(), items.end(), [&](const VELoginItem& item) { return item.path == bundlePath; });
}

bool setAutoLaunches(const QString& bundlePath, bool autoLaunches)
{
    const QString name = lastComponent(bundlePath);
    const QList<Entry> entries = readFolder();
    // readFolder returns disabled entries too, so turning off removes those files as well.
    if (!autoLaunches)
        return removeEntries(entries, [&](const Entry& entry) { return lastComponent(entry.path) == name; });

    // The new item is written before the others of the name go, so that
    // there is always one (a file of this very bundle is rewritten in place).
    const QDir folder(autostartFolder());
    // mkpath(".") creates the autostart folder and any missing parents.
    if (!folder.mkpath(QStringLiteral(".")))
        return false;
    QString target;
    // The first file by name whose path is exactly this bundle is reused, so it is rewritten in
    // place and no second file appears beside it.
    for (const Entry& entry : entries)
        if (entry.path == bundlePath && target.isEmpty())
            target = entry.file;
    if (target.isEmpty())
        target = freeFileName(folder, bundlePath);
    // QSaveFile writes a temporary file and renames it into place on commit, so a failure leaves
    // any earlier file untouched.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The whole file is replaced with hide false: a reused file loses its X-Velmora-Hide=true and
    // every other key it held.
    file.write(desktopFileForBundle(bundlePath, false));
    if (!file.commit())
        return false;
    // Excluding the target keeps the file just written. From here on the result tells only whether
    // the older files went.
    return removeEntries(entries, [&](const Entry& entry) {
        return lastComponent(entry.path) == name && entry.file != target;
    });
}

bool removeAutoLaunchesNamed(const QString& bundleName)
{
    return removeEntries(readFolder(), [&](const Entry& entry) { return lastComponent(entry.path) == bundleName; });
}

QByteArray desktopFileForBundle(const QString& bundlePath, bool hide)
{
    QString name = lastComponent(bundlePath);
    if (name.endsWith(QLatin1String(".app")))
        name.chop(4);
    KeyFile file(g_key_file_new());
    g_key_file_set_string(file.get(), kGroup, "Type", "Application");
    g_key_file_set_string(file.get(), kGroup, "Name", name.toUtf8().constData());
    g_key_file_set_string(file.get(), kGroup, "Exec",
                          quotedExecArgument(executableForBundle(bundlePath)).toUtf8().constData());
    // Desktops skip the entry once the program is gone (removed by the
    // package manager, say).
    g_key_file_set_string(file.get(), kGroup, "TryExec", executableForBundle(bundlePath).toUtf8().constData());
    // The Icon path is bundle/Resources/<name>.png and is not checked for existence.
    g_key_file_set_string(file.get(), kGroup, "Icon",
                          (bundlePath + QStringLiteral("/Resources/") + name + QStringLiteral(".png")).toUtf8().constData());
    g_key_file_set_boolean(file.get(), kGroup, "Terminal", FALSE);
    g_key_file_set_boolean(file.get(), kGroup, kHideKey, hide);
    gsize length = 0;
    gchar* data = g_key_file_to_data(file.get(), &length, nullptr);
    QByteArray text(data, static_cast<qsizetype>(length));
    g_free(data);
    return text;
}

QString programOfExec(const QString& exec)
{
    gint argc = 0;
    gchar** argv = nullptr;
    // g_shell_parse_argv fails on empty or blank text and on unbalanced quotes; all of these give
    // "".
    if (!g_shell_parse_argv(exec.toUtf8().constData(), &argc, &argv, nullptr))
        return {};
    QString program = argc > 0 ? QString::fromUtf8(argv[0]) : QString();
    g_strfreev(argv);
    // Field codes: "%%" is a percent sign; a lone code is not a program.
    if (program.size() == 2 && program.startsWith(QLatin1Char('%')) && program != QLatin1String("%%"))
        return {};
    // Doubled percent signs become single ones again, undoing the doubling of quotedExecArgument.
    program.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return program;
}

QString quotedExecArgument(const QString& argument)
{
    QString quoted;
    quoted.reserve(argument.size() + 2);
    quoted.append(QLatin1Char('"'));
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted.append(QLatin1Char('\\'));
        quoted.append(c);
        if (c == QLatin1Char('%'))
            quoted.append(QLatin1Char('%'));
    }
    quoted.append(QLatin1Char('"'));
    return quoted;
}

} // namespace VELoginItems
