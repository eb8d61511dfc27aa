#pragma once

// Shared by the property-list and preferences-store tests.

#include "services/VEPropertyList.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <ostream>
#include <string>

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
