/*
 * Builds the serial port manager from a list of port folders and puts it, with the notification
 * centre, into the shared platform services. The folders come from the command line, two
 * environment variables and the working directory, and each is logged before the manager is made
 * from them. The manager is also tied to the application's aboutToQuit signal, so the application
 * object must exist first.
 */
#include "app/platform_services.h"

#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/qt/qt_notification_center.h"
#include "platform/serial/port_folders.h"
#include "platform/serial/qt_main_thread_executor.h"
#include "platform/serial/qt_port_manager.h"
#include "platform/services.h"
#include "platform/text_format.h"
#include "protocol/block_cutter.h"

namespace kestrel::app {

std::vector<std::string> portFolders(const CommandLine& options) {
    std::error_code error;
    // With an error_code this call does not throw: if the working directory cannot be read, the
    // path is empty.
    const auto workingDir = std::filesystem::current_path(error).string();
    return platform::serial::portFolderList(options.portDirs, std::getenv("KESTREL_PORT_DIR"),
                                            std::getenv("XDG_RUNTIME_DIR"), workingDir);
}

void installSerialAndNotificationServices(const CommandLine& options) {
    namespace serial = platform::serial;
    serial::ScanPlaces places;
    places.portFolders = portFolders(options);
    for (const auto& folder : places.portFolders) platform::logf("Port folder {}", folder);

    auto ports = std::make_shared<serial::QtPortManager>(places, std::make_shared<serial::QtMainThreadExecutor>(),
                                                         protocol::blockCutterFactory());
    // Reader threads end, and the watcher goes, before the application object does.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     [manager = std::weak_ptr<serial::QtPortManager>(ports)] {
                         // The weak pointer keeps the connection from prolonging the manager's
                         // life; if it is already gone, nothing happens.
                         if (auto alive = manager.lock()) alive->shutDown();
                     });

    auto& services = platform::services();
    services.ports = std::move(ports);
    services.notifications = std::make_shared<platform::QtNotificationCenter>();
}

}  // namespace kestrel::app
