#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A private data and configuration home for integration tests that need
// desktop entries and default applications of their own. It sets
// XDG_DATA_HOME and XDG_CONFIG_HOME at once, so make it before anything reads
// them (a static made before main).
class VETestDesktop {
public:
    VETestDesktop()
    {
        QDir().mkpath(data() + QStringLiteral("/applications"));
        QDir().mkpath(config());
        qputenv("XDG_DATA_HOME", data().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", config().toLocal8Bit());
    }
    QString path() const { return mHome.path(); }
    QString data() const { return mHome.path() + QStringLiteral("/data"); }
    QString config() const { return mHome.path() + QStringLiteral("/config"); }

    // Writes the desktop entry FILENAME into the private applications folder;
    // returns its path.
    QString writeApplicationEntry(const QString& fileName, const QByteArray& text) const
    {
        const QString entry = data() + QStringLiteral("/applications/") + fileName;
        writeFile(entry, text);
        return entry;
    }
    // The default applications, as "mime/type=desktop-id" lines.
    void setDefaultApplications(const QByteArray& lines) const
    {
        writeFile(config() + QStringLiteral("/mimeapps.list"), "[Default Applications]\n" + lines);
    }
    static void writeFile(const QString& path, const QByteArray& text)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }

private:
    QTemporaryDir mHome;
};
