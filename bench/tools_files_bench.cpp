// Memory and log of the developer tools on big files: the header browser selecting a
// header of SIZE MiB and then a small one, and the converter reading a key list and a
// value list of SIZE MiB each and writing the table. Prints the resident memory
// before, at its peak during and after each step, and the bytes and the longest line
// each step sent to the log. The windows are the real ones, shown on Qt's offscreen
// platform.
// Usage: kestrel-tools-bench [SIZE_MIB]   (50 by default)

#include <QApplication>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "bench_support.h"
#include "platform/fakes/fakes.h"
#include "platform/log.h"
#include "platform/services.h"
#include "state/shared_state.h"
#include "tools/file_list_view.h"
#include "tools/multi_lang_converter.h"

using namespace kestrel;
using namespace kestrel::bench;

namespace {

// Counts what reaches the log instead of keeping it, so that the log itself holds
// nothing that the figures would count.
class CountingLog : public platform::Log {
public:
    void write(const std::string& line) override {
        bytes += line.size() + 1;
        longest = std::max(longest, line.size());
    }
    std::size_t bytes = 0;
    std::size_t longest = 0;
};

double statusMiB(const char* key) {
    std::ifstream status("/proc/self/status");
    for (std::string word; status >> word;) {
        if (word == key) {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
    }
    return 0;
}

// Starts a new peak: the kernel's high-water mark of resident memory is reset.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Runs `work` and prints the memory and the log it cost.
void measure(const char* what, CountingLog& log, const std::function<void()>& work) {
    settle();
    const double before = residentMiB();
    const std::size_t logBefore = log.bytes;
    log.longest = 0;
    resetPeak();
    work();
    settle();
    std::printf("  %-44s %8.1f %8.1f %8.1f %12zu %10zu\n", what, before, statusMiB("VmHWM:"), residentMiB(),
                log.bytes - logBefore, log.longest);
}

// A text of about `bytes` bytes in lines of a strings table (or of a list).
std::string linesOf(std::size_t bytes, const char* format) {
    std::string text;
    text.reserve(bytes + 64);
    char line[64];
    for (int i = 0; text.size() < bytes; ++i) text.append(line, static_cast<std::size_t>(std::snprintf(line, sizeof line, format, i)));
    return text;
}

void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

}  // namespace

int main(int argc, char** argv) {
    const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    platform::resetServices();
    auto log = std::make_shared<CountingLog>();
    platform::services().log = log;
    auto panels = std::make_shared<platform::fakes::ScriptedFilePanels>();

    QTemporaryDir home;
    const std::string folder = home.path().toStdString();
    writeFile(folder + "/big.h", linesOf(mib << 20, "\"key_%07d\"=\"a value of the table %07d\";\n"));
    writeFile(folder + "/small.h", "\"k\"=\"v\";\n");
    writeFile(folder + "/keys.txt", linesOf(mib << 20, "key_%07d\n"));
    writeFile(folder + "/values.txt", linesOf(mib << 20, "a value of the table %07d\n"));
    state::filepath = folder;

    std::printf("files of %zu MiB; memory in MiB (resident before, peak, after), log in bytes\n", mib);
    std::printf("  %-44s %8s %8s %8s %12s %10s\n", "step", "before", "peak", "after", "log bytes", "longest");
    auto* browser = new tools::FileListView(panels);
    browser->show();
    auto rowOf = [&](const std::string& name) {
        const auto& names = browser->headerFiles();
        return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
    };
    measure("header browser: select big.h", *log, [&] { browser->FileTableView()->selectRow(rowOf("big.h")); });
    measure("header browser: then select small.h", *log, [&] { browser->FileTableView()->selectRow(rowOf("small.h")); });
    delete browser;

    auto* converter = new tools::MultiLangConverter(panels);
    converter->show();
    measure("converter: read the key list", *log, [&] {
        panels->choose(folder + "/keys.txt");
        converter->key();
    });
    measure("converter: read the value list", *log, [&] {
        panels->choose(folder + "/values.txt");
        converter->value();
    });
    measure("converter: write the table", *log, [&] {
        panels->choose(folder + "/table");
        converter->converter();
    });
    delete converter;
    return 0;
}
