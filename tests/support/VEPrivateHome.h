#pragma once

#include <QByteArray>
#include <QFlags>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <string>
#include <vector>

// A private home for a test: a temporary folder standing in for HOME and the
// XDG base folders, set in this process's environment (which the programs a
// test starts inherit) for as long as the object lives. Destroying it puts
// every variable it set back as it was. The folders config/, data/applications,
// cache/ and runtime/ (owner only) are made at once.
//
// Code that reads a folder once and keeps it (GLib does) sees the home only when
// the home is made before that code first asks: such tests make it a static.
class VEPrivateHome {
public:
    enum class Variable {
        Home = 0x1,        // HOME: the folder itself
        ConfigHome = 0x2,  // XDG_CONFIG_HOME: config/
        DataHome = 0x4,    // XDG_DATA_HOME: data/
        CacheHome = 0x8,   // XDG_CACHE_HOME: cache/
        RuntimeDir = 0x10, // XDG_RUNTIME_DIR: runtime/
    };
    Q_DECLARE_FLAGS(Variables, Variable)
    static Variables everything() { return Variables(0x1f); }

    explicit VEPrivateHome(Variables variables = everything());
    ~VEPrivateHome();
    VEPrivateHome(const VEPrivateHome&) = delete;
    VEPrivateHome& operator=(const VEPrivateHome&) = delete;

    // Points more of the variables at this home, until it is destroyed.
    void use(Variables variables);
    // Sets another variable (XDG_DATA_DIRS, say) until the home is destroyed.
    void setVariable(const char* name, const QByteArray& value);

    bool isValid() const { return mDir.isValid(); }
    QString path() const { return mDir.path(); }
    QString config() const { return path() + QStringLiteral("/config"); }
    QString data() const { return path() + QStringLiteral("/data"); }
    QString cache() const { return path() + QStringLiteral("/cache"); }
    QString runtime() const { return path() + QStringLiteral("/runtime"); }

    // Writes a file, making its folder first; whether it could.
    static bool writeFile(const QString& path, const QByteArray& text, bool executable = false);
    // Writes the desktop entry fileName into data/applications; returns its path.
    QString writeApplicationEntry(const QString& fileName, const QByteArray& text) const;
    // The default applications, as "mime/type=desktop-id" lines (config/mimeapps.list).
    void setDefaultApplications(const QByteArray& lines) const;

    // The program's settings file in this home.
    QString settingsPath() const;
    // The settings file as python3's plistlib reads it (an implementation we did
    // not write), as JSON (data and dates as text); empty when it cannot be read.
    QJsonObject settings() const;
    // Writes the settings file from a Python dictionary, with plistlib.
    void writeSettings(const std::string& pythonDict) const;

private:
    struct Saved {
        QByteArray name;
        std::optional<QByteArray> value;
    };
    QTemporaryDir mDir;
    std::vector<Saved> mSaved;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(VEPrivateHome::Variables)
