// The header file browser on temporary folders: the listing of its own folder, the
// preview of the beginning of the selected file, and the deletion that asks first, is
// disabled with nothing selected, removes only the file shown and never the folder.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "app/app_delegate.h"
#include "app/windows_ctrl.h"
#include "tools/file_list_view.h"
#include "tools/multi_lang_converter.h"
#include "tools/tool_windows.h"
#include "tools_fixture.h"

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;

// Opens the browser on a folder with two headers and one other file, selects rows in its table as
// a user would, and checks the preview, the status, the alerts and the disk. The view picks its
// folder when it is built, from `state::filepath` if that is set, so a test sets the state before
// it calls `open()`. A converter that writes a table changes the same state, which is how the two
// tools meet in several tests. The view's `cancel()` is the action that deletes.
class HeaderBrowser : public ToolsFixture {
protected:
    void SetUp() override {
        ToolsFixture::SetUp();
        fakes.strings->entries = {{"browser_listing_failed", "Cannot list %@:"},
                                  {"browser_read_failed", "Cannot show %@:"},
                                  {"browser_not_deleted", "%@ was not deleted:"},
                                  {"browser_deleted", "%@ was deleted."},
                                  {"browser_delete_question", "Delete %@?"},
                                  {"browser_preview_cut", "%@ is %@; the first %@ are shown."},
                                  {"browser_table_written", "Listed again: a table was written to %@."}};
        write("a.h", "\"a\"=\"1\";\n");
        write("b.txt", "b");
        write("c.h", "\"c\"=\"3\";\n");
        state::filepath = folder.string();
    }

    // Each call builds another browser from the state as it is now. Used without keeping the
    // result, the browser is gone at the end of the statement.
    std::unique_ptr<tools::FileListView> open() { return std::make_unique<tools::FileListView>(panels); }

    static void select(tools::FileListView& view, const std::string& name) {
        const auto& names = view.headerFiles();
        // The row is looked up by name because the listing has no promised order. A name that is
        // not listed gives a row equal to the size, which the check below catches.
        const auto row = std::find(names.begin(), names.end(), name) - names.begin();
        ASSERT_LT(row, static_cast<long>(names.size()));
        view.FileTableView()->selectRow(static_cast<int>(row));
    }

    // Reads the names from the table's cells, to be held against the names the view keeps in
    // `headerFiles()`.
    static std::vector<std::string> shownNames(tools::FileListView& view) {
        std::vector<std::string> names;
        auto* table = view.FileTableView();
        for (int row = 0; row < table->rowCount(); ++row) names.push_back(table->item(row, 0)->text().toStdString());
        return names;
    }
};

// For comparing a listing by its content where the order of the folder does not matter.
std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(HeaderBrowser, ListsOnlyTheHeaderFilesInOneNameColumnOfThirtyPointRows) {
    auto view = open();
    EXPECT_EQ(sorted(view->headerFiles()), (std::vector<std::string>{"a.h", "c.h"}));
    // Compared without sorting: a row number is used as an index into `headerFiles()`, so both
    // must have the same order, or a click would act on another file.
    EXPECT_EQ(shownNames(*view), view->headerFiles());
    auto* table = view->FileTableView();
    EXPECT_EQ(table->columnCount(), 1);
    EXPECT_EQ(table->horizontalHeaderItem(0)->data(Qt::UserRole).toString(), "name");
    EXPECT_EQ(table->verticalHeader()->defaultSectionSize(), 30);
    EXPECT_FALSE(view->canDelete());
}

TEST_F(HeaderBrowser, SelectingAFileShowsButNeverLogsItsTextAndAClearedSelectionIndexesNothing) {
    auto view = open();
    select(*view, "c.h");
    EXPECT_EQ(view->previewText(), "\"c\"=\"3\";\n");
    EXPECT_EQ(view->selectedFileName(), "c.h");
    for (const auto& line : fakes.log->lines) EXPECT_EQ(line.find("\"c\"=\"3\""), std::string::npos) << line;
    EXPECT_TRUE(view->canDelete());
    // The row depends on the order of the listing, so the expected log line is worked out from it.
    const auto row = std::find(view->headerFiles().begin(), view->headerFiles().end(), "c.h") - view->headerFiles().begin();
    EXPECT_TRUE(fakes.log->contains("Select Row is " + std::to_string(row) + ",FileName=c.h"));

    view->FileTableView()->clearSelection();  // row -1
    EXPECT_EQ(view->selectedFileName(), "");
    EXPECT_EQ(view->previewText(), "");
    EXPECT_FALSE(view->canDelete());
    // With the selection cleared the action ends before any question is asked.
    view->cancel();
    EXPECT_TRUE(fakes.alerts->shown.empty());
    EXPECT_EQ(sorted(view->headerFiles()), (std::vector<std::string>{"a.h", "c.h"}));
}

// Here no row was ever selected, unlike the test above, where a selection was cleared. With an
// empty name the path would be the folder itself, so that is checked as well.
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
    // The question gives the full path, so the user can see which folder the file is in.
    EXPECT_EQ(fakes.alerts->shown[0].message, "Delete " + path("a.h") + "?");
    EXPECT_EQ(fakes.alerts->shown[0].buttons, (std::vector<std::string>{"browser_delete_confirm", "CancelBT"}));
    EXPECT_EQ(fakes.alerts->shown[0].defaultButton, 1u) << "Return keeps the file";
    EXPECT_TRUE(fs::exists(folder / "a.h"));
    // After a refusal the file stays selected, and the second `cancel()` acts on it without
    // another selection.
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
    // The selection is empty after the new listing. If the row number were kept, the next file
    // would slide into it and be the one deleted next.
    EXPECT_EQ(view->selectedFileName(), "");
    EXPECT_FALSE(view->canDelete());
}

// The browser must delete the file the user saw, not whatever has that name by now. In each case
// the file changes between selection and deletion, and what is on disk then has to stay.
TEST_F(HeaderBrowser, AFileThatChangedOrWentAwaySinceItWasShownIsNotDeletedAndTheUserIsTold) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> change;
        std::vector<std::string> listedAfter;
    };
    const std::vector<Case> cases = {
        {"gone", [](const fs::path& file) { fs::remove(file); }, {"c.h"}},
        {"replaced by another file of that name",
         [](const fs::path& file) {
             // Written beside the old file and renamed over it, so the name stays the same while
             // the file behind it is another one.
             std::ofstream(file.string() + ".new") << "someone else's";
             fs::rename(file.string() + ".new", file);
         },
         {"a.h", "c.h"}},
        {"rewritten in place", [](const fs::path& file) { std::ofstream(file, std::ios::app) << "more"; }, {"a.h", "c.h"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases before have removed or changed "a.h", so each one starts by writing it again,
        // before the browser opens.
        write("a.h", "\"a\"=\"1\";\n");
        auto view = open();
        select(*view, "a.h");
        c.change(folder / "a.h");
        // Empty only in the case where the file is gone, and then there is no content to compare
        // afterwards.
        const std::string before = fs::exists(folder / "a.h") ? contents(path("a.h")) : "";
        view->cancel();
        if (!before.empty()) {
            EXPECT_EQ(contents(path("a.h")), before);
        }
        EXPECT_FALSE(fakes.log->contains("Delete Succeed"));
        EXPECT_EQ(sorted(view->headerFiles()), c.listedAfter);
        EXPECT_TRUE(view->statusText().startsWith("a.h was not deleted:")) << view->statusText().toStdString();
    }
}

// The converter moves `state::filepath` to B while the browser still lists the first folder. If
// the browser took its folder from the state at each step, it would show and delete "B/a.h", the
// table just written.
TEST_F(HeaderBrowser, PreviewAndDeleteActOnTheFolderListedWhereverTheLastTableWent) {
    auto view = open();
    // A table of the same name goes to another folder, and the browser is not told.
    tools::MultiLangConverter converter(panels);
    panels->choose(write("B/keys.txt", "k"));
    converter.key();
    // ".h" is added to the name, so B gets an "a.h" like the one in the folder listed.
    panels->choose(path("B/a"));
    converter.converter();
    // Makes sure the state really moved, as the checks below would otherwise prove nothing.
    ASSERT_EQ(state::filepath, std::optional<std::string>(path("B")));

    select(*view, "a.h");
    EXPECT_EQ(view->previewText(), "\"a\"=\"1\";\n");
    // No answer is queued, and the fake alerts then count as a confirmation.
    view->cancel();  // confirmed
    EXPECT_EQ(fakes.alerts->shown.back().message, "Delete " + path("a.h") + "?");
    EXPECT_FALSE(fs::exists(folder / "a.h"));
    EXPECT_TRUE(fs::exists(folder / "B/a.h")) << "the table just written";
    EXPECT_EQ(view->shownFolder(), folder.string());
    EXPECT_EQ(view->headerFiles(), std::vector<std::string>{"c.h"});
}

TEST_F(HeaderBrowser, TheConverterTellsTheOpenBrowserWhichListsTheTablesFolderVisibly) {
    // Both tools are opened for the same owner, and they are found below as its children.
    QWidget owner;
    tools::showHeaderBrowser(&owner, panels);
    tools::showStringsTableConverter(&owner, panels);
    auto* view = owner.findChild<tools::FileListView*>();
    auto* converter = owner.findChild<tools::MultiLangConverter*>();
    ASSERT_TRUE(view && converter);
    select(*view, "a.h");
    ASSERT_TRUE(view->canDelete());

    panels->choose(write("B/keys.txt", "k"));
    converter->key();
    panels->choose(path("B/table"));
    converter->converter();
    EXPECT_EQ(view->shownFolder(), path("B"));
    // B also holds "keys.txt", which is not a header and stays out of the list.
    EXPECT_EQ(view->headerFiles(), std::vector<std::string>{"table.h"});
    EXPECT_EQ(shownNames(*view), view->headerFiles());
    EXPECT_EQ(view->statusText().toStdString(), "Listed again: a table was written to " + path("B") + ".");
    EXPECT_EQ(view->selectedFileName(), "");
    EXPECT_EQ(view->previewText(), "");
    EXPECT_FALSE(view->canDelete());

    // Refresh lists the browser's own folder again.
    write("B/later.h", "x");
    // The button is found by its object name, so renaming that object breaks this test even if its
    // caption stays.
    auto* refresh = view->findChild<QPushButton*>("refresh");
    ASSERT_NE(refresh, nullptr);
    refresh->click();
    EXPECT_EQ(sorted(view->headerFiles()), (std::vector<std::string>{"later.h", "table.h"}));
}

TEST_F(HeaderBrowser, ABigFileIsPreviewedByItsBeginningWhichThePreviewSaysAndTheTextIsReleasedAfter) {
    // Lines holding a three-byte character, shifted so that the preview's end falls
    // inside one of them.
    std::string big = "//!\n";
    while (big.size() < (std::size_t{1} << 20)) big += "\"key\"=\"\xE5\x80\xBC\";\n";
    write("big.h", big);
    auto view = open();
    select(*view, "big.h");

    const std::string preview = view->previewText().toStdString();
    const QLocale locale;
    // The sizes are formatted through the same locale rules as the window's text, so the test does
    // not depend on the language of the machine.
    const std::string cut = "big.h is " + locale.formattedDataSize(static_cast<qint64>(big.size()), 1).toStdString() +
                            "; the first " + locale.formattedDataSize(256 * 1024, 1).toStdString() + " are shown.";
    const std::string note = "\n\n[" + cut + "]";
    ASSERT_TRUE(preview.ends_with(note)) << preview.substr(preview.size() - std::min<std::size_t>(200, preview.size()));
    const std::string shown = preview.substr(0, preview.size() - note.size());
    EXPECT_LE(shown.size(), 256u * 1024);
    // A UTF-8 character has at most four bytes, so cutting before one that does not fit loses
    // three at most.
    EXPECT_GT(shown.size(), 256u * 1024 - 4);
    EXPECT_TRUE(big.starts_with(shown)) << "the beginning, cut before a character that did not fit";
    EXPECT_EQ(view->statusText().toStdString(), cut);
    EXPECT_TRUE(view->canDelete());
    // The lengths of all log lines together are compared with a small bound, which a file of over
    // a megabyte would break even if only a part of it were logged.
    std::size_t logged = 0;
    for (const auto& line : fakes.log->lines) logged += line.size();
    EXPECT_LT(logged, 4096u) << "the file's text is never logged";

    select(*view, "c.h");
    EXPECT_EQ(view->previewText(), "\"c\"=\"3\";\n");
}

TEST_F(HeaderBrowser, AFolderThatCannotBeListedShowsAnEmptyTableAndSaysWhy) {
    // One path does not exist and the other is a regular file. Neither can be listed, and both are
    // reported in the same way.
    for (const std::string& missing : {path("gone"), path("b.txt")}) {
        SCOPED_TRACE(missing);
        state::filepath = missing;
        auto view = open();
        EXPECT_TRUE(view->headerFiles().empty());
        EXPECT_EQ(view->FileTableView()->rowCount(), 0);
        EXPECT_TRUE(view->statusText().startsWith(QString::fromStdString("Cannot list " + missing + ":")));
        EXPECT_GT(view->statusText().size(), QString::fromStdString("Cannot list " + missing + ":").size());
    }
    // Neither folder in the loop could be listed, so none is remembered either, and the browser
    // has nothing to open on.
    state::filepath = std::nullopt;
    auto view = open();
    EXPECT_TRUE(view->headerFiles().empty());
    EXPECT_EQ(view->statusText().toStdString(), "browser_no_folder");
}

TEST_F(HeaderBrowser, AHeaderThatIsNotUtf8IsNotShownAndTheWindowSaysWhy) {
    // The byte FF does not occur in UTF-8, so the read fails at the start of the file.
    write("bad.h", "\xFF\xFE");
    auto view = open();
    select(*view, "bad.h");
    EXPECT_EQ(view->previewText(), "");
    EXPECT_TRUE(fakes.log->contains("Read File Fail"));
    EXPECT_TRUE(view->statusText().startsWith("Cannot show bad.h:"));
}

// The folder button sets `state::filepath` as a conversion does, so the folder chosen last by
// either way is where the next browser opens.
TEST_F(HeaderBrowser, TheFolderButtonAndTheConverterChooseTheFolderListed) {
    state::filepath = std::nullopt;
    auto view = open();
    write("other/x.h", "x");
    panels->choose(path("other"));
    view->chooseFolder();
    EXPECT_EQ(state::filepath, std::optional<std::string>(path("other")));
    EXPECT_EQ(view->headerFiles(), std::vector<std::string>{"x.h"});

    // A cancelled panel leaves the folder as it was chosen before.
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

TEST_F(HeaderBrowser, OpensOnTheFolderItListedLastTimeUntilATableIsWrittenElsewhere) {
    write("other/x.h", "x");
    panels->choose(path("other"));
    // This browser is destroyed at once, so the folder has to be remembered somewhere outside the
    // window.
    open()->chooseFolder();
    // A folder that cannot be listed is not the one to come back to.
    state::filepath = path("gone");
    // Opened only for its effect: the failed listing must not replace the remembered folder.
    open();

    state::filepath = std::nullopt;  // the next start
    auto view = open();
    EXPECT_EQ(view->shownFolder(), path("other"));
    EXPECT_EQ(view->headerFiles(), std::vector<std::string>{"x.h"});
    state::filepath = folder.string();  // a table went here in this run
    // A folder in the state goes before the remembered one, which counts only while the state is
    // empty.
    EXPECT_EQ(open()->shownFolder(), folder.string());
}

TEST_F(HeaderBrowser, TheToolsMenuOpensOneWindowOfEachTool) {
    fakes.strings->entries["tools"] = "Tools";
    fakes.strings->entries["header_browser"] = "Header Browser…";
    app::AppDelegate delegate;
    app::WindowsCtrl owner(delegate);
    auto* menu = owner.findChild<QMenu*>("tools");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "Tools");
    // The order counts too: the converter comes first, then the browser.
    EXPECT_EQ(menu->actions(), (QList<QAction*>{owner.stringsTableConverterAction(), owner.headerBrowserAction()}));
    EXPECT_EQ(owner.headerBrowserAction()->text(), "Header Browser…");

    tools::showHeaderBrowser(&owner, panels);
    // The second call must find the open window and not build another, so the count below stays at
    // one.
    tools::showHeaderBrowser(&owner, panels);
    tools::showStringsTableConverter(&owner, panels);
    EXPECT_EQ(owner.findChildren<tools::FileListView*>().size(), 1);
    EXPECT_EQ(owner.findChildren<tools::MultiLangConverter*>().size(), 1);
    // It is a child of the owner and still a window of its own, not a part drawn inside the owner.
    EXPECT_TRUE(owner.findChild<tools::FileListView*>()->isWindow());
}

}  // namespace
}  // namespace kestrel::testing
