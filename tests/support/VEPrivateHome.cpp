/*
 * Builds a throwaway home folder and points HOME and the XDG base variables at it by changing this
 * process's environment. It remembers each variable's earlier state so the destructor can restore
 * it. The constructor makes the subfolders, limits runtime/ to its owner and then calls use(),
 * which turns each requested flag into a variable name and folder and passes it to setVariable().
 * Helpers write desktop entries and mimeapps.list into those folders, and the settings helpers
 * hand the property-list file to a python3 child for reading and writing.
 */
#include "tests/support/VEPrivateHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>

#include <algorithm>

VEPrivateHome::VEPrivateHome(Variables variables)
{
    for (const char* sub : {"config", "data/applications", "cache", "runtime"})
        QDir(path()).mkpath(QString::fromLatin1(sub));
    // Owner-only access is set before use() can export the folder, as the XDG base directory rules
    // require of XDG_RUNTIME_DIR.
    QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    use(variables);
}

VEPrivateHome::~VEPrivateHome()
{
    // Latest first: a variable is saved once, with the value it had before.
    for (auto saved = mSaved.rbegin(); saved != mSaved.rend(); ++saved) {
        // An empty optional means the variable was unset before, so it is removed rather than set
        // to an empty value.
        if (saved->value)
            qputenv(saved->name.constData(), *saved->value);
        else
            qunsetenv(saved->name.constData());
    }
}

void VEPrivateHome::use(Variables variables)
{
    const struct {
        Variable variable;
        const char* name;
        QString folder;
    } table[] = {
        {Variable::Home, "HOME", path()},
        {Variable::ConfigHome, "XDG_CONFIG_HOME", config()},
        {Variable::DataHome, "XDG_DATA_HOME", data()},
        {Variable::CacheHome, "XDG_CACHE_HOME", cache()},
        {Variable::RuntimeDir, "XDG_RUNTIME_DIR", runtime()},
    };
    for (const auto& row : table)
        if (variables.testFlag(row.variable))
            setVariable(row.name, QFile::encodeName(row.folder));
}

void VEPrivateHome::setVariable(const char* name, const QByteArray& value)
{
    // Saving only on the first change keeps the value from before the home: calling
    // use(ConfigHome) twice records the outer value once, never this home's path.
    const bool saved = std::any_of(mSaved.begin(), mSaved.end(), [name](const Saved& s) { return s.name == name; });
    if (!saved)
        mSaved.push_back({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
    qputenv(name, value);
}

bool VEPrivateHome::writeFile(const QString& path, const QByteArray& text, bool executable)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A short write counts as failure, e.g. 3 of 5 bytes written returns false; the folder made
    // above stays.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return false;
    file.close();
    // The file is closed first so the permission change applies to the finished file; without
    // executable the result is just the write's success.
    return !executable || file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

QString VEPrivateHome::writeApplicationEntry(const QString& fileName, const QByteArray& text) const
{
    const QString entry = data() + QStringLiteral("/applications/") + fileName;
    writeFile(entry, text);
    return entry;
}

void VEPrivateHome::setDefaultApplications(const QByteArray& lines) const
{
    writeFile(config() + QStringLiteral("/mimeapps.list"), "[Default Applications]\n" + lines);
}

QString VEPrivateHome::settingsPath() const
{
    return config() + QStringLiteral("/Velmora/com.Corvane.Velmora.plist");
}

QJsonObject VEPrivateHome::settings() const
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import plistlib,json,sys; print(json.dumps(plistlib.load(open(sys.argv[1],'rb')), "
                                 "default=str))"),
                  settingsPath()});
    // A timeout or a non-zero exit (no file, unreadable plist) gives an empty object instead of
    // partial JSON.
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

void VEPrivateHome::writeSettings(const std::string& pythonDict) const
{
    QDir().mkpath(QFileInfo(settingsPath()).path());
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import plistlib,sys; plistlib.dump(%1, open(sys.argv[1],'wb'))")
                      .arg(QString::fromStdString(pythonDict)),
                  settingsPath()});
    python.waitForFinished(30000);
}
