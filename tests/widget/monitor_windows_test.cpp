// The packet log and live monitor windows on the offscreen platform: filters, pause,
// clear, saving and exporting, the plots' bounds, and their texts.

#include <gtest/gtest.h>

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "app/window_places.h"
#include "axis_ticks.h"
#include "monitor/cached_text_delegate.h"
#include "monitor/live_monitor_window.h"
#include "monitor/monitor_settings.h"
#include "monitor/live_plot.h"
#include "monitor/packet_log.h"
#include "monitor/packet_log_model.h"
#include "monitor/packet_log_window.h"
#include "monitor/text_line.h"
#include "platform/fakes/fakes.h"
#include "platform/strings_file.h"

namespace kestrel::monitor {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The program's English texts, as the windows show them.
void useEnglishTexts(platform::fakes::FakeServices& fakes) {
    // Replaces the fake table's entries with those of the English file, so a test can compare
    // against whole sentences. Call it before building the window or plot whose texts are checked.
    fakes.strings->entries =
        platform::FileStringsTable::load(platform::stringsPath(KESTREL_RESOURCE_DIR, "en")).entries();
}

// `count` samples `step` seconds apart from 0 on, each filled in by `fill`.
BoundedRing<Sample> samplesOf(int count, double step, const std::function<void(int, Sample&)>& fill) {
    // The ring's capacity is the sample count itself, so a push never drops an earlier sample and
    // sample i stays at i * step.
    BoundedRing<Sample> samples(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Sample s;
        // The time is set before `fill` runs, by multiplication rather than by adding up steps, so
        // rounding errors do not pile up over thousands of samples.
        s.seconds = i * step;
        fill(i, s);
        samples.push(s);
    }
    return samples;
}

// A log holding four entries in order: port opened, a sent read, its reply, and noise. Members are
// built in the order they are declared, so `log` exists before the window that takes it and
// outlives that window. SetUp runs after both are built, so the entries arrive while the window's
// model already exists, and a test must refresh the model to see them.
class PacketLogWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        log.portOpened("usb-test");
        log.frameSent({0xFF, 0x05, 0x91, 0x05, 0xFE}, true);
        const Bytes reply = {0xFF, 0x07, 0x91, 0x05, 0x00, 0x50, 0xFE};
        log.blockReceived({reply, true, true, 5});
        const Bytes noise = {1, 2, 3};
        log.blockReceived({noise, true, false, -1});
    }
    // Saves through the window and reads the file back, so the checks see what reached the disk.
    // It uses EXPECT because a gtest ASSERT cannot stand in a function that returns a value; after
    // a failed save the caller gets whatever could be read, possibly an empty string.
    QString saved(bool csv) {
        const QString path = folder.filePath(csv ? "log.csv" : "log.txt");
        QString error;
        EXPECT_TRUE(window.saveRows(path, csv, &error)) << error.toStdString();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll());
    }

    platform::fakes::FakeServices fakes;
    // The log's clock reads this field, which stays 0 here; that is why the saved CSV row begins
    // with time 0.
    std::int64_t now = 0;
    PacketLog log{[this] { return now; }};
    PacketLogWindow window{log, fakes_panels()};
    QTemporaryDir folder;

    // Static because the initializer of `window` calls it while the fixture is still being built.
    static std::shared_ptr<platform::FilePanels> fakes_panels() {
        return std::make_shared<platform::fakes::ScriptedFilePanels>();
    }
};

TEST_F(PacketLogWindowTest, FiltersSearchesAndSaves) {
    window.model().refresh();
    EXPECT_EQ(window.model().rowCount(), 4);
    // The two received rows are the reply and the noise; the port opening and the sent frame drop
    // out.
    window.model().setFilter({Direction::Received, std::nullopt, ""});
    EXPECT_EQ(window.model().rowCount(), 2);
    window.model().setFilter({std::nullopt, EntryKind::Noise, ""});
    ASSERT_EQ(window.model().rowCount(), 1);
    EXPECT_EQ(window.model().entryAt(0).words(), "noise: 3 bytes");
    window.model().setFilter({std::nullopt, std::nullopt, "MAX_TEMP"});  // the caption is its key here
    EXPECT_EQ(window.model().rowCount(), 1);
    window.model().setFilter({std::nullopt, std::nullopt, "00 50"});  // bytes match too
    EXPECT_EQ(window.model().rowCount(), 1);

    // The byte filter before this matched the reply alone. It is taken off so that the sent read,
    // which the text file is checked for, is among the rows again.
    window.model().setFilter({});
    const QString csv = saved(true);
    EXPECT_TRUE(csv.startsWith("time_ms,direction,kind,bytes,words\n"));
    // The reply's bytes 00 50 are hexadecimal for 80, the value given in the words column.
    EXPECT_TRUE(csv.contains("0,RX,reply,ff 07 91 05 00 50 fe,reply item 5 = 80\n")) << csv.toStdString();
    EXPECT_TRUE(saved(false).contains("read item 5 max_tempertaure"));
}

// The log opens at its newest row and follows the line while it is scrolled to the
// end; scrolled up, it stays where the user reads.
TEST_F(PacketLogWindowTest, OpensAtTheNewestRowAndFollowsUntilScrolledUp) {
    // The line has been busy before the window is first opened, as when View › Packet
    // Log is chosen once a connection has read the servo.
    for (int i = 0; i < 300; ++i) log.noiseDropped(static_cast<std::size_t>(i + 1));
    // A second window on the same log, built after the 300 entries, so its first showing meets a
    // long list of 304 rows (4 from SetUp and 300 here). The fixture's own window stays hidden.
    PacketLogWindow opened(log, fakes_panels());
    opened.resize(700, 320);
    opened.show();
    auto* table = opened.findChild<QTableView*>("packets");
    ASSERT_NE(table, nullptr);
    auto* bar = table->verticalScrollBar();
    // True when the last row lies wholly inside the viewport; a row cut off at the bottom edge
    // does not count.
    auto newestShown = [&] {
        const int last = opened.model().rowCount() - 1;
        return table->viewport()->rect().contains(table->visualRect(opened.model().index(last, 0)));
    };
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&opened));
    EXPECT_TRUE(newestShown()) << "scroll bar at " << bar->value() << " of " << bar->maximum();

    for (int i = 0; i < 40; ++i) log.noiseDropped(7);
    // Refreshing is left to the window's own timer, hence the wait. 304 + 40 gives 344 rows, and
    // the second batch below gives 384, so the log's default capacity must be at least that.
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.model().rowCount() == 344 && newestShown(); }, 5000));

    bar->setValue(bar->maximum() / 2);
    const int readingAt = bar->value();
    for (int i = 0; i < 40; ++i) log.noiseDropped(8);
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.model().rowCount() == 384; }, 5000));
    // The scroll bar's range grew by the new rows, but its value must not move, or the text would
    // slide away under the reader.
    EXPECT_EQ(bar->value(), readingAt);
}

// Rows stand for entries of the ring, so a pause cannot keep a row whose entry has been
// overwritten. With a capacity of 3, the five later entries push out all three rows' entries,
// leaving none to show.
TEST_F(PacketLogWindowTest, PauseHoldsTheRowsAndTheRingDropsSafely) {
    PacketLog small{[this] { return now; }, 3};
    PacketLogModel model(small);
    for (int i = 0; i < 3; ++i) small.noiseDropped(static_cast<std::size_t>(i + 1));
    model.refresh();
    EXPECT_EQ(model.rowCount(), 3);
    model.setPaused(true);
    for (int i = 0; i < 5; ++i) small.noiseDropped(10);  // every row's entry is dropped
    model.refresh();
    EXPECT_EQ(model.rowCount(), 0) << "rows of dropped entries go even while paused";
    model.setPaused(false);
    // Ending the pause brings in the ring's three remaining entries by itself, without a call to
    // refresh().
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.entryAt(2).words(), "dropped 10 bytes of noise");
    // The log and the model are cleared separately. The entry added afterwards must appear as the
    // single row, with its own words rather than those of an entry from before the clearing.
    small.clear();
    model.clear();
    small.noiseDropped(7);
    model.refresh();
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.entryAt(0).words(), "dropped 7 bytes of noise");
}

TEST_F(PacketLogWindowTest, AFullLogKeepsItsRowsAndTheSelectionStaysWithItsEntry) {
    PacketLog small{[this] { return now; }, 4};
    PacketLogModel model(small);
    QTableView view;
    view.setModel(&model);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int i = 1; i <= 4; ++i) small.noiseDropped(static_cast<std::size_t>(i));
    model.refresh();
    view.selectRow(2);  // "dropped 3 bytes of noise"
    // The spies are attached after the first refresh, whose own row insertions would otherwise be
    // counted.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    // The ring goes from 1 2 3 4 to 3 4 5 6. The row count stays 4, so the model can shift its
    // contents in place, and the selected entry 3 moves from row 2 to row 0, taking the selection
    // along.
    small.noiseDropped(5);
    small.noiseDropped(6);  // the ring drops the first two
    model.refresh();
    EXPECT_EQ(inserted.count() + removed.count(), 0) << "the rows are taken over, not removed and added";
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(view.verticalHeader()->count(), 4);
    EXPECT_EQ(model.entryAt(3).words(), "dropped 6 bytes of noise");
    ASSERT_EQ(view.selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(model.entryAt(view.selectionModel()->selectedRows()[0].row()).words(), "dropped 3 bytes of noise");

    // The ring now holds 6 7 8 9. Entry 3 is gone, so the selection must become empty instead of
    // passing to whichever entry took over its row.
    for (int i = 7; i <= 9; ++i) small.noiseDropped(static_cast<std::size_t>(i));  // drops the selected entry
    model.refresh();
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_TRUE(view.selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(model.entryAt(0).words(), "dropped 6 bytes of noise");
}

// Five entries in a ring of 3 leave 3 held and 2 dropped, the numbers expected in the line.
TEST_F(PacketLogWindowTest, TheCountsLineFillsInItsNumbers) {
    useEnglishTexts(fakes);
    PacketLog small{[this] { return now; }, 3};
    PacketLogWindow shown(small, fakes_panels());
    for (int i = 0; i < 5; ++i) small.noiseDropped(1);
    shown.show();
    auto* status = shown.findChild<TextLine*>("status");
    auto* pause = shown.findChild<QAbstractButton*>("pause");
    ASSERT_TRUE(status && pause);
    // At once, not at the next refresh (a second away while the list is not at its end).
    EXPECT_EQ(status->text().toStdString(), "3 entries, 3 shown, 2 oldest dropped");
    pause->click();
    EXPECT_EQ(status->text().toStdString(), "3 entries, 3 shown, 2 oldest dropped (paused)");
}

TEST(LiveMonitorWindowTest, ExportsTheSamplesAndPlotsTheWindow) {
    platform::fakes::FakeServices fakes;
    useEnglishTexts(fakes);
    double now = 100;
    // The clock and the polling flag are locals captured by reference. They are declared before
    // the window, so they are still alive while it is being destroyed.
    Poller poller([&] { return now; }, [] { return LineConditions{}; });
    bool polling = false;
    PollControl control{[&](bool on) { polling = on; }, [&] { return polling; }, [](int) {}};
    LiveMonitorWindow window(poller, control, [&] { return now; },
                             std::make_shared<platform::fakes::ScriptedFilePanels>());
    // With no servo nothing is polled: the export holds its header alone.
    QTemporaryDir folder;
    QString error;
    ASSERT_TRUE(window.exportSamples(folder.filePath("s.csv"), &error)) << error.toStdString();
    QFile file(folder.filePath("s.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "time_s,position,load,temperature,voltage,error,detail\n");
    // The window is not shown in this test, so the redraw is asked for directly before the plot's
    // summary is read.
    window.redraw();
    EXPECT_TRUE(window.plots()[0]->summary().contains("no samples"));
    // The folder "missing" does not exist, so the file cannot be opened; the export must return
    // false and also fill in the error text.
    EXPECT_FALSE(window.exportSamples(folder.filePath("missing/s.csv"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(MonitorSettingsTest, RateWindowAndPlacesLiveInTheProgramsSettings) {
    platform::fakes::FakeServices fakes;
    EXPECT_EQ(savedPollRate(), kDefaultPollRate);
    EXPECT_EQ(savedWindowSeconds(), kDefaultWindowSeconds);

    // Saving 50 stores "20", the top of the range, so the value is already limited in the settings
    // and not just when it is read back.
    savePollRate(50);  // held to the monitor's own range
    saveWindowSeconds(120);
    EXPECT_EQ(fakes.settings->values.at("monitor/rate"), "20");
    EXPECT_EQ(savedPollRate(), 20);
    EXPECT_EQ(savedWindowSeconds(), 120);
    // Reading checks the value again, because the settings can change outside saveWindowSeconds().
    // An out-of-range number gives the default here, not the nearest limit.
    fakes.settings->values["monitor/windowSeconds"] = "9999999";  // a damaged file
    EXPECT_EQ(savedWindowSeconds(), kDefaultWindowSeconds);

    QWidget editor;
    editor.setGeometry(0, 0, 400, 300);
    {
        QWidget monitor;
        monitor.resize(320, 240);
        app::placeAndRemember(monitor, editor, "live_monitor");
        monitor.show();
        // The geometry is changed after placeAndRemember() has placed the window, so the stored
        // place must be the one it was left at, not the one it was given.
        monitor.setGeometry(150, 120, 330, 250);
        monitor.hide();
    }
    ASSERT_TRUE(fakes.settings->values.count("windows/live_monitor"));
    QWidget reopened;
    app::placeAndRemember(reopened, editor, "live_monitor");
    EXPECT_EQ(reopened.geometry(), QRect(150, 120, 330, 250));

    fakes.settings->values["windows/packet_log"] = "not a place";
    QWidget other;
    other.resize(200, 100);
    app::placeAndRemember(other, editor, "packet_log");  // falls back to beside the editor
    // With the editor 400 wide at x = 0, right() is 399, as QRect counts the last pixel inside the
    // rectangle.
    EXPECT_GE(other.x(), editor.frameGeometry().right());
}

TEST(LivePlotTest, ShowsTheWindowsMinMaxAndMarksErrors) {
    platform::fakes::FakeServices fakes;
    useEnglishTexts(fakes);
    const auto samples = samplesOf(50, 0.1, [](int i, Sample& s) {
        s.position = 500 + i;
        s.error = i == 45 ? 0x05 : 0;
    });
    LivePlot plot("Position", [](const Sample& s) { return s.position; });
    // The window starts at 3.9 s, so the minimum is 500 + 39 = 539; a minimum of 500 would mean
    // that samples before the window were counted. The one error, at sample 45, lies inside it and
    // gives the single mark.
    plot.draw(samples, 4.9, 1);  // the last second: samples 39..49
    EXPECT_EQ(plot.pointCount(), 11);
    EXPECT_EQ(plot.markCount(), 1);
    EXPECT_EQ(plot.summary(), "Position   now 549   min 539   max 549");
}

// The value axis is labelled in whole numbers: a flat or narrow line must not give
// ticks between them, which would read "511 511 512 512 513".
TEST(LivePlotTest, LabelsItsValueAxisInDistinctWholeNumbers) {
    platform::fakes::FakeServices fakes;
    useEnglishTexts(fakes);
    const struct {
        const char* what;
        int low, high;
    } lines[] = {{"flat", 512, 512}, {"one apart", 28, 29}, {"three apart", 72, 75}, {"at zero", 0, 0},
                 {"the whole travel", 0, 1023}};
    for (const auto& line : lines) {
        // Samples alternate between low and high, so both ends of the range are in the 30-second
        // window, which covers all 1.9 seconds of data.
        const auto samples = samplesOf(20, 0.1, [&](int i, Sample& s) { s.position = i % 2 ? line.high : line.low; });
        LivePlot plot("Position", [](const Sample& s) { return s.position; });
        plot.draw(samples, 1.9, 30);
        EXPECT_EQ(test::verticalTicksProblem(plot), "") << line.what;
    }
}

// Every text the two windows show is the strings table's, so both follow the chosen
// language: with a table that marks each text it gives, no unmarked text is left.
TEST(MonitorWindowTexts, ComeFromTheStringsTable) {
    class MarkingStrings : public platform::StringsTable {
    public:
        std::string localized(const std::string& key) const override { return "<" + key + ">"; }
    };
    platform::fakes::FakeServices fakes;
    // The marking table goes in after the fakes are set up and before either window is built, so
    // that texts read in a constructor are marked too.
    platform::services().strings = std::make_shared<MarkingStrings>();
    PacketLog log{[] { return std::int64_t{0}; }};
    PacketLogWindow packets(log, std::make_shared<platform::fakes::ScriptedFilePanels>());
    Poller poller([] { return 0.0; }, [] { return LineConditions{}; });
    PollControl control{[](bool) {}, [] { return false; }, [](int) {}};
    LiveMonitorWindow monitor(poller, control, [] { return 0.0; },
                              std::make_shared<platform::fakes::ScriptedFilePanels>());
    packets.show();
    monitor.show();
    QTest::qWait(300);  // both windows' timers have filled their counts lines

    for (QWidget* window : std::initializer_list<QWidget*>{&packets, &monitor}) {
        QStringList texts = {window->windowTitle()};
        for (auto* widget : window->findChildren<QWidget*>()) texts << widget->toolTip();
        for (auto* label : window->findChildren<QLabel*>()) texts << label->text();
        for (auto* line : window->findChildren<TextLine*>()) texts << line->text();
        for (auto* button : window->findChildren<QAbstractButton*>()) texts << button->text();
        for (auto* edit : window->findChildren<QLineEdit*>()) texts << edit->placeholderText();
        for (auto* spin : window->findChildren<QSpinBox*>()) texts << spin->suffix();
        for (auto* combo : window->findChildren<QComboBox*>()) {
            for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
        }
        for (auto* table : window->findChildren<QTableView*>()) {
            for (int column = 0; column < table->model()->columnCount(); ++column) {
                texts << table->model()->headerData(column, Qt::Horizontal).toString();
            }
        }
        int marked = 0;
        for (const QString& text : texts) {
            // Widgets without a tooltip, placeholder or suffix give empty strings, which have
            // nothing to translate.
            if (text.isEmpty()) continue;
            EXPECT_TRUE(text.startsWith('<') && text.endsWith('>')) << window->objectName().toStdString() << ": \""
                                                                    << text.toStdString() << "\"";
            ++marked;
        }
        // Guards against an empty pass: if the searches above found no widgets, the loop would
        // check nothing and still succeed.
        EXPECT_GT(marked, 10) << "the windows' texts were not found";
    }
}

}  // namespace
}  // namespace kestrel::monitor

namespace kestrel::monitor {
namespace {

// The line is drawn by the plot itself, not by a chart series: it must lie where a
// series on the same axes would put each point.
TEST(LivePlotTest, DrawsItsLineWhereTheChartsAxesPutThePoints) {
    platform::fakes::FakeServices fakes;
    useEnglishTexts(fakes);
    // The position steps from 200 to 800 at 5 s. The time axis counts back from now, here 10 s, so
    // a sample at 2 s lies at x = -8.
    const auto samples = samplesOf(200, 0.05, [](int i, Sample& s) { s.position = i < 100 ? 200 : 800; });
    LivePlot plot("Position", [](const Sample& s) { return s.position; });
    plot.resize(400, 240);
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    plot.draw(samples, 10, 10);
    QChartView* view = plot.findChild<QChartView*>();
    const QImage image = view->grab().toImage();
    // Maps a value through the chart's axes to a pixel and looks for the line's exact colour there
    // or one pixel around, which allows for rounding. View coordinates are used directly as image
    // coordinates, which needs a device pixel ratio of 1.
    auto lineNear = [&](QPointF value) {
        const QPoint at = view->mapFromScene(view->chart()->mapToPosition(value, view->chart()->series().front()));
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                if (image.pixelColor(at + QPoint(dx, dy)) == QColor(88, 166, 255)) return true;
            }
        }
        return false;
    };
    // -5.03 falls on the steep rise between the samples at 4.95 s and 5.00 s, so the line has to
    // join the two levels; -0.05 is the very last sample, at 9.95 s.
    for (QPointF value : {QPointF(-8, 200), QPointF(-3, 800), QPointF(-5.03, 500), QPointF(-0.05, 800)}) {
        EXPECT_TRUE(lineNear(value)) << value.x() << ", " << value.y();
    }
    EXPECT_FALSE(lineNear(QPointF(-8, 800))) << "no line where there are no samples";
}

TEST(LivePlotTest, ThinsALongWindowToOnePointPerPixelAndKeepsItsExtremes) {
    platform::fakes::FakeServices fakes;
    useEnglishTexts(fakes);
    // A single sample, 1234, jumps to 1000 while the others stay within 500 to 506. Thinning by
    // taking every nth sample could miss it. The last one is 500 + 2999 % 7 = 503, the "now" of
    // the summary.
    const auto samples = samplesOf(3000, 0.05, [](int i, Sample& s) { s.position = i == 1234 ? 1000 : 500 + i % 7; });
    LivePlot plot("Position", [](const Sample& s) { return s.position; });
    plot.resize(400, 240);
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    const double width = plot.findChild<QChartView*>()->chart()->plotArea().width();
    ASSERT_GT(width, 50);

    // The 150 seconds of data fill half of the 300-second window. With at most 200 pixels for 3000
    // samples, at least 15 share a pixel on average, so thinning has to take place for the upper
    // bound to hold.
    plot.draw(samples, 150, 300);
    EXPECT_LE(plot.pointCount(), static_cast<int>(width) + 1);
    EXPECT_GE(plot.pointCount(), static_cast<int>(width) / 2);
    EXPECT_EQ(plot.summary(), "Position   now 503   min 500   max 1000");
}

}  // namespace
}  // namespace kestrel::monitor

namespace kestrel::monitor {
namespace {

TEST(CachedTextDelegateTest, LaysACellTextOutOnceAndKeepsABoundedNumber) {
    // Ten more rows than the cache may hold, so painting them all forces it to discard texts.
    QStandardItemModel model(CachedTextDelegate::kMaxCachedTexts + 10, 1);
    for (int row = 0; row < model.rowCount(); ++row) model.setItem(row, new QStandardItem(QString("row %1").arg(row)));
    QTableView table;
    table.setModel(&model);
    CachedTextDelegate delegate;
    QImage canvas(200, 20, QImage::Format_ARGB32);
    QPainter painter(&canvas);
    QStyleOptionViewItem option;
    option.initFrom(&table);
    option.rect = QRect(0, 0, 200, 20);
    // Calls the delegate directly with a fixed rectangle, so the number of paints is known and
    // does not depend on when a view repaints.
    auto paintRow = [&](int row) { delegate.paint(&painter, option, model.index(row, 0)); };

    paintRow(0);
    paintRow(0);
    EXPECT_EQ(delegate.cachedTexts(), 1);
    for (int row = 0; row < model.rowCount(); ++row) paintRow(row);
    EXPECT_LE(delegate.cachedTexts(), CachedTextDelegate::kMaxCachedTexts);
    option.rect.setWidth(120);  // a narrower column is a new layout of the same text
    const auto before = delegate.cachedTexts();
    paintRow(1);
    // The count can grow by one only if the cache is below its limit at this point. A cache that
    // discarded one text at a time would still be full after the loop, so a change to how it
    // discards affects this check.
    EXPECT_EQ(delegate.cachedTexts(), before + 1);
}

}  // namespace
}  // namespace kestrel::monitor

namespace kestrel::monitor {
namespace {

// Counts the layout passes a window is asked for.
struct LayoutRequests : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        // Counts the event and returns false, so the window still handles it as usual.
        if (event->type() == QEvent::LayoutRequest) ++count;
        return false;
    }
};

TEST(TextLineTest, ANewTextRepaintsTheLineWithoutALayoutPass) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* line = new TextLine("polls sent 1");
    layout->addWidget(line);
    layout->addWidget(new QWidget);
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Showing the window posts layout requests of its own. They are delivered here, before the
    // counter is installed, so that it starts from a settled window.
    QApplication::processEvents();
    LayoutRequests requests;
    // The filter sits on the window because a child whose size hint changes has its layout request
    // posted to its parent.
    window.installEventFilter(&requests);

    line->setText("polls sent 2, answered 2, missed 0   achieved 19.8 polls/s");
    // Layout requests are posted, not sent at once; without this call the count would be 0 even if
    // the new text had asked for a layout.
    QApplication::processEvents();
    EXPECT_EQ(line->text(), "polls sent 2, answered 2, missed 0   achieved 19.8 polls/s");
    EXPECT_EQ(requests.count, 0);
    // The line stays one text line high although the text is far longer, and the spare height goes
    // to the empty widget below it.
    EXPECT_EQ(line->height(), line->fontMetrics().height());
}

}  // namespace
}  // namespace kestrel::monitor
