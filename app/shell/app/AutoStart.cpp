#include "shell/app/AutoStart.h"

#include "platform/ErrorText.h"
#include "platform/PlatformServices.h"
#include "shell/app/Diagnostics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <exception>

namespace tamsora {

namespace {

std::shared_ptr<AutoStartRegistrar>& installedRegistrar()
{
    static std::shared_ptr<AutoStartRegistrar> registrar;
    return registrar;
}

std::shared_ptr<PreferencesStore> preferencesOr(std::shared_ptr<PreferencesStore> preferences)
{
    return preferences ? preferences : PlatformServices::preferences();
}

}  // namespace

QString desktopExecArgument(const QString& path)
{
    // Inside the quotes, '"', '`', '$' and '\' take a backslash; '%' is doubled for the
    // field codes. Then the value as a whole escapes its backslashes once more.
    QString quoted;
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    QString value = QLatin1Char('"') + quoted + QLatin1Char('"');
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // A line break would end the key; the entry must stay one line.
    value.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    value.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return value;
}

QString xdgAutoStartEntry(const QString& program)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Tamsora\n"
                          "Exec=%1\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(desktopExecArgument(program));
}

XdgAutoStartRegistrar::XdgAutoStartRegistrar(QString folder, QString program)
    : folder_(folder.isEmpty() ? defaultFolder() : std::move(folder)),
      program_(program.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(program))
{}

QString XdgAutoStartRegistrar::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString XdgAutoStartRegistrar::entryPath() const { return QDir(folder_).filePath(QStringLiteral("tamsora.desktop")); }

QCoro::Task<AutoStartOutcome> XdgAutoStartRegistrar::enable()
{
    if (program_.isEmpty())
        co_return AutoStartOutcome::notRun(QStringLiteral("找不到程序文件"));
    if (!QDir().mkpath(folder_))
        co_return AutoStartOutcome::failure(QStringLiteral("无法创建文件夹 ") + folder_);
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly))
        co_return AutoStartOutcome::failure(file.errorString());
    file.write(xdgAutoStartEntry(program_).toUtf8());
    if (!file.commit())
        co_return AutoStartOutcome::failure(file.errorString());
    co_return AutoStartOutcome::ok();
}

QCoro::Task<std::optional<bool>> AutoStartRegistrar::isRegistered() { co_return std::nullopt; }

QCoro::Task<std::optional<bool>> XdgAutoStartRegistrar::isRegistered() { co_return QFile::exists(entryPath()); }

QCoro::Task<AutoStartOutcome> XdgAutoStartRegistrar::disable()
{
    QFile file(entryPath());
    if (!file.exists())
        co_return AutoStartOutcome::ok();
    if (!file.remove())
        co_return AutoStartOutcome::failure(file.errorString());
    co_return AutoStartOutcome::ok();
}

void setAutoStartRegistrar(std::shared_ptr<AutoStartRegistrar> registrar)
{
    installedRegistrar() = std::move(registrar);
}

std::shared_ptr<AutoStartRegistrar> autoStartRegistrar()
{
    auto& registrar = installedRegistrar();
    if (!registrar)
        registrar = std::make_shared<XdgAutoStartRegistrar>();
    return registrar;
}

QCoro::Task<bool> isAutoStartEnabled(std::shared_ptr<PreferencesStore> preferences)
{
    preferences = preferencesOr(std::move(preferences));
    if (!preferences)
        co_return true;
    const StoreRead<bool> stored = co_await preferences->readBool(QString::fromLatin1(kAutoStartEnabledKey));
    co_return stored.isFound() ? stored.value() : true;
}

QCoro::Task<bool> autoStartSwitchPosition(std::shared_ptr<PreferencesStore> preferences)
{
    preferences = preferencesOr(std::move(preferences));
    if (preferences) {
        const StoreRead<bool> stored = co_await preferences->readBool(QString::fromLatin1(kAutoStartEnabledKey));
        if (stored.isFound())
            co_return stored.value();
        // A read error is not a first start: the default stands.
        if (stored.isFailed())
            co_return true;
    }
    const std::optional<bool> registered = co_await autoStartRegistrar()->isRegistered();
    co_return registered.value_or(true);
}

QCoro::Task<bool> setAutoStartEnabled(bool on, std::shared_ptr<PreferencesStore> preferences)
{
    preferences = preferencesOr(std::move(preferences));
    if (!preferences) {
        printDiagnostic(QStringLiteral("设置开机自动启动失败: 没有偏好设置存储"));
        co_return false;
    }
    const QString key = QString::fromLatin1(kAutoStartEnabledKey);
    const StoreRead<bool> before = co_await preferences->readBool(key);
    const StoreStatus stored = co_await preferences->writeBool(key, on);
    if (!stored) {
        printDiagnostic(QStringLiteral("设置开机自动启动失败: ") + stored.error());
        co_return false;
    }
    if (co_await applyAutoStartRegistration(on))
        co_return true;
    // The system did not follow: keep the choice that matches what is registered.
    StoreStatus restored;
    if (before.isFound())
        restored = co_await preferences->writeBool(key, before.value());
    else
        restored = co_await preferences->remove(key);
    if (!restored)
        printDiagnostic(QStringLiteral("设置开机自动启动失败: ") + restored.error());
    co_return false;
}

QCoro::Task<bool> applyAutoStartRegistration(bool on)
{
    const QString system = autoStartRegistrar()->systemName();
    try {
        // (Not a conditional expression: g++ 12 runs both awaits of one.)
        if (on)
            co_return co_await enableAutoStart();
        co_return co_await disableAutoStart();
    } catch (...) {
        printDiagnostic(system + QStringLiteral("开机启动设置失败: ") + errorText(std::current_exception()));
    }
    co_return false;
}

QCoro::Task<bool> enableAutoStart()
{
    const auto registrar = autoStartRegistrar();
    const QString system = registrar->systemName();
    const AutoStartOutcome outcome = co_await registrar->enable();
    switch (outcome.status) {
    case AutoStartOutcome::Status::done:
        printDiagnostic(system + QStringLiteral("开机启动已启用"));
        co_return true;
    case AutoStartOutcome::Status::failed:
        printDiagnostic(QStringLiteral("启用") + system + QStringLiteral("开机启动失败: ") + outcome.detail);
        co_return false;
    case AutoStartOutcome::Status::couldNotRun:
        printDiagnostic(QStringLiteral("启用") + system + QStringLiteral("开机启动异常: ") + outcome.detail);
        co_return false;
    }
    co_return false;
}

QCoro::Task<bool> disableAutoStart()
{
    const auto registrar = autoStartRegistrar();
    const QString system = registrar->systemName();
    const AutoStartOutcome outcome = co_await registrar->disable();
    switch (outcome.status) {
    case AutoStartOutcome::Status::done:
        printDiagnostic(system + QStringLiteral("开机启动已禁用"));
        co_return true;
    case AutoStartOutcome::Status::failed:
        printDiagnostic(QStringLiteral("禁用") + system + QStringLiteral("开机启动失败: ") + outcome.detail);
        co_return false;
    case AutoStartOutcome::Status::couldNotRun:
        printDiagnostic(QStringLiteral("禁用") + system + QStringLiteral("开机启动异常: ") + outcome.detail);
        co_return false;
    }
    co_return false;
}

}  // namespace tamsora
