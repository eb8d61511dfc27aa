/*
 * Builds the General preferences pane and keeps it in step with the strip host, the login item and
 * the update check. build() creates the widget once; refreshGeneralPane() and
 * fillFileViewerPopUp() load state into it and do nothing before it exists. The controls report to
 * changeGeneralSettings, which picks the setting by sender. The file viewer pop-up reports to
 * changeFileViewer, which decides by the tag stored on the chosen entry. The controls react to
 * clicked, idClicked and activated, which only user actions emit, so filling the controls from
 * code writes nothing back.
 */
#include "preferences/VEGeneralPane.h"

#include "platform/VEProcessService.h"
#include "preferences/VEFileNames.h"
#include "services/VEIconManager.h"
#include "services/VEOldVelmora.h"
#include "services/VEDesktop.h"
#include "services/VEUpdateServer.h"
#include "strip/VEMenuView.h"
#include "strip/VEStripHost.h"
#include "widgets/VEAlert.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

// Item data roles of the file viewer pop-up. The tag role names the kind of entry, and the path
// role holds the application path of viewer and file manager entries.
constexpr int kTagRole = Qt::UserRole;
constexpr int kPathRole = Qt::UserRole + 1;
// The file viewer pop-up's entries: the file manager, the chosen viewer and
// "Select Application...".
constexpr int kFinderTag = 1;
constexpr int kViewerTag = 2;
constexpr int kSelectTag = 3;
// Another installed file manager, offered under the default one.
constexpr int kFileManagerTag = 4;

} // namespace

// The strip host may be null; clicks on the settings then change nothing.
VEGeneralPane::VEGeneralPane(VEStripHost* stripHost, QObject* parent) : QObject(parent), mStripHost(stripHost) {}

// The pane's widget is taken out of whatever window holds it, then deleted with all its controls.
VEGeneralPane::~VEGeneralPane()
{
    if (mView)
        mView->setParent(nullptr);
    delete mView;
}

// ---------------------------------------------------------------- building

QWidget* VEGeneralPane::build(QMainWindow* window)
{
    // Built only once: a later call returns the same widget and keeps the first window as the
    // parent of the application dialog.
    if (mView)
        return mView;
    mWindow = window;
    mView = new QWidget;
    mView->setObjectName(QStringLiteral("GeneralPane"));
    auto* layout = new QVBoxLayout(mView);

    mAutoLaunchCheckBox = new QCheckBox(tr("Start Velmora when I log in"));
    mAutoLaunchCheckBox->setObjectName(QStringLiteral("AutoLaunchCheckBox"));
    connect(mAutoLaunchCheckBox, &QCheckBox::clicked, this, [this] { changeGeneralSettings(mAutoLaunchCheckBox); });
    layout->addWidget(mAutoLaunchCheckBox);
    mCheckForUpdatesCheckBox = new QCheckBox(tr("Check for a newer version when Velmora starts"));
    mCheckForUpdatesCheckBox->setObjectName(QStringLiteral("CheckForUpdatesCheckBox"));
    connect(mCheckForUpdatesCheckBox, &QCheckBox::clicked, this,
            [this] { changeGeneralSettings(mCheckForUpdatesCheckBox); });
    layout->addWidget(mCheckForUpdatesCheckBox);
    _buildDisplayOptions(layout);
    _buildFileViewerRow(layout);
    layout->addStretch(1);
    _buildButtons(layout);
    return mView;
}

void VEGeneralPane::_buildDisplayOptions(QVBoxLayout* layout)
{
    auto* display = new QGroupBox(tr("Show the strip"));
    auto* displayLayout = new QVBoxLayout(display);
    // Parented to the pane's widget so it is deleted with it. Ids 0 (menu bar) and 1 (control
    // strip) are the values refreshGeneralPane and _changeDisplayMode read.
    mDisplayOptionsMatrix = new QButtonGroup(mView);
    auto* menuBar = new QRadioButton(tr("In a bar along the top of the screen"));
    menuBar->setObjectName(QStringLiteral("DisplayMenuBar"));
    auto* strip = new QRadioButton(tr("In a floating control strip at the screen's edge"));
    strip->setObjectName(QStringLiteral("DisplayControlStrip"));
    mDisplayOptionsMatrix->addButton(menuBar, 0);
    mDisplayOptionsMatrix->addButton(strip, 1);
    connect(mDisplayOptionsMatrix, &QButtonGroup::idClicked, this,
            [this] { changeGeneralSettings(mDisplayOptionsMatrix); });
    displayLayout->addWidget(menuBar);
    displayLayout->addWidget(strip);
    mAutoCollapseCheckBox = new QCheckBox(tr("Collapse the control strip when the pointer leaves it"));
    mAutoCollapseCheckBox->setObjectName(QStringLiteral("AutoCollapseCheckBox"));
    connect(mAutoCollapseCheckBox, &QCheckBox::clicked, this,
            [this] { changeGeneralSettings(mAutoCollapseCheckBox); });
    // Indented 20 pixels under the control strip choice it belongs to.
    auto* indented = new QHBoxLayout;
    indented->addSpacing(20);
    indented->addWidget(mAutoCollapseCheckBox);
    displayLayout->addLayout(indented);
    layout->addWidget(display);
}

void VEGeneralPane::_buildFileViewerRow(QVBoxLayout* layout)
{
    auto* viewerRow = new QHBoxLayout;
    viewerRow->addWidget(new QLabel(tr("File viewer:")));
    mFileViewerPopUp = new QComboBox;
    mFileViewerPopUp->setObjectName(QStringLiteral("FileViewerPopUp"));
    mFileViewerPopUp->setMinimumWidth(200);
    connect(mFileViewerPopUp, &QComboBox::activated, this, [this] { changeFileViewer(); });
    viewerRow->addWidget(mFileViewerPopUp);
    viewerRow->addStretch(1);
    layout->addLayout(viewerRow);
}

void VEGeneralPane::_buildButtons(QVBoxLayout* layout)
{
    auto* buttons = new QHBoxLayout;
    auto* home = new QPushButton(tr("Velmora Home Page"));
    // Opening the home page and reporting a bug are left to whoever connects to these signals.
    connect(home, &QPushButton::clicked, this, &VEGeneralPane::homePageRequested);
    auto* bug = new QPushButton(tr("Report a Bug..."));
    connect(bug, &QPushButton::clicked, this, &VEGeneralPane::bugReportRequested);
    mUninstallButton = new QPushButton(tr("Remove Old Velmora..."));
    mUninstallButton->setObjectName(QStringLiteral("UninstallButton"));
    connect(mUninstallButton, &QPushButton::clicked, this, [this] { uninstallOldVelmora(); });
    auto* quit = new QPushButton(tr("Quit Velmora"));
    quit->setObjectName(QStringLiteral("QuitButton"));
    connect(quit, &QPushButton::clicked, this, [this] { quitVelmora(); });
    buttons->addWidget(home);
    buttons->addWidget(bug);
    buttons->addStretch(1);
    buttons->addWidget(mUninstallButton);
    buttons->addWidget(quit);
    layout->addLayout(buttons);
}

// ---------------------------------------------------------------- the settings

void VEGeneralPane::refreshGeneralPane()
{
    // There is nothing to refresh until build() has made the controls.
    if (!mAutoLaunchCheckBox)
        return;
    mAutoLaunchCheckBox->setChecked(mLoginItem.autoLaunches());
    mCheckForUpdatesCheckBox->setChecked(VEUpdateServer::checksForUpdates());
    const bool controlStrip = mStripHost && mStripHost->showsAsControlStrip();
    // Without a host, the menu bar choice is shown.
    mDisplayOptionsMatrix->button(controlStrip ? 1 : 0)->setChecked(true);
    VEMenuView* view = mStripHost ? mStripHost->menuView() : nullptr;
    // Auto-collapse is only checked and enabled in control strip mode.
    mAutoCollapseCheckBox->setChecked(controlStrip && view && view->autoCollapses());
    mAutoCollapseCheckBox->setEnabled(controlStrip);
    if (mUninstallButton)
        mUninstallButton->setEnabled(VEOldVelmora::oldVelmoraExists());
}

void VEGeneralPane::changeGeneralSettings(QObject* sender)
{
    // Clicks are ignored without a host, including those on the login item and update check, which
    // do not use it.
    if (!mStripHost || !sender)
        return;
    if (sender == mAutoLaunchCheckBox)
        mLoginItem.setAutoLaunches(mAutoLaunchCheckBox->isChecked());
    else if (sender == mCheckForUpdatesCheckBox)
        VEUpdateServer::setChecksForUpdates(mCheckForUpdatesCheckBox->isChecked());
    else if (sender == mDisplayOptionsMatrix)
        _changeDisplayMode();
    else if (sender == mAutoCollapseCheckBox)
        _changeAutoCollapse();
}

void VEGeneralPane::_changeDisplayMode()
{
    VEMenuView* view = mStripHost->menuView();
    // Any id but 0, that is the control strip button, takes this branch.
    if (mDisplayOptionsMatrix->checkedId() != 0) {
        mStripHost->setShowsAsControlStrip(true);
        // The strip is shown expanded on switching, and the check box shows the view's current
        // auto-collapse setting.
        if (view)
            view->setCollapsed(false);
        mAutoCollapseCheckBox->setChecked(view && view->autoCollapses());
        mAutoCollapseCheckBox->setEnabled(true);
    } else {
        mStripHost->setShowsAsControlStrip(false);
        // In bar mode the check box is cleared and disabled, while the view's own auto-collapse
        // setting is left as it was.
        mAutoCollapseCheckBox->setChecked(false);
        mAutoCollapseCheckBox->setEnabled(false);
        mStripHost->frontApplicationDidChange();
    }
}

void VEGeneralPane::_changeAutoCollapse()
{
    VEMenuView* view = mStripHost->menuView();
    if (!view)
        return;
    const bool on = mAutoCollapseCheckBox->isChecked();
    view->setAutoCollapses(on);
    // Turning auto-collapse off also calls setCollapsedAnimate(false, false) on the view.
    if (!on)
        view->setCollapsedAnimate(false, false);
}

// ---------------------------------------------------------------- the file viewer

int VEGeneralPane::fileViewerIndexOfTag(int tag) const
{
    // Returns the first entry carrying the tag, or -1, as for kViewerTag when no viewer entry
    // exists.
    for (int i = 0; i < mFileViewerPopUp->count(); ++i)
        if (mFileViewerPopUp->itemData(i, kTagRole).toInt() == tag)
            return i;
    return -1;
}

// Turns the entry into the chosen viewer's entry. "/opt/Viewer.app" shows as "Viewer" with that
// file's small icon, and the path and kViewerTag are stored for changeFileViewer.
void VEGeneralPane::setFileViewerItem(int index, const QString& path)
{
    mFileViewerPopUp->setItemText(index, fileNameWithoutExtension(path));
    mFileViewerPopUp->setItemIcon(index, QIcon(VEIconManager::sharedIconManager().iconForFileSmall(path, true)));
    mFileViewerPopUp->setItemData(index, path, kPathRole);
    mFileViewerPopUp->setItemData(index, kViewerTag, kTagRole);
}

// The order is the default file manager at 0, then the chosen viewer at 1 unless it is a listed
// file manager, then the other file managers, then "Select Application..." last. With default A,
// another manager B and viewer B, the entries are "A (default)", "B", "Select Application..." and
// B is selected. With viewer /x/Foo.desktop, they are "A (default)", "Foo", "B", "Select
// Application..." and Foo is selected.
void VEGeneralPane::fillFileViewerPopUp()
{
    if (!mFileViewerPopUp)
        return;
    // 1. The user's default file manager, by its desktop entry's name and icon;
    // chosen, it stores no viewer.
    mFileViewerPopUp->clear();
    std::optional<QString> fileManager;
    std::vector<QString> fileManagers;
    // Without the process service, no file manager is known, and only the generic "File Manager"
    // entry, the viewer and "Select Application..." can appear.
    if (VEProcessService::isInstalled()) {
        fileManager = VEDesktop::sharedDesktop().fileManagerApplicationPath();
        fileManagers = VEProcessService::shared().fileManagerLocations();
    }
    VEIconManager& icons = VEIconManager::sharedIconManager();
    const QPixmap fileManagerIcon = fileManager ? icons.iconForFileSmall(*fileManager, true) : QPixmap();
    const QString fileManagerName = fileManager ? VEDesktop::sharedDesktop().displayNameAtPath(*fileManager) : QString();
    mFileViewerPopUp->addItem(QIcon(fileManagerIcon), fileManagerName.isEmpty()
                                                          ? tr("File Manager")
                                                          : tr("%1 (default)").arg(fileManagerName));
    mFileViewerPopUp->setItemData(0, kFinderTag, kTagRole);
    const QString viewer = mStripHost ? mStripHost->fileViewer() : QString();
    // Empty paths and the default file manager are dropped, so no application is listed twice.
    std::erase_if(fileManagers, [&](const QString& path) { return path.isEmpty() || (fileManager && path == *fileManager); });
    const bool viewerIsFileManager = std::find(fileManagers.begin(), fileManagers.end(), viewer) != fileManagers.end();
    // 2. The chosen viewer, unless it is one of the file managers below.
    // (3. Linux has no creator codes: no other application is proposed.)
    mFileViewerPopUp->setCurrentIndex(0);
    if (!viewer.isEmpty() && !viewerIsFileManager) {
        mFileViewerPopUp->addItem(QString());
        setFileViewerItem(1, viewer);
        mFileViewerPopUp->setCurrentIndex(1);
    }
    // The other installed file managers.
    for (const QString& path : fileManagers) {
        const int index = mFileViewerPopUp->count();
        mFileViewerPopUp->addItem(QIcon(icons.iconForFileSmall(path, true)), VEDesktop::sharedDesktop().displayNameAtPath(path));
        mFileViewerPopUp->setItemData(index, path, kPathRole);
        mFileViewerPopUp->setItemData(index, kFileManagerTag, kTagRole);
        if (path == viewer)
            mFileViewerPopUp->setCurrentIndex(index);
    }
    // 4.
    mFileViewerPopUp->addItem(tr("Select Application..."));
    mFileViewerPopUp->setItemData(mFileViewerPopUp->count() - 1, kSelectTag, kTagRole);
}

void VEGeneralPane::changeFileViewer()
{
    if (!mFileViewerPopUp || !mStripHost)
        return;
    // activated has already made the chosen entry current, so its tag is read from there.
    const int tag = mFileViewerPopUp->currentData(kTagRole).toInt();
    if (tag == kFinderTag) {
        // Storing no viewer means the default file manager.
        mStripHost->setFileViewer(std::nullopt);
        return;
    }
    if (tag == kViewerTag || tag == kFileManagerTag) {
        mStripHost->setFileViewer(mFileViewerPopUp->currentData(kPathRole).toString());
        return;
    }
    if (tag != kSelectTag)
        return;
    const QString path = _chooseApplication();
    // A cancelled dialog clears the stored viewer and selects the default entry, not the viewer
    // chosen before.
    if (path.isEmpty()) {
        mStripHost->setFileViewer(std::nullopt);
        mFileViewerPopUp->setCurrentIndex(fileViewerIndexOfTag(kFinderTag));
        return;
    }
    int index = fileViewerIndexOfTag(kViewerTag);
    // If there is no viewer entry yet, one is inserted at 1, under the default entry. Its
    // placeholder text is replaced by setFileViewerItem below.
    if (index < 0) {
        mFileViewerPopUp->insertItem(1, QStringLiteral("temp"));
        mFileViewerPopUp->setItemData(1, kViewerTag, kTagRole);
        index = 1;
    }
    // The host takes the new viewer first, then the entry shows it; an existing viewer entry is
    // overwritten in place.
    mStripHost->setFileViewer(path);
    setFileViewerItem(index, path);
    mFileViewerPopUp->setCurrentIndex(index);
}

QString VEGeneralPane::_chooseApplication()
{
    // A chooser set on the pane replaces the dialog, and whatever it returns is used as the chosen
    // path.
    if (mApplicationChooser)
        return mApplicationChooser();
    // A modal dialog that opens at the system's application entries and accepts one existing
    // .desktop or .app file.
    QFileDialog dialog(mWindow, tr("Set Viewer Application"), QStringLiteral("/usr/share/applications"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setLabelText(QFileDialog::Accept, tr("Set"));
    dialog.setNameFilter(tr("Applications (*.desktop *.app)"));
    // A cancelled dialog, or one with nothing selected, gives an empty path.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        return dialog.selectedFiles().front();
    return {};
}

// ---------------------------------------------------------------- an earlier Velmora, quitting

void VEGeneralPane::uninstallOldVelmora()
{
    // Either way, one informational alert with an OK button reports the result.
    if (VEOldVelmora::uninstallOldVelmora())
        VEAlert::runAlert(tr("Velmora Uninstall"), tr("Velmora has been successfully uninstalled."),
                          {tr("OK")}, QMessageBox::Information);
    else
        VEAlert::runAlert(tr("Velmora Not Found"),
                          tr("No previous installations of Velmora could be found."),
                          {tr("OK")}, QMessageBox::Information);
    // Refreshed so the uninstall button is disabled once no old copy is found.
    refreshGeneralPane();
}

void VEGeneralPane::quitVelmora()
{
    // When there is a host, it ends the program its own way; otherwise the Qt event loop is told
    // to quit.
    if (mStripHost)
        mStripHost->terminate();
    else
        QCoreApplication::quit();
}
