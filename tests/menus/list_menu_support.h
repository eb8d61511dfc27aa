#pragma once

// Helpers of the list menu tests: files, folder times and menu entries.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QFile>
#include <QMenu>
#include <QStringList>
#include <gtest/gtest.h>
#include <utime.h>

namespace listmenutest {

inline void touch(const QString& path, const QByteArray& contents = {})
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// Moves a folder's modification time, so that a change within one second counts.
inline void setMTime(const QString& path, time_t when)
{
    struct utimbuf times {when, when};
    ::utime(QFile::encodeName(path).constData(), &times);
}

// The visible entries of a menu: titles, "-" for separators.
inline QStringList entries(const QMenu* menu)
{
    QStringList titles;
    for (const QAction* action : menu->actions()) {
        if (!action->isVisible())
            continue;
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return titles;
}

// A key pressed and released, sent to the widget.
inline void key(QWidget* receiver, int code, const QString& text = {},
                Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
    QApplication::sendEvent(receiver, &press);
    QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
    QApplication::sendEvent(receiver, &release);
}

// Types text as the keyboard would, one key per character.
inline void type(QWidget* receiver, const QString& text)
{
    for (const QChar c : text)
        key(receiver, c == QLatin1Char(' ') ? int(Qt::Key_Space) : int(c.toUpper().unicode()), QString(c));
}

} // namespace listmenutest
