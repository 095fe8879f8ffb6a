#pragma once
// Serial ports as the program sees them: a port object per device, with a delegate
// that receives every callback on the main thread, and a shared port manager that
// enumerates ports and announces ports that appear or disappear.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/message.h"

namespace kestrel::platform {

class SerialPort;

class SerialPortDelegate {
public:
    virtual ~SerialPortDelegate() = default;
    virtual void serialPortWasOpened(SerialPort& port) = 0;
    virtual void serialPortWasClosed(SerialPort& port) = 0;
    virtual void serialPortWasRemovedFromSystem(SerialPort& port) = 0;
    virtual void serialPortDidReceiveData(SerialPort& port, const std::vector<std::uint8_t>& data) = 0;
    // What went wrong, for the user and, in English, for the log.
    virtual void serialPortDidEncounterError(SerialPort& port, const Message& error) = 0;
};

class SerialPort {
public:
    virtual ~SerialPort() = default;

    // The name the user sees ("usb-FTDI_..." or "ttyS0").
    virtual std::string name() const = 0;
    // The device path; two port objects stand for the same device when it is equal.
    virtual std::string path() const = 0;

    // Asks for the port to open; the outcome arrives later as serialPortWasOpened
    // or serialPortDidEncounterError.
    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    virtual void setBaudRate(int baud) = 0;
    virtual int baudRate() const = 0;

    // The delegate is not owned; pass nullptr to stop being the delegate.
    virtual void setDelegate(SerialPortDelegate* delegate) = 0;
    virtual SerialPortDelegate* delegate() const = 0;

    // Writes the bytes as one block; answers whether they were written.
    virtual bool sendData(const std::uint8_t* data, std::size_t size) = 0;
    // Received bytes the port threw away so far because the program fell behind the
    // line (noise first); ports that never drop answer 0.
    virtual std::size_t droppedBytes() const { return 0; }

    bool sameDevice(const SerialPort& other) const { return path() == other.path(); }
};

using SerialPortList = std::vector<std::shared_ptr<SerialPort>>;

class PortManager {
public:
    using PortCreatedHook = std::function<void(const std::shared_ptr<SerialPort>&)>;
    using PortsNotice = std::function<void(const SerialPortList&)>;

    virtual ~PortManager() = default;

    // The ports present now, in the order the manager created them.
    virtual SerialPortList availablePorts() const = 0;

    // Runs `hook` for every port object created from now on, and at once for every
    // port that exists already (in creation order).
    virtual void setPortCreatedHook(PortCreatedHook hook) = 0;

    // Subscribes to the ports-connected and ports-disconnected notices.
    virtual void addConnectedObserver(PortsNotice observer) = 0;
    virtual void addDisconnectedObserver(PortsNotice observer) = 0;
};

}  // namespace kestrel::platform
