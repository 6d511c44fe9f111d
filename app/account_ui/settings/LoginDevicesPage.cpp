#include "account_ui/settings/LoginDevicesPage.h"

#include "account_ui/settings/SettingsParts.h"
#include "api/ApiClient.h"
#include "api/UserApi.h"
#include "core/crypto/ServiceEnvelope.h"
#include "core/identity/DeviceIdentity.h"
#include "platform/ErrorText.h"
#include "platform/Log.h"
#include "shell/design/AppIcons.h"
#include "shell/design/ConfirmDialog.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/PageFrame.h"
#include "shell/design/Panels.h"
#include "shell/design/RoundedSurface.h"
#include "shell/design/SurfaceCard.h"
#include "shell/design/TextLabel.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

namespace tamsora {

namespace {

// A round box of 40 filled with a colour, holding the device icon.
class DeviceAvatar : public QWidget {
public:
    DeviceAvatar(char32_t icon, bool active, QWidget* parent = nullptr) : QWidget(parent), active_(active)
    {
        setFixedSize(40, 40);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(
            new IconView(icon, 22, ColorRef(active ? &AppPalette::onPrimary : &AppPalette::textSecondary)), 0,
            Qt::AlignCenter);
        connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const AppPalette& pal = paletteOf(this);
        p.setBrush(active_ ? pal.primary : pal.backgroundSunken);
        p.drawEllipse(QRectF(rect()));
    }

private:
    bool active_;
};

// "当前设备" on primaryContainer, radius 12.
class CurrentDeviceBadge : public RoundedSurface {
public:
    explicit CurrentDeviceBadge(QWidget* parent = nullptr) : RoundedSurface(&AppPalette::primaryContainer, 12, parent)
    {
        setObjectName(QStringLiteral("currentDeviceBadge"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(8, 2, 8, 2);
        layout->addWidget(new TextLabel(QStringLiteral("当前设备"), AppTypography::bodySmall,
                                        ColorRef(&AppPalette::onPrimaryContainer)));
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
};

}  // namespace

char32_t deviceIconFor(const QString& deviceName)
{
    const QString name = deviceName.toLower();
    const auto has = [&](const char* word) { return name.contains(QString::fromUtf8(word)); };
    if (has("android") || has("手机"))
        return icons::phoneAndroid;
    if (has("iphone") || has("ios"))
        return icons::phoneIphone;
    if (has("windows") || has("pc"))
        return icons::computer;
    if (has("mac") || has("macbook"))
        return icons::laptopMac;
    if (has("linux"))
        return icons::laptop;
    return icons::devicesOther;
}

QString relativeLoginTime(qint64 seconds, const QDateTime& now)
{
    const qint64 ms = now.toMSecsSinceEpoch() - seconds * 1000;
    const qint64 days = ms / 86'400'000;
    if (days > 0)
        return QString::number(days) + QStringLiteral("天前");
    const qint64 hours = ms / 3'600'000;
    if (hours > 0)
        return QString::number(hours) + QStringLiteral("小时前");
    const qint64 minutes = ms / 60'000;
    if (minutes < 1)
        return QStringLiteral("刚刚");
    return QString::number(minutes) + QStringLiteral("分钟前");
}

QCoro::Task<std::optional<UserDevicesResponse>> fetchLoginDevices()
{
    static const QString failed = QStringLiteral("获取设备列表失败: ");
    const UserApi api = ApiClient::instance().userApi();
    auto reply = co_await api.getUserDevices();
    if (!reply) {
        logError(failed + reply.error().text());
        co_return std::nullopt;
    }
    if (!reply->data) {
        logError(failed + QStringLiteral("服务器未返回数据"));
        co_return std::nullopt;
    }
    if (reply->data->code() != 0) {
        logError(failed + reply->data->message());
        co_return std::nullopt;
    }
    co_return *reply->data;
}

QCoro::Task<bool> requestLogoutDevice(QString deviceId)
{
    static const QString failed = QStringLiteral("退出设备失败: ");
    std::optional<LogoutDeviceRequest> body;
    try {
        const QString sealed = sealForServer(deviceId);
        body = LogoutDeviceRequest::fromUpdates([&](LogoutDeviceRequestBuilder& b) { b.setDeviceId(sealed); });
    } catch (const std::exception& e) {
        logError(failed + errorText(e));
        co_return false;
    }
    const UserApi api = ApiClient::instance().userApi();
    auto reply = co_await api.postUserLogoutDevice(*body);
    if (!reply) {
        logError(failed + reply.error().text());
        co_return false;
    }
    if (reply->data && reply->data->code() == 0 && reply->data->data())
        co_return true;
    logError(failed + (reply->data ? reply->data->message() : QStringLiteral("服务器未返回数据")));
    co_return false;
}

LoginDeviceRow::LoginDeviceRow(const UserDeviceInfo& device, bool isCurrent, bool mayLogout, QWidget* parent)
    : QWidget(parent), device_(device), current_(isCurrent)
{
    const bool active = device.isActive() == 1;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 4, 16, 4);
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(16, 12, 8, 12);
    row->setSpacing(16);
    row->addWidget(new DeviceAvatar(deviceIconFor(device.deviceName()), active), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Names come from the service: plain text only.
    auto* title = new TextLabel(device.deviceName(), AppTypography::labelLarge.withWeight(active ? 700 : 400));
    title->setMaxLines(1);
    texts->addWidget(title);
    lines_ << title;
    if (!device.reqIp().isEmpty()) {
        auto* ip = new TextLabel(QStringLiteral("IP地址: ") + device.reqIp(), AppTypography::bodyMedium);
        texts->addWidget(ip);
        lines_ << ip;
    }
    auto* time =
        new TextLabel(QStringLiteral("登录时间: ") + relativeLoginTime(device.createdAt()), AppTypography::bodyMedium);
    texts->addWidget(time);
    lines_ << time;
    if (isCurrent) {
        texts->addSpacing(4);
        texts->addWidget(new CurrentDeviceBadge, 0, Qt::AlignLeft);
    }
    row->addLayout(texts, 1);
    if (!isCurrent && mayLogout) {
        logout_ = new IconButton(icons::logout, QStringLiteral("退出设备"), ColorRef(&AppPalette::textSecondary));
        logout_->setSizes(40, 22);
        row->addWidget(logout_, 0, Qt::AlignVCenter);
        connect(logout_, &QAbstractButton::clicked, this, [this] { emit logoutRequested(device_); });
    }
    outer->addWidget(new SurfaceCard(content, QMargins()));
}

QStringList LoginDeviceRow::lines() const
{
    QStringList out;
    for (const TextLabel* label : lines_)
        out << label->text();
    return out;
}

LoginDevicesPage::LoginDevicesPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LoginDevicesPage"));
    refresh_ = new IconButton(icons::refresh, QStringLiteral("刷新"));
    body_ = new SwappingBody;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageFrameOptions options = pageOptions(QStringLiteral("登录设备管理"));
    options.actions = {refresh_};
    options.padding = QMargins(0, 8, 0, 8);
    layout->addWidget(new PageFrame(body_, std::move(options)));
    connect(refresh_, &QAbstractButton::clicked, this, [this] { loadLoginDevices(); });
    rebuild();
    loadLoginDevices();
    loadCurrentDeviceId();
}

QList<LoginDeviceRow*> LoginDevicesPage::rows() const
{
    return body_->current() ? body_->current()->findChildren<LoginDeviceRow*>() : QList<LoginDeviceRow*>();
}

void LoginDevicesPage::rebuild()
{
    QWidget* next = nullptr;
    if (loading_) {
        shown_ = Shown::loading;
        next = new LoadingPanel;
    } else if (loadError_) {
        shown_ = Shown::error;
        next = new LoadErrorPanel(*loadError_, [this] { loadLoginDevices(); });
    } else if (!devices_.isEmpty()) {
        shown_ = Shown::list;
        auto* list = new QWidget;
        auto* column = new QVBoxLayout(list);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (const UserDeviceInfo& device : devices_) {
            const bool current = currentDeviceId_ && *currentDeviceId_ == device.deviceId();
            // Until the lookup of this device's id has ended, no row offers the sign-out:
            // the row of this very device would otherwise sign the program itself out.
            auto* row = new LoginDeviceRow(device, current, deviceIdSettled_);
            connect(row, &LoginDeviceRow::logoutRequested, this,
                    [this](const UserDeviceInfo& d) { confirmLogoutDevice(d); });
            column->addWidget(row);
        }
        column->addStretch(1);
        next = scrollingBody(list);
    } else {
        shown_ = Shown::empty;
        next = new MessagePanel(QStringLiteral("暂无登录设备"), QString(), icons::devicesOther);
    }
    body_->showBody(next);
}

QCoro::Task<void> LoginDevicesPage::loadLoginDevices()
{
    const QPointer<LoginDevicesPage> self(this);
    loading_ = true;
    loadError_.reset();
    rebuild();
    std::optional<UserDevicesResponse> reply;
    try {
        reply = co_await fetchLoginDevices();
    } catch (...) {
        if (!self)
            co_return;
        loadError_ = errorText(std::current_exception());
    }
    if (!self)
        co_return;
    if (!loadError_) {
        if (reply)
            devices_ = QList<UserDeviceInfo>(reply->data().begin(), reply->data().end());
        else
            loadError_ = QStringLiteral("获取设备列表失败");
    }
    loading_ = false;
    rebuild();
}

QCoro::Task<void> LoginDevicesPage::loadCurrentDeviceId()
{
    const QPointer<LoginDevicesPage> self(this);
    QString id;
    try {
        id = co_await deviceId();
    } catch (...) {
        qDebug().noquote() << QStringLiteral("获取当前设备ID失败: ") + errorText(std::current_exception());
    }
    if (!self)
        co_return;
    deviceIdSettled_ = true;
    if (!id.isEmpty())
        currentDeviceId_ = id;
    if (!loading_)
        rebuild();
}

QCoro::Task<void> LoginDevicesPage::confirmLogoutDevice(UserDeviceInfo device)
{
    const QPointer<LoginDevicesPage> self(this);
    ConfirmOptions options;
    options.title = QStringLiteral("确认退出");
    options.text = QStringLiteral("确定要退出设备 \"") + device.deviceName() + QStringLiteral("\" 吗？");
    options.yesLabel = QStringLiteral("退出");
    options.destructive = true;
    const bool confirmed = co_await askConfirm(this, options);
    if (!self || !confirmed)
        co_return;
    co_await logoutDevice(device.deviceId());
}

QCoro::Task<void> LoginDevicesPage::logoutDevice(QString deviceId)
{
    const QPointer<LoginDevicesPage> self(this);
    bool done = false;
    QString failure;
    try {
        done = co_await requestLogoutDevice(deviceId);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        settingsSnack(this, QStringLiteral("退出设备失败: ") + failure);
        co_return;
    }
    if (!done) {
        settingsSnack(this, QStringLiteral("退出设备失败"));
        co_return;
    }
    devices_.removeIf([&](const UserDeviceInfo& d) { return d.deviceId() == deviceId; });
    rebuild();
    settingsSnack(this, QStringLiteral("设备已退出"));
}

}  // namespace tamsora
