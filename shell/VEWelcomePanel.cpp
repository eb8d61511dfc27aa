#include "shell/VEWelcomePanel.h"

#include "widgets/VEWelcomeView.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QWidget* page(const QString& heading, const QString& text)
{
    auto* view = new QWidget;
    view->setAttribute(Qt::WA_TranslucentBackground);
    view->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(view);
    auto* title = new QLabel(heading);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    font.setBold(true);
    title->setFont(font);
    auto* body = new QLabel(text);
    body->setWordWrap(true);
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
    setModal(true);
    setFixedSize(520, 380);

    // The pages lie in the welcome background's content box; the buttons
    // below it.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* background = new VEWelcomeView;
    outer->addWidget(background);
    const QRectF box = VEWelcomeView::contentBoxFromTop(QSizeF(size()));
    auto* layout = new QVBoxLayout(background);
    layout->setContentsMargins(static_cast<int>(box.left()) + 8, static_cast<int>(box.top()) + 6,
                               width() - static_cast<int>(box.right()) + 8, 0);
    mTabView = new QTabWidget;
    mTabView->setAutoFillBackground(false);
    mTabView->setStyleSheet(QStringLiteral("QTabWidget::pane { border: none; background: transparent; }"));
    mTabView->setDocumentMode(true);
    mTabView->addTab(page(tr("Welcome to Velmora"),
                          tr("Velmora puts a strip of small tools at the top of your screen: an "
                                         "application switcher, a quick launcher, a clock, the volume, menus "
                                         "of your files and buttons that open them.")),
                     tr("Welcome"));
    mTabView->addTab(page(tr("Your Strip"),
                          tr("The strip floats at the edge of the screen; drag its handle to move it. "
                                         "It can also live in a bar along the top of the screen.<br><br>"
                                         "Click an item to use it.")),
                     tr("The Strip"));
    mTabView->addTab(page(tr("Make It Yours"),
                          tr("In the preferences window, which opens next, you switch items on and "
                                         "off, reorder them, and drop files and folders to make new menus and "
                                         "buttons.<br><br>Velmora starts by itself when you log in.")),
                     tr("Getting Started"));
    mTabView->setFixedHeight(static_cast<int>(box.height()) - 10);
    layout->addWidget(mTabView);
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 14);
    mBackButton = new QPushButton(tr("Back"));
    mBackButton->setObjectName(QStringLiteral("WelcomeBack"));
    mNextButton = new QPushButton(tr("Next"));
    mNextButton->setObjectName(QStringLiteral("WelcomeNext"));
    mNextButton->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(mBackButton);
    buttons->addWidget(mNextButton);
    layout->addLayout(buttons);

    connect(mNextButton, &QPushButton::clicked, this, &VEWelcomePanel::nextClicked);
    connect(mBackButton, &QPushButton::clicked, this, &VEWelcomePanel::backClicked);
    connect(mTabView, &QTabWidget::currentChanged, this, [this](int index) { pageChanged(index); });
}

VEWelcomePanel::~VEWelcomePanel() = default;

void VEWelcomePanel::runModal()
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    mTabView->setCurrentIndex(0);
    mBackButton->setEnabled(false);
    show();
    raise();
    activateWindow();
    exec();
}

void VEWelcomePanel::stopModal()
{
    done(0);
    hide();
}

void VEWelcomePanel::showPreviousPage()
{
    const int index = mTabView->currentIndex();
    if (index > 0)
        mTabView->setCurrentIndex(index - 1);
    mNextButton->setText(tr("Next"));
    mBackButton->setEnabled(mTabView->currentIndex() > 0);
}

void VEWelcomePanel::pageChanged(int index)
{
    mBackButton->setEnabled(index > 0);
}
