#pragma once

#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class VEActionMenuItem;
struct VEOpenPanelRequest;

// The action button's settings pane ("ActionItemPrefs"): the name field, the
// picture and colour pop-ups and four action rows whose controls are found by
// tag. Row i (1-4) has the action pop-up (tag 100 i), the target pop-up
// (100 i + 1), the add button (i), the remove button (i + 4) and the label
// (10 i). Every change reaches the item at once, through its public interface.
// Created and owned by its item. Main thread only.
class VEActionMenuPrefsPane : public QWidget {
    Q_OBJECT
public:
    explicit VEActionMenuPrefsPane(VEActionMenuItem* item);

    QWidget* prefsViewWithTag(int tag) const;
    // Fills every control from the item.
    void prefsRefresh();
    // The pane's actions, by sender.
    void prefsChangeName();
    void prefsAddAction(QObject* sender);
    void prefsRemoveAction(QObject* sender);
    void prefsChangeActionType(QComboBox* sender);
    void prefsChangeActionFiles(QComboBox* sender);
    void prefsChangeButtonImage();
    void prefsChangeButtonColor();
    // The open panel that adds targets to an action of the type.
    static VEOpenPanelRequest _openPanelForType(const QString& type);
    QLineEdit* prefsNameField() const { return mPrefsNameField; }
    QComboBox* buttonImagePopUp() const { return mButtonImagePopUp; }
    QComboBox* buttonColorPopUp() const { return mButtonColorPopUp; }
    QLabel* buttonColorLabel() const { return mButtonColorLabel; }

    // Item data roles of the pop-up entries: the entry's tag, and the action
    // type or target keyword it carries.
    static constexpr int kTagRole = Qt::UserRole + 1;
    static constexpr int kCarriedRole = Qt::UserRole + 2;

private:
    void _buildPreferencesView();
    void _buildPicturePopUps();
    void _configureTargetsPopUpForTypeFiles(QComboBox* popUp, const QString& type, const QStringList& files) const;

    VEActionMenuItem* mItem; // owns the pane
    QLineEdit* mPrefsNameField = nullptr;
    QComboBox* mButtonImagePopUp = nullptr;
    QComboBox* mButtonColorPopUp = nullptr;
    QLabel* mButtonColorLabel = nullptr;
};
