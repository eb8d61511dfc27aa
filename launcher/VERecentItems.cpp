/*
 * Reads the desktop's recent-items bookmark file through GLib and turns it into two lists: local
 * documents ordered by their latest modified or visited stamp, and applications registered on
 * those documents ordered by their latest registration and mapped to desktop-entry paths by a
 * resolver. readRecentItemsAtPath reads at most kMaximumFileSize bytes and passes them to
 * readRecentItemsFromData, which parses them, collects stamped values, stable-sorts them newest
 * first and cuts each list at the limit. resolveApplication, the default resolver, first tries
 * desktop ids built from the application's name, then scans every installed application for one
 * whose executable has the command's program name.
 */
#include "launcher/VERecentItems.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
// GLib's headers name struct members "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")
#include <glib.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// A value with a Unix-seconds stamp, sorted on the stamp; for applications the value is the name
// and the command line joined by a NUL character.
struct Stamped {
    QString value;
    gint64 stamp = 0;
};

// A missing date counts as zero, so an undated entry sorts after every entry with a positive
// stamp.
gint64 unixOf(GDateTime* time)
{
    return time ? g_date_time_to_unix(time) : 0;
}

// Takes over the caller's reference: info is unreferenced here once its filename is read, so
// callers pass a freshly created object and must not use it afterwards. Null gives an empty
// string.
QString filenameOfDesktopInfo(GDesktopAppInfo* info)
{
    if (!info)
        return {};
    const char* file = g_desktop_app_info_get_filename(info);
    QString path = file ? QFile::decodeName(file) : QString();
    g_object_unref(info);
    return path;
}

// The program of a command line: its first word, unquoted, without folders.
QString programOf(const QString& exec)
{
    // g_shell_parse_argv applies shell quoting, so "\"/opt/My App/run\" --x" gives argv[0]
    // "/opt/My App/run" and the program "run". A parse failure or an empty command gives an empty
    // string; argv is freed in both cases.
    gint argc = 0;
    gchar** argv = nullptr;
    QString program;
    if (g_shell_parse_argv(exec.toUtf8().constData(), &argc, &argv, nullptr) && argc > 0)
        program = QFileInfo(QString::fromUtf8(argv[0])).fileName();
    g_strfreev(argv);
    return program;
}

} // namespace

QString VERecentItems::recentItemsPath()
{
    // An empty or relative XDG_DATA_HOME is ignored, as the XDG base directory rules require.
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return dataHome + QStringLiteral("/recently-used.xbel");
}

QString VERecentItems::resolveApplication(const QString& name, const QString& exec)
{
    // Names holding a slash are never tried as desktop ids. For "Gimp" the lookup tries
    // "Gimp.desktop", then "gimp.desktop", and the first that exists wins.
    if (!name.isEmpty() && !name.contains(QLatin1Char('/'))) {
        for (const QString& id : {name + QStringLiteral(".desktop"), name.toLower() + QStringLiteral(".desktop")}) {
            const QString path = filenameOfDesktopInfo(g_desktop_app_info_new(id.toUtf8().constData()));
            if (!path.isEmpty())
                return path;
        }
    }
    const QString program = programOf(exec);
    if (program.isEmpty())
        return {};
    QString found;
    // Fallback: the first installed desktop application whose executable's file name equals the
    // program wins, and the loop stops there. g_list_free_full unreferences every info that
    // g_app_info_get_all returned.
    GList* all = g_app_info_get_all();
    for (GList* node = all; node && found.isEmpty(); node = node->next) {
        auto* info = G_APP_INFO(node->data);
        const char* executable = g_app_info_get_executable(info);
        if (!executable || !G_IS_DESKTOP_APP_INFO(info))
            continue;
        if (QFileInfo(QString::fromUtf8(executable)).fileName() == program) {
            const char* file = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info));
            if (file)
                found = QFile::decodeName(file);
        }
    }
    g_list_free_full(all, g_object_unref);
    return found;
}

std::optional<VERecentItemLists> VERecentItems::readRecentItemsFromData(const QByteArray& data, int limit,
                                                                        const ApplicationResolver& resolver)
{
    // Too large or unparsable data gives nullopt rather than empty lists, so a caller can tell an
    // unreadable file from one with nothing recent.
    if (data.size() > kMaximumFileSize)
        return std::nullopt;
    GBookmarkFile* file = g_bookmark_file_new();
    if (!g_bookmark_file_load_from_data(file, data.constData(), static_cast<gsize>(data.size()), nullptr)) {
        g_bookmark_file_free(file);
        return std::nullopt;
    }
    std::vector<Stamped> docs;
    // Application name and command line to its latest registration.
    std::map<std::pair<QString, QString>, gint64> applications;
    gsize count = 0;
    gchar** uris = g_bookmark_file_get_uris(file, &count);
    for (gsize i = 0; uris && i < count; ++i) {
        const char* uri = uris[i];
        if (!g_str_has_prefix(uri, "file://"))
            continue;
        gchar* filename = g_filename_from_uri(uri, nullptr, nullptr);
        if (!filename)
            continue;
        const QByteArray encoded(filename);
        g_free(filename);
        const QString path = QString::fromUtf8(encoded);
        // Decoding bytes that are not UTF-8 inserts replacement characters, so encoding again no
        // longer gives the original bytes. The slash test keeps only absolute paths.
        if (path.toUtf8() != encoded || !path.startsWith(QLatin1Char('/')))
            continue; // not UTF-8: no path string can name it
        const gint64 modified = unixOf(g_bookmark_file_get_modified_date_time(file, uri, nullptr));
        const gint64 visited = unixOf(g_bookmark_file_get_visited_date_time(file, uri, nullptr));
        // A document's stamp is the later of its modified and visited times.
        docs.push_back({path, std::max(modified, visited)});

        gsize appCount = 0;
        gchar** apps = g_bookmark_file_get_applications(file, uri, &appCount, nullptr);
        for (gsize a = 0; apps && a < appCount; ++a) {
            char* exec = nullptr;
            GDateTime* stamp = nullptr;
            if (!g_bookmark_file_get_application_info(file, uri, apps[a], &exec, nullptr, &stamp, nullptr))
                continue;
            // A missing command line becomes empty. The (name, command) key merges one application
            // registered on many bookmarks into a single entry; operator[] starts a new key at
            // zero.
            const std::pair key{QString::fromUtf8(apps[a]), QString::fromUtf8(exec ? exec : "")};
            g_free(exec); // the stamp belongs to the bookmark file
            gint64& latest = applications[key];
            latest = std::max(latest, unixOf(stamp));
        }
        g_strfreev(apps);
    }
    g_strfreev(uris);
    g_bookmark_file_free(file);

    // Newest first; equal stamps keep the file's order.
    std::stable_sort(docs.begin(), docs.end(), [](const Stamped& a, const Stamped& b) { return a.stamp > b.stamp; });
    VERecentItemLists lists;
    // Documents are taken newest first. A path already listed, for example from two URIs naming
    // the same file, is skipped and does not count toward the limit. A limit of zero or less gives
    // an empty list.
    for (const Stamped& doc : docs) {
        if (lists.docs.size() >= limit)
            break;
        if (!lists.docs.contains(doc.value))
            lists.docs.append(doc.value);
    }
    std::vector<Stamped> apps;
    // Neither part can hold NUL, because both come from C strings, so the first NUL found when
    // splitting below is the separator. The map iterates in key order, so applications with equal
    // stamps keep the name-then-command order.
    for (const auto& [key, stamp] : applications)
        apps.push_back({key.first + QChar(0) + key.second, stamp});
    std::stable_sort(apps.begin(), apps.end(), [](const Stamped& a, const Stamped& b) { return a.stamp > b.stamp; });
    for (const Stamped& app : apps) {
        if (lists.apps.size() >= limit)
            break;
        const qsizetype split = app.value.indexOf(QChar(0));
        // Without a resolver every application is dropped. Empty or repeated paths are skipped
        // without counting, so the resolver may be called for more than `limit` applications.
        const QString path = resolver ? resolver(app.value.left(split), app.value.mid(split + 1)) : QString();
        if (!path.isEmpty() && !lists.apps.contains(path))
            lists.apps.append(path);
    }
    return lists;
}

std::optional<VERecentItemLists> VERecentItems::readRecentItemsAtPath(const QString& path, int limit,
                                                                      const ApplicationResolver& resolver)
{
    QFile file(path);
    // The size test refuses large files before reading. Reading one byte past the maximum makes a
    // file that grew after that test still fail the size check in readRecentItemsFromData.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaximumFileSize)
        return std::nullopt;
    const QByteArray data = file.read(kMaximumFileSize + 1);
    return readRecentItemsFromData(data, limit, resolver);
}
