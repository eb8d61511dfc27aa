// The item base: length rule, drawing positions, dictionaries, the click with
// its tracking notifications, the highlight image, and VELazyMenu.
#include "platform/fake/VEFakePlatform.h"
#include "services/VEBundle.h"
#include "services/VENotificationCenter.h"
#include "services/VEUserDefaults.h"
#include "strip/VEMenuItem.h"
#include "strip/VELazyMenu.h"
#include "strip/VEShadow.h"
#include "strip/VEStripNotifications.h"
#include "tests/support/VETestEnvironment.h"
#include "tests/support/VEXSession.h"

#include <QApplication>
#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// A solid red pixmap; the drawing test looks for this red to find where the image was painted.
QPixmap imageOfSize(int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::red);
    return pixmap;
}

// PNG bytes of a solid blue image, in the form the Image entry of an item dictionary is read from.
QByteArray pngOfSize(int width, int height)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    image.save(&buffer, "PNG");
    return bytes;
}

// Records the names of the strip notifications posted while it lives.
struct NotificationLog : QObject {
    QStringList names;
    NotificationLog()
    {
        // Observers are added with no sender, so tracking notifications from every item are
        // recorded.
        for (const QString& name : {kVEMenuItemWillBeginTrackingNotification, kVEMenuItemDidEndTrackingNotification})
            VENotificationCenter::defaultCenter().addObserver(this, name, nullptr, [this](const VENotification& n) {
                names.append(n.name);
            });
    }
};

class MenuItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        installFakePlatform();
        VETestEnvironment::resetPreferences();
    }
};

} // namespace

TEST_F(MenuItemTest, LengthRuleTable)
{
    struct Row {
        std::optional<float> title;
        std::optional<float> image;
        float length;
    };
    // The rows show four rules. A title alone gives ceil(title) + 11. An image alone gives
    // ceil(image) + 10. Both give ceil(title) + image + 15. Neither gives 0.
    const Row rows[] = {
        {37.2f, std::nullopt, 49}, // ceil 38 + 11
        {37.2f, 16.0f, 69},        // 38 + 16 + 15
        {std::nullopt, 16.0f, 26}, // 16 + 10
        {std::nullopt, 15.5f, 26}, // ceil 16 + 10
        {40.0f, std::nullopt, 51},
        {std::nullopt, std::nullopt, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(VEMenuItem::lengthForTitleAndImage(row.title, row.image), row.length)
            << (row.title ? *row.title : -1) << " " << (row.image ? *row.image : -1);
}

TEST_F(MenuItemTest, LengthFollowsTitleAndImage)
{
    VEMenuItem item(QStringLiteral("Clock"));
    // The expected width is measured with a 14-pixel, non-antialiased menu font, which the test
    // takes to be the font the item uses for its title.
    QFont font = QApplication::font("QMenu");
    font.setPixelSize(14);
    font.setStyleStrategy(QFont::NoAntialias);
    const float tw = static_cast<float>(QFontMetricsF(font).horizontalAdvance(QStringLiteral("Clock")));
    EXPECT_EQ(item.length(), std::ceil(tw) + 11);
    item.setImage(imageOfSize(16, 16));
    EXPECT_EQ(item.length(), std::ceil(tw) + 16 + 15);
    item.setTitle(QString()); // the empty string clears the title
    EXPECT_FALSE(item.title().has_value());
    // With only the 16-point image left, the length is 16 + 10 = 26.
    EXPECT_EQ(item.length(), 26);
    item.setImage(QPixmap());
    EXPECT_EQ(item.length(), 0);
    // The item's height stays 22 whatever its content.
    EXPECT_EQ(item.frame().height(), 22);
}

TEST_F(MenuItemTest, DrawingPositions)
{
    VEMenuItem imageOnly(imageOfSize(16, 16));
    auto layout = imageOnly._standardDrawingLayout();
    ASSERT_TRUE(layout.imageOrigin.has_value());
    // A 16-point image alone sits at x 5 and (22 − 16) / 2 = 3 up.
    EXPECT_EQ(*layout.imageOrigin, (VEPoint{5, 3}));
    EXPECT_FALSE(layout.titleRect.has_value());

    VEMenuItem odd(imageOfSize(12, 15));
    EXPECT_EQ(odd._standardDrawingLayout().imageOrigin->y, 3); // floor of 3.5

    VEMenuItem both(QStringLiteral("Mail"));
    both.setImage(imageOfSize(16, 16));
    layout = both._standardDrawingLayout();
    // With a title the image moves to x 6, and the title starts at 5.5 + 16 + 4 = 25.5.
    EXPECT_EQ(*layout.imageOrigin, (VEPoint{6, 3}));
    ASSERT_TRUE(layout.titleRect.has_value());
    EXPECT_FLOAT_EQ(layout.titleRect->x(), 5.5f + 16 + 4);
    EXPECT_FLOAT_EQ(layout.titleRect->y(), 3.0f);

    VEMenuItem titleOnly(QStringLiteral("Mail"));
    EXPECT_FLOAT_EQ(titleOnly._standardDrawingLayout().titleRect->x(), 5.5f);
}

TEST_F(MenuItemTest, DrawsImageTitleHighlightAndShadow)
{
    VEMenuItem item(QStringLiteral("Mail"));
    item.setImage(imageOfSize(16, 16));
    item.setDrawsShadow(true);
    QImage plain(item.size(), QImage::Format_ARGB32_Premultiplied);
    plain.fill(Qt::transparent);
    item.render(&plain, QPoint(), QRegion(), QWidget::DrawChildren);
    // The image sits at (6, 3) from the bottom-left: Qt rows 3..18, columns 6..21.
    EXPECT_EQ(plain.pixelColor(10, 10), QColor(Qt::red));
    // Its shadow falls 2 points below the image's bottom edge.
    EXPECT_GT(plain.pixelColor(10, 19).alpha(), 0);
    // A pixel left of and below the image, outside its shadow, stays fully transparent.
    EXPECT_EQ(plain.pixelColor(3, 1).alpha(), 0);
    // Some title pixels are black and opaque.
    bool black = false;
    // The scan starts at column 26, just past the image and the 25.5 start of the title.
    for (int x = 26; x < item.width() && !black; ++x)
        for (int y = 0; y < 22 && !black; ++y)
            black = plain.pixelColor(x, y) == QColor(Qt::black);
    EXPECT_TRUE(black);
}

TEST_F(MenuItemTest, ShadowOffsetPointsDown)
{
    // A distance of 2 at 90 degrees gives (0, 2).
    const QPointF offset = VEShadowLayer::offsetFor(2, 90);
    EXPECT_NEAR(offset.x(), 0, 1e-6);
    EXPECT_NEAR(offset.y(), 2, 1e-6); // Qt's y grows downwards
    QImage dot(9, 9, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::transparent);
    dot.setPixelColor(4, 4, Qt::black);
    // An opacity of 0.6 caps the alpha at 0.6 × 255 = 153. The blur spreads the single dot, so the
    // centre stays denser than a pixel two away, which is still not transparent.
    const QImage shadow = VEShadowLayer::shadowImage(dot, 2, 0.6f);
    EXPECT_GT(shadow.pixelColor(4, 4).alpha(), shadow.pixelColor(6, 4).alpha());
    EXPECT_GT(shadow.pixelColor(6, 4).alpha(), 0);
    EXPECT_LE(shadow.pixelColor(4, 4).alpha(), 153); // never denser than ka
}

TEST_F(MenuItemTest, DictionaryCreationAndSaving)
{
    VEPlistDictionary noEnabled{{QStringLiteral("ClassName"), QStringLiteral("VEMenuItem")},
                                {QStringLiteral("Title"), QStringLiteral("Hello")}};
    VEMenuItem disabled(&noEnabled);
    // Without an Enabled entry the item is disabled and draws no shadow.
    EXPECT_FALSE(disabled.isEnabled());
    EXPECT_FALSE(disabled.drawsShadow());
    EXPECT_EQ(disabled.title(), QStringLiteral("Hello"));

    // A null dictionary gives an enabled item with the title "No Title".
    VEMenuItem fresh(static_cast<const VEPlistDictionary*>(nullptr));
    EXPECT_TRUE(fresh.isEnabled());
    EXPECT_EQ(fresh.title(), QStringLiteral("No Title"));

    // An empty Title string means no title, so the 12-point image alone gives 12 + 10 = 22.
    VEPlistDictionary full{{QStringLiteral("Title"), QString()},
                           {QStringLiteral("Image"), pngOfSize(12, 12)},
                           {QStringLiteral("Enabled"), true},
                           {QStringLiteral("DropShadow"), true}};
    VEMenuItem imageItem(&full);
    EXPECT_FALSE(imageItem.title().has_value());
    EXPECT_TRUE(imageItem.hasImage());
    EXPECT_EQ(imageItem.length(), 22);
    EXPECT_TRUE(imageItem.drawsShadow());

    // Bytes that do not decode as an image leave the item with no image and length 0.
    VEPlistDictionary broken{{QStringLiteral("Image"), QByteArray("not an image")},
                             {QStringLiteral("Enabled"), true}};
    VEMenuItem brokenItem(&broken);
    EXPECT_FALSE(brokenItem.hasImage());
    EXPECT_EQ(brokenItem.length(), 0);

    const VEPlistDictionary saved = imageItem.saveDictionary();
    // With no title, the saved dictionary holds just these three keys; the image is not among
    // them.
    EXPECT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved.at(QStringLiteral("ClassName")), VEPlistValue(QStringLiteral("VEMenuItem")));
    EXPECT_EQ(saved.at(QStringLiteral("Enabled")), VEPlistValue(true));
    EXPECT_EQ(saved.at(QStringLiteral("DropShadow")), VEPlistValue(true));
}

TEST_F(MenuItemTest, ClickWithoutMenuDoesNothing)
{
    NotificationLog log;
    VEMenuItem item(QStringLiteral("Plain"));
    item.mouseDown(nullptr);
    EXPECT_TRUE(log.names.isEmpty());
    // Without a menu the click posts no tracking notifications and leaves nothing highlighted.
    EXPECT_FALSE(item.isHilighted());
}

TEST_F(MenuItemTest, ClickPopsUpMenuBetweenTrackingNotifications)
{
    NotificationLog log;
    VEMenuItem item(QStringLiteral("Menu"));
    auto* menu = new QMenu;
    menu->addAction(QStringLiteral("One"));
    item.setMenu(menu);
    QStringList seenWhenShown;
    bool hilightedWhenShown = false;
    // The handler records what had happened by the time the menu showed, then closes the menu from
    // a zero timer, which runs inside the menu's own event loop.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [&] {
        seenWhenShown = log.names;
        hilightedWhenShown = item.isHilighted();
        // The user closes the menu without choosing.
        QTimer::singleShot(0, menu, [menu] { menu->close(); });
    });
    // mouseDown returns only after the menu has closed, so the end-of-tracking notification and
    // the cleared highlight can be checked right after it.
    item.mouseDown(nullptr);
    EXPECT_EQ(seenWhenShown, QStringList{kVEMenuItemWillBeginTrackingNotification});
    EXPECT_TRUE(hilightedWhenShown);
    EXPECT_FALSE(item.isHilighted());
    EXPECT_EQ(log.names,
              (QStringList{kVEMenuItemWillBeginTrackingNotification, kVEMenuItemDidEndTrackingNotification}));
}

TEST_F(MenuItemTest, MenuOpensBelowOrAboveTheItemInsideTheVisibleFrame)
{
    const VERect screen(0, 0, 1024, 600);
    const VESize menu{150, 200};
    const struct {
        const char* name;
        VERect item;
        VESize menu;
        VERect visible;
        VERect expected;
    } rows[] = {
        // Room below: the menu hangs from the cell, 4 points left and 1 point down.
        {"room below", {100, 500, 60, 22}, menu, screen, {96, 299, 150, 200}},
        {"just fits below", {100, 201, 60, 22}, menu, screen, {96, 0, 150, 200}},
        // No room below: above the item, its bottom at the item's top edge.
        {"strip at the bottom edge", {7, 0, 60, 22}, menu, screen, {3, 22, 150, 200}},
        {"one point short below", {100, 200, 60, 22}, menu, screen, {96, 222, 150, 200}},
        {"reserved band at the bottom", {100, 40, 60, 22}, menu, {0, 40, 1024, 560}, {96, 62, 150, 200}},
        // Room on neither side: the side with more room, kept on the screen.
        {"more room above", {100, 100, 60, 22}, {150, 400}, {0, 0, 1024, 450}, {96, 50, 150, 400}},
        {"more room below", {100, 300, 60, 22}, {150, 400}, {0, 0, 1024, 450}, {96, 0, 150, 400}},
        {"taller than the screen", {100, 0, 60, 22}, {150, 700}, screen, {96, -100, 150, 700}},
        // Horizontally inside the visible frame.
        {"right edge", {1000, 500, 24, 22}, menu, screen, {874, 299, 150, 200}},
        {"right edge above", {1000, 0, 24, 22}, menu, screen, {874, 22, 150, 200}},
        {"left edge", {2, 500, 60, 22}, menu, screen, {0, 299, 150, 200}},
        {"second screen to the right", {1030, 0, 60, 22}, menu, {1024, 0, 800, 600}, {1026, 22, 150, 200}},
        // No screen: below, as it stands.
        {"no screen", {7, 0, 60, 22}, menu, {}, {3, -201, 150, 200}},
    };
    for (const auto& row : rows) {
        // Room below: y = 500 − 200 − 1 = 299 and x = 100 − 4 = 96. At item y 200, 200 − 201 = −1
        // leaves no room, so the menu goes above at 200 + 22 = 222. Against the right edge x is
        // 1024 − 150 = 874. At the left edge 2 − 4 = −2 is held at 0. With no screen 0 − 201 =
        // −201 is kept as it is.
        const VERect frame = VEMenuItem::menuFrameForItemFrame(row.item, row.menu, row.visible);
        EXPECT_EQ(frame, row.expected) << row.name << ": " << frame.x() << ", " << frame.y() << ", " << frame.width()
                                       << ", " << frame.height();
    }
}

TEST_F(MenuItemTest, HighlightImageByGenerationAndGraphite)
{
    struct Row {
        double version;
        bool graphite;
        const char* name;
    };
    // Version 744 and up gives MenuHighlightT. From 664 up to 744 it gives MenuHighlight, and
    // below 664 MenuHighlightJag. The graphite look adds a G to each name.
    const Row rows[] = {
        {1000, false, "MenuHighlightT"}, {1000, true, "MenuHighlightTG"}, {744, false, "MenuHighlightT"},
        {743.9, false, "MenuHighlight"}, {664, true, "MenuHighlightG"},   {663.9, false, "MenuHighlightJag"},
        {600, true, "MenuHighlightJagG"},
    };
    const QPalette original = QApplication::palette();
    for (const Row& row : rows) {
        fakePlatform().toolkit->mVersion = row.version;
        QPalette palette = original;
        // The desktop's graphite look: an accent colour without hue.
        palette.setColor(QPalette::Highlight, row.graphite ? QColor(128, 128, 132) : QColor(48, 110, 220));
        QApplication::setPalette(palette);
        // Graphite is signalled both by the palette's hueless highlight and by the
        // AppleAquaColorVariant default, 6 for graphite and 1 otherwise.
        VEUserDefaults::standardUserDefaults().setIntegerForKey(row.graphite ? 6 : 1,
                                                                QStringLiteral("AppleAquaColorVariant"));
        VEMenuItem item(QStringLiteral("x"));
        EXPECT_EQ(item._hilightImageName(), QString::fromLatin1(row.name)) << row.version;
        EXPECT_FALSE(VEBundle::imageNamed(QString::fromLatin1(row.name)).isNull()) << row.name;
    }
    // The original palette is restored so later tests do not inherit the last row's highlight
    // colour.
    QApplication::setPalette(original);
}

TEST_F(MenuItemTest, TintChangeReloadsHighlightOneSecondLater)
{
    const QPalette original = QApplication::palette();
    QPalette blue = original;
    blue.setColor(QPalette::Highlight, QColor(48, 110, 220));
    QApplication::setPalette(blue);
    VEMenuItem item(QStringLiteral("x"));
    ASSERT_EQ(item._hilightImageName(), QStringLiteral("MenuHighlightT"));
    QPalette grey = original;
    grey.setColor(QPalette::Highlight, QColor(120, 120, 120));
    QApplication::setPalette(grey);
    // Once the change has been delivered, the old picture stays until the delay is over.
    QCoreApplication::processEvents();
    EXPECT_EQ(item._hilightImageName(), QStringLiteral("MenuHighlightT"));
    // waitUntil polls until the delayed reload has switched to the graphite picture, and fails if
    // that never happens.
    EXPECT_TRUE(VEXSession::waitUntil([&] { return item._hilightImageName() == QStringLiteral("MenuHighlightTG"); }));
    QApplication::setPalette(original);
}

namespace {
struct OpenTarget : QObject, VEMenuWillOpenTarget {
    QList<bool> calls;
    // Records only the firstTime flag of each call, in order.
    void menuWillOpenFirstTime(VELazyMenu*, bool firstTime) override { calls.append(firstTime); }
};
} // namespace

TEST_F(MenuItemTest, NSMenuReportsFirstOpeningOnce)
{
    VELazyMenu menu;
    menu.addAction(QStringLiteral("Entry"));
    OpenTarget target;
    menu.setWillOpenCallbackTarget(&target);
    EXPECT_EQ(menu.willOpenCallbackTarget(), &target);
    for (int i = 0; i < 3; ++i) {
        // The zero timer closes the menu from inside exec, so each of the three openings returns
        // on its own.
        QTimer::singleShot(0, &menu, [&menu] { menu.close(); });
        menu.exec(QPoint(10, 10));
    }
    // Only the first opening is reported as the first time.
    EXPECT_EQ(target.calls, (QList<bool>{true, false, false}));

    VELazyMenu other;
    QObject notATarget;
    other.setWillOpenCallbackTarget(&notATarget);
    // An object that does not implement VEMenuWillOpenTarget is not kept as the target, so the
    // getter returns nullptr.
    EXPECT_EQ(other.willOpenCallbackTarget(), nullptr);
    other.menuWillOpen(false); // nothing to call
    // Even with no target to call, menuWillOpen still marks the menu as having opened before.
    EXPECT_TRUE(other.hasOpenedBefore());
}
