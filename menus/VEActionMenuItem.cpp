/*
 * Implements a strip item whose single 22-point button runs a list of actions. The item keeps two
 * parallel lists, action types and their target lists. The constructor aligns them on load, the
 * list methods edit them together and saveDictionary writes them back. A click calls doAction,
 * which copies both lists, expands a lone keyword target into application paths with
 * _appPathsForTargetType, hands each target to _performActionOnTarget and lets the run loop run
 * between actions. The picture comes from VEActionButtonPictures by colour and index, or is a
 * custom image marked by index -1.
 */
#include "menus/VEActionMenuItem.h"

#include "menus/VEActionButtonPictures.h"
#include "menus/VEActionMenuPrefsPane.h"
#include "menus/VEMenusSupport.h"
#include "menus/VEScripts.h"
#include "services/VEIconManager.h"
#include "services/VERunLoop.h"
#include "services/VEDesktop.h"
#include "strip/VEMenuItemRegistry.h"

#include <QPainter>
#include <QPointer>

namespace {

const QString kActionTypeListKey = QStringLiteral("ActionTypeList");
const QString kActionFilesListKey = QStringLiteral("ActionFilesList");
const QString kActionNameKey = QStringLiteral("ActionName");
const QString kImageIndexKey = QStringLiteral("ImageIndex");
const QString kImageColorNameKey = QStringLiteral("ImageColorName");

} // namespace

// ---- The button ----------------------------------------------------------------

VEActionButton::VEActionButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

void VEActionButton::paintEvent(QPaintEvent* event)
{
    (void)event;
    const QIcon picture = icon();
    if (picture.isNull())
        return;
    // The icon is drawn no larger than the button itself and at the screen's pixel ratio.
    const QSize side = iconSize().boundedTo(size());
    QPixmap pixmap = picture.pixmap(side, devicePixelRatioF());
    // Momentary change: the picture darkens while the button is held down.
    if (isDown()) {
        QPainter shade(&pixmap);
        // SourceAtop paints the shade only over the picture's opaque pixels, leaving transparent
        // areas clear.
        shade.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        shade.fillRect(QRect(QPoint(0, 0), pixmap.size()), QColor(0, 0, 0, 90));
    }
    const QSizeF drawn = pixmap.deviceIndependentSize();
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Centred by the device-independent size, so a high-density pixmap lands in the middle.
    painter.drawPixmap(QPointF((width() - drawn.width()) / 2.0, (height() - drawn.height()) / 2.0), pixmap);
}

// ---- The item ------------------------------------------------------------------

VEActionMenuItem::VEActionMenuItem(const VEPlistDictionary* dictionary) : VEMenuItem(dictionary)
{
    mActionButton = new VEActionButton(this);
    // Both the button and the item's frame are fixed at 22 by 22; the frame keeps its origin.
    mActionButton->setGeometry(0, 0, 22, 22);
    mActionButton->setIconSize(QSize(22, 22));
    connect(mActionButton, &QAbstractButton::clicked, this, [this] { doAction(); });
    const VERect f = frame();
    setFrame(VERect(f.x(), f.y(), 22, 22));

    if (dictionary) {
        const VEPlistValue& types = VEMenusSupport::valueForKey(*dictionary, kActionTypeListKey);
        const VEPlistValue& files = VEMenusSupport::valueForKey(*dictionary, kActionFilesListKey);
        mActionTypeList = VEMenusSupport::stringList(types);
        if (const VEPlistArray* lists = files.arrayValue())
            for (const VEPlistValue& list : *lists)
                mActionFilesList << VEMenusSupport::stringList(list);
        // The two lists keep one length: a type without targets gets an empty
        // list, targets without a type are dropped.
        while (mActionFilesList.size() < mActionTypeList.size())
            mActionFilesList << QStringList();
        mActionFilesList.resize(mActionTypeList.size());
        const VEPlistValue& name = VEMenusSupport::valueForKey(*dictionary, kActionNameKey);
        if (name.isString())
            mActionName = name.toString();
        const VEPlistValue& index = VEMenusSupport::valueForKey(*dictionary, kImageIndexKey);
        // A missing or non-numeric index becomes 0. An out-of-range stored index gives a null
        // picture below, since pictureNamed rejects anything but a valid colour followed by one
        // digit 0-3.
        mImageIndex = static_cast<int>(index.isNumber() ? index.toInteger() : 0);
        const VEPlistValue& color = VEMenusSupport::valueForKey(*dictionary, kImageColorNameKey);
        if (color.isString())
            mImageColorName = color.toString();
        // Index -1 means a custom picture, so the button shows mImage rather than a built-in one.
        // With a missing colour name an empty string is passed, which gives a null picture.
        if (mImageIndex == -1)
            mActionButton->setIcon(QIcon(mImage));
        else
            setImage(VEActionButtonPictures::picture(mImageColorName.value_or(QString()), mImageIndex));
    } else {
        mActionName = QStringLiteral("My Action");
        mImageIndex = 0;
        mImageColorName = QStringLiteral("Aqua");
        setImage(VEActionButtonPictures::pictureNamed(QStringLiteral("ABAqua0")));
        addActionForFiles(kVELaunchAction, {});
    }
    // The button shows only a picture: readers read the action's name.
    mActionButton->setAccessibleName(mActionName.value_or(QString()));
}

// If the pane was already destroyed, the QPointer is null and the delete does nothing.
VEActionMenuItem::~VEActionMenuItem()
{
    // The item owns its pane, wherever the preferences window has put it.
    delete mPrefsPane.data();
}

void VEActionMenuItem::registerClass()
{
    VEMenuItemRegistry::shared().registerItemClass<VEActionMenuItem>(QStringLiteral("VEActionMenuItem"));
}

QString VEActionMenuItem::className() const
{
    return QStringLiteral("VEActionMenuItem");
}

VEPlistDictionary VEActionMenuItem::saveDictionary() const
{
    // ImageIndex and the two lists are always written; name and colour only when set.
    VEPlistDictionary dictionary = VEMenuItem::saveDictionary();
    if (mActionName)
        dictionary[kActionNameKey] = *mActionName;
    dictionary[kActionTypeListKey] = VEMenusSupport::plistArray(mActionTypeList);
    VEPlistArray files;
    files.reserve(static_cast<size_t>(mActionFilesList.size()));
    for (const QStringList& list : mActionFilesList)
        files.emplace_back(VEMenusSupport::plistArray(list));
    dictionary[kActionFilesListKey] = std::move(files);
    dictionary[kImageIndexKey] = mImageIndex;
    if (mImageColorName)
        dictionary[kImageColorNameKey] = *mImageColorName;
    // Custom picture bytes are stored only for index -1, and only when encoding produced data.
    if (mImageIndex == -1 && hasImage()) {
        const QByteArray bytes = VEMenusSupport::imageData(image());
        if (!bytes.isEmpty())
            dictionary[QStringLiteral("Image")] = bytes;
    }
    return dictionary;
}

void VEActionMenuItem::setName(const QString& name)
{
    mActionName = name;
    mActionButton->setAccessibleName(name);
}

QString VEActionMenuItem::preferencesName()
{
    return mActionName.value_or(QString());
}

QWidget* VEActionMenuItem::preferencesView()
{
    // Created once with the item as its constructor argument, then refreshed on every call so it
    // shows current values.
    if (!mPrefsPane)
        mPrefsPane = new VEActionMenuPrefsPane(this);
    mPrefsPane->prefsRefresh();
    return mPrefsPane.data();
}

void VEActionMenuItem::setImage(const QPixmap& image)
{
    // A null pixmap leaves the button without an icon; the base item receives the same pixmap
    // either way.
    if (mActionButton)
        mActionButton->setIcon(image.isNull() ? QIcon() : QIcon(image));
    VEMenuItem::setImage(image);
}

void VEActionMenuItem::setIcon(const QPixmap& image)
{
    // The index is set after setImage, so later colour changes leave the custom picture alone,
    // because setImageColorName skips index -1.
    setImage(image);
    mImageIndex = -1;
}

void VEActionMenuItem::setImageIndex(int index)
{
    // Out-of-range indexes are ignored; the picture uses the current colour, or an empty name if
    // none is set.
    if (index < 0 || index >= VEActionButtonPictures::kPictureCount)
        return;
    mImageIndex = index;
    setImage(VEActionButtonPictures::picture(mImageColorName.value_or(QString()), index));
}

void VEActionMenuItem::setImageColorName(const QString& colorName)
{
    // The colour is stored even with a custom picture, ready for when a built-in index is chosen
    // again.
    mImageColorName = colorName;
    if (mImageIndex != -1)
        setImage(VEActionButtonPictures::picture(colorName, mImageIndex));
}

void VEActionMenuItem::drawRect(const VERect& rect)
{
    (void)rect;
}

void VEActionMenuItem::_updateLength() {}

// ---- The action list -------------------------------------------------------------

void VEActionMenuItem::addActionForFiles(const QString& type, const QStringList& files)
{
    // Both lists grow by one together, keeping their lengths equal.
    mActionTypeList << type;
    mActionFilesList << files;
}

void VEActionMenuItem::insertActionForFilesAtIndex(const QString& type, const QStringList& files, int index)
{
    // index may equal the count, which appends.
    if (index < 0 || index > actionCount())
        return;
    mActionTypeList.insert(index, type);
    mActionFilesList.insert(index, files);
}

void VEActionMenuItem::setActionTypeAtIndex(const QString& type, int index)
{
    if (index < 0 || index >= actionCount())
        return;
    mActionTypeList[index] = type;
}

void VEActionMenuItem::setActionFilesAtIndex(const QStringList& files, int index)
{
    if (index < 0 || index >= actionCount())
        return;
    mActionFilesList[index] = files;
}

void VEActionMenuItem::removeActionAtIndex(int index)
{
    if (index < 0 || index >= actionCount())
        return;
    mActionTypeList.removeAt(index);
    mActionFilesList.removeAt(index);
}

QString VEActionMenuItem::actionTypeAtIndex(int index) const
{
    return index >= 0 && index < actionCount() ? mActionTypeList.at(index) : QString();
}

QStringList VEActionMenuItem::actionFilesAtIndex(int index) const
{
    return index >= 0 && index < actionCount() ? mActionFilesList.at(index) : QStringList();
}

// ---- Performing ------------------------------------------------------------------

QStringList VEActionMenuItem::_appPathsForTargetType(const QString& target) const
{
    VEDesktop& desktop = VEDesktop::sharedDesktop();
    QStringList paths;
    // Only the current visible application's path, when it is non-empty; the file manager is not
    // filtered here.
    if (target == kVECurrentApplication) {
        if (const auto current = desktop.currentVisibleApplication()) {
            const auto it = current->find(kVEApplicationPathKey);
            if (it != current->end() && !it->second.toString().isEmpty())
                paths << it->second.toString();
        }
        return paths;
    }
    const bool all = target == kVEAllRunningApplications;
    const bool hidden = target == kVEAllHiddenApplications;
    const bool visible = target == kVEAllVisibleApplications;
    // Any other target is taken as a path and expands to nothing.
    if (!all && !hidden && !visible)
        return paths;
    const std::optional<QString> fileManager = desktop.fileManagerApplicationPath();
    for (const VEApplicationDictionary& application : desktop.launchedApplications()) {
        const auto it = application.find(kVEApplicationPathKey);
        const QString path = it != application.end() ? it->second.toString() : QString();
        // Applications without a path, and the file manager, are skipped for all three keywords.
        if (path.isEmpty() || (fileManager && *fileManager == path))
            continue;
        if (all) {
            paths << path;
            continue;
        }
        const VEApplicationHandle handle = VEDesktop::handleForApplicationDictionary(application);
        const bool isVisible = desktop.isVisibleApplicationWithHandle(handle);
        // Hidden keeps applications that are not visible; visible keeps the visible ones.
        if ((hidden && !isVisible) || (visible && isVisible))
            paths << path;
    }
    return paths;
}

void VEActionMenuItem::_performActionOnTarget(const QString& type, const QString& target) const
{
    VEDesktop& desktop = VEDesktop::sharedDesktop();
    // Each type maps to one open, desktop or script call; an unrecognised type does nothing.
    if (type == kVEOpenAction) {
        VEMenusSupport::openPathWithFeedback(target);
    } else if (type == kVELaunchAction) {
        desktop.launchApplication(target);
        // Launch also fades out the icon of the launched file.
        VEIconManager::sharedIconManager().fadeOutIconForFile(target);
    } else if (type == kVEQuitAction) {
        desktop.quitApplication(target);
    } else if (type == kVEHideAction) {
        desktop.hideApplication(target);
    } else if (type == kVEShowAction) {
        desktop.showApplication(target);
    } else if (type == kVESwitchToAction) {
        desktop.setFrontApplication(target);
    } else if (type == kVERunScriptAction) {
        VEScripts::runScriptAtPath(target);
    }
}

void VEActionMenuItem::doAction()
{
    // The lists are read up front: the run loop runs between actions, and the
    // settings pane may change the item meanwhile.
    const QStringList types = mActionTypeList;
    const QList<QStringList> files = mActionFilesList;
    QPointer<VEActionMenuItem> self(this);
    for (qsizetype i = 0; i < types.size(); ++i) {
        // value gives an empty list when the files list is shorter.
        QStringList targets = files.value(i);
        // Only a single target is tried as a keyword; when it expands to nothing, as a path does,
        // it is used as written. With several targets, each is taken as is.
        if (targets.size() == 1) {
            const QStringList expanded = _appPathsForTargetType(targets.constFirst());
            if (!expanded.isEmpty())
                targets = expanded;
        }
        for (const QString& target : std::as_const(targets))
            _performActionOnTarget(types.at(i), target);
        // The run loop runs after every action, including the last, so events and settings changes
        // are processed in between.
        VERunLoop::runForSeconds(kActionPause);
        // Events handled during the pause may delete the item; the QPointer then turns null and
        // the loop stops before touching any member.
        if (!self)
            return;
    }
}
