#include "platform/DeviceInfo.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSysInfo>

#ifdef Q_OS_WIN
#include "platform/windows/WindowsDeviceInfo.h"
#endif

namespace tamsora {

QString machineIdPrefix()
{
#ifdef Q_OS_WIN
    return QStringLiteral("windows_");
#else
    return QStringLiteral("linux_");
#endif
}

QString deviceName(DeviceInfo& info)
{
    const auto name = info.computerName();
    if (!name || name.value().isEmpty())
        return QStringLiteral("Unknown Device");
#ifdef Q_OS_WIN
    return QStringLiteral("Windows ") + name.value();
#else
    return QStringLiteral("Linux ") + name.value();
#endif
}

LinuxDeviceInfo::LinuxDeviceInfo(QString machineIdPath, HostNameSource hostName)
    : path_(std::move(machineIdPath)), hostName_(std::move(hostName))
{
    if (!hostName_)
        hostName_ = [] { return QSysInfo::machineHostName(); };
}

PlatformRead<QString> LinuxDeviceInfo::machineIdentifier()
{
    std::lock_guard lock(mutex_);
    if (machineId_)
        return *machineId_;
    // Kept whatever the outcome, so that the device id stays the same for the whole run.
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        machineId_ = PlatformRead<QString>::failed(QStringLiteral("无法读取机器标识: ") + file.errorString());
    } else {
        const QByteArray id = file.read(4096).trimmed();
        // An empty id would hash to the same text on every such machine.
        if (id.isEmpty())
            machineId_ = PlatformRead<QString>::failed(QStringLiteral("机器标识为空"));
        else
            machineId_ = PlatformRead<QString>::value(
                QString::fromLatin1(QCryptographicHash::hash(id, QCryptographicHash::Sha256).toHex()));
    }
    return *machineId_;
}

PlatformRead<QString> LinuxDeviceInfo::computerName()
{
    std::lock_guard lock(mutex_);
    if (name_)
        return *name_;
    const QString host = hostName_();
    if (host.isEmpty())
        name_ = PlatformRead<QString>::failed(QStringLiteral("无法读取计算机名"));
    else
        name_ = PlatformRead<QString>::value(host);
    return *name_;
}

std::shared_ptr<DeviceInfo> createSystemDeviceInfo()
{
#ifdef Q_OS_WIN
    return std::make_shared<WindowsDeviceInfo>();
#else
    return std::make_shared<LinuxDeviceInfo>();
#endif
}

}  // namespace tamsora
