/*
 * Implements a push button that opens its owned menu and shows the selected item's text as its
 * title. The menu sits behind a guarded pointer; setPopUpMenu reparents it to the button, connects
 * the menu's and each current action's triggered signals to selectItem, and selects index 0. Every
 * selection ends in selectItemAtIndex, which updates the title.
 */
#include "widgets/VEPopUpButton.h"

#include <QAction>
#include <QMenu>

VEPopUpButton::VEPopUpButton(QWidget* parent) : QPushButton(parent)
{
    connect(this, &QPushButton::clicked, this, &VEPopUpButton::popUp);
}

VEPopUpButton::~VEPopUpButton()
{
    delete mMenu.data();
}

void VEPopUpButton::setPopUpMenu(QMenu* menu)
{
    if (menu == mMenu.data())
        return;
    delete mMenu.data();
    mMenu = menu;
    mSelectedIndex = -1;
    if (menu) {
        // Passing the menu's own window flags keeps it a pop-up window rather than a child widget.
        menu->setParent(this, menu->windowFlags());
        connect(menu, &QMenu::triggered, this, [this](QAction* item) { selectItem(item); });
        // The selection changes before an item's own action runs.
        for (QAction* item : menu->actions())
            connect(item, &QAction::triggered, this, [this, item] { selectItem(item); });
    }
    selectItemAtIndex(0);
}

int VEPopUpButton::numberOfItems() const
{
    return mMenu ? static_cast<int>(mMenu->actions().size()) : 0;
}

QAction* VEPopUpButton::selectedItem() const
{
    if (!mMenu || mSelectedIndex < 0 || mSelectedIndex >= numberOfItems())
        return nullptr;
    return mMenu->actions().at(mSelectedIndex);
}

void VEPopUpButton::selectItemAtIndex(int index)
{
    // An out-of-range index keeps the current selection, or -1 when the menu is empty; index 5 in
    // a 3-item menu changes nothing.
    mSelectedIndex = index >= 0 && index < numberOfItems() ? index : (numberOfItems() > 0 ? mSelectedIndex : -1);
    updateTitle();
}

void VEPopUpButton::selectItem(QAction* item)
{
    if (!mMenu || !item)
        return;
    const int index = static_cast<int>(mMenu->actions().indexOf(item));
    if (index >= 0)
        selectItemAtIndex(index);
}

void VEPopUpButton::popUp()
{
    if (!mMenu)
        return;
    emit willPopUp();
    // A willPopUp receiver may delete or replace the menu, so the guarded pointer is checked
    // again.
    if (!mMenu)
        return;
    QAction* selected = selectedItem();
    mMenu->setMinimumWidth(width());
    // The selected item opens over the button.
    mMenu->popup(mapToGlobal(QPoint(0, 0)), selected);
}

void VEPopUpButton::updateTitle()
{
    const QAction* item = selectedItem();
    setText(item ? item->text() : QString());
}
