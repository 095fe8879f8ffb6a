/*
 * Asks the bus daemon through dbus-send whether a name is owned, and reads the yes or no from the
 * printed reply.
 */
#include "platform/system/system_bus.h"

namespace kestrel::platform::system {

std::optional<bool> DbusSendSystemBus::nameHasOwner(const std::string& name) const {
    const auto answer = programs_.run({"dbus-send", "--system", "--print-reply", "--reply-timeout=2000",
                                       "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus.NameHasOwner", "string:" + name});
    // A failed call is kept apart from "no owner": it gives none, as does a reply without either
    // boolean.
    if (!answer || answer->status != 0) return std::nullopt;
    // "method return ...\n   boolean true\n"
    if (answer->output.find("boolean true") != std::string::npos) return true;
    if (answer->output.find("boolean false") != std::string::npos) return false;
    return std::nullopt;
}

}  // namespace kestrel::platform::system
