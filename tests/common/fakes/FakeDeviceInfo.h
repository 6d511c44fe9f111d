#pragma once
// Device information for tests: a chosen machine identifier and computer name, either of
// which can be made unreadable; it counts how often it is asked.

#include "platform/DeviceInfo.h"

namespace tamsora::fakes {

class FakeDeviceInfo final : public DeviceInfo {
public:
    PlatformRead<QString> machineIdentifier() override
    {
        ++machineIdReads_;
        if (!machineIdReadable_)
            return PlatformRead<QString>::failed(QStringLiteral("模拟的设备信息故障"));
        return PlatformRead<QString>::value(machineId_);
    }
    PlatformRead<QString> computerName() override
    {
        ++nameReads_;
        if (!nameReadable_)
            return PlatformRead<QString>::failed(QStringLiteral("模拟的设备信息故障"));
        return PlatformRead<QString>::value(name_);
    }

    void setMachineIdentifier(QString id)
    {
        machineId_ = std::move(id);
        machineIdReadable_ = true;
    }
    void setMachineIdentifierUnreadable() { machineIdReadable_ = false; }
    void setComputerName(QString name)
    {
        name_ = std::move(name);
        nameReadable_ = true;
    }
    void setComputerNameUnreadable() { nameReadable_ = false; }

    int machineIdReads() const { return machineIdReads_; }
    int nameReads() const { return nameReads_; }

private:
    QString machineId_ = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
    QString name_ = QStringLiteral("test-host");
    bool machineIdReadable_ = true;
    bool nameReadable_ = true;
    int machineIdReads_ = 0;
    int nameReads_ = 0;
};

}  // namespace tamsora::fakes
