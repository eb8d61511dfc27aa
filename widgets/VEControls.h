#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QPalette>

class QAbstractButton;
class QLabel;

// Small rules the settings panes share so that they look alike: secondary
// text that stays readable, and list buttons with real add and remove icons.
class VEControls {
    Q_DECLARE_TR_FUNCTIONS(VEControls)
public:
    // The contrast ratio of two colours (1 to 21), as readability guidelines
    // measure it from their relative luminance.
    static double contrastRatio(const QColor& a, const QColor& b);
    // The colour of secondary text (hints, "no settings" notes) on the
    // palette's window background: lighter than the body text, yet at least
    // 4.5:1 against the background.
    static QColor secondaryTextColor(const QPalette& palette);
    static constexpr double kMinimumTextContrast = 4.5;
    // Gives the label the secondary text colour (it stays enabled: a
    // disabled label's grey is too faint to read).
    static void makeSecondaryText(QLabel* label);

    // The "+" and "-" buttons under a list: the theme's add and remove icons,
    // else drawn plus and minus signs, with the words as tooltip and
    // accessible name.
    static void makeAddButton(QAbstractButton* button);
    static void makeRemoveButton(QAbstractButton* button);
};

#include <QStyledItemDelegate>

// A table column of check boxes alone (the model's check state), each centred
// under its header; a click on the box or a Space on the row toggles it.
class VECenteredCheckBoxCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Where the box is drawn in a cell.
    static QRect checkBoxFrame(const QStyleOptionViewItem& option);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};
