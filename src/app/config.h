#pragma once
// The port settings dialog: lists the usable serial ports, records the user's pick at
// once, and on confirm starts a connection through the wait dialog, the state word and
// the controller that owns the port.

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QTimer;

namespace Ui {
class Config;
}

namespace kestrel::app {

class Config : public QDialog {
    Q_OBJECT
public:
    explicit Config(QWidget* parent = nullptr);
    ~Config() override;

    // The combo box's data source, answered from the usable-port registry.
    int numberOfItemsInComboBox();
    std::string comboBoxObjectValueForItemAtIndex(int index);

    void comboBoxSelectionDidChange(int index);
    using QDialog::done;
    void done();
    void cancel();

    // Asks the data source again (ports may have come or gone).
    void reloadPorts();

private:
    void viewDidLoad();
    void preselectRememberedPort();
    std::string comboIdentifier() const;

    std::unique_ptr<Ui::Config> ui_;
    std::vector<std::string> shownNames_;
    QTimer* followPorts_ = nullptr;
    bool reloading_ = false;
};

}  // namespace kestrel::app
