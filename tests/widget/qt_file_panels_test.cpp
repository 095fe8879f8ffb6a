// The QFileDialog panels hand back the chosen item's real local path, whatever
// characters it holds, and nothing when cancelled.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>

#include <filesystem>
#include <functional>

#include "platform/qt/qt_file_panels.h"
#include "tools_fixture.h"

namespace kestrel::testing {
namespace {

// Once the panel is up, answers it: picks `path` and accepts, or rejects when empty.
void answerNextPanel(const std::string& path) {
    QTimer::singleShot(0, [path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (path.empty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(QString::fromStdString(path));
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

class QtPanels : public ToolsFixture {
protected:
    platform::QtFilePanels real;
};

TEST_F(QtPanels, TheChosenPathIsTheRealLocalPath) {
    const std::string keys = write("a b%20c #1 ü/keys.txt", "k");
    answerNextPanel(keys);
    const auto opened = real.runOpenPanel({"txt"});
    EXPECT_EQ(opened.result, platform::kPanelOK);
    EXPECT_EQ(opened.path, keys);

    answerNextPanel(path("a b%20c #1 ü/table"));
    const auto saved = real.runSavePanel("h");
    EXPECT_EQ(saved.result, platform::kPanelOK);
    EXPECT_EQ(saved.path, path("a b%20c #1 ü/table"));  // the ".h" is the converter's to add

    answerNextPanel("");
    EXPECT_EQ(real.runFolderPanel().result, platform::kPanelCancel);
}

TEST_F(QtPanels, ASavePanelStartsWithTheSuggestedName) {
    QString offered;
    QTimer::singleShot(0, [&offered] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        const auto chosen = dialog->selectedFiles();
        if (!chosen.isEmpty()) offered = QFileInfo(chosen.front()).fileName();
        dialog->reject();
    });
    EXPECT_EQ(real.runSavePanel("html", "checkup-servo1-20261218-201500.html").result, platform::kPanelCancel);
    EXPECT_EQ(offered, "checkup-servo1-20261218-201500.html");
}

}  // namespace
}  // namespace kestrel::testing
