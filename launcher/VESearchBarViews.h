#pragma once

#include <QLineEdit>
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

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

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
