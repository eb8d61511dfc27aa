#include "widgets/VEOpenPanel.h"

#include "services/VEFileManagerAdditions.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>
#include <algorithm>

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

// The panel. One that takes files and folders answers a chosen folder:
// QFileDialog's own accept opens it instead, and no mode of its own takes
// both. Opening a folder stays a double click.
class Panel final : public QFileDialog {
public:
    Panel(QWidget* parent, const VEOpenPanelRequest& request)
        : QFileDialog(parent, request.title, request.directory), mPrompt(request.prompt),
          mTakesFolders(request.canChooseFiles && request.canChooseDirectories)
    {
        if (!mTakesFolders)
            return;
        // A folder chosen makes the accept button read "Open"; it keeps the
        // prompt, since the folder is what it answers.
        if (auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            connect(field, &QLineEdit::textChanged, this, [this] { setLabelText(QFileDialog::Accept, mPrompt); });
        connect(this, &QFileDialog::currentChanged, this, [this] { setLabelText(QFileDialog::Accept, mPrompt); });
    }

    void accept() override
    {
        if (!mTakesFolders) {
            QFileDialog::accept();
            return;
        }
        const QStringList files = selectedFiles();
        if (files.isEmpty())
            return;
        for (const QString& file : files)
            if (!QFileInfo::exists(file))
                return;
        QDialog::accept();
    }

private:
    QString mPrompt;
    bool mTakesFolders = false;
};

// Wide enough to show the list's columns (name, size, kind, date) beside the
// places without scrolling sideways, and about 24 rows high; never more than
// the screen.
void giveDefaultSize(QFileDialog& dialog)
{
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* places = dialog.findChild<QWidget*>(QStringLiteral("sidebar"));
    if (!list)
        return;
    // The date column as wide as the longest date of this locale, the kind
    // column as a long kind; never narrower than the panel made them (or the
    // user left them last time).
    QHeaderView* header = list->header();
    const QFontMetrics metrics = list->fontMetrics();
    const int padding = metrics.averageCharWidth() * 3;
    const QString longestDate =
        QLocale::system().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 59, 59)), QLocale::ShortFormat);
    if (header->count() > 3) {
        header->resizeSection(2, std::max(header->sectionSize(2),
                                          metrics.horizontalAdvance(QStringLiteral("desktop File")) + padding));
        header->resizeSection(3, std::max(header->sectionSize(3), metrics.horizontalAdvance(longestDate) + padding));
    }
    const QStyle* style = dialog.style();
    const int frame = 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, list);
    const int listWidth = header->length() + style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) + frame;
    // The places wide enough for a short folder name.
    const int placesWidth =
        places ? std::max(places->sizeHint().width(), metrics.averageCharWidth() * 16) + frame : 0;
    int width = listWidth + placesWidth;
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    if (splitter)
        width += splitter->handleWidth();
    if (QLayout* layout = dialog.layout()) {
        const QMargins margins = layout->contentsMargins();
        width += margins.left() + margins.right();
    }
    // Room to spare: a column the user made wider, a longer date.
    width += dialog.fontMetrics().averageCharWidth() * 8;
    int height = std::max(dialog.sizeHint().height(), dialog.fontMetrics().height() * 30);
    if (const QScreen* screen = dialog.screen()) {
        const QRect room = screen->availableGeometry();
        width = std::min(width, room.width() * 9 / 10);
        height = std::min(height, room.height() * 9 / 10);
    }
    dialog.resize(std::max(width, dialog.sizeHint().width()), height);
    if (splitter && places && splitter->count() == 2)
        splitter->setSizes({placesWidth, std::max(listWidth, splitter->width() - placesWidth)});
}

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
        Panel dialog(parent, request);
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
        dialog.setViewMode(QFileDialog::Detail);
        giveDefaultSize(dialog);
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
