#pragma once

// Shared by the property-list and preferences-store tests.

#include "services/VEPropertyList.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <ostream>
#include <string>
#include <vector>

// A readable rendering of a value for test failure messages.
inline std::string describePlist(const VEPlistValue& value)
{
    switch (value.type()) {
    case VEPlistValue::Type::None:
        return "none";
    case VEPlistValue::Type::String:
        return "\"" + value.toString().toStdString() + "\"";
    case VEPlistValue::Type::Boolean:
        return value.toBool() ? "true" : "false";
    case VEPlistValue::Type::Integer:
        return std::to_string(value.toInteger());
    case VEPlistValue::Type::Real:
        return QByteArray::number(value.toReal(), 'g', 17).toStdString() + "r";
    case VEPlistValue::Type::Data:
        return "<" + value.toData().toHex().toStdString() + ">";
    case VEPlistValue::Type::Date:
        return "@" + value.toDate().toString(Qt::ISODateWithMs).toStdString();
    case VEPlistValue::Type::Array: {
        std::string out = "[";
        for (const VEPlistValue& item : *value.arrayValue())
            out += describePlist(item) + ", ";
        return out + "]";
    }
    case VEPlistValue::Type::Dictionary: {
        std::string out = "{";
        for (const auto& [key, item] : *value.dictionaryValue())
            out += key.toStdString() + ": " + describePlist(item) + ", ";
        return out + "}";
    }
    }
    return "?";
}

inline void PrintTo(const VEPlistValue& value, std::ostream* os)
{
    *os << describePlist(value);
}

// A binary property list made of the given objects (encoded by hand), with
// one-byte object references and two-byte offsets; the top object is the first.
inline QByteArray binaryPlist(const std::vector<QByteArray>& objects)
{
    QByteArray out("bplist00");
    QByteArray table;
    for (const QByteArray& object : objects) {
        table.append(static_cast<char>((out.size() >> 8) & 0xff));
        table.append(static_cast<char>(out.size() & 0xff));
        out += object;
    }
    const qsizetype tableOffset = out.size();
    out += table;
    QByteArray trailer(32, '\0');
    trailer[6] = 2;                                  // offset size
    trailer[7] = 1;                                  // reference size
    trailer[15] = static_cast<char>(objects.size()); // object count (< 256)
    trailer[30] = static_cast<char>((tableOffset >> 8) & 0xff);
    trailer[31] = static_cast<char>(tableOffset & 0xff);
    return out + trailer;
}

// A one-entry dictionary whose key "a<NUL>b" holds a NUL byte.
inline QByteArray binaryPlistWithNulInKey()
{
    return binaryPlist({QByteArray("\xD1\x01\x02", 3), QByteArray("\x53" "a\0b", 4), QByteArray("\x09", 1)});
}

struct PythonResult {
    int exitCode = -1;
    QByteArray output; // standard output and error
};

// Runs a Python 3 script with the given arguments.
inline PythonResult runPython(const QString& script, const QStringList& arguments)
{
    QProcess python;
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script} + arguments);
    PythonResult result;
    if (!python.waitForFinished(30000)) {
        python.kill();
        python.waitForFinished();
        result.output = "python3 did not finish: " + python.errorString().toUtf8();
        return result;
    }
    result.output = python.readAll();
    result.exitCode = python.exitStatus() == QProcess::NormalExit ? python.exitCode() : -1;
    return result;
}
