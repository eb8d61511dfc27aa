#include "launcher/VESearchBarViews.h"

#include "launcher/VESearchBarMenuItem.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace {

bool isSpecialKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Up || event->key() == Qt::Key_Down || event->key() == Qt::Key_Escape;
}

bool isReturnKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

// ---- Field editor and result list --------------------------------------------------

VESearchBarTextView::VESearchBarTextView(QWidget* parent) : QLineEdit(parent) {}

void VESearchBarTextView::keyDown(QKeyEvent* event)
{
    if (mHelper && isSpecialKey(event)) {
        mHelper->handleSpecialKeyDown(event);
        return;
    }
    if (mHelper && isReturnKey(event)) {
        mHelper->doAction();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void VESearchBarTextView::keyPressEvent(QKeyEvent* event)
{
    keyDown(event);
}

bool VESearchBarTextView::focusNextPrevChild(bool next)
{
    // The keyboard stays in the field; Tab moves through the results as Down
    // does (Shift+Tab as Up).
    if (mHelper && mHelper->isResultsWindowVisible()) {
        QKeyEvent move(QEvent::KeyPress, next ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        mHelper->handleSpecialKeyDown(&move);
    }
    return true;
}

VESearchBarTableView::VESearchBarTableView(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setFocusPolicy(Qt::NoFocus);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(static_cast<int>(VESearchBarMenuItem::kRowHeight));
    verticalHeader()->setDefaultSectionSize(static_cast<int>(VESearchBarMenuItem::kRowHeight));
    setIconSize(QSize(16, 16));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrap(false);
    setTextElideMode(Qt::ElideMiddle);
    // The selected row keeps the strong selection colour with white text while
    // the keyboard belongs to the search field, not to this list.
    QPalette colours = palette();
    const QColor strong = colours.color(QPalette::Active, QPalette::Highlight);
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Highlight, strong);
        colours.setColor(group, QPalette::HighlightedText, Qt::white);
        colours.setColor(group, QPalette::Base, Qt::white);
        colours.setColor(group, QPalette::Text, Qt::black);
    }
    setPalette(colours);
}

void VESearchBarTableView::keyDown(QKeyEvent* event)
{
    if (mTarget && isReturnKey(event)) {
        mTarget->doAction();
        return;
    }
    if (mTarget && event->key() == Qt::Key_Escape) {
        mTarget->handleSpecialKeyDown(event);
        return;
    }
    QTableView::keyPressEvent(event);
}

void VESearchBarTableView::keyPressEvent(QKeyEvent* event)
{
    keyDown(event);
}
