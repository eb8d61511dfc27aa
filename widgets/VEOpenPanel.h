#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// An open panel of the settings panes: a file dialog with a title, a prompt
// (the accept button's text), a starting folder, and which paths it accepts.
struct VEOpenPanelRequest {
    QString title;
    QString prompt;
    QString directory;
    bool allowsMultipleSelection = false;
    bool canChooseFiles = true;
    bool canChooseDirectories = false;
    // Which files may be chosen (folders are always shown to move through);
    // none: any file.
    std::function<bool(const QString& path)> accepts;
};

namespace VEOpenPanel {

// Runs the panel modally over the parent's window; the chosen paths in the
// panel's order, empty when cancelled. Paths the request does not accept are
// left out.
QStringList run(const VEOpenPanelRequest& request, QWidget* parent);

// Replaces the dialog (tests answer for the user); none restores it.
void setRunner(std::function<QStringList(const VEOpenPanelRequest& request)> runner);

// The applications folder a panel of applications starts in: the first
// existing folder of the desktop's application folders.
QString applicationsFolder();
// What the "Add Applications" panels accept: desktop entries of applications
// and "app" packages.
bool isApplicationPath(const QString& path);

} // namespace VEOpenPanel
