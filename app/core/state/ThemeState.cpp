#include "core/state/ThemeState.h"

#include "core/util/StoredChoice.h"

#include <QPointer>

namespace tamsora {

QString appThemeModeLabel(AppThemeMode mode)
{
    switch (mode) {
    case AppThemeMode::system:
        return QStringLiteral("跟随系统");
    case AppThemeMode::light:
        return QStringLiteral("日间模式");
    case AppThemeMode::dark:
        return QStringLiteral("夜间模式");
    }
    return {};
}

std::optional<AppThemeMode> appThemeModeFromIndex(int index)
{
    if (index < 0 || index > static_cast<int>(AppThemeMode::dark))
        return std::nullopt;
    return static_cast<AppThemeMode>(index);
}

int appThemeModeIndex(AppThemeMode mode) { return static_cast<int>(mode); }

ThemeState::ThemeState(PreferencesStore& preferences, QObject* parent) : QObject(parent), preferences_(preferences)
{
    loadThemeMode();
}

QCoro::Task<void> ThemeState::loadThemeMode()
{
    QPointer<ThemeState> self(this);
    const std::optional<int> stored =
        co_await readStoredChoice(preferences_, kAppThemeModeKey, QStringLiteral("读取主题设置失败: "));
    if (!self || !stored || modeChosen_)
        co_return;
    const auto mode = appThemeModeFromIndex(*stored);
    if (!mode)
        co_return;  // out of range: the default stays, nothing is written back
    themeMode_ = *mode;
    Q_EMIT changed();
}

QCoro::Task<StoreStatus> ThemeState::setThemeMode(AppThemeMode mode)
{
    themeMode_ = mode;
    modeChosen_ = true;
    Q_EMIT changed();
    return writeStoredChoice(preferences_, kAppThemeModeKey, appThemeModeIndex(mode),
                             QStringLiteral("保存主题设置失败: "));
}

void ThemeState::setSystemBrightness(ThemeBrightness brightness)
{
    if (brightness == systemBrightness_)
        return;
    systemBrightness_ = brightness;
    Q_EMIT changed();
}

ThemeBrightness ThemeState::effectiveBrightness() const
{
    switch (themeMode_) {
    case AppThemeMode::light:
        return ThemeBrightness::light;
    case AppThemeMode::dark:
        return ThemeBrightness::dark;
    case AppThemeMode::system:
        break;
    }
    return systemBrightness_;
}

}  // namespace tamsora
