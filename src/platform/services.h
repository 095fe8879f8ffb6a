#pragma once
// The platform services the program runs on, installed once at start-up (the real
// Qt/POSIX implementations) or by a test (the doubles in platform/fakes). Until a
// service is installed a quiet stand-in answers: no log output, the key as its text,
// the first button of every alert, pauses that return at once.

#include <memory>
#include <string>

#include "platform/alert.h"
#include "platform/log.h"
#include "platform/notification_center.h"
#include "platform/pause.h"
#include "platform/serial_port.h"
#include "platform/settings_store.h"
#include "platform/strings_table.h"
#include "platform/timers.h"

namespace kestrel::platform {

struct Services {
    std::shared_ptr<Log> log;
    std::shared_ptr<AlertPresenter> alerts;
    std::shared_ptr<Pause> pause;
    std::shared_ptr<StringsTable> strings;
    std::shared_ptr<Timers> timers;
    std::shared_ptr<NotificationCenter> notifications;
    std::shared_ptr<PortManager> ports;
    std::shared_ptr<SettingsStore> settings;
};

Services& services();

// Puts the quiet stand-ins back in place of every service.
void resetServices();

}  // namespace kestrel::platform
