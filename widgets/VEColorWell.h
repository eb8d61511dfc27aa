#pragma once

#include <QColor>
#include <QPushButton>

// A colour well: a button that shows a colour and, on a click, lets the user
// choose another in the colour dialog. colorChanged is sent when the user
// chooses a colour (not when setColor is called).
class VEColorWell : public QPushButton {
    Q_OBJECT
public:
    explicit VEColorWell(QWidget* parent = nullptr);

    QColor color() const { return mColor; }
    void setColor(const QColor& color);
    // What a choice in the dialog does: sets the colour and sends colorChanged.
    void takeColorFromUser(const QColor& color);

signals:
    void colorChanged(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void chooseColor();

    QColor mColor = Qt::black;
};
