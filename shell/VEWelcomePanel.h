#pragma once

#include <QDialog>
#include <QSize>

class QLabel;
class QPushButton;
class QTabWidget;

// The welcome panel of the first run: a modal window of pages over the welcome
// background. The user moves forward through the page tabs; "Back" shows the
// page before (disabled on the first page) and "Next" closes the panel.
class VEWelcomePanel final : public QDialog {
    Q_OBJECT
public:
    explicit VEWelcomePanel(QWidget* parent = nullptr);
    ~VEWelcomePanel() override;

    // Centres the panel, brings it to the front as the key window, shows the
    // first page with "Back" disabled, and runs it modally; returns when the
    // modal run is stopped.
    void runModal();
    void stopModal();
    // Back: the page before; "Next" is titled "Next" again.
    void showPreviousPage();

    QTabWidget* tabView() const { return mTabView; }
    QPushButton* nextButton() const { return mNextButton; }
    QPushButton* backButton() const { return mBackButton; }
    static constexpr int kPageCount = 3;
    // The panel's size in points: at twice the scale it still fits a
    // 1280 x 800 screen with its title bar.
    static constexpr QSize kPanelSize{620, 380};
    // The space between the box's edges, the logo and the content.
    static constexpr int kInset = 12;

signals:
    void nextClicked();
    void backClicked();

private:
    void pageChanged(int index);

    QTabWidget* mTabView = nullptr;
    QPushButton* mNextButton = nullptr;
    QPushButton* mBackButton = nullptr;
};
