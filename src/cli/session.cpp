/*
 * Opens the serial link on demand and keeps one servo client for later calls.
 */
#include "cli/session.h"

#include "cli/port_choice.h"

namespace kestrel::cli {

ServoClient& Session::servo() {
    if (!client_) {
        const auto port = choosePort(invocation_.port, invocation_.portFolders);
        // The client holds a reference to the link, so the link is made first; client_ stays empty
        // if opening fails.
        link_ = std::make_unique<ServoLink>(port.name, port.devicePath, invocation_.timeout);
        client_ = std::make_unique<ServoClient>(*link_, invocation_.settle);
    }
    return *client_;
}

ServoClient& Session::oneServo() {
    auto& client = servo();
    client.requireOneServo();
    return client;
}

}  // namespace kestrel::cli
