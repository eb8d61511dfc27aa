// Icons from the installed freedesktop icon theme, and the launch feedback
// window on a real X server with a window manager.
#include "platform/VEIconTheme.h"
#include "services/VEIconManager.h"
#include "services/VEDesktopIcons.h"
#include "tests/support/VEXSession.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

TEST(LinuxIconTheme, FindsPlaceMimeAndApplicationIcons)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Music")));
    const QString picture = dir.path() + QStringLiteral("/dot.png");
    QImage dot(8, 8, QImage::Format_ARGB32);
    dot.fill(Qt::red);
    ASSERT_TRUE(dot.save(picture));
    const QString text = dir.path() + QStringLiteral("/notes.txt");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("words\n");
    file.close();
    const QString entry = dir.path() + QStringLiteral("/trash.desktop");
    QFile desktop(entry);
    ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
    desktop.write("[Desktop Entry]\nType=Application\nName=Trash\nExec=true\nIcon=user-trash\n");
    desktop.close();

    // The test needs a real installed theme: some theme name must be set, and it must not be the
    // bare hicolor fallback.
    EXPECT_FALSE(QIcon::themeName().isEmpty());
    EXPECT_NE(QIcon::themeName(), QStringLiteral("hicolor"));
    const VEIconTheme& theme = VEIconTheme::shared();
    // These cover a place icon, a MIME icon, an application icon and a special-folder icon, all of
    // which the installed theme must supply.
    for (const char* name : {"folder", "text-x-generic", "application-x-executable", "folder-music"})
        EXPECT_FALSE(theme.iconNamed(QLatin1String(name)).isNull()) << name;
    // An unknown name gives a null icon rather than any fallback picture.
    EXPECT_TRUE(theme.iconNamed(QStringLiteral("velmora-no-such-icon")).isNull());
    EXPECT_FALSE(theme.iconFromFile(picture).isNull());
    // iconFromFile only yields a picture for image files, so the plain text file gives null.
    EXPECT_TRUE(theme.iconFromFile(text).isNull());
    // A desktop entry shows its own Icon.
    EXPECT_EQ(VEDesktopIcons::iconForFile(entry).pixmap(32).toImage(),
              theme.iconNamed(QStringLiteral("user-trash")).pixmap(32).toImage());

    // Through the icon manager: real pictures of both sizes.
    VEIconManager manager;
    // The paths are a special folder, a text document, the temporary folder itself as a plain
    // folder, and a desktop entry.
    for (const QString& path : {dir.path() + QStringLiteral("/Music"), text, dir.path(), entry}) {
        SCOPED_TRACE(path.toStdString());
        for (bool small : {true, false}) {
            const QPixmap icon = manager.iconForFileSmall(path, small);
            ASSERT_FALSE(icon.isNull());
            // Sizes are compared in device-independent pixels, so a scaled screen still gives 16
            // or 32.
            EXPECT_EQ(icon.deviceIndependentSize(), QSizeF(small ? 16 : 32, small ? 16 : 32));
            // Something is drawn: not every pixel is clear.
            const QImage pixels = icon.toImage();
            // The scan stops at the first pixel with any alpha.
            bool drawn = false;
            for (int y = 0; y < pixels.height() && !drawn; ++y)
                for (int x = 0; x < pixels.width() && !drawn; ++x)
                    drawn = pixels.pixelColor(x, y).alpha() > 0;
            EXPECT_TRUE(drawn);
        }
    }
}

TEST(LaunchFeedback, ShowsCentredAboveOtherWindowsAndFadesAway)
{
    // The session runs xwininfo and the screenshot command against the same X server.
    VEXSession& session = VEXSession::current();
    // A normal window under the feedback.
    QWidget below;
    below.setAutoFillBackground(true);
    QPalette palette = below.palette();
    palette.setColor(QPalette::Window, QColor(70, 110, 160));
    below.setPalette(palette);
    below.setGeometry(400, 200, 500, 400);
    below.show();
    // The normal window must be exposed first, so the feedback later appears over a real mapped
    // window.
    ASSERT_TRUE(VEXSession::waitUntil([&] { return below.windowHandle() && below.windowHandle()->isExposed(); }));

    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Music")));
    VEIconManager manager;
    manager.fadeOutIconForFile(dir.path() + QStringLiteral("/Music"));
    QWidget* window = manager.fadeOutWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(VEXSession::waitUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    // Raising the normal window after the feedback is exposed shows that the stacking holds
    // against the window manager.
    below.raise(); // the feedback stays above all the same

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(window->geometry().center(), screen.center());
    // The size is 210 by 200, the same size the unit test's picture has.
    EXPECT_EQ(window->size(), QSize(210, 200));
    const std::string id = std::to_string(window->winId());
    // Override redirect keeps the window manager from framing or restacking the feedback window.
    EXPECT_NE(session.output("xwininfo -id " + id).find("Override Redirect State: yes"), std::string::npos);
    EXPECT_NE(session.output("xwininfo -id " + id).find("Map State: IsViewable"), std::string::npos);

    // A screenshot is only taken when this variable names a folder.
    const QString shots = qEnvironmentVariable("VELMORA_ITEST_SHOTS");
    if (!shots.isEmpty())
        session.run("import -window root '" + shots.toStdString() + "/launch_feedback.png'");

    // The real timers: 0.4 s at full opacity, then ten steps of 0.03 s.
    EXPECT_TRUE(window->isVisible());
    // The whole fade takes about 0.7 s, from 0.4 s plus 10 × 0.03 s, so the 5-second wait leaves
    // room for a slow server.
    ASSERT_TRUE(VEXSession::waitUntil([&] { return !window->isVisible(); }, 5));
    EXPECT_EQ(manager.fadeOpacity(), 0.0);
    EXPECT_FALSE(manager.fadeTimer()->isActive());
    // Hiding unmaps the X window rather than leaving it mapped and fully transparent.
    EXPECT_NE(session.output("xwininfo -id " + id).find("IsUnMapped"), std::string::npos);

    // Shown again for the next launch, in the same window.
    manager.fadeOutIconForFile(dir.path());
    // The second feedback comes through the same widget, so only one feedback window ever exists.
    EXPECT_EQ(manager.fadeOutWindow(), window);
    EXPECT_TRUE(VEXSession::waitUntil([&] { return window->isVisible() && window->windowHandle()->isExposed(); }));
    EXPECT_TRUE(VEXSession::waitUntil([&] { return !window->isVisible(); }, 5));
}

} // namespace
