/*
 * Shows alert panels through QMessageBox, or hands them to a responder kept in one function-local
 * static that setResponder replaces and hasResponder tests. show and run check the responder
 * first, so while one is set no box appears. run blocks in exec and maps the clicked button back
 * to an Answer; show builds a box and returns at once.
 */
#include "widgets/VEAlert.h"

#include <QCoreApplication>
#include <QPushButton>

namespace {
VEAlert::Responder& responder()
{
    static VEAlert::Responder value;
    return value;
}
} // namespace

void VEAlert::setResponder(Responder value)
{
    responder() = std::move(value);
}

bool VEAlert::hasResponder()
{
    return static_cast<bool>(responder());
}

VEAlert::Answer VEAlert::runAlert(const QString& title, const QString& message, const QStringList& buttons,
                                  QMessageBox::Icon icon)
{
    VEAlert alert;
    alert.icon = icon;
    alert.title = title;
    alert.message = message;
    alert.buttons = buttons;
    return alert.run();
}

void VEAlert::show() const
{
    if (responder()) {
        responder()(*this);
        return;
    }
    // The box lives on the heap and deletes itself on close, because show returns before the user
    // dismisses it; only the first button title is used.
    auto* box = new QMessageBox;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(icon);
    box->setWindowTitle(QStringLiteral("Velmora"));
    box->setText(title);
    box->setInformativeText(message);
    const QString first = buttons.isEmpty() ? QCoreApplication::translate("VEAlert", "OK") : buttons.front();
    box->setDefaultButton(box->addButton(first, QMessageBox::AcceptRole));
    box->setModal(false);
    box->show();
}

VEAlert::Answer VEAlert::run(QWidget* parent) const
{
    if (responder())
        return responder()(*this);
    QMessageBox box(parent);
    box.setIcon(icon);
    box.setWindowTitle(QStringLiteral("Velmora"));
    box.setText(title);
    box.setInformativeText(message);
    QList<QPushButton*> made;
    const QMessageBox::ButtonRole roles[3] = {QMessageBox::AcceptRole, QMessageBox::RejectRole,
                                              QMessageBox::DestructiveRole};
    const QStringList titles = buttons.isEmpty() ? QStringList{QCoreApplication::translate("VEAlert", "OK")} : buttons;
    // At most three titles are used, with the roles accept, reject and destructive in that order;
    // further titles are ignored.
    for (qsizetype i = 0; i < titles.size() && i < 3; ++i)
        made.append(box.addButton(titles[i], roles[i]));
    box.setDefaultButton(made.front());
    if (made.size() > 1)
        box.setEscapeButton(made[1]);
    box.exec();
    const auto* clicked = box.clickedButton();
    if (clicked == made.front())
        return kDefault;
    if (made.size() > 2 && clicked == made[2])
        return kOther;
    // Any other outcome, the second button included, answers kAlternate.
    return kAlternate;
}
