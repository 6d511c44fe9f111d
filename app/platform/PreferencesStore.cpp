#include "platform/PreferencesStore.h"

#include <QSettings>
#include <QVariant>

namespace tamsora {

namespace {

QString notOfKind(const QString& key, const char* kind)
{
    return QStringLiteral("偏好设置 %1 的值不是%2").arg(key, QString::fromUtf8(kind));
}

QString statusText(QSettings::Status status)
{
    switch (status) {
    case QSettings::NoError:
        return {};
    case QSettings::AccessError:
        return QStringLiteral("无法写入偏好设置");
    case QSettings::FormatError:
        return QStringLiteral("偏好设置文件格式错误");
    }
    return QStringLiteral("偏好设置出错");
}

}  // namespace

SettingsPreferencesStore::SettingsPreferencesStore()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tamsora"),
                                            QStringLiteral("Tamsora")))
{}

SettingsPreferencesStore::SettingsPreferencesStore(const QString& iniFilePath)
    : settings_(std::make_unique<QSettings>(iniFilePath, QSettings::IniFormat))
{}

SettingsPreferencesStore::~SettingsPreferencesStore() = default;

QCoro::Task<StoreRead<int>> SettingsPreferencesStore::readInt(QString key)
{
    const QVariant v = settings_->value(key);
    if (!v.isValid())
        co_return StoreRead<int>::absent();
    // INI files give every value back as text, the registry as a number; a truth value or a
    // text with anything beside the digits is not an integer.
    bool ok = false;
    int n = 0;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        n = v.toInt(&ok);
        break;
    case QMetaType::QString:
        n = v.toString().toInt(&ok);
        break;
    default:
        break;
    }
    if (!ok)
        co_return StoreRead<int>::failed(notOfKind(key, "整数"));
    co_return StoreRead<int>::found(n);
}

QCoro::Task<StoreRead<bool>> SettingsPreferencesStore::readBool(QString key)
{
    const QVariant v = settings_->value(key);
    if (!v.isValid())
        co_return StoreRead<bool>::absent();
    if (v.typeId() == QMetaType::Bool)
        co_return StoreRead<bool>::found(v.toBool());
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        if (s == QLatin1String("true"))
            co_return StoreRead<bool>::found(true);
        if (s == QLatin1String("false"))
            co_return StoreRead<bool>::found(false);
    }
    co_return StoreRead<bool>::failed(notOfKind(key, "真假值"));
}

QCoro::Task<StoreRead<QString>> SettingsPreferencesStore::readText(QString key)
{
    const QVariant v = settings_->value(key);
    if (!v.isValid())
        co_return StoreRead<QString>::absent();
    if (v.typeId() != QMetaType::QString)
        co_return StoreRead<QString>::failed(notOfKind(key, "文本"));
    co_return StoreRead<QString>::found(v.toString());
}

QCoro::Task<StoreStatus> SettingsPreferencesStore::writeInt(QString key, int value)
{
    settings_->setValue(key, value);
    co_return flush();
}

QCoro::Task<StoreStatus> SettingsPreferencesStore::writeBool(QString key, bool value)
{
    settings_->setValue(key, value);
    co_return flush();
}

QCoro::Task<StoreStatus> SettingsPreferencesStore::writeText(QString key, QString value)
{
    settings_->setValue(key, value);
    co_return flush();
}

QCoro::Task<StoreStatus> SettingsPreferencesStore::remove(QString key)
{
    settings_->remove(key);
    co_return flush();
}

StoreStatus SettingsPreferencesStore::flush()
{
    // Written through at once, so that a failed write reaches the caller rather than being
    // lost at exit.
    settings_->sync();
    const QSettings::Status status = settings_->status();
    if (status != QSettings::NoError)
        return StoreStatus::failed(statusText(status));
    return StoreStatus::ok();
}

}  // namespace tamsora
