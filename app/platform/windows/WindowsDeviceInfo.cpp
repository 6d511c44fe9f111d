#include "platform/windows/WindowsDeviceInfo.h"

#ifdef Q_OS_WIN

#include <windows.h>

#include <vector>

namespace tamsora {

namespace {

PlatformRead<QString> readMachineId()
{
    HKEY key = nullptr;
    const LSTATUS opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\SQMClient", 0, KEY_READ, &key);
    if (opened != ERROR_SUCCESS)
        return PlatformRead<QString>::failed(QStringLiteral("无法打开注册表项 SQMClient (错误 %1)").arg(opened));
    QString id;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key, L"MachineId", nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ
        && size > 0) {
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
        DWORD got = DWORD(buffer.size() * sizeof(wchar_t));
        if (RegQueryValueExW(key, L"MachineId", nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &got)
                == ERROR_SUCCESS
            && type == REG_SZ) {
            id = QString::fromWCharArray(buffer.data());  // stops at the first terminator
        }
    }
    RegCloseKey(key);
    return PlatformRead<QString>::value(id);
}

QString readComputerName()
{
    wchar_t buffer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(buffer, &size))
        return {};
    return QString::fromWCharArray(buffer, int(size));
}

}  // namespace

const PlatformRead<WindowsDeviceInfo::Record>& WindowsDeviceInfo::record()
{
    if (!record_) {
        const auto id = readMachineId();
        if (!id)
            record_ = PlatformRead<Record>::failed(id.error());
        else
            record_ = PlatformRead<Record>::value(Record{id.value(), readComputerName()});
    }
    return *record_;
}

PlatformRead<QString> WindowsDeviceInfo::machineIdentifier()
{
    std::lock_guard lock(mutex_);
    const auto& r = record();
    if (!r)
        return PlatformRead<QString>::failed(r.error());
    return PlatformRead<QString>::value(r.value().machineId);
}

PlatformRead<QString> WindowsDeviceInfo::computerName()
{
    std::lock_guard lock(mutex_);
    const auto& r = record();
    if (!r)
        return PlatformRead<QString>::failed(r.error());
    if (r.value().computerName.isEmpty())
        return PlatformRead<QString>::failed(QStringLiteral("无法读取计算机名"));
    return PlatformRead<QString>::value(r.value().computerName);
}

}  // namespace tamsora

#endif  // Q_OS_WIN
