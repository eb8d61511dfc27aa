/*
 * Drives the installer window and the install it starts. prepareToStart builds the panel once (a
 * parentless dialog with a VEWelcomeView background, text, a destination row and a status row) and
 * resets it on every call; refreshDestination keeps the icon and name in step with
 * mDestinationFolder. The Install button runs update, which checks the bundle beside the updater,
 * makes or asks for the destination, hands the copy to VEInstaller::install, and only after that
 * succeeds sets up the login item, the application menu entry and the removal of earlier copies.
 * allDone turns the same button into a launcher for the installed copy.
 */
#include "updater/AppController.h"

#include "services/VELoginItems.h"
#include "services/VEOldVelmora.h"
#include "updater/VEInstaller.h"
#include "widgets/VEWelcomeView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Sizes of the fixed panel; the background, the content box and the button positions are all
// derived from these two numbers.
constexpr int kPanelWidth = 560;
constexpr int kPanelHeight = 380;

// Appends one slash only when there is none, so "/home/u/Applications" and "/home/u/Applications/"
// both give "/home/u/Applications/".
QString withTrailingSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder.append(QLatin1Char('/'));
    return folder;
}

// Trailing slashes are dropped first so the last component is found, e.g. "/home/u/Applications/"
// gives "Applications"; for "/" the name is empty, so "/" itself is shown.
QString folderName(const QString& folder)
{
    QString path = folder;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return name.isEmpty() ? path : name;
}

} // namespace

AppController::AppController(QObject* parent) : QObject(parent) {}

// The panel is created without a parent, so Qt never deletes it; deleting it here also deletes
// every widget built inside it.
AppController::~AppController()
{
    delete mInstallPanel;
}

// The bundle to install is looked for in the folder of the running executable.
QString AppController::sourceBundle()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(VEInstaller::kBundleName);
}

QString AppController::defaultDestinationFolder()
{
    return withTrailingSlash(QDir::homePath() + QStringLiteral("/Applications"));
}

QString AppController::destinationBundle() const
{
    return withTrailingSlash(mDestinationFolder) + VEInstaller::kBundleName;
}

// Empty until prepareToStart has built the status label.
QString AppController::statusText() const
{
    return mUpdatingText ? mUpdatingText->text() : QString();
}

// Stored with a trailing slash so destinationBundle can append the bundle name directly;
// refreshDestination does nothing before the panel exists.
void AppController::setDestinationFolder(const QString& folder)
{
    mDestinationFolder = withTrailingSlash(folder);
    refreshDestination();
}

// ---------------------------------------------------------------- the panel

void AppController::prepareToStart()
{
    // The widgets are built only on the first call; later calls skip to the reset below.
    if (!mInstallPanel) {
        // A dialog, so that Return presses the install button wherever the
        // focus is, and Escape cancels.
        auto* panel = new QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
        // Closing or escaping the dialog quits the application; the queued connection lets the
        // dialog finish its own handling before the event loop quits.
        connect(panel, &QDialog::rejected, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        mInstallPanel = panel;
        mInstallPanel->setWindowTitle(tr("Velmora Installer"));
        mInstallPanel->setFixedSize(kPanelWidth, kPanelHeight);
        // The background is the only direct child of the dialog; the content widget and the
        // buttons are its children so they paint over it.
        auto* background = new VEWelcomeView(mInstallPanel);
        background->setGeometry(0, 0, kPanelWidth, kPanelHeight);

        // The content box holds the text, the destination and the status.
        const QRect box = VEWelcomeView::contentBoxFromTop(QSizeF(kPanelWidth, kPanelHeight)).toRect();
        auto* content = new QWidget(background);
        // The text sits inset inside the white box: 16 pixels from each side, 14 from the top and
        // 12 from the bottom.
        content->setGeometry(box.adjusted(16, 14, -16, -12));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);

        auto* title = new QLabel(tr("Install Velmora %1").arg(kVersion));
        QFont titleFont = title->font();
        titleFont.setBold(true);
        titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
        title->setFont(titleFont);
        column->addWidget(title);
        auto* text = new QLabel(tr(
            "Velmora will be copied into the folder below and will start each time you log in. "
            "Running copies of Velmora are asked to quit, and earlier installations are replaced."));
        text->setWordWrap(true);
        column->addWidget(text);
        // The stretch pushes the destination and status rows to the bottom of the box.
        column->addStretch(1);

        auto* destination = new QHBoxLayout;
        destination->setSpacing(8);
        auto* installTo = new QLabel(tr("Install in:"));
        destination->addWidget(installTo);
        mFolderIcon = new QLabel;
        mFolderIcon->setFixedSize(32, 32);
        destination->addWidget(mFolderIcon);
        mFolderName = new QLabel;
        QFont nameFont = mFolderName->font();
        nameFont.setBold(true);
        mFolderName->setFont(nameFont);
        // Stretch factor 1 gives the folder name all the spare width of the row, keeping the
        // Change button at the right.
        destination->addWidget(mFolderName, 1);
        mChangeButton = new QPushButton(tr("&Change..."));
        // Not auto-default, so Return still goes to the Install button while Change has the focus.
        mChangeButton->setAutoDefault(false);
        connect(mChangeButton, &QPushButton::clicked, this, [this] { changeDestFolder(); });
        destination->addWidget(mChangeButton);
        column->addLayout(destination);

        auto* status = new QHBoxLayout;
        mUpdatingText = new QLabel;
        status->addWidget(mUpdatingText, 1);
        mUpdatingProgress = new QProgressBar;
        mUpdatingProgress->setFixedWidth(140);
        mUpdatingProgress->setTextVisible(false);
        // A range of 0 to 1 at 0 shows an empty, still bar; it stays hidden until setWorking turns
        // it on.
        mUpdatingProgress->setRange(0, 1);
        mUpdatingProgress->setValue(0);
        mUpdatingProgress->setVisible(false);
        status->addWidget(mUpdatingProgress);
        column->addLayout(status);

        // The buttons below the box, at its right edge.
        mInstallButton = new QPushButton(tr("Install"), background);
        mCancelButton = new QPushButton(tr("Cancel"), background);
        // QRect::right() is left plus width minus one, so right() + 1 lines Install up with the
        // box's right edge; for a box at x 50 with width 480, Install spans x 420 to 529 and
        // Cancel x 310 to 409.
        const int buttonTop = box.bottom() + 14;
        mInstallButton->setGeometry(box.right() + 1 - 110, buttonTop, 110, 30);
        mCancelButton->setGeometry(box.right() + 1 - 110 - 10 - 100, buttonTop, 100, 30);
        mInstallButton->setDefault(true);
        mInstallButton->setAutoDefault(true);
        mCancelButton->setAutoDefault(false);
        connect(mInstallButton, &QPushButton::clicked, this, [this] { update(); });
        connect(mCancelButton, &QPushButton::clicked, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }

    // Each call clears the status line and puts back the default destination, whatever an earlier
    // run chose.
    setWorking(false, QString());
    mDestinationFolder = defaultDestinationFolder();
    refreshDestination();
    showInstallPanel();
}

void AppController::showInstallPanel()
{
    if (!mInstallPanel)
        return;
    // Centred on the primary screen's area without docks and panels; with no screen the window
    // keeps its position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        mInstallPanel->move(area.center() - QPoint(kPanelWidth / 2, kPanelHeight / 2));
    }
    mInstallPanel->show();
    mInstallPanel->raise();
    mInstallPanel->activateWindow();
    mInstallButton->setFocus();
}

void AppController::refreshDestination()
{
    // The folder widgets exist only after prepareToStart, so calls before it are ignored.
    if (!mFolderIcon)
        return;
    const QFileInfo folder(mDestinationFolder);
    // An existing folder gets its own icon; a folder not yet made gets the generic folder icon.
    const QIcon icon = folder.exists() ? QFileIconProvider().icon(folder) : QFileIconProvider().icon(QFileIconProvider::Folder);
    mFolderIcon->setPixmap(icon.pixmap(32, 32));
    mFolderName->setText(folderName(mDestinationFolder));
    mFolderName->setToolTip(mDestinationFolder);
}

void AppController::changeDestFolder()
{
    // Starting in the destination, or the nearest folder above it that exists.
    QString start = mDestinationFolder;
    // Each step drops the last component, e.g. "/home/u/Apps/new/" becomes "/home/u/Apps" if "new"
    // is missing; it stops at a folder that exists, at the root or at an empty string.
    while (!start.isEmpty() && !QFileInfo(start).isDir() && start != QDir::rootPath())
        start = QFileInfo(QDir::cleanPath(start)).path();
    QFileDialog chooser(mInstallPanel, tr("Choose Destination Folder"), start);
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setLabelText(QFileDialog::Accept, tr("Choose"));
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    // A cancelled chooser keeps the current folder; the refresh runs either way.
    if (chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty())
        mDestinationFolder = withTrailingSlash(chooser.selectedFiles().constFirst());
    refreshDestination();
}

// Shows a status line and, while working, the busy bar.
void AppController::setWorking(bool working, const QString& status)
{
    if (!mUpdatingText)
        return;
    mUpdatingText->setText(status);
    mUpdatingProgress->setVisible(working);
    mUpdatingProgress->setRange(0, working ? 0 : 1); // a range of 0 to 0 animates
    // The install runs on the main thread without returning to the event loop, so the label and
    // bar are painted now rather than scheduled.
    mUpdatingText->repaint();
    mUpdatingProgress->repaint();
}

// ---------------------------------------------------------------- installing

void AppController::update()
{
    // 1. Installed already: the button launches the installed copy.
    if (allDone) {
        launchInstalledCopy();
        return;
    }

    // 2.
    setWorking(true, tr("Updating..."));

    // 3. The bundle to install lies beside the updater.
    if (!VEInstaller::isVelmoraBundle(sourceBundle())) {
        // The busy indicator stops before the modal alert, and the application quits once it is
        // dismissed.
        setWorking(false, QString());
        QMessageBox alert(QMessageBox::Critical, tr("Velmora Installer"),
                          tr("Unable to find Velmora %1").arg(kVersion), QMessageBox::NoButton, mInstallPanel);
        alert.setInformativeText(tr("Please ensure that you are running this updater from its original "
                                                "location (the Velmora %1 disk image) and try again.")
                                     .arg(kVersion));
        alert.addButton(tr("Quit"), QMessageBox::AcceptRole);
        alert.exec();
        QCoreApplication::quit();
        return;
    }

    // 4. A missing destination: the default folder is made; another one is
    // chosen again.
    if (!QFileInfo(mDestinationFolder).isDir()) {
        // Only the default folder is created on its own; any other missing folder goes back to the
        // chooser.
        if (mDestinationFolder == defaultDestinationFolder())
            QDir().mkpath(mDestinationFolder);
        if (!QFileInfo(mDestinationFolder).isDir())
            changeDestFolder();
    }

    // 5. Everything is checked, the new copy goes in beside the destination
    // and is swapped into place before anything else is touched: when it
    // cannot, the earlier copies and their login items stay as they were.
    const QStringList earlier = VEInstaller::installedBundles();
    const VEInstaller::Result installed = VEInstaller::install(sourceBundle(), mDestinationFolder);
    if (installed.problem != VEInstaller::Problem::None) {
        // On failure the panel stays open with the indicator stopped, so the user can change the
        // folder and press Install again.
        showInstallFailure(VEInstaller::failureText(installed));
        return;
    }

    // 6. It starts at login (the one login item of its name: written before
    // the others go) and appears in the application menus.
    setupAutoLaunches();
    VEInstaller::writeApplicationEntry(destinationBundle());

    // 7. Running copies are asked to quit, and the earlier installations go.
    mEarlierCopies = earlier;
    // The list was read before the install and before the login item was rewritten, so it names
    // the copies that existed then rather than the new one.
    uninstallOldVelmoras();

    // 8.
    mInstallButton->setText(tr("Success!"));
    mChangeButton->hide();
    mCancelButton->hide();
    setWorking(false, tr("Update completed."));
    // From now on the Install button, now reading "Success!", launches the installed copy instead
    // of installing.
    allDone = true;
}

void AppController::showInstallFailure(const QString& why)
{
    // Modal alert with the installer's reason; the status line is cleared only after it is
    // dismissed.
    QMessageBox alert(QMessageBox::Critical, tr("Velmora Installer"),
                      tr("Unable to install Velmora %1").arg(kVersion), QMessageBox::NoButton, mInstallPanel);
    alert.setInformativeText(why);
    alert.addButton(tr("OK"), QMessageBox::AcceptRole);
    alert.exec();
    setWorking(false, QString());
}

void AppController::launchInstalledCopy()
{
    const QString bundle = destinationBundle();
    // The installed program runs detached with the bundle as its working directory, so it outlives
    // the updater, which quits right away.
    QProcess::startDetached(VELoginItems::executableForBundle(bundle), {}, bundle);
    QCoreApplication::quit();
}

void AppController::uninstallOldVelmoras()
{
    // The copies desktop entries and login items named before the install
    // (the login items are the new copy's now).
    const QStringList installed = mEarlierCopies.isEmpty() ? VEInstaller::installedBundles() : mEarlierCopies;
    // Running copies are asked to quit before their bundles are removed below.
    quitOldVelmoras();
    // The destination's copy was replaced, not removed.
    for (const QString& bundle : installed)
        if (!VEInstaller::isSameFile(bundle, destinationBundle()))
            VEInstaller::removeOldBundle(bundle, sourceBundle());
}

void AppController::quitOldVelmoras()
{
    VEOldVelmora::quitOldVelmora();
}

void AppController::removeOldAutoLaunches()
{
    VELoginItems::removeAutoLaunchesNamed(VEInstaller::kBundleName);
}

void AppController::setupAutoLaunches()
{
    // Points the login item at the bundle in the chosen destination folder.
    VELoginItems::setAutoLaunches(destinationBundle(), true);
}
