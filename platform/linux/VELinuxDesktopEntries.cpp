/*
 * Finds the freedesktop application entry behind a running program or a path, and starts programs
 * through GIO. One lazily built Index, shared through index(), reads every .desktop file in the
 * user and system application folders into six maps from match keys to entries. entryForProgram
 * first rebuilds the index when a folder's modification time has changed, then tries the keys in a
 * fixed order. The launch functions use a GIO launch context and, when asked, announce the start
 * on the X root window with startup-notification messages, ending the sequence themselves if the
 * launch fails. The other functions open URIs with default applications or show files through the
 * file manager's D-Bus interface.
 */
#include "platform/linux/VELinuxDesktopEntries.h"

#include "platform/linux/VEX11.h"
#include "platform/VEPathBytes.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFileInfo>
#include <algorithm>
#include <QDir>
#include <QDirIterator>
#include <QHash>
#include <QSet>

#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

// Lets std::unique_ptr hold a GObject: the unref runs once when the pointer goes out of scope, and
// a null pointer is skipped.
template <class T>
struct GObjectDeleter {
    void operator()(T* object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

struct GFreeDeleter {
    void operator()(void* memory) const { g_free(memory); }
};
using GOwnedString = std::unique_ptr<char, GFreeDeleter>;

QString fromUtf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

QString lastDottedPart(const QString& id)
{
    // Keeps the part after the last dot, so "org.gnome.Nautilus" gives "Nautilus", and an id
    // without a dot is returned whole.
    const qsizetype dot = id.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? id : id.mid(dot + 1);
}

// Executables that run other programs: an entry that starts one of them says
// nothing about which program it is.
bool isLauncherExecutable(const QString& name)
{
    static const QStringList launchers = {QStringLiteral("env"),  QStringLiteral("sh"),   QStringLiteral("bash"),
                                          QStringLiteral("dash"), QStringLiteral("perl"), QStringLiteral("flatpak"),
                                          QStringLiteral("java"), QStringLiteral("snap")};
    // An empty name also counts as a launcher, as does every name starting with "python", such as
    // "python3".
    return name.isEmpty() || launchers.contains(name) || name.startsWith(QLatin1String("python"));
}

// The application folders whose changes make the index stale.
std::vector<std::string> applicationFolders()
{
    std::vector<std::string> folders;
    folders.push_back(std::string(g_get_user_data_dir()) + "/applications");
    for (const gchar* const* dir = g_get_system_data_dirs(); dir && *dir; ++dir)
        folders.push_back(std::string(*dir) + "/applications");
    return folders;
}

// Entries by the keys a running program is matched with. The first entry for a
// key wins (the user's own entries come first).
class Index {
public:
    const VELinuxDesktopEntries::Entry* byWMClass(const QString& key) const { return find(mWMClass, mWMClassFolded, key); }
    const VELinuxDesktopEntries::Entry* byId(const QString& key) const { return find(mId, mIdFolded, key); }
    const VELinuxDesktopEntries::Entry* byExecutable(const QString& key) const { return find(mExec, mExecFolded, key); }

    void refreshIfStale()
    {
        std::vector<timespec> stamps;
        for (const auto& folder : applicationFolders()) {
            struct stat info {};
            // A folder that cannot be stat'ed records a zeroed time, so its appearing later also
            // counts as a change. Only each folder's own modification time is compared.
            stamps.push_back(::stat(folder.c_str(), &info) == 0 ? info.st_mtim : timespec{});
        }
        // The first call always rebuilds because mBuilt is false; a change in the number of
        // folders also forces a rebuild.
        const bool same = mBuilt && stamps.size() == mStamps.size() &&
                          std::equal(stamps.begin(), stamps.end(), mStamps.begin(), [](const timespec& a, const timespec& b) {
                              return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
                          });
        if (same)
            return;
        mStamps = stamps;
        mBuilt = true;
        rebuild();
    }

private:
    using Map = QHash<QString, int>;

    const VELinuxDesktopEntries::Entry* find(const Map& exact, const Map& folded, const QString& key) const
    {
        if (key.isEmpty())
            return nullptr;
        if (auto it = exact.constFind(key); it != exact.constEnd())
            return &mEntries[static_cast<size_t>(*it)];
        if (auto it = folded.constFind(key.toCaseFolded()); it != folded.constEnd())
            return &mEntries[static_cast<size_t>(*it)];
        return nullptr;
    }

    // The exact and folded maps each keep their own first index per key. With "Foo" at index 0 and
    // then "foo" at index 1, the exact map holds both, while folded "foo" stays at 0.
    void addIfNew(Map& exact, Map& folded, const QString& key, int index)
    {
        if (!key.isEmpty() && !exact.contains(key))
            exact.insert(key, index);
        if (!key.isEmpty() && !folded.contains(key.toCaseFolded()))
            folded.insert(key.toCaseFolded(), index);
    }

    // Reads the entries of the application folders directly (GIO's own cache
    // notices new files only some time later). An entry's id is its path below
    // the folder with '/' turned into '-'; the first folder with an id wins, and
    // a hidden entry takes its id without standing for an application.
    void rebuild()
    {
        mEntries.clear();
        for (Map* map : {&mWMClass, &mWMClassFolded, &mId, &mIdFolded, &mExec, &mExecFolded})
            map->clear();
        QSet<QString> takenIds;
        for (const auto& folderName : applicationFolders()) {
            const QString folder = QDir::cleanPath(QString::fromLocal8Bit(folderName.c_str()));
            QDirIterator files(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
            QStringList paths;
            while (files.hasNext())
                paths << files.next();
            // Sorting makes the order within a folder, and so which entry wins a shared key,
            // independent of the directory's iteration order.
            paths.sort();
            for (const QString& path : paths) {
                // Example: "/usr/share/applications/kde4/foo.desktop" below
                // "/usr/share/applications" gives the id "kde4-foo.desktop". The folder path was
                // cleaned, so the +1 skips exactly one separator.
                QString id = path.mid(folder.size() + 1);
                id.replace(QLatin1Char('/'), QLatin1Char('-'));
                if (takenIds.contains(id))
                    continue;
                // The id is claimed before the file is parsed. An unparsable or hidden entry in
                // the user's folder therefore still masks a system entry with the same id.
                takenIds.insert(id);
                const QByteArray file = path.toLocal8Bit();
                GObjectPtr<GDesktopAppInfo> desktop(g_desktop_app_info_new_from_filename(file.constData()));
                if (!desktop || g_desktop_app_info_get_is_hidden(desktop.get()))
                    continue;
                add(path, id, desktop.get());
            }
        }
    }

    void add(const QString& path, QString id, GDesktopAppInfo* desktop)
    {
        GAppInfo* info = G_APP_INFO(desktop);
        // The index is read before push_back, so it is the new entry's position. find returns
        // addresses inside mEntries, and rebuild clears mEntries.
        const int index = static_cast<int>(mEntries.size());
        mEntries.push_back({path, fromUtf8(g_app_info_get_name(info))});
        addIfNew(mWMClass, mWMClassFolded, fromUtf8(g_desktop_app_info_get_startup_wm_class(desktop)), index);
        // Every listed file ends in ".desktop", so chopping 8 characters leaves, for example,
        // "org.gnome.Nautilus". That id is indexed both whole and as "Nautilus".
        id.chop(8); // ".desktop"
        addIfNew(mId, mIdFolded, id, index);
        addIfNew(mId, mIdFolded, lastDottedPart(id), index);
        // Only the file name of the executable is kept, so "/usr/bin/gimp" is keyed as "gimp".
        const QString executable = QFileInfo(fromUtf8(g_app_info_get_executable(info))).fileName();
        if (!isLauncherExecutable(executable))
            addIfNew(mExec, mExecFolded, executable, index);
    }

    bool mBuilt = false;
    std::vector<timespec> mStamps;
    std::vector<VELinuxDesktopEntries::Entry> mEntries;
    Map mWMClass, mWMClassFolded, mId, mIdFolded, mExec, mExecFolded;
};

Index& index()
{
    static Index shared;
    return shared;
}

// --- startup notification (the freedesktop startup-notification protocol)

QByteArray quoted(const QString& value)
{
    QByteArray bytes = value.toUtf8();
    // Backslashes are doubled before quotes are escaped. In the other order, the backslash added
    // before each quote would be doubled too. Example: a"b becomes "a\"b".
    bytes.replace("\\", "\\\\").replace("\"", "\\\"");
    return "\"" + bytes + "\"";
}

// Sends one startup-notification message to every client watching the root
// window, in the 20-byte pieces the protocol uses.
void broadcastStartupMessage(const QByteArray& message)
{
    xcb_connection_t* c = VEX11::connection();
    const xcb_window_t root = VEX11::rootWindow();
    if (!c || root == XCB_NONE)
        return;
    // The sender window is created once per connection and then reused; a different connection
    // gets a new window.
    static xcb_window_t sender = XCB_NONE;
    static xcb_connection_t* senderConnection = nullptr;
    if (sender == XCB_NONE || senderConnection != c) {
        sender = xcb_generate_id(c);
        senderConnection = c;
        // An input-only 1×1 window placed off screen and never mapped, used only as the window
        // named in each message.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, sender, root, -100, -100, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    const xcb_atom_t begin = VEX11::atom("_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = VEX11::atom("_NET_STARTUP_INFO");
    QByteArray bytes = message;
    // The NUL ends the message for receivers. Example: a 45-byte message plus the NUL is 46 bytes
    // and goes out as 3 events of 20, 20 and 6 bytes. The event was zero-initialized, so the rest
    // of the last piece is zeros.
    bytes.append('\0');
    for (qsizetype offset = 0; offset < bytes.size(); offset += 20) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = sender;
        // Only the first piece carries the BEGIN type, which tells receivers that a new message
        // starts.
        event.type = offset == 0 ? begin : more;
        const QByteArray piece = bytes.mid(offset, 20);
        std::copy(piece.begin(), piece.end(), event.data.data8);
        // Sent to the root with the property-change mask, so it reaches every client that selected
        // that mask on the root window.
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char*>(&event));
    }
    xcb_flush(c);
}

QString newStartupId(const QString& binary)
{
    static unsigned counter = 0;
    char host[256] = {};
    // The buffer starts zeroed and gethostname may fill only size-1 bytes, so the name always ends
    // in a NUL.
    gethostname(host, sizeof host - 1);
    // The counter grows with each call, so two launches of the same binary from one process get
    // different ids.
    return QStringLiteral("velmora-%1-%2-%3-%4_TIME0")
        .arg(getpid())
        .arg(QString::fromLocal8Bit(host), QFileInfo(binary).fileName())
        .arg(++counter);
}

bool launchWithContext(GAppInfo* info, bool notify, const QString& name, const QString& binary, const QString& icon)
{
    GObjectPtr<GAppLaunchContext> context(g_app_launch_context_new());
    QString id;
    if (notify && VEX11::connection()) {
        id = newStartupId(binary);
        const QByteArray idBytes = id.toUtf8();
        g_app_launch_context_setenv(context.get(), "DESKTOP_STARTUP_ID", idBytes.constData());
        QByteArray message = "new: ID=" + quoted(id) + " NAME=" + quoted(name) + " BIN=" + quoted(binary);
        if (!icon.isEmpty())
            message += " ICON=" + quoted(icon);
        message += " SCREEN=0";
        broadcastStartupMessage(message);
    } else {
        // Without notification, the variable is removed from the child's environment so it cannot
        // reuse an id that this process inherited.
        g_app_launch_context_unsetenv(context.get(), "DESKTOP_STARTUP_ID");
    }
    GError* error = nullptr;
    const bool launched = g_app_info_launch(info, nullptr, context.get(), &error);
    if (error)
        g_error_free(error);
    // A program that never started never ends its startup sequence itself.
    if (!launched && !id.isEmpty())
        broadcastStartupMessage("remove: ID=" + quoted(id));
    return launched;
}

} // namespace

namespace VELinuxDesktopEntries {

std::optional<Entry> entryForProgram(const QString& wmClass, const QString& wmInstance, const QString& executable,
                                     const QString& applicationId)
{
    Index& entries = index();
    entries.refreshIfStale();
    const QString program = QFileInfo(executable).fileName();
    // The first non-null result wins: an application-id match beats any class match, and the
    // executable is the last resort. A lookup with an empty key returns null.
    for (const Entry* entry : {entries.byId(applicationId), entries.byWMClass(wmClass), entries.byWMClass(wmInstance),
                               entries.byId(wmClass),
                               entries.byId(wmInstance), entries.byExecutable(program)}) {
        if (entry)
            return *entry;
    }
    return std::nullopt;
}

std::optional<Entry> entryAtPath(const QString& path)
{
    // Parses the file directly, without the index, so it also works for a file outside the
    // application folders.
    if (!path.endsWith(QLatin1String(".desktop")))
        return std::nullopt;
    const QByteArray file = path.toLocal8Bit();
    GObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(file.constData()));
    if (!info)
        return std::nullopt;
    return Entry{path, fromUtf8(g_app_info_get_name(G_APP_INFO(info.get())))};
}

QString defaultFileManagerEntry()
{
    GObjectPtr<GAppInfo> info(g_app_info_get_default_for_type("inode/directory", FALSE));
    if (info && G_IS_DESKTOP_APP_INFO(info.get())) {
        if (const char* filename = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info.get())))
            return fromUtf8(filename);
    }
    // Reached when GIO names no default, when the default is not a desktop-file application, or
    // when it has no file name.
    return kFallbackFileManagerEntry;
}

std::vector<QString> fileManagerEntries()
{
    std::vector<QString> entries;
    const QString preferred = defaultFileManagerEntry();
    if (!preferred.isEmpty() && QFileInfo::exists(preferred))
        entries.push_back(preferred);
    GList* all = g_app_info_get_all_for_type("inode/directory");
    for (GList* it = all; it; it = it->next) {
        auto* info = static_cast<GAppInfo*>(it->data);
        if (!G_IS_DESKTOP_APP_INFO(info) || !g_app_info_should_show(info))
            continue;
        const char* filename = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info));
        const QString path = filename ? fromUtf8(filename) : QString();
        // Skips the default and any repeated path; otherwise GIO's order is kept.
        if (!path.isEmpty() && std::find(entries.begin(), entries.end(), path) == entries.end())
            entries.push_back(path);
    }
    // Frees the list and unrefs every app info in it; the paths were already copied into QStrings.
    g_list_free_full(all, g_object_unref);
    return entries;
}

bool launchApplication(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (path.endsWith(QLatin1String(".desktop"))) {
        const QByteArray file = path.toLocal8Bit();
        GObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(file.constData()));
        if (!info)
            return false;
        GAppInfo* app = G_APP_INFO(info.get());
        const bool notify = g_desktop_app_info_get_boolean(info.get(), "StartupNotify");
        GOwnedString icon(g_desktop_app_info_get_string(info.get(), "Icon"));
        return launchWithContext(app, notify, fromUtf8(g_app_info_get_name(app)),
                                 fromUtf8(g_app_info_get_executable(app)), fromUtf8(icon.get()));
    }
    const QFileInfo file(path);
    if (!file.isFile() || !file.isExecutable())
        return false;
    // The path is shell-quoted because the command line is split as a shell would split it, so
    // "/opt/My App/run" stays one argument.
    GOwnedString quotedPath(g_shell_quote(path.toLocal8Bit().constData()));
    GError* error = nullptr;
    GObjectPtr<GAppInfo> info(g_app_info_create_from_commandline(quotedPath.get(), nullptr, G_APP_INFO_CREATE_NONE, &error));
    if (error)
        g_error_free(error);
    if (!info)
        return false;
    return launchWithContext(info.get(), false, file.fileName(), path, QString());
}

bool launchApplicationAction(const QString& path, const QString& action)
{
    if (!path.endsWith(QLatin1String(".desktop")) || action.isEmpty())
        return false;
    const QByteArray file = VEPathBytes::encode(path);
    GObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(file.constData()));
    if (!info)
        return false;
    const QByteArray name = action.toUtf8();
    const gchar* const* actions = g_desktop_app_info_list_actions(info.get());
    bool listed = false;
    // The action must be one the entry lists; otherwise nothing starts and false is returned.
    for (; actions && *actions && !listed; ++actions)
        listed = name == *actions;
    if (!listed)
        return false;
    GObjectPtr<GAppLaunchContext> context(g_app_launch_context_new());
    g_app_launch_context_unsetenv(context.get(), "DESKTOP_STARTUP_ID");
    g_desktop_app_info_launch_action(info.get(), name.constData(), context.get());
    // The launch call reports no result, so true only means the action was listed and its launch
    // was requested.
    return true;
}

bool openURI(const QUrl& url)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return false;
    return openEncodedURI(url.toEncoded());
}

bool openEncodedURI(const QByteArray& uri)
{
    if (uri.isEmpty())
        return false;
    if (uri.startsWith("file://")) {
        // The URI is turned back into a local file name; one that cannot be decoded gives null and
        // counts as missing.
        gchar* file = g_filename_from_uri(uri.constData(), nullptr, nullptr);
        const bool exists = file && ::access(file, F_OK) == 0;
        g_free(file);
        if (!exists)
            return false;
    }
    GError* error = nullptr;
    const bool opened = g_app_info_launch_default_for_uri(uri.constData(), nullptr, &error);
    if (error)
        g_error_free(error);
    return opened;
}

bool showItemsInFileManager(const QStringList& paths)
{
    static const QString service = QStringLiteral("org.freedesktop.FileManager1");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || paths.isEmpty())
        return false;
    QDBusConnectionInterface* daemon = bus.interface();
    if (!daemon)
        return false;
    // Either the service is already running or the bus can start it on demand; otherwise the call
    // would reach nothing, so false is returned.
    const bool running = daemon->isServiceRegistered(service).value();
    if (!running) {
        const QDBusReply<QStringList> activatable = daemon->call(QStringLiteral("ListActivatableNames"));
        if (!activatable.isValid() || !activatable.value().contains(service))
            return false;
    }
    QStringList uris;
    for (const QString& path : paths)
        uris << QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"), service,
                                                       QStringLiteral("ShowItems"));
    // The second ShowItems argument is the startup id, which is left empty.
    call << uris << QString();
    // The file manager may take its time to start: the request is not waited for.
    return bus.send(call);
}

} // namespace VELinuxDesktopEntries
