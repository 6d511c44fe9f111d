#include "shell/app/SystemBrightness.h"

#include "platform/Log.h"

#if defined(TAMSORA_HAVE_DBUS)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>
#endif

namespace tamsora {

namespace {

SystemBrightnessFactory& installedFactory()
{
    static SystemBrightnessFactory factory;
    return factory;
}

#if defined(TAMSORA_HAVE_DBUS)

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");

// Reads the portal once, without waiting on the event loop, and follows its changes.
class PortalBrightnessSource final : public SystemBrightnessSource {
    Q_OBJECT
public:
    PortalBrightnessSource()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        bus.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
                    SLOT(onSettingChanged(QString, QString, QDBusVariant)));
        QDBusMessage call =
            QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("Read"));
        call << kAppearanceNamespace << kColorSchemeKey;
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            QDBusPendingReply<QVariant> reply = *w;
            if (reply.isError()) {
                // No portal, or one without this setting: the light default stays.
                logDebug(QStringLiteral("读取系统外观失败: ") + reply.error().message());
                return;
            }
            update(brightnessFromColorScheme(reply.value()));
        });
    }

    ThemeBrightness brightness() const override { return brightness_; }

private slots:
    void onSettingChanged(const QString& ns, const QString& key, const QDBusVariant& value)
    {
        if (ns == kAppearanceNamespace && key == kColorSchemeKey)
            update(brightnessFromColorScheme(value.variant()));
    }

private:
    void update(ThemeBrightness brightness)
    {
        if (brightness == brightness_)
            return;
        brightness_ = brightness;
        emit changed();
    }

    ThemeBrightness brightness_ = ThemeBrightness::light;
};

#endif

}  // namespace

ThemeBrightness brightnessFromColorScheme(const QVariant& value)
{
    QVariant v = value;
#if defined(TAMSORA_HAVE_DBUS)
    // Read answers a variant inside a variant.
    for (int depth = 0; depth < 4 && v.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        v = v.value<QDBusVariant>().variant();
#endif
    bool ok = false;
    const uint scheme = v.toUInt(&ok);
    return ok && scheme == 1 ? ThemeBrightness::dark : ThemeBrightness::light;
}

void setSystemBrightnessFactory(SystemBrightnessFactory factory) { installedFactory() = std::move(factory); }

std::unique_ptr<SystemBrightnessSource> createSystemBrightnessSource()
{
    if (const auto& factory = installedFactory())
        return factory();
#if defined(TAMSORA_HAVE_DBUS)
    return std::make_unique<PortalBrightnessSource>();
#else
    return std::make_unique<FixedBrightnessSource>();
#endif
}

}  // namespace tamsora

#if defined(TAMSORA_HAVE_DBUS)
#include "SystemBrightness.moc"
#endif
