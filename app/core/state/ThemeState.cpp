#include "core/state/ThemeState.h"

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

ThemeState::ThemeState(PreferencesStore& preferences, QObject* parent)
    : QObject(parent),
      preferences_(preferences),
      themeMode_(kAppThemeModeKey, kDefaultAppThemeMode, appThemeModeFromIndex, appThemeModeIndex,
                 QStringLiteral("读取主题设置失败: "), QStringLiteral("保存主题设置失败: "))
{
    loadThemeMode();
}

QCoro::Task<void> ThemeState::loadThemeMode()
{
    QPointer<ThemeState> self(this);
    const std::optional<int> stored = co_await themeMode_.read(preferences_);
    if (self && themeMode_.adopt(stored))
        Q_EMIT changed();
}

QCoro::Task<StoreStatus> ThemeState::setThemeMode(AppThemeMode mode)
{
    themeMode_.choose(mode);
    Q_EMIT changed();
    return themeMode_.store(preferences_, mode);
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
    switch (themeMode_.value()) {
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
