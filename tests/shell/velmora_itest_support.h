/*
 * Reads window geometry and properties by running xwininfo and xprop through a VEXSession and
 * parsing their text output, and saves root-window screenshots. Each query has an overload taking
 * an explicit session and one using VEXSession::current(). Geometry compares field by field and
 * prints as WIDTHxHEIGHT+X+Y, so a failed wait can show it.
 */
#pragma once
// Shared pieces of the shell's integration tests: window geometry and
// properties as the X tools report them, and screenshots for the record.

#include "tests/support/VEXSession.h"

#include <QRegularExpression>
#include <QString>

#include <ostream>
#include <string>

namespace velmora_itest {

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Geometry&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Geometry& g)
{
    return out << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
}

inline std::string trim(std::string s)
{
    // Drops only trailing newlines and spaces, so command output compares equal to plain strings.
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

inline Geometry geometryOf(const VEXSession& session, const std::string& window)
{
    const std::string info = session.output("xwininfo -id " + window + " 2>/dev/null");
    Geometry g;
    const QString text = QString::fromStdString(info);
    auto value = [&text](const char* label) {
        // Matches a label, a colon, whitespace and a possibly negative integer: "Width:    36"
        // yields 36.
        const QRegularExpression re(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)"));
        const auto m = re.match(text);
        // A missing label, as when xwininfo fails on a bad id, gives -99999 rather than 0.
        return m.hasMatch() ? m.captured(1).toInt() : -99999;
    };
    g.x = value("Absolute upper-left X");
    g.y = value("Absolute upper-left Y");
    g.width = value("Width");
    g.height = value("Height");
    return g;
}

inline Geometry geometryOf(const std::string& window)
{
    return geometryOf(VEXSession::current(), window);
}

inline std::string property(const VEXSession& session, const std::string& window, const std::string& name)
{
    return trim(session.output("xprop -id " + window + " " + name + " 2>/dev/null"));
}

inline std::string property(const std::string& window, const std::string& name)
{
    return property(VEXSession::current(), window, name);
}

inline void screenshot(const std::string& name)
{
    const std::string folder = VELMORA_BINARY_DIR "/screenshots";
    // mkdir -p creates the folder on first use, and the capture covers the whole root window.
    VEXSession::current().run("mkdir -p " + folder + " && import -window root " + folder + "/" + name +
                              ".png >/dev/null 2>&1");
}

} // namespace velmora_itest
