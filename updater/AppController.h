#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

// The updater's controller: the install panel and the install itself.
//
// The panel shows the destination folder (~/Applications/ at first, created
// when missing), a button to change it, a status line with a busy indicator,
// and the install and cancel buttons. Installing copies the Velmora.app beside
// the updater into the destination folder (in beside the destination first,
// then swapped into place, so a failed install changes nothing), asks running
// copies of Velmora to quit, removes earlier installations and login items,
// makes the new copy a login item (XDG autostart) and adds it to the
// application menus. After a successful install the button reads "Success!"
// and launches the installed copy.
//
// Nothing is removed before the new copy is in place: the install is checked
// (folder writable, room on the disk, nothing else in the way, the new bundle
// whole), copied beside its place and swapped in by a rename; only then do the
// login items, running copies and earlier installations change. A failed
// install says why (a full disk says the disk is full) and changes nothing.
//
// Everything runs on the main thread; the alerts and the folder chooser are
// modal.
class AppController final : public QObject {
    Q_OBJECT
public:
    // The version the updater installs, as its messages name it.
    static inline const QString kVersion = QStringLiteral("3.0.5");

    explicit AppController(QObject* parent = nullptr);
    ~AppController() override;

    // Builds the panel, shows the default destination, then showInstallPanel.
    void prepareToStart();
    // Centres the panel and brings it to the front as the key window.
    void showInstallPanel();
    // Lets the user choose another destination folder; refreshes its icon and name.
    void changeDestFolder();
    // The install (or, once installed, the launch of the installed copy).
    void update();
    // Makes the destination bundle the one login item of its name.
    void setupAutoLaunches();
    // Quits running copies and removes the earlier installations that desktop
    // entries and login items named before the install.
    void uninstallOldVelmoras();
    void quitOldVelmoras();
    void removeOldAutoLaunches();

    // The folder that holds the updater, and Velmora.app in it.
    static QString sourceBundle();
    // ~/Applications/.
    static QString defaultDestinationFolder();
    QString destinationFolder() const { return mDestinationFolder; }
    void setDestinationFolder(const QString& folder);
    QString destinationBundle() const;
    bool isAllDone() const { return allDone; }

    QWidget* installPanel() const { return mInstallPanel; }
    QPushButton* installButton() const { return mInstallButton; }
    QString statusText() const;

private:
    void refreshDestination();
    void setWorking(bool working, const QString& status);
    void showInstallFailure(const QString& why);
    void launchInstalledCopy();

    QWidget* mInstallPanel = nullptr;
    QPushButton* mInstallButton = nullptr;
    QPushButton* mCancelButton = nullptr;
    QLabel* mUpdatingText = nullptr;
    QProgressBar* mUpdatingProgress = nullptr;
    QLabel* mFolderIcon = nullptr;
    QLabel* mFolderName = nullptr;
    QPushButton* mChangeButton = nullptr;
    QString mDestinationFolder;
    QStringList mEarlierCopies;
    bool allDone = false;
};
