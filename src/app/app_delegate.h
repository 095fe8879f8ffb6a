#pragma once
// The application controller. Two instances exist: the application's delegate, which
// handles launch, the menus, port discovery and hot-plug notices, and the instance in
// `appdelegate`, which owns the open serial port, receives its callbacks and writes
// every command frame. The class is plain C++ on the platform interfaces; the Qt main
// window wires its menus and actions to it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/notification_center.h"
#include "platform/serial_port.h"
#include "platform/view.h"
#include "protocol/frame_sink.h"

namespace kestrel::app {

// The menus and menu items that launch titles from the strings table.
struct MenuOutlets {
    std::shared_ptr<platform::View> kestrel;         // the application menu
    std::shared_ptr<platform::View> aboutkestrel;
    std::shared_ptr<platform::View> quitkestrel;
    std::shared_ptr<platform::View> tool;
    std::shared_ptr<platform::View> rebootservo;
    std::shared_ptr<platform::View> resetservo;
    std::shared_ptr<platform::View> config;
    std::shared_ptr<platform::View> port;
    std::shared_ptr<platform::View> detectionmotor;
};

class AppDelegate : public protocol::FrameSink,
                    public platform::SerialPortDelegate,
                    public platform::NotificationCenterDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
public:
    AppDelegate() = default;
    ~AppDelegate() override;

    // Launch and menus.
    void applicationDidFinishLaunching();
    void applicationWillTerminate() {}
    void RebootServo();
    void ResetServo();
    void DetectionMotro();
    MenuOutlets menus;

    // Frame sending.
    void SendCMDtoMCU() override;
    static std::string cmdlabel(std::uint8_t item);

    // Serial handling.
    void OSSerialInit();
    static void registerUsablePort(const std::shared_ptr<platform::SerialPort>& port);
    void serialFormat();
    void serialInit();
    void setSerialPort(std::shared_ptr<platform::SerialPort> port);
    const std::shared_ptr<platform::SerialPort>& serialPort() const { return serialPort_; }
    const std::shared_ptr<platform::PortManager>& serialPortManager() const { return serialPortManager_; }

    void serialPortWasOpened(platform::SerialPort& port) override;
    void serialPortWasClosed(platform::SerialPort& port) override;
    void serialPortWasRemovedFromSystem(platform::SerialPort& port) override;
    void serialPortDidReceiveData(platform::SerialPort& port, const std::vector<std::uint8_t>& data) override;
    void serialPortDidEncounterError(platform::SerialPort& port, const platform::Message& error) override;

    void serialPortsWereConnected(const platform::SerialPortList& ports);
    void serialPortsWereDisconnected(const platform::SerialPortList& ports);

    // Hot-plug user notifications.
    void postUserNotificationForConnectedPorts(const platform::SerialPortList& ports);
    void postUserNotificationForDisconnectedPorts(const platform::SerialPortList& ports);
    void didDeliverNotification(std::uint32_t id, const platform::UserNotification& notification) override;
    bool shouldPresentNotification(const platform::UserNotification& notification) override;

private:
    std::shared_ptr<platform::PortManager> serialPortManager_;
    std::shared_ptr<platform::SerialPort> serialPort_;
};

// Empties and disables the fifteen setting fields, in item order, and disables the
// five status fields (servo lost).
void clearSettingFields();

// The controller instance that owns the serial port and writes every frame; the
// command objects reach it as their frame sink.
extern std::shared_ptr<AppDelegate> appdelegate;

// Puts the shared state, the shared command object and `appdelegate` back to their
// start-up values (for tests that run the program's parts one after another).
void resetProgramState();

}  // namespace kestrel::app
