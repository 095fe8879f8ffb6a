#pragma once
// The D-Bus system bus, as far as the connection doctor asks it: whether a service
// (ModemManager) is there.

#include <optional>
#include <string>

#include "platform/system/program_runner.h"

namespace kestrel::platform::system {

class SystemBus {
public:
    virtual ~SystemBus() = default;
    // Whether `name` has an owner on the bus; none when the bus cannot be reached.
    virtual std::optional<bool> nameHasOwner(const std::string& name) const = 0;
};

// Asks the bus daemon with dbus-send (NameHasOwner), so that no D-Bus library is
// needed for this one question; without dbus-send or a bus the answer is none.
class DbusSendSystemBus : public SystemBus {
public:
    explicit DbusSendSystemBus(const ProgramRunner& programs) : programs_(programs) {}
    std::optional<bool> nameHasOwner(const std::string& name) const override;

private:
    const ProgramRunner& programs_;
};

}  // namespace kestrel::platform::system
