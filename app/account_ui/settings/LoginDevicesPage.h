#pragma once
// The devices the account is signed in on, as the service reports them: this
// device marked, every other one can be signed out.

#include "api/records/UserDeviceInfo.h"
#include "api/records/UserDevicesResponse.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QStackedLayout;

namespace tamsora {

class IconButton;
class SwappingBody;
class TextLabel;

// The icon of a device by its name: android/手机, iphone/ios, windows/pc, mac,
// linux, else the generic device, the first rule that matches the lower-cased
// name.
char32_t deviceIconFor(const QString& deviceName);

// How long ago a moment (seconds since 1970) was: "N天前", "N小时前", "N分钟前"
// or "刚刚" (also for a moment in the future).
QString relativeLoginTime(qint64 seconds, const QDateTime& now = QDateTime::currentDateTime());

// The devices call; the reply when its code is 0, else none (logged).
QCoro::Task<std::optional<UserDevicesResponse>> fetchLoginDevices();
// Signs the device out; true only for code 0 with data true (else logged).
QCoro::Task<bool> requestLogoutDevice(QString deviceId);

// One device card. The sign-out button is there unless the device is this one
// or the page does not yet know which device this is.
class LoginDeviceRow : public QWidget {
    Q_OBJECT
public:
    LoginDeviceRow(const UserDeviceInfo& device, bool isCurrent, bool mayLogout, QWidget* parent = nullptr);
    const UserDeviceInfo& device() const { return device_; }
    IconButton* logoutButton() const { return logout_; }  // null for this device and while it is unknown
    bool isCurrentDevice() const { return current_; }
    QStringList lines() const;  // the subtitle's texts, for checks

signals:
    void logoutRequested(const UserDeviceInfo& device);

private:
    UserDeviceInfo device_;
    bool current_;
    IconButton* logout_ = nullptr;
    QList<TextLabel*> lines_;
};

class LoginDevicesPage : public QWidget {
    Q_OBJECT
public:
    explicit LoginDevicesPage(QWidget* parent = nullptr);

    enum class Shown { loading, error, list, empty };
    Shown shown() const { return shown_; }
    const QList<UserDeviceInfo>& devices() const { return devices_; }
    std::optional<QString> currentDeviceId() const { return currentDeviceId_; }
    std::optional<QString> loadError() const { return loadError_; }
    QList<LoginDeviceRow*> rows() const;
    IconButton* refreshButton() const { return refresh_; }

    QCoro::Task<void> loadLoginDevices();
    QCoro::Task<void> loadCurrentDeviceId();
    QCoro::Task<void> confirmLogoutDevice(UserDeviceInfo device);
    QCoro::Task<void> logoutDevice(QString deviceId);

private:
    void rebuild();

    QList<UserDeviceInfo> devices_;
    bool loading_ = true;
    std::optional<QString> loadError_;
    std::optional<QString> currentDeviceId_;
    // Whether the lookup of this device's id has ended, found or not.
    bool deviceIdSettled_ = false;
    Shown shown_ = Shown::loading;
    IconButton* refresh_;
    SwappingBody* body_;
};

}  // namespace tamsora
