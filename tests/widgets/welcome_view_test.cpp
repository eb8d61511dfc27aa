// The welcome background: the faded logo at the top-left, the translucent
// white box and its grey frame, and nothing painted outside them.
#include "widgets/VEWelcomeView.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

TEST(WelcomeView, ContentBoxKeepsItsMargins)
{
    EXPECT_EQ(VEWelcomeView::contentBox(QSizeF(400, 300)), QRectF(50, 56, 320, 210));
    EXPECT_EQ(VEWelcomeView::contentBoxFromTop(QSizeF(400, 300)), QRectF(50, 34, 320, 210));
    EXPECT_EQ(VEWelcomeView::contentBox(QSizeF(600, 420)), QRectF(50, 56, 520, 330));
}

TEST(WelcomeView, DrawsFadedLogoBoxAndFrameOverWhatLiesBehind)
{
    VEWelcomeView view;
    view.resize(400, 300);
    EXPECT_FALSE(view.isOpaque());
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::black);
    view.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());

    const QPixmap logo(QStringLiteral(":/images/VelmoraLarge.png"));
    ASSERT_FALSE(logo.isNull());
    ASSERT_GE(logo.width(), 128);

    // Outside box and logo: what lies behind shows through.
    EXPECT_EQ(image.pixelColor(395, 295), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(20, 290), QColor(Qt::black));
    // Inside the box, away from the logo: white at 75 % over black.
    const QColor inside = image.pixelColor(360, 200);
    EXPECT_NEAR(inside.red(), 191, 2);
    EXPECT_EQ(inside.red(), inside.blue());
    // The frame: grey on the box's edge (left edge at x 50, bottom at y 243).
    EXPECT_NEAR(image.pixelColor(50, 240).red(), 128, 2);
    EXPECT_NEAR(image.pixelColor(200, 243).red(), 128, 2);
    // The logo's tile, faded: darker than the logo itself and than white.
    const QColor logoPixel = logo.toImage().pixelColor(30, 200);
    const QColor drawn = image.pixelColor(30, 200);
    ASSERT_EQ(logoPixel.alpha(), 255);
    EXPECT_NEAR(drawn.green(), qRound(logoPixel.green() * 0.4), 3);
    EXPECT_NEAR(drawn.blue(), qRound(logoPixel.blue() * 0.4), 3);
}

} // namespace
