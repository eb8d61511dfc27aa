/*
 * Lets a menu entry be chosen by typing the start of its title. VETypeSelect gathers printable
 * keys into one search text, starting afresh after a pause longer than kPauseMs. VEMenuTypeSelect
 * is an event filter owned by the menu: it feeds key presses to VETypeSelect and highlights the
 * first matching entry. Showing the menu clears the text.
 */
#include "menus/VETypeSelect.h"

#include "platform/VETimeSource.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>

std::optional<QString> VETypeSelect::typedText(const QKeyEvent* event)
{
    const qint64 nowMs = VETimeSource::monotonicMillisecondsNow();
    // Typing continues only with a nonempty text and a key within kPauseMs. Keys at 0 and 1000 ms
    // join; keys at 0 and 1001 ms make the second key start afresh.
    const bool typing = !mText.isEmpty() && mLastKeyMs && nowMs - *mLastKeyMs <= kPauseMs;
    const QString text = event->text();
    const bool commandKey = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // A space with no text under way passes through to the menu. During typing a space joins the
    // text, so "new f" can match "New Folder".
    if (text.isEmpty() || !text.at(0).isPrint() || commandKey || (event->key() == Qt::Key_Space && !typing)) {
        mText.clear();
        return std::nullopt;
    }
    if (!typing)
        mText.clear();
    mLastKeyMs = nowMs;
    mText += text;
    return mText;
}

void VEMenuTypeSelect::installOn(QMenu* menu)
{
    if (menu)
        menu->installEventFilter(new VEMenuTypeSelect(menu));
}

bool VEMenuTypeSelect::eventFilter(QObject* watched, QEvent* event)
{
    auto* menu = qobject_cast<QMenu*>(watched);
    if (!menu)
        return false;
    if (event->type() == QEvent::Show) {
        mTyping.clear();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const std::optional<QString> typed = mTyping.typedText(static_cast<QKeyEvent*>(event));
    if (!typed)
        return false;
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        if (!action->isVisible() || !action->isEnabled() || action->isSeparator())
            continue;
        // Titles double "&" so that the menu shows it.
        QString title = action->text();
        title.replace(QStringLiteral("&&"), QStringLiteral("&"));
        if (VETypeSelect::titleBeginsWith(title, *typed)) {
            // This only moves the highlight; the entry is not triggered.
            menu->setActiveAction(action);
            break;
        }
    }
    // Text that begins no title leaves the highlight where it is.
    return true;
}
