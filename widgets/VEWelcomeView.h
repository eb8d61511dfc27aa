#pragma once

#include <QPixmap>
#include <QRectF>
#include <QWidget>

// The background of the welcome panel and of the updater's install panel: the
// application's logo "VelmoraLarge.png" faded to 40 % at the top-left corner,
// under a translucent white content box framed in grey. Not opaque: whatever
// lies behind the view shows through outside the box.
//
// This file is compiled into both Velmora and VelmoraUpdater: it uses Qt only
// (the logo is the compiled-in resource ":/images/VelmoraLarge.png", which both
// programs carry).
class VEWelcomeView : public QWidget {
    Q_OBJECT
public:
    explicit VEWelcomeView(QWidget* parent = nullptr);

    // The content box of a view of the given size, in the view's coordinates
    // with the origin at the bottom-left: 50 points from the left edge, 30 from
    // the right, 56 from the bottom and 34 from the top.
    static QRectF contentBox(const QSizeF& size);
    // The same box in Qt's top-left coordinates.
    static QRectF contentBoxFromTop(const QSizeF& size);

    static constexpr double kLogoOpacity = 0.4;
    static constexpr double kBoxOpacity = 0.75;

    bool isOpaque() const { return false; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap mLogo;
};
