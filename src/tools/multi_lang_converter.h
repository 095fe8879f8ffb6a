#pragma once
// The strings-table converter: reads a key list and a value list (one entry per line,
// UTF-8) and writes one `"key"="value";` line per key to a ".h" file the user names.

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "platform/file_panels.h"
#include "tools/file_system.h"
#include "tools/strings_table_text.h"

namespace Ui {
class MultiLangConverter;
}

namespace kestrel::tools {

class MultiLangConverter : public QWidget, public FileSystemFunction {
    Q_OBJECT
public:
    explicit MultiLangConverter(std::shared_ptr<platform::FilePanels> panels, QWidget* parent = nullptr);
    ~MultiLangConverter() override;

    // The three actions: choose and read the key list, the value list, and choose
    // the output file and write the table.
    void key();
    void value();
    void converter();

    // The file utility's outcome texts go to the system log.
    void FileResult(const std::string& text) override;

    FileSystem* fileSystem() const { return _FileSystem.get(); }
    const std::vector<std::string>& keys() const { return keyArray; }
    const std::vector<std::string>& values() const { return valueArray; }
    const std::string& chosenFile() const { return filepath; }
    // The paths shown in the two fields, and the line that tells the user the outcome.
    QString keyPathText() const;
    QString valuePathText() const;
    QString statusText() const;

signals:
    // A table was written into `folder`.
    void tableWritten(const QString& folder);

private:
    void viewDidLoad();
    // Lets the user pick a list file and reads it into `list`; false when the panel
    // was cancelled (the list stays as it was). A file that cannot be used gives an
    // empty list and a status line that says why.
    bool readList(std::vector<std::string>& list, const std::string& readText);
    void writeTable(const std::string& chosenPath);
    std::string outcome(const StringsTableText& table, const std::string& path) const;
    void showStatus(const std::string& text);

    std::unique_ptr<Ui::MultiLangConverter> ui_;
    std::shared_ptr<platform::FilePanels> panels_;
    std::string filepath;
    std::vector<std::string> keyArray;
    std::vector<std::string> valueArray;
    std::unique_ptr<FileSystem> _FileSystem;
};

}  // namespace kestrel::tools
