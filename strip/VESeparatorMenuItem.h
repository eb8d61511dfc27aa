#pragma once

#include "strip/VEMenuItem.h"

#include <optional>

// An ordinary item of the list that puts a gap between items: it draws the
// picture "Separator" and ignores clicks. It stores only the base keys.
//
// Alone it is as long as its picture, the groove in the middle. Between two
// items the strip view fits it to them (fitBetween): its margins make the gap
// from each neighbour's drawing to the groove kGap points, whatever blank edge
// the neighbour's picture or title leaves, so that the gaps around every
// separator are even.
class VESeparatorMenuItem : public VEMenuItem {
    Q_OBJECT
public:
    explicit VESeparatorMenuItem(const VEPlistDictionary* dictionary = nullptr);
    ~VESeparatorMenuItem() override;

    // Enters "VESeparatorMenuItem" into VEMenuItemRegistry.
    static void registerClass();

    QString className() const override;
    void mouseDown(QMouseEvent* event) override;
    void drawRect(const VERect& rect) override;
    void _updateLength() override;
    // "Separator Item".
    QString preferencesName() override;
    QAccessible::Role accessibleItemRole() const override { return QAccessible::Separator; }
    // A 16 x 16 icon with the separator picture at (5, -1), built on the first
    // request and kept.
    QPixmap preferencesIcon() override;

    // Fits the margins to the neighbours on the screen (none at an end of the
    // strip: the margin stays); true when the length changed. The caller lays
    // the strip out again.
    bool fitBetween(QWidget* left, QWidget* right);
    // How far a widget's drawing keeps from its left or right edge, in points
    // (none when it draws nothing there to measure, or is highlighted).
    static std::optional<float> blankEdge(QWidget* widget, bool rightEdge);
    float leftMargin() const { return mLeftMargin; }
    float rightMargin() const { return mRightMargin; }

    // The gap from a neighbour's drawing to the groove.
    static constexpr float kGap = 7;
    // The groove's dark line, where it lies in the picture, and the light
    // line beside it (inside the right margin, which is never narrower).
    static constexpr float kGrooveWidth = 1;
    static constexpr float kPictureMargin = 3;
    static constexpr float kLightLineWidth = 1;

protected:
    QPixmap mPreferencesImage;

private:
    float mLeftMargin = kPictureMargin;
    float mRightMargin = kPictureMargin + kLightLineWidth;
};
