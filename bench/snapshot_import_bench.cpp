// Importing snapshot files through the real Snapshots window, opened from the main
// window's Servo menu (offscreen platform; the window is shown and painted). By
// default the largest file the import accepts (16 MiB of compact JSON with short
// names, the most snapshots such a file can hold) and files of a quarter and a half
// of its snapshots, side by side in one run. For each size it prints:
//   - the import's wall and CPU time, from the Import... panel's answer until the
//     window has painted again, and its ratio to reading the same file alone (the
//     JSON reader, the floor of any import);
//   - Undo and Redo of that import;
//   - the selection changes and list insertions the import caused (1 and 1 when the
//     new rows are added and selected as one change each).
// Then, with the largest file's snapshots in the list, what a rename and its Undo
// cost against the same with one snapshot in the list (a ratio near 1 when a small
// change does small work however long the list), and the resident memory then.
// Usage: kestrel-snapshot-import-bench [COUNT...]   (the sizes above by default)

#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "app/snapshot_context.h"
#include "app/snapshots_window.h"
#include "app/windows_ctrl.h"
#include "bench_support.h"
#include "platform/fakes/fakes.h"
#include "platform/services.h"
#include "protocol/settings_snapshot.h"

using namespace kestrel;
using namespace kestrel::bench;

namespace {

// The import reads no file larger than this.
constexpr std::size_t kLargestImport = 16 * 1024 * 1024;

std::string snapshotEntry(std::size_t number) {
    return "{\"name\":\"S" + std::to_string(number) +
           "\",\"taken\":\"2026-12-18T17:40:05Z\",\"servoId\":3,\"settings\":{\"1\":3,\"2\":1,\"3\":0,\"4\":1,"
           "\"5\":70,\"6\":45,\"7\":140,\"8\":300,\"9\":32,\"10\":0,\"11\":12,\"12\":100,\"13\":100,\"14\":100,"
           "\"15\":-5}}";
}

std::string fileOf(const std::vector<std::string>& entries) {
    std::string text = "{\"format\":\"kestrel-snapshots\",\"version\":1,\"snapshots\":[";
    for (std::size_t i = 0; i < entries.size(); ++i) text += (i ? "," : "") + entries[i];
    return text + "]}";
}

// As many snapshots as 16 MiB of compact JSON holds.
std::size_t largestCount() {
    std::size_t bytes = fileOf({}).size(), count = 0;
    while (bytes + snapshotEntry(count).size() + 1 <= kLargestImport) bytes += snapshotEntry(count++).size() + 1;
    return count;
}

struct Cost {
    double wallMs = 0, cpuMs = 0;
};

// Runs `step`, then lets the window lay itself out and paint, as the event loop would
// before the next input.
Cost measure(QWidget& window, const std::function<void()>& step) {
    const auto wall = Clock::now();
    const double cpu = processCpuMs();
    step();
    QApplication::processEvents();
    window.repaint();
    QApplication::processEvents();
    return {ms(Clock::now() - wall), processCpuMs() - cpu};
}

class Session {
public:
    Session() : main_(delegate_) {
        main_.setFilePanels(panels_);
        main_.findChild<QAction*>("snapshots")->trigger();
        window_ = main_.findChild<app::SnapshotsWindow*>();
        table_ = window_->findChild<QAbstractItemView*>("snapshotTable");
        QObject::connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged,
                         [this] { ++selectionChanges; });
        QObject::connect(table_->model(), &QAbstractItemModel::rowsInserted, [this] { ++insertions; });
    }

    std::size_t rows() { return main_.savedData().existingContext()->snapshots().size(); }

    Cost import(const std::string& text) {
        const std::string path = folder_.path().toStdString() + "/import.json";
        std::ofstream(path, std::ios::binary) << text;
        panels_->choose(path);
        selectionChanges = insertions = 0;
        return measure(*window_, [this] { window_->importSnapshots(); });
    }
    Cost undo() { return measure(*window_, [this] { main_.findChild<QAction*>("undo")->trigger(); }); }
    Cost redo() { return measure(*window_, [this] { main_.findChild<QAction*>("redo")->trigger(); }); }
    Cost rename(const QString& name) {
        return measure(*window_, [&] {
            window_->selectRows({0});
            auto* field = window_->findChild<QLineEdit*>("nameField");
            field->setText(name);
            field->setModified(true);
            window_->renameSelected();
        });
    }

    int selectionChanges = 0, insertions = 0;

private:
    QTemporaryDir folder_;
    app::AppDelegate delegate_;
    std::shared_ptr<platform::fakes::ScriptedFilePanels> panels_ = std::make_shared<platform::fakes::ScriptedFilePanels>();
    app::WindowsCtrl main_;
    app::SnapshotsWindow* window_ = nullptr;
    QAbstractItemView* table_ = nullptr;
};

// The cost of renaming the first snapshot and undoing it, the median of a few.
Cost smallChange(Session& session) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < 5; ++i) {
        Cost rename = session.rename(QStringLiteral("Renamed %1").arg(i));
        Cost undo = session.undo();
        wall.push_back(rename.wallMs + undo.wallMs);
        cpu.push_back(rename.cpuMs + undo.cpuMs);
    }
    return {median(wall), median(cpu)};
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    platform::resetServices();  // a quiet log, alerts answered at once

    std::vector<std::size_t> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::strtoul(argv[i], nullptr, 10));
    if (counts.empty()) {
        const std::size_t largest = largestCount();
        counts = {largest / 4, largest / 2, largest};
    }

    Session session;
    std::printf("snapshots   file MiB   import ms (CPU ms)   JSON alone ms   ratio   undo ms   redo ms   "
                "selection changes   insertions\n");
    std::string largestFile;
    for (std::size_t count : counts) {
        std::vector<std::string> entries;
        for (std::size_t i = 0; i < count; ++i) entries.push_back(snapshotEntry(i));
        const std::string text = fileOf(entries);
        const auto readStart = Clock::now();
        const auto read = protocol::importSnapshotsJson(text);
        const double readMs = ms(Clock::now() - readStart);
        if (read.error) {
            std::fprintf(stderr, "kestrel-snapshot-import-bench: the file does not read: %s\n",
                         read.error->english.c_str());
            return 1;
        }
        const Cost imported = session.import(text);
        if (session.rows() != count) {
            std::fprintf(stderr, "kestrel-snapshot-import-bench: %zu of %zu snapshots were imported\n", session.rows(),
                         count);
            return 1;
        }
        const int selectionChanges = session.selectionChanges, insertions = session.insertions;
        const Cost undone = session.undo();
        const Cost redone = session.redo();
        session.undo();
        std::printf("%9zu   %8.2f   %9.0f (%6.0f)   %13.0f   %5.1f   %7.0f   %7.0f   %17d   %10d\n", count,
                    static_cast<double>(text.size()) / (1024.0 * 1024.0), imported.wallMs, imported.cpuMs, readMs,
                    imported.wallMs / readMs, undone.wallMs, redone.wallMs, selectionChanges, insertions);
        std::fflush(stdout);
        if (count == counts.back()) largestFile = text;
    }

    // A small change with one snapshot in the list, then with the largest file's.
    session.import(fileOf({snapshotEntry(0)}));
    const Cost few = smallChange(session);
    session.undo();
    session.import(largestFile);
    const Cost many = smallChange(session);
    std::printf("resident memory with %zu snapshots in the list: %.0f MiB\n", session.rows(), residentMiB());
    std::printf("rename and undo with 1 snapshot: %.2f ms (CPU %.2f ms); with %zu: %.2f ms (CPU %.2f ms); "
                "ratio %.1f\n",
                few.wallMs, few.cpuMs, session.rows(), many.wallMs, many.cpuMs, many.wallMs / few.wallMs);
    return 0;
}
