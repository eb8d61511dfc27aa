/*
 * Builds and runs the settings pane of an action menu item: a name field, a button-picture pop-up
 * with a colour pop-up, and one row of pop-ups and add/remove buttons per action slot. Each
 * control's signal reaches a prefs handler that writes the change straight into the item. Most
 * handlers then call prefsRefresh, which rebuilds every row from the item, so the item holds all
 * state and the controls are redrawn from it after each edit. Handlers find their row again from
 * the sender's numeric tag. Pop-up entries say what they do through the tag and carried data roles
 * that addEntry sets.
 */
#include "menus/VEActionMenuPrefsPane.h"

#include "menus/VEActionButtonPictures.h"
#include "menus/VEActionMenuItem.h"
#include "menus/VEMenusSupport.h"
#include "menus/VEScripts.h"
#include "services/VEFileManagerAdditions.h"
#include "services/VEIconManager.h"
#include "widgets/VEControls.h"
#include "widgets/VEOpenPanel.h"
#include "widgets/VEViewTag.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kTagRole = VEActionMenuPrefsPane::kTagRole;
constexpr int kCarriedRole = VEActionMenuPrefsPane::kCarriedRole;
// Also the number of rows built, and the limit that add-button enabling and prefsAddAction check
// against.
constexpr int kMaximumActionCount = VEActionMenuItem::kMaximumActionCount;

// Pairs an action type with its untranslated title, which is marked for translation here and
// translated with tr when the action pop-up is filled.
struct ActionTypeTitle {
    const QString& type;
    const char* title;
};

// Gives the order of the action pop-up. Each entry carries its type, so the current selection is
// found by type rather than by position.
const ActionTypeTitle kActionTypes[] = {
    {kVEOpenAction, QT_TRANSLATE_NOOP("VEActionMenuPrefsPane", "Open")},
    {kVELaunchAction, QT_TRANSLATE_NOOP("VEActionMenuPrefsPane", "Launch")},
    {kVEQuitAction, QT_TRANSLATE_NOOP("VEActionMenuPrefsPane", "Quit")},
    {kVEHideAction, QT_TRANSLATE_NOOP("VEActionMenuPrefsPane", "Hide")},
    {kVEShowAction, QT_TRANSLATE_NOOP("VEActionMenuPrefsPane", "Show")},
    {kVESwitchToAction, QT_TRANSLATE_NOOP("VEActionMenuPrefsPane", "Switch To")},
    {kVERunScriptAction, QT_TRANSLATE_NOOP("VEActionMenuPrefsPane", "Run Script")},
};

struct KeywordTitle {
    const QString& keyword;
    const char* title;
};

// Target choices offered only to actions that take keywords. Each entry carries its keyword, which
// becomes the action's sole file when chosen.
const KeywordTitle kKeywords[] = {
    {kVECurrentApplication, QT_TRANSLATE_NOOP("VEActionMenuPrefsPane", "Current Application")},
    {kVEAllRunningApplications, QT_TRANSLATE_NOOP("VEActionMenuPrefsPane", "All Running Applications")},
    {kVEAllHiddenApplications, QT_TRANSLATE_NOOP("VEActionMenuPrefsPane", "All Hidden Applications")},
    {kVEAllVisibleApplications, QT_TRANSLATE_NOOP("VEActionMenuPrefsPane", "All Visible Applications")},
};

bool takesKeywords(const QString& type)
{
    // Only Quit, Hide and Show get the keyword section in their target pop-up.
    return type == kVEQuitAction || type == kVEHideAction || type == kVEShowAction;
}

void setLabelGrey(QLabel* label, bool grey)
{
    // A null label is ignored, since prefsRefresh passes a label looked up by tag that may not be
    // found.
    if (label)
        label->setStyleSheet(grey ? QStringLiteral("color: grey;") : QStringLiteral("color: black;"));
}

void addEntry(QComboBox* popUp, const QString& title, int tag, const QVariant& carried = {}, const QIcon& icon = {})
{
    popUp->addItem(icon, title);
    // The new entry is the last one, so count() - 1 is its index. The tag role is always set. The
    // carried role is set only for a valid value, so reading it from any other entry gives an
    // invalid variant and an empty string.
    popUp->setItemData(popUp->count() - 1, tag, kTagRole);
    if (carried.isValid())
        popUp->setItemData(popUp->count() - 1, carried, kCarriedRole);
}

} // namespace

// Controls must exist before the picture pop-ups are filled, because _buildPicturePopUps writes
// into mButtonImagePopUp and mButtonColorPopUp. The placeholder shows while the item has no name.
VEActionMenuPrefsPane::VEActionMenuPrefsPane(VEActionMenuItem* item) : mItem(item)
{
    _buildPreferencesView();
    mPrefsNameField->setPlaceholderText(tr("None"));
    _buildPicturePopUps();
}

QWidget* VEActionMenuPrefsPane::prefsViewWithTag(int tag) const
{
    return VEViewTag::viewWithTag(this, tag);
}

void VEActionMenuPrefsPane::_buildPreferencesView()
{
    setObjectName(QStringLiteral("ActionItemPrefs"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(tr("Name:"), this), 0, 0, Qt::AlignRight);
    mPrefsNameField = new QLineEdit(this);
    // The name is written when editing finishes (Return or loss of focus), not on every keystroke.
    connect(mPrefsNameField, &QLineEdit::editingFinished, this, [this] { prefsChangeName(); });
    top->addWidget(mPrefsNameField, 0, 1, 1, 3);
    top->addWidget(new QLabel(tr("Button:"), this), 1, 0, Qt::AlignRight);
    mButtonImagePopUp = new QComboBox(this);
    mButtonImagePopUp->setIconSize(QSize(22, 22));
    top->addWidget(mButtonImagePopUp, 1, 1);
    mButtonColorLabel = new QLabel(tr("Color:"), this);
    top->addWidget(mButtonColorLabel, 1, 2, Qt::AlignRight);
    mButtonColorPopUp = new QComboBox(this);
    top->addWidget(mButtonColorPopUp, 1, 3);
    top->setColumnStretch(3, 1);
    layout->addLayout(top);

    auto* rows = new QGridLayout;
    // Rows are numbered from 1, and the number gives each control its tag. For row 2 the label is
    // 20, the action pop-up 200, the target pop-up 201, the add button 2 and the remove button 6.
    for (int i = 1; i <= kMaximumActionCount; ++i) {
        auto* label = new QLabel(i == 1 ? tr("First:") : tr("Then:"), this);
        VEViewTag::setTag(label, 10 * i);
        auto* actionPopUp = new QComboBox(this);
        VEViewTag::setTag(actionPopUp, 100 * i);
        actionPopUp->setMinimumWidth(110);
        auto* targetPopUp = new QComboBox(this);
        VEViewTag::setTag(targetPopUp, 100 * i + 1);
        targetPopUp->setMinimumWidth(200);
        auto* add = new QPushButton(QStringLiteral("+"), this);
        add->setAccessibleName(tr("Add an Action"));
        VEViewTag::setTag(add, i);
        add->setFixedWidth(28);
        auto* remove = new QPushButton(QStringLiteral("-"), this);
        remove->setAccessibleName(tr("Remove This Action"));
        VEViewTag::setTag(remove, i + 4);
        remove->setFixedWidth(28);
        VEControls::makeAddButton(add);
        VEControls::makeRemoveButton(remove);
        rows->addWidget(label, i, 0, Qt::AlignRight);
        rows->addWidget(actionPopUp, i, 1);
        rows->addWidget(targetPopUp, i, 2);
        rows->addWidget(add, i, 3);
        rows->addWidget(remove, i, 4);
        // Each lambda passes its own control as the sender, because the handlers recover the row
        // from the sender's tag.
        connect(actionPopUp, &QComboBox::activated, this, [this, actionPopUp] { prefsChangeActionType(actionPopUp); });
        connect(targetPopUp, &QComboBox::activated, this, [this, targetPopUp] { prefsChangeActionFiles(targetPopUp); });
        connect(add, &QPushButton::clicked, this, [this, add] { prefsAddAction(add); });
        connect(remove, &QPushButton::clicked, this, [this, remove] { prefsRemoveAction(remove); });
    }
    rows->setColumnStretch(2, 1);
    layout->addLayout(rows);
    layout->addStretch(1);
}

void VEActionMenuPrefsPane::_buildPicturePopUps()
{
    QComboBox* pictures = mButtonImagePopUp;
    // Entry 0 shows the item's current picture and has tag 2. Refresh reselects it, so choosing a
    // built-in picture or the custom entry is always a change of selection.
    addEntry(pictures, QString(), 2, {}, QIcon(mItem->image()));
    pictures->insertSeparator(1);
    // Built-in pictures get tag 0 and carry their index. They start without icons;
    // prefsChangeButtonColor draws them in the selected colour.
    for (int index = 0; index < VEActionButtonPictures::kPictureCount; ++index)
        addEntry(pictures, QString(), 0, index);
    pictures->insertSeparator(6);
    // Tag 1 marks the entry that opens the file panel.
    addEntry(pictures, tr("Custom Image..."), 1);
    connect(pictures, &QComboBox::activated, this, [this] { prefsChangeButtonImage(); });

    VEIconManager& icons = VEIconManager::sharedIconManager();
    // Each colour entry stores its untranslated name as user data. prefsChangeButtonColor reads
    // that name back, and findData matches against it.
    for (const QString& color : VEActionButtonPictures::colorNames())
        mButtonColorPopUp->addItem(QIcon(icons.iconForColor(VEActionButtonPictures::colorForName(color))),
                                   QCoreApplication::translate("VEActionButtonPictures", qUtf8Printable(color)), color);
    connect(mButtonColorPopUp, &QComboBox::activated, this, [this] { prefsChangeButtonColor(); });
    // The item's saved colour is selected only if it is one of the listed names. Otherwise the
    // first colour stays selected.
    if (const std::optional<QString> colorName = mItem->imageColorName()) {
        const int selected = mButtonColorPopUp->findData(*colorName);
        if (selected >= 0)
            mButtonColorPopUp->setCurrentIndex(selected);
    }
    // Called here so the built-in picture entries get their icons. It also writes the selected
    // colour to the item, so an item without a colour takes the first listed one.
    prefsChangeButtonColor();
}

void VEActionMenuPrefsPane::_configureTargetsPopUpForTypeFiles(QComboBox* popUp, const QString& type,
                                                          const QStringList& files) const
{
    // Rebuilt in this order. First comes either a None entry (tag 3) or one entry per file (tag 0,
    // nothing carried). Then a separator, Add (tag 1), Remove All (tag 2) only when there are
    // files, and for keyword types a separator followed by the keywords (tag 0, carrying the
    // keyword).
    popUp->clear();
    VEIconManager& icons = VEIconManager::sharedIconManager();
    if (files.isEmpty()) {
        addEntry(popUp, tr("None"), 3);
    } else {
        for (const QString& path : files)
            addEntry(popUp, VEFileManagerAdditions::displayNameAtPath(path), 0, {},
                     QIcon(icons.iconForFileSmall(path, true)));
    }
    popUp->insertSeparator(popUp->count());
    const bool open = type == kVEOpenAction;
    const bool script = type == kVERunScriptAction;
    // Open adds files, Run Script adds scripts, and every other type adds applications, matching
    // the panel _openPanelForType builds.
    addEntry(popUp,
             open     ? tr("Add Files...")
             : script ? tr("Add Scripts...")
                      : tr("Add Applications..."),
             1);
    if (!files.isEmpty())
        addEntry(popUp,
                 open     ? tr("Remove All Files")
                 : script ? tr("Remove All Scripts")
                          : tr("Remove All Applications"),
                 2);
    if (takesKeywords(type)) {
        popUp->insertSeparator(popUp->count());
        for (const KeywordTitle& keyword : kKeywords)
            addEntry(popUp, tr(keyword.title), 0, keyword.keyword);
    }
}

void VEActionMenuPrefsPane::prefsRefresh()
{
    // A missing name shows as empty text, so the placeholder appears.
    mPrefsNameField->setText(mItem->name().value_or(QString()));
    for (int i = 1; i <= kMaximumActionCount; ++i) {
        auto* actionPopUp = qobject_cast<QComboBox*>(prefsViewWithTag(100 * i));
        auto* targetPopUp = qobject_cast<QComboBox*>(prefsViewWithTag(100 * i + 1));
        QWidget* add = prefsViewWithTag(i);
        QWidget* remove = prefsViewWithTag(i + 4);
        auto* label = qobject_cast<QLabel*>(prefsViewWithTag(10 * i));
        // A row whose controls can't be found by tag is skipped.
        if (!actionPopUp || !targetPopUp || !add || !remove)
            continue;
        // Rows beyond the item's actions are disabled and show a single None entry. With 2
        // actions, every row from 3 on is greyed out.
        if (mItem->actionCount() < i) {
            for (QComboBox* popUp : {actionPopUp, targetPopUp}) {
                popUp->clear();
                popUp->addItem(tr("None"));
                popUp->setEnabled(false);
            }
            add->setEnabled(false);
            remove->setEnabled(false);
            setLabelGrey(label, true);
            continue;
        }
        const QString type = mItem->actionTypeAtIndex(i - 1);
        const QStringList files = mItem->actionFilesAtIndex(i - 1);
        actionPopUp->clear();
        for (const ActionTypeTitle& entry : kActionTypes)
            addEntry(actionPopUp, tr(entry.title), 0, entry.type);
        // The entry is found by its carried type. An unknown type gives -1, which leaves nothing
        // selected.
        actionPopUp->setCurrentIndex(actionPopUp->findData(type, kCarriedRole));
        actionPopUp->setEnabled(true);

        // Built first without files so the first file can be looked up among the keyword entries.
        // A match means the action holds a keyword, and that entry is selected. Otherwise the
        // pop-up is rebuilt listing the files, with the first one selected.
        _configureTargetsPopUpForTypeFiles(targetPopUp, type, {});
        targetPopUp->setEnabled(true);
        if (!files.isEmpty()) {
            const int keyword = targetPopUp->findData(files.constFirst(), kCarriedRole);
            if (keyword >= 0) {
                targetPopUp->setCurrentIndex(keyword);
            } else {
                _configureTargetsPopUpForTypeFiles(targetPopUp, type, files);
                targetPopUp->setCurrentIndex(0);
            }
        }
        // Add is enabled while the item is below the maximum. Remove is enabled only while more
        // than one action remains, so the pane never removes the last action.
        add->setEnabled(mItem->actionCount() < kMaximumActionCount);
        remove->setEnabled(mItem->actionCount() > 1);
        setLabelGrey(label, false);
    }
    // Entry 0 mirrors the item's current picture and is reselected, so the pop-up shows the
    // picture in use rather than the last choice.
    mButtonImagePopUp->setItemIcon(0, QIcon(mItem->image()));
    mButtonImagePopUp->setCurrentIndex(0);
    // An imageIndex of -1 is treated as a custom picture, for which colour doesn't apply, so the
    // colour controls are disabled and greyed.
    const bool builtIn = mItem->imageIndex() != -1;
    mButtonColorPopUp->setEnabled(builtIn);
    setLabelGrey(mButtonColorLabel, !builtIn);
}

void VEActionMenuPrefsPane::prefsChangeName()
{
    if (mPrefsNameField)
        mItem->setName(mPrefsNameField->text());
}

void VEActionMenuPrefsPane::prefsAddAction(QObject* sender)
{
    // The add button's tag is its row number. A new Open action without files is inserted after
    // that row, clamped to the end. For example, row 1 with 3 actions inserts at index 1, between
    // the first and second. Nothing is added at the maximum, but refresh still runs.
    const int row = VEViewTag::tagOf(sender);
    if (row >= 1 && row <= kMaximumActionCount && mItem->actionCount() < kMaximumActionCount)
        mItem->insertActionForFilesAtIndex(kVEOpenAction, {}, std::min(row, mItem->actionCount()));
    prefsRefresh();
}

void VEActionMenuPrefsPane::prefsRemoveAction(QObject* sender)
{
    // Remove buttons are tagged row + 4, so tag 6 means row 2 and removes the action at index 1.
    const int row = VEViewTag::tagOf(sender) - 4;
    if (row >= 1 && row - 1 < mItem->actionCount())
        mItem->removeActionAtIndex(row - 1);
    prefsRefresh();
}

void VEActionMenuPrefsPane::prefsChangeActionType(QComboBox* sender)
{
    // Integer division by 100 gives the row for both pop-ups: the action pop-up 200 and the target
    // pop-up 201 both give row 2.
    const int row = VEViewTag::tagOf(sender) / 100;
    if (row >= 1 && row - 1 < mItem->actionCount()) {
        const QString type = sender->currentData(kCarriedRole).toString();
        // The old targets are cleared along with the type change, so the target pop-up starts
        // again at None. An entry without a carried type changes nothing.
        if (!type.isEmpty()) {
            mItem->setActionTypeAtIndex(type, row - 1);
            mItem->setActionFilesAtIndex({}, row - 1);
        }
    }
    prefsRefresh();
}

VEOpenPanelRequest VEActionMenuPrefsPane::_openPanelForType(const QString& type)
{
    // Always a multi-selection of files without folders. Script actions accept only scripts. Types
    // other than Open start in the applications folder and accept only applications.
    VEOpenPanelRequest request;
    request.prompt = tr("Add");
    request.allowsMultipleSelection = true;
    request.canChooseFiles = true;
    request.canChooseDirectories = false;
    if (type == kVEOpenAction) {
        request.title = tr("Add Files");
    } else if (type == kVERunScriptAction) {
        request.title = tr("Add Scripts");
        request.accepts = VEScripts::isScriptAtPath;
    } else {
        request.title = tr("Add Applications");
        request.directory = VEOpenPanel::applicationsFolder();
        request.accepts = VEOpenPanel::isApplicationPath;
    }
    return request;
}

void VEActionMenuPrefsPane::prefsChangeActionFiles(QComboBox* sender)
{
    const int row = VEViewTag::tagOf(sender) / 100;
    // A sender that maps to no existing action only redraws the controls.
    if (row < 1 || row - 1 >= mItem->actionCount()) {
        prefsRefresh();
        return;
    }
    const int index = row - 1;
    const int tag = sender->currentData(kTagRole).toInt();
    const QString keyword = sender->currentData(kCarriedRole).toString();
    if (tag == 1) {
        const QString type = mItem->actionTypeAtIndex(index);
        const QStringList chosen = VEOpenPanel::run(_openPanelForType(type), this);
        if (!chosen.isEmpty()) {
            const QStringList old = mItem->actionFilesAtIndex(index);
            // The previous list is kept and extended when it has several entries, or one entry
            // that exists on disk. A single entry naming nothing on disk is replaced by the new
            // choice. A cancelled panel changes nothing.
            const bool keep = old.size() > 1 || (old.size() == 1 && QFileInfo::exists(old.constFirst()));
            mItem->setActionFilesAtIndex(keep ? old + chosen : chosen, index);
            const QStringList now = mItem->actionFilesAtIndex(index);
            // For a lone Open or Launch action using a built-in picture, the button takes the icon
            // of the first target.
            if (mItem->actionCount() == 1 && (type == kVEOpenAction || type == kVELaunchAction) &&
                mItem->imageIndex() != -1 &&
                !now.isEmpty())
                mItem->setIcon(VEIconManager::sharedIconManager().iconForFileSmall(now.constFirst(), true));
        }
    } else if (tag == 2) {
        // Remove All leaves the action with no targets.
        mItem->setActionFilesAtIndex({}, index);
    } else if (!keyword.isEmpty()) {
        // A keyword replaces every target. Choosing a listed file or None changes nothing, and the
        // refresh restores the pop-up.
        mItem->setActionFilesAtIndex({keyword}, index);
    }
    prefsRefresh();
}

void VEActionMenuPrefsPane::prefsChangeButtonImage()
{
    const int position = mButtonImagePopUp->currentIndex();
    const int tag = mButtonImagePopUp->currentData(kTagRole).toInt();
    // The custom entry accepts files or folders, and only the first chosen path sets the picture.
    if (tag == 1) {
        VEOpenPanelRequest request;
        request.title = tr("Select file or image");
        request.prompt = tr("Choose");
        request.canChooseFiles = true;
        request.canChooseDirectories = true;
        const QStringList chosen = VEOpenPanel::run(request, this);
        if (!chosen.isEmpty())
            mItem->setIcon(VEMenusSupport::pictureFromFile(chosen.constFirst()));
    } else if (position >= 2 && position <= 5) {
        // Positions 2 to 5 are the built-in pictures after entry 0 and the separator; position 3
        // selects picture 1.
        mItem->setImageIndex(position - 2);
    }
    prefsRefresh();
}

void VEActionMenuPrefsPane::prefsChangeButtonColor()
{
    const QString color = mButtonColorPopUp->currentData().toString();
    // Nothing is selected, so neither the item nor the icons change.
    if (color.isEmpty())
        return;
    // With a built-in picture the button takes the new colour.
    mItem->setImageColorName(color);
    for (int index = 0; index < VEActionButtonPictures::kPictureCount; ++index)
        mButtonImagePopUp->setItemIcon(2 + index, QIcon(VEActionButtonPictures::picture(color, index)));
    // Entry 0 is redrawn only while a built-in picture is in use; a custom picture keeps its icon.
    if (mItem->imageIndex() != -1)
        mButtonImagePopUp->setItemIcon(0, QIcon(mItem->image()));
}
