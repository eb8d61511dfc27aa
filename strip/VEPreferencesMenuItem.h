#pragma once

#include "strip/VEMenuItem.h"

#include <QPointer>

class QToolButton;

// The preferences button of the strip: a 14 x 22 point button showing the
// "Lightswitch" image that brings the program to the front and opens the
// preferences window. It is one of the required items; its dictionary holds the
// base keys only and its length is always 14.
class VEPreferencesMenuItem final : public VEMenuItem {
    Q_OBJECT
public:
    explicit VEPreferencesMenuItem(const VEPlistDictionary* dictionary);
    ~VEPreferencesMenuItem() override;

    static void registerClass();
    static inline const QString kClassName = QStringLiteral("VEPreferencesMenuItem");
    static constexpr float kWidth = 14;

    QString className() const override { return kClassName; }
    // The button's action: this program to the front, then the preferences window.
    void doAction();
    QToolButton* button() const { return mPrefsButton; }

    void drawRect(const VERect& rect) override;
    void _updateLength() override;
    QWidget* preferencesView() override;
    QString preferencesName() override;
    // Read as "Velmora Preferences", a button.
    QString accessibleItemName() override;
    QPixmap preferencesIcon() override;

private:
    QToolButton* mPrefsButton = nullptr;
    QPointer<QWidget> mPrefsView;
};
