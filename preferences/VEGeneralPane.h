#pragma once

#include "services/VEProgramLoginItem.h"

#include <QObject>
#include <QString>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QMainWindow;
class QPushButton;
class QVBoxLayout;
class QWidget;
class VEStripHost;

// The "General" pane of the preferences window: the login item, the update
// check's switch (VEUpdateServer's "CheckForUpdates"), the display
// mode (the bar along the top or the floating control strip) with its
// auto-collapse, the file viewer, and the buttons for the home page, a bug
// report, removing an earlier Velmora and quitting. The switches act at once
// through the strip host and the services; this pane only asks and tells the
// user.
//
// The pane's widgets are built once by build; the pane owns them. Main thread
// only.
class VEGeneralPane final : public QObject {
    Q_OBJECT
public:
    explicit VEGeneralPane(VEStripHost* stripHost, QObject* parent = nullptr);
    ~VEGeneralPane() override;

    // Builds the pane for the window (file choosers open on it). Returns the
    // pane's view.
    QWidget* build(QMainWindow* window);
    QWidget* view() const { return mView; }

    // The controls show the present settings.
    void refreshGeneralPane();
    void fillFileViewerPopUp();
    // The login box, the update check's box, a display-mode button or the
    // auto-collapse box changed.
    void changeGeneralSettings(QObject* sender);
    void changeFileViewer();
    // Quits an earlier Velmora, removes its login items and its installation,
    // and says so (or that there was none).
    void uninstallOldVelmora();
    void quitVelmora();

    // This program's login item (tests name another bundle).
    VEProgramLoginItem& loginItem() { return mLoginItem; }
    // The file chooser of "Select Application..." (tests answer it).
    void setApplicationChooser(std::function<QString()> chooser) { mApplicationChooser = std::move(chooser); }

    QCheckBox* autoLaunchCheckBox() const { return mAutoLaunchCheckBox; }
    QCheckBox* checkForUpdatesCheckBox() const { return mCheckForUpdatesCheckBox; }
    QButtonGroup* displayOptionsMatrix() const { return mDisplayOptionsMatrix; }
    QCheckBox* autoCollapseCheckBox() const { return mAutoCollapseCheckBox; }
    QComboBox* fileViewerPopUp() const { return mFileViewerPopUp; }

signals:
    void homePageRequested();
    void bugReportRequested();

private:
    void _buildDisplayOptions(QVBoxLayout* layout);
    void _buildFileViewerRow(QVBoxLayout* layout);
    void _buildButtons(QVBoxLayout* layout);
    void _changeDisplayMode();
    void _changeAutoCollapse();
    void setFileViewerItem(int index, const QString& path);
    int fileViewerIndexOfTag(int tag) const;
    QString _chooseApplication();

    VEStripHost* mStripHost = nullptr;
    QMainWindow* mWindow = nullptr;
    QWidget* mView = nullptr;
    QCheckBox* mAutoLaunchCheckBox = nullptr;
    QCheckBox* mCheckForUpdatesCheckBox = nullptr;
    QButtonGroup* mDisplayOptionsMatrix = nullptr;
    QCheckBox* mAutoCollapseCheckBox = nullptr;
    QComboBox* mFileViewerPopUp = nullptr;
    QPushButton* mUninstallButton = nullptr;
    VEProgramLoginItem mLoginItem;
    std::function<QString()> mApplicationChooser;
};
