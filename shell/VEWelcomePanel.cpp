/*
 * Builds a fixed-size modal dialog: a background view fills it, a column inside the background's
 * content box and right of the logo holds three tab pages, and a Back/Next row sits below the box.
 * Button clicks are only re-emitted as the nextClicked and backClicked signals, leaving what they
 * do to the panel's owner. showPreviousPage and pageChanged keep Back disabled on the first page.
 * runModal resets the panel and blocks in exec until stopModal ends the run.
 */
#include "shell/VEWelcomePanel.h"

#include "widgets/VEWelcomeView.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QTabBar>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QWidget* page(const QString& heading, const QString& text)
{
    auto* view = new QWidget;
    // Transparent, so the background view shows through the page.
    view->setAttribute(Qt::WA_TranslucentBackground);
    view->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(view);
    // The heading and the text line up with the first tab.
    layout->setContentsMargins(0, 10, 0, 0);
    auto* title = new QLabel(heading);
    title->setWordWrap(true);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    font.setBold(true);
    title->setFont(font);
    auto* body = new QLabel(text);
    body->setWordWrap(true);
    // Rich text, so the <br> breaks in the page texts render as line breaks.
    body->setTextFormat(Qt::RichText);
    layout->addWidget(title);
    layout->addWidget(body);
    layout->addStretch(1);
    return view;
}

} // namespace

VEWelcomePanel::VEWelcomePanel(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("WelcomePanel"));
    setWindowTitle(tr("Welcome to Velmora"));
    setWindowIcon(QIcon(QStringLiteral(":/images/VelmoraLarge.png")));
    // A panel of fixed size: a title and a close button, nothing to maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(kPanelSize);

    // The welcome background fills the panel: the faded logo at the top-left,
    // the content box over it. The pages take the column of the box right of
    // the logo, so that no text runs over it; the buttons sit below the box,
    // its right edge theirs.
    auto* background = new VEWelcomeView(this);
    background->setGeometry(rect());
    const QRectF box = VEWelcomeView::contentBoxFromTop(QSizeF(size()));
    const QPixmap logo(QStringLiteral(":/images/VelmoraLarge.png"));
    // The column starts at whichever is further right, the box's left edge or the logo's right
    // edge, each plus kInset. With a box at x 20 and a 128-point logo, that is max(32, 140) = 140.
    const int columnLeft = static_cast<int>(std::max(box.left() + kInset, logo.deviceIndependentSize().width() + kInset));
    // The width runs to kInset inside the box's right edge; the height stops kInset inside both
    // its top and bottom.
    const QRect column(columnLeft, static_cast<int>(box.top()) + kInset,
                       static_cast<int>(box.right()) - kInset - columnLeft,
                       static_cast<int>(box.height()) - 2 * kInset);
    auto* content = new QWidget(background);
    content->setGeometry(column);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    // One frame only, the box's: the tab view draws no frame of its own, and
    // its bar no base line.
    mTabView = new QTabWidget;
    mTabView->setAutoFillBackground(false);
    // The pane's border and background are removed by style sheet so that only the box's frame
    // shows.
    mTabView->setStyleSheet(
        QStringLiteral("QTabWidget::pane { border: none; background: transparent; top: 0px; }"));
    mTabView->tabBar()->setDrawBase(false);
    mTabView->tabBar()->setExpanding(false);
    mTabView->addTab(page(tr("Welcome to Velmora"),
                          tr("Velmora puts a strip of small tools at the top of your screen: an "
                             "application switcher, a quick launcher, a clock, the volume, menus "
                             "of your files and buttons that open them.")),
                     tr("Welcome"));
    mTabView->addTab(page(tr("Your Strip"),
                          tr("The strip floats at the edge of the screen; drag its handle to move it. "
                             "It can also live in a bar along the top of the screen.<br><br>"
                             "Click an item to use it; right-click the strip for its menu.")),
                     tr("The Strip"));
    mTabView->addTab(page(tr("Make It Yours"),
                          tr("In the preferences window, which opens next, you switch items on and "
                             "off, reorder them, and drop files and folders to make new menus and "
                             "buttons.<br><br>Velmora starts by itself when you log in.")),
                     tr("Getting Started"));
    layout->addWidget(mTabView);

    auto* buttonRow = new QWidget(background);
    // The row starts kInset below the box and ends kInset above the panel's bottom. With the
    // 380-point panel and a box ending at 320, it spans 332 to 368.
    const int buttonsTop = static_cast<int>(box.bottom()) + kInset;
    buttonRow->setGeometry(static_cast<int>(box.left()), buttonsTop, static_cast<int>(box.width()),
                           height() - buttonsTop - kInset);
    auto* buttons = new QHBoxLayout(buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    mBackButton = new QPushButton(tr("Back"));
    mBackButton->setObjectName(QStringLiteral("WelcomeBack"));
    mNextButton = new QPushButton(tr("Next"));
    mNextButton->setObjectName(QStringLiteral("WelcomeNext"));
    // Default button, so Return presses Next.
    mNextButton->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(mBackButton);
    buttons->addWidget(mNextButton);

    connect(mNextButton, &QPushButton::clicked, this, &VEWelcomePanel::nextClicked);
    connect(mBackButton, &QPushButton::clicked, this, &VEWelcomePanel::backClicked);
    // Clicking a tab changes the page without Back or Next, so Back is kept in step here.
    connect(mTabView, &QTabWidget::currentChanged, this, [this](int index) { pageChanged(index); });
}

VEWelcomePanel::~VEWelcomePanel() = default;

void VEWelcomePanel::runModal()
{
    // Centres the panel on the primary screen's available area; with no screen it stays where it
    // is.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // A panel run again starts over on the first page.
    mTabView->setCurrentIndex(0);
    mBackButton->setEnabled(false);
    show();
    raise();
    activateWindow();
    // Blocks until done() is called, as stopModal does.
    exec();
}

void VEWelcomePanel::stopModal()
{
    // done(0) ends exec with result 0 so that runModal returns; hide also covers a panel shown
    // without exec.
    done(0);
    hide();
}

void VEWelcomePanel::showPreviousPage()
{
    const int index = mTabView->currentIndex();
    // On the first page the index stays 0 and only the button states are refreshed.
    if (index > 0)
        mTabView->setCurrentIndex(index - 1);
    mNextButton->setText(tr("Next"));
    mBackButton->setEnabled(mTabView->currentIndex() > 0);
}

void VEWelcomePanel::pageChanged(int index)
{
    mBackButton->setEnabled(index > 0);
}
