#pragma once

#include "strip/VEMenuItem.h"

#include <QAbstractButton>
#include <QPointer>
#include <QStringList>
#include <optional>

class VEActionMenuPrefsPane;

// Action types (persisted strings).
inline const QString kVEOpenAction = QStringLiteral("VEOpenAction");
inline const QString kVELaunchAction = QStringLiteral("VELaunchAction");
inline const QString kVEQuitAction = QStringLiteral("VEQuitAction");
inline const QString kVEHideAction = QStringLiteral("VEHideAction");
inline const QString kVEShowAction = QStringLiteral("VEShowAction");
inline const QString kVESwitchToAction = QStringLiteral("VESwitchToAction");
inline const QString kVERunScriptAction = QStringLiteral("VERunScriptAction");
// Target keywords (persisted strings).
inline const QString kVECurrentApplication = QStringLiteral("VECurrentApplication");
inline const QString kVEAllRunningApplications = QStringLiteral("VEAllRunningApplications");
inline const QString kVEAllHiddenApplications = QStringLiteral("VEAllHiddenApplications");
inline const QString kVEAllVisibleApplications = QStringLiteral("VEAllVisibleApplications");

// The 22-point square button of an action item: draws its picture, darker
// while pressed.
class VEActionButton : public QAbstractButton {
public:
    explicit VEActionButton(QWidget* parent);
    QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A strip item shown as one 22-point button. A click performs up to four
// actions in order, each on its own targets: open documents, launch
// applications, run scripts, or quit, hide, show or switch to applications,
// named by path or by a keyword ("All Visible Applications", ...). The run loop
// runs for 0.1 s after each action. The button shows one of four built-in
// pictures in one of nine colours, or a custom picture.
//
// Item dictionary keys besides the base ones: "ActionTypeList" (strings),
// "ActionFilesList" (arrays of strings), "ActionName" (when set), "ImageIndex"
// (0-3, -1 for a custom picture), "ImageColorName" (when set), "Image" (the
// custom picture). Main thread only.
class VEActionMenuItem : public VEMenuItem {
    Q_OBJECT
public:
    // From a stored dictionary, or from none for a new item: named "My Action",
    // the Aqua picture 0, one Launch action without targets.
    explicit VEActionMenuItem(const VEPlistDictionary* dictionary);
    ~VEActionMenuItem() override;

    static void registerClass();
    QString className() const override;
    VEPlistDictionary saveDictionary() const override;

    // The button's action: performs every action in order.
    void doAction();

    void setName(const QString& name);
    std::optional<QString> name() const { return mActionName; }

    // Puts the picture on the button and keeps it as the item's image.
    void setImage(const QPixmap& image) override;
    // A custom picture: setImage, then the picture index becomes -1.
    void setIcon(const QPixmap& image);

    // The action list: types and target lists of the same length. Indexes
    // outside the lists are ignored (insertion accepts the count).
    void addActionForFiles(const QString& type, const QStringList& files);
    void insertActionForFilesAtIndex(const QString& type, const QStringList& files, int index);
    void setActionTypeAtIndex(const QString& type, int index);
    void setActionFilesAtIndex(const QStringList& files, int index);
    void removeActionAtIndex(int index);
    QString actionTypeAtIndex(int index) const;
    QStringList actionFilesAtIndex(int index) const;
    int actionCount() const { return static_cast<int>(mActionTypeList.size()); }

    // The applications a target keyword stands for, in the platform's order of
    // launched applications (the file manager left out); empty for a path.
    QStringList _appPathsForTargetType(const QString& target) const;

    // The button draws itself and the length stays 22.
    void drawRect(const VERect& rect) override;
    void _updateLength() override;

    QString preferencesName() override;

    // The settings pane (VEActionMenuPrefsPane), built on the first request and
    // kept, filled from the item at each request.
    QWidget* preferencesView() override;

    // The most actions a button performs (the rows of the settings pane).
    static constexpr int kMaximumActionCount = 4;

    int imageIndex() const { return mImageIndex; }
    std::optional<QString> imageColorName() const { return mImageColorName; }
    // Chooses built-in picture index (0-3) of the current colour.
    void setImageIndex(int index);
    // Chooses the colour; with a built-in picture the button shows the new colour.
    void setImageColorName(const QString& colorName);
    VEActionButton* actionButton() const { return mActionButton; }

    // Seconds the run loop runs after each action.
    static constexpr double kActionPause = 0.1;

private:
    void _performActionOnTarget(const QString& type, const QString& target) const;

    std::optional<QString> mActionName;
    VEActionButton* mActionButton = nullptr;
    QStringList mActionTypeList;
    QList<QStringList> mActionFilesList;
    int mImageIndex = 0;
    std::optional<QString> mImageColorName;
    QPointer<VEActionMenuPrefsPane> mPrefsPane;
};
