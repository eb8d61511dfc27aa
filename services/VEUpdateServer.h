#pragma once

#include <QString>
#include <QUrl>

// The maker's web server: where the update feed and the web pages the
// preferences window opens live.
//
// The base URL is the application preference "UpdateServerURL" when it is set
// to an absolute https URL with a host (an http URL only when its host is a
// loopback address or "localhost", for tests against a local server), else
// kDefaultBaseURL. Paths are appended to the base URL's path.
//
// The application preference "CheckForUpdates" (a boolean, on when missing or
// not a boolean) says whether the program asks the server for a newer version
// at all: off, the update check makes no connection.
namespace VEUpdateServer {

inline const QString kDefaultBaseURL = QStringLiteral("https://www.corvane.com");
inline const QString kServerURLKey = QStringLiteral("UpdateServerURL");
inline const QString kCheckForUpdatesKey = QStringLiteral("CheckForUpdates");

// Whether the update check may run, read from the preferences at each call.
bool checksForUpdates();
void setChecksForUpdates(bool checks);

// Whether a URL may serve as the base URL.
bool isAcceptableBaseURL(const QUrl& url);
// Whether a URL is http or https with a host on this machine's loopback.
bool isLoopbackURL(const QUrl& url);

// The base URL, read from the preferences at each call.
QUrl baseURL();
// The base URL with a path appended: urlForPath("/versions.xml").
QUrl urlForPath(const QString& path);

} // namespace VEUpdateServer
