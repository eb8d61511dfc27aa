#pragma once

#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QPainterPath>
#include <QTableView>

class QKeyEvent;
class VESearchBarMenuItem;

// The search field's editor: Up, Down and Escape go to the item
// (handleSpecialKeyDown), Return and Enter choose the selected match (doAction);
// Tab and Shift+Tab move through the results, if any, and never take the
// keyboard out of the field; everything else edits the text.
class VESearchBarTextView : public QLineEdit {
    Q_OBJECT
public:
    explicit VESearchBarTextView(QWidget* parent = nullptr);
    void setHelper(VESearchBarMenuItem* helper) { mHelper = helper; }
    VESearchBarMenuItem* helper() const { return mHelper; }
    void keyDown(QKeyEvent* event);

    // The room left of the text for the magnifier, and right of it for the
    // rounded end, in points.
    static constexpr int kMagnifierRoom = 11;
    static constexpr int kEndRoom = 7;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    // The field, then a small magnifier at its left.
    void paintEvent(QPaintEvent* event) override;

private:
    VESearchBarMenuItem* mHelper = nullptr; // not owned
};

// The result list: Return and Enter send the double action (the item's
// doAction), Escape goes to the item, other keys move the selection. The
// selected row is drawn in the strong selection colour with white text while
// the keyboard belongs to the search field.
class VESearchBarTableView : public QTableView {
    Q_OBJECT
public:
    explicit VESearchBarTableView(QWidget* parent = nullptr);
    void setTarget(VESearchBarMenuItem* target) { mTarget = target; }
    void keyDown(QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    VESearchBarMenuItem* mTarget = nullptr; // not owned
};

// The result rows' names, the letters they matched the typed text with in bold
// (the ranges of VESearchBarMenuItem::kMatchedRangesRole).
class VESearchResultDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The result list's frame: a white pane with the rounded corners and the grey
// rim of the other pop-ups, the list inside it.
class VESearchResultsPane : public QWidget {
public:
    static constexpr qreal kCornerRadius = 5;
    static constexpr int kInset = 3;
    explicit VESearchResultsPane(QWidget* list);
    // The pane's outline in its own coordinates.
    QPainterPath outline() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
