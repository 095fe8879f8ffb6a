// The header file browser on temporary folders: the listing, the preview of the
// selected file, and the deletion that asks first, is disabled with nothing
// selected and never removes the folder.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>

#include <algorithm>
#include <filesystem>

#include "app/app_delegate.h"
#include "app/windows_ctrl.h"
#include "tools/file_list_view.h"
#include "tools/multi_lang_converter.h"
#include "tools/tool_windows.h"
#include "tools_fixture.h"

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;

class HeaderBrowser : public ToolsFixture {
protected:
    void SetUp() override {
        ToolsFixture::SetUp();
        fakes.strings->entries = {{"browser_listing_failed", "Cannot list %@:"},
                                  {"browser_read_failed", "Cannot show %@:"},
                                  {"browser_not_deleted", "%@ was not deleted:"},
                                  {"browser_deleted", "%@ was deleted."},
                                  {"browser_delete_question", "Delete %@?"}};
        write("a.h", "\"a\"=\"1\";\n");
        write("b.txt", "b");
        write("c.h", "\"c\"=\"3\";\n");
        state::filepath = folder.string();
    }

    std::unique_ptr<tools::FileListView> open() { return std::make_unique<tools::FileListView>(panels); }

    static void select(tools::FileListView& view, const std::string& name) {
        const auto& names = view.headerFiles();
        const auto row = std::find(names.begin(), names.end(), name) - names.begin();
        ASSERT_LT(row, static_cast<long>(names.size()));
        view.FileTableView()->selectRow(static_cast<int>(row));
    }

    static std::vector<std::string> shownNames(tools::FileListView& view) {
        std::vector<std::string> names;
        auto* table = view.FileTableView();
        for (int row = 0; row < table->rowCount(); ++row) names.push_back(table->item(row, 0)->text().toStdString());
        return names;
    }
};

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(HeaderBrowser, ListsOnlyTheHeaderFilesInOneNameColumnOfThirtyPointRows) {
    auto view = open();
    EXPECT_EQ(sorted(view->headerFiles()), (std::vector<std::string>{"a.h", "c.h"}));
    EXPECT_EQ(shownNames(*view), view->headerFiles());
    auto* table = view->FileTableView();
    EXPECT_EQ(table->columnCount(), 1);
    EXPECT_EQ(table->horizontalHeaderItem(0)->data(Qt::UserRole).toString(), "name");
    EXPECT_EQ(table->verticalHeader()->defaultSectionSize(), 30);
    EXPECT_FALSE(view->canDelete());
}

TEST_F(HeaderBrowser, SelectingAFileShowsAndLogsItsTextAndAClearedSelectionIndexesNothing) {
    auto view = open();
    select(*view, "c.h");
    EXPECT_EQ(view->previewText(), "\"c\"=\"3\";\n");
    EXPECT_EQ(view->selectedFileName(), "c.h");
    EXPECT_TRUE(fakes.log->contains("\"c\"=\"3\";\n"));
    EXPECT_TRUE(view->canDelete());
    const auto row = std::find(view->headerFiles().begin(), view->headerFiles().end(), "c.h") - view->headerFiles().begin();
    EXPECT_TRUE(fakes.log->contains("Select Row is " + std::to_string(row) + ",FileName=c.h"));

    view->FileTableView()->clearSelection();  // row -1
    EXPECT_EQ(view->selectedFileName(), "");
    EXPECT_EQ(view->previewText(), "");
    EXPECT_FALSE(view->canDelete());
    view->cancel();
    EXPECT_TRUE(fakes.alerts->shown.empty());
    EXPECT_EQ(sorted(view->headerFiles()), (std::vector<std::string>{"a.h", "c.h"}));
}

TEST_F(HeaderBrowser, DeleteWithNothingSelectedDeletesNothingAndTheFolderSurvives) {
    auto view = open();
    view->cancel();
    EXPECT_TRUE(fakes.alerts->shown.empty());
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::exists(folder / "a.h"));
    EXPECT_TRUE(fs::exists(folder / "b.txt"));
    EXPECT_TRUE(fs::exists(folder / "c.h"));
}

TEST_F(HeaderBrowser, DeletingTheSelectedFileAsksFirstThenListsTheFolderAgain) {
    auto view = open();
    select(*view, "a.h");
    fakes.alerts->answers = {platform::kAlertSecondButton};  // Cancel
    view->cancel();
    ASSERT_EQ(fakes.alerts->shown.size(), 1u);
    EXPECT_EQ(fakes.alerts->shown[0].buttons.size(), 2u);
    EXPECT_NE(fakes.alerts->shown[0].message.find("a.h"), std::string::npos);
    EXPECT_TRUE(fs::exists(folder / "a.h"));
    EXPECT_EQ(view->selectedFileName(), "a.h");

    write("d.h", "new");  // appears with the next listing
    fakes.alerts->answers = {platform::kAlertFirstButton};  // Delete
    view->cancel();
    EXPECT_FALSE(fs::exists(folder / "a.h"));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fakes.log->contains("Delete Succeed"));
    EXPECT_EQ(sorted(view->headerFiles()), (std::vector<std::string>{"c.h", "d.h"}));
    EXPECT_EQ(shownNames(*view), view->headerFiles());
    EXPECT_EQ(view->statusText(), "a.h was deleted.");
    EXPECT_EQ(view->selectedFileName(), "");
    EXPECT_FALSE(view->canDelete());
}

TEST_F(HeaderBrowser, AFileGoneBeforeItsDeletionIsReportedAndTheListingRefreshed) {
    auto view = open();
    select(*view, "a.h");
    fs::remove(folder / "a.h");
    view->cancel();
    EXPECT_EQ(view->headerFiles(), std::vector<std::string>{"c.h"});
    EXPECT_TRUE(view->statusText().startsWith("a.h was not deleted:"));
}

TEST_F(HeaderBrowser, AFolderThatCannotBeListedShowsAnEmptyTableAndSaysWhy) {
    for (const std::string& missing : {path("gone"), path("b.txt")}) {
        SCOPED_TRACE(missing);
        state::filepath = missing;
        auto view = open();
        EXPECT_TRUE(view->headerFiles().empty());
        EXPECT_EQ(view->FileTableView()->rowCount(), 0);
        EXPECT_TRUE(view->statusText().startsWith(QString::fromStdString("Cannot list " + missing + ":")));
        EXPECT_GT(view->statusText().size(), QString::fromStdString("Cannot list " + missing + ":").size());
    }
    state::filepath = std::nullopt;
    auto view = open();
    EXPECT_TRUE(view->headerFiles().empty());
    EXPECT_EQ(view->statusText().toStdString(), "browser_no_folder");
}

TEST_F(HeaderBrowser, AHeaderThatIsNotUtf8IsNotShownAndTheWindowSaysWhy) {
    write("bad.h", "\xFF\xFE");
    auto view = open();
    select(*view, "bad.h");
    EXPECT_EQ(view->previewText(), "");
    EXPECT_TRUE(fakes.log->contains("Read File Fail"));
    EXPECT_TRUE(view->statusText().startsWith("Cannot show bad.h:"));
}

TEST_F(HeaderBrowser, TheFolderButtonAndTheConverterChooseTheFolderListed) {
    state::filepath = std::nullopt;
    auto view = open();
    write("other/x.h", "x");
    panels->choose(path("other"));
    view->chooseFolder();
    EXPECT_EQ(state::filepath, std::optional<std::string>(path("other")));
    EXPECT_EQ(view->headerFiles(), std::vector<std::string>{"x.h"});

    panels->cancel();
    view->chooseFolder();
    EXPECT_EQ(state::filepath, std::optional<std::string>(path("other")));

    // A conversion's output folder is what the next browser shows.
    tools::MultiLangConverter converter(panels);
    write("out/keys.txt", "k");
    panels->choose(path("out/keys.txt"));
    converter.key();
    panels->choose(path("out/table"));
    converter.converter();
    EXPECT_EQ(open()->headerFiles(), std::vector<std::string>{"table.h"});
}

TEST_F(HeaderBrowser, TheToolsMenuOpensOneWindowOfEachTool) {
    fakes.strings->entries["tools"] = "Tools";
    fakes.strings->entries["header_browser"] = "Header Browser…";
    app::AppDelegate delegate;
    app::WindowsCtrl owner(delegate);
    auto* menu = owner.findChild<QMenu*>("tools");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "Tools");
    EXPECT_EQ(menu->actions(), (QList<QAction*>{owner.stringsTableConverterAction(), owner.headerBrowserAction()}));
    EXPECT_EQ(owner.headerBrowserAction()->text(), "Header Browser…");

    tools::showHeaderBrowser(&owner, panels);
    tools::showHeaderBrowser(&owner, panels);
    tools::showStringsTableConverter(&owner, panels);
    EXPECT_EQ(owner.findChildren<tools::FileListView*>().size(), 1);
    EXPECT_EQ(owner.findChildren<tools::MultiLangConverter*>().size(), 1);
    EXPECT_TRUE(owner.findChild<tools::FileListView*>()->isWindow());
}

}  // namespace
}  // namespace kestrel::testing
