#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QKeyEvent;
class QMenu;

// Choosing a menu entry by typing the start of its title: keys typed less than
// a second apart add to one text, a longer pause starts a new one. The pause is
// measured on VETimeSource's monotonic clock.
class VETypeSelect final {
public:
    static constexpr qint64 kPauseMs = 1000;

    // The text to search with once this key is added; none when the key types
    // nothing (no printable text, a command modifier held, or a space that
    // continues no text, which is left to choose the entry), which also ends
    // the text.
    std::optional<QString> typedText(const QKeyEvent* event);
    void clear() { mText.clear(); }

    // Whether a title begins with the typed text, case aside.
    static bool titleBeginsWith(const QString& title, const QString& typed)
    {
        return title.startsWith(typed, Qt::CaseInsensitive);
    }

private:
    QString mText;
    // When the last key added to the text (VETimeSource's monotonic clock).
    std::optional<qint64> mLastKeyMs;
};

// Typing in a menu (a QMenu of ordinary entries) highlights the first visible,
// enabled entry whose title begins with the typed text. Installed as the
// menu's event filter; the menu owns it.
class VEMenuTypeSelect final : public QObject {
public:
    static void installOn(QMenu* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    VETypeSelect mTyping;
};
