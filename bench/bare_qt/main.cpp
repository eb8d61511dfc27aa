// The peer of Velmora's memory and latency figures: the least a Qt 6 Widgets
// program is, one window and a pop-up menu.
//
// It shows one small window at the top-left of the screen, of the kind
// Velmora's strip is (a frameless dock window that takes no keyboard, so that
// the window manager treats a press in either alike), and prints its X window
// id (decimal) on a line of its own once the window is shown. A press of
// the left button anywhere in the window pops a plain QMenu of ten entries up
// under the pointer, as a program that keeps its menu ready does. Nothing else
// happens: at idle it waits for events.
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QWidget>

#include <cstdio>

namespace {

class VEBareWindow final : public QWidget {
public:
    VEBareWindow()
    {
        for (int i = 1; i <= 10; ++i)
            mMenu.addAction(QStringLiteral("Entry %1").arg(i));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            mMenu.popup(event->globalPosition().toPoint());
    }

private:
    QMenu mMenu;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    VEBareWindow window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    window.setAttribute(Qt::WA_X11NetWmWindowTypeDock);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.setWindowTitle(QStringLiteral("Bare Qt"));
    window.setGeometry(0, 0, 320, 200);
    window.show();
    std::printf("%llu\n", static_cast<unsigned long long>(window.winId()));
    std::fflush(stdout);
    return QApplication::exec();
}
