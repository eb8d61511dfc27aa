#pragma once

#include <QMenu>
#include <QPointer>
#include <QPushButton>

class QAction;

// A pop-up button: shows the title of its selected menu item and, on a click,
// opens its menu over itself with the selected item under the pointer. The
// button owns its menu. Choosing an item selects it before the item's own action
// runs (selectItem is idempotent, so an action may call it too).
class VEPopUpButton : public QPushButton {
    Q_OBJECT
public:
    explicit VEPopUpButton(QWidget* parent = nullptr);
    ~VEPopUpButton() override;

    // Takes ownership of the menu (the old one is destroyed) and selects its
    // first item.
    void setPopUpMenu(QMenu* menu);
    QMenu* popUpMenu() const { return mMenu.data(); }

    int numberOfItems() const;
    int indexOfSelectedItem() const { return mSelectedIndex; }
    QAction* selectedItem() const;
    void selectItemAtIndex(int index);
    void selectItem(QAction* item);

    // Opens the menu (what a click does): announces willPopUp first.
    void popUp();

signals:
    // Posted just before the menu opens.
    void willPopUp();

private:
    void updateTitle();

    QPointer<QMenu> mMenu;
    int mSelectedIndex = -1;
};
