#pragma once
// Device information: the machine identifier that device ids are made from, and the
// computer name shown to the service and in the device list. An implementation reads the
// operating system once per run and keeps what it found.

#include "platform/PlatformResult.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tamsora {

class DeviceInfo {
public:
    virtual ~DeviceInfo() = default;

    // The machine identifier as device ids carry it (on Linux the hex SHA-256 of the
    // machine id, so that the raw id never leaves the machine; on Windows the "MachineId"
    // text of the SQMClient registry key, empty when that value is missing); failed when the
    // operating system's record cannot be read.
    virtual PlatformRead<QString> machineIdentifier() = 0;
    // The computer name; failed when it cannot be read.
    virtual PlatformRead<QString> computerName() = 0;
};

// What this operating system's device ids begin with: "linux_" or "windows_".
QString machineIdPrefix();

// "Linux " or "Windows " followed by the computer name, or "Unknown Device" when the name
// cannot be read or is empty.
QString deviceName(DeviceInfo& info);

// Linux: the machine id file and the host name.
class LinuxDeviceInfo final : public DeviceInfo {
public:
    using HostNameSource = std::function<QString()>;

    // Defaults: /etc/machine-id and QSysInfo::machineHostName().
    explicit LinuxDeviceInfo(QString machineIdPath = QStringLiteral("/etc/machine-id"), HostNameSource hostName = {});

    PlatformRead<QString> machineIdentifier() override;
    PlatformRead<QString> computerName() override;

private:
    QString path_;
    HostNameSource hostName_;
    std::mutex mutex_;
    std::optional<PlatformRead<QString>> machineId_;
    std::optional<PlatformRead<QString>> name_;
};

// The device information of the platform the program runs on.
std::shared_ptr<DeviceInfo> createSystemDeviceInfo();

}  // namespace tamsora
