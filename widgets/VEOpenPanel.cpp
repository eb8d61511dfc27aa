#include "widgets/VEOpenPanel.h"

#include "services/VEFileManagerAdditions.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

namespace {

std::function<QStringList(const VEOpenPanelRequest&)>& runnerOverride()
{
    static std::function<QStringList(const VEOpenPanelRequest&)> runner;
    return runner;
}

// Shows folders and the files the request accepts.
class AcceptedFilesProxy : public QSortFilterProxyModel {
public:
    explicit AcceptedFilesProxy(std::function<bool(const QString&)> accepts, QObject* parent)
        : QSortFilterProxyModel(parent), mAccepts(std::move(accepts))
    {
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        auto* model = qobject_cast<QFileSystemModel*>(sourceModel());
        if (!model)
            return true;
        const QModelIndex index = model->index(row, 0, parent);
        if (model->isDir(index) && !VEFileManagerAdditions::isFilePackageAtPath(model->filePath(index)))
            return true;
        return mAccepts(model->filePath(index));
    }

private:
    std::function<bool(const QString&)> mAccepts;
};

} // namespace

namespace VEOpenPanel {

void setRunner(std::function<QStringList(const VEOpenPanelRequest&)> runner)
{
    runnerOverride() = std::move(runner);
}

QStringList run(const VEOpenPanelRequest& request, QWidget* parent)
{
    QStringList chosen;
    if (runnerOverride()) {
        chosen = runnerOverride()(request);
    } else {
        QFileDialog dialog(parent, request.title, request.directory);
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setLabelText(QFileDialog::Accept, request.prompt);
        if (request.canChooseDirectories && !request.canChooseFiles)
            dialog.setFileMode(QFileDialog::Directory);
        else
            dialog.setFileMode(request.allowsMultipleSelection ? QFileDialog::ExistingFiles
                                                               : QFileDialog::ExistingFile);
        if (request.accepts)
            dialog.setProxyModel(new AcceptedFilesProxy(request.accepts, &dialog));
        if (dialog.exec() != QDialog::Accepted)
            return {};
        chosen = dialog.selectedFiles();
    }
    QStringList accepted;
    for (const QString& path : std::as_const(chosen)) {
        const QFileInfo info(path);
        const bool folder = info.isDir() && !VEFileManagerAdditions::isFilePackageAtPath(path);
        if (folder ? !request.canChooseDirectories : !request.canChooseFiles)
            continue;
        if (!folder && request.accepts && !request.accepts(path))
            continue;
        accepted << path;
    }
    if (!request.allowsMultipleSelection && accepted.size() > 1)
        accepted = accepted.mid(0, 1);
    return accepted;
}

QString applicationsFolder()
{
    for (const QString& folder : VEFileManagerAdditions::applicationFolders())
        if (QFileInfo(folder).isDir())
            return folder;
    return QString();
}

bool isApplicationPath(const QString& path)
{
    if (VEFileManagerAdditions::pathExtension(path) == QLatin1String("app"))
        return QFileInfo(path).isDir();
    return VEFileManagerAdditions::isApplicationDesktopEntryAtPath(path);
}

} // namespace VEOpenPanel
