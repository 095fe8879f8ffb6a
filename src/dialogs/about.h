#pragma once
// The about panel: title, version and a short description on a black window.

#include <QWidget>

#include <memory>

namespace Ui {
class About;
}

namespace kestrel::dialogs {

class About : public QWidget {
    Q_OBJECT
public:
    explicit About(QWidget* parent = nullptr);
    ~About() override;

    // Makes the window that holds the panel black; runs before every layout pass.
    void viewWillLayout();

protected:
    bool event(QEvent* event) override;

private:
    void viewDidLoad();

    std::unique_ptr<Ui::About> ui_;
};

// Opens the about panel as a window of its own, or brings the open one forward.
void showAboutPanel(QWidget* parent);

}  // namespace kestrel::dialogs
