#include "app/connect_at_start.h"

#include <QFileInfo>
#include <QString>
#include <QWidget>

#include "app/connection_attempt.h"
#include "app/first_frame.h"
#include "platform/message.h"
#include "platform/text_format.h"
#include "state/shared_state.h"

namespace kestrel::app {
namespace {

using namespace state;

// However the window system takes its time, the attempt starts by then.
constexpr std::chrono::milliseconds kLatestStart{500};

// The device a path leads to, links followed; empty when there is none.
QString deviceOf(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    return info.exists() ? info.canonicalFilePath() : QString();
}

platform::Message portNames() {
    std::string names;
    for (const auto& port : allSerialPortsInfo) names += (names.empty() ? "" : ", ") + port->name();
    return names.empty() ? platform::message("connect_no_ports", "none") : platform::verbatim(names);
}

}  // namespace

int portPosition(const std::string& port) {
    const QString device = deviceOf(port);
    for (std::size_t i = 0; i < allSerialPortsInfo.size(); ++i) {
        const auto& candidate = allSerialPortsInfo[i];
        if (candidate->name() == port || candidate->path() == port ||
            (!device.isEmpty() && deviceOf(candidate->path()) == device)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void connectAtStart(QWidget& window, const std::string& port) {
    const int position = portPosition(port);
    platform::logf("--connect {}: {}", port, position < 0 ? std::string("not there") : "port " + std::to_string(position));
    if (position < 0) {
        if (auto* wait = ObjectDictionaryArray.find("ContrainerView_WaitView")) wait->setHidden(false);
        endAttemptForPortError(platform::message("connect_port_missing", "there is no port %@ here. The ports there are: %@.",
                                                 {platform::verbatim(port), portNames()}));
        return;
    }
    // As a pick in the port settings dialog records it.
    SelectSerial = allSerialPortsInfo[static_cast<std::size_t>(position)];
    selectPort = position;
    showConnectionAttempt();
    auto* waitDialog = window.findChild<QWidget*>("ContrainerView_WaitView");
    if (!waitDialog) {
        startConnectionAttempt();
        return;
    }
    // The program pauses once the port is open, and what is not on the screen by then
    // stays away for the pause.
    afterFirstFrame(*waitDialog, [] { startConnectionAttempt(); }, kLatestStart);
}

}  // namespace kestrel::app
