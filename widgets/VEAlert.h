#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

// Alert panels: a QMessageBox with the alert's title as its text and its
// message as the informative text, run modally. The answer is the button
// chosen: kDefault (the first button), kAlternate (the second) or kOther (the
// third); closing the box answers the alternate button when there is one.
//
// Tests put a responder in place of the box: it sees the alert and answers it.
struct VEAlert {
    enum Answer { kDefault = 1, kAlternate = 0, kOther = -1 };

    QMessageBox::Icon icon = QMessageBox::Warning;
    QString title;
    QString message;
    QStringList buttons; // default, alternate, other

    using Responder = std::function<Answer(const VEAlert&)>;

    // Runs the alert (or asks the responder).
    Answer run(QWidget* parent = nullptr) const;
    // Shows the alert with its first button and returns at once (a notice that
    // needs no answer); the box closes itself when dismissed. A responder sees
    // it at once instead.
    void show() const;
    // Runs an alert with the title, message and buttons (the first is the default).
    static Answer runAlert(const QString& title, const QString& message, const QStringList& buttons,
                           QMessageBox::Icon icon = QMessageBox::Warning);

    static void setResponder(Responder responder);
    static bool hasResponder();
};
