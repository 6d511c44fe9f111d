#pragma once
// The user's choice of appearance (follow the system, light or dark), kept in the
// preferences under "app_theme_mode" as its index. The root of the UI reads it, and the
// shell tells it the system's brightness so that "follow the system" can be resolved.

#include "core/util/StoredChoice.h"
#include "platform/PlatformResult.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tamsora {

class PreferencesStore;

// Stored as its zero-based index; names and order are fixed.
enum class AppThemeMode { system, light, dark };

inline constexpr AppThemeMode kDefaultAppThemeMode = AppThemeMode::system;
inline constexpr char kAppThemeModeKey[] = "app_theme_mode";

// "跟随系统", "日间模式", "夜间模式".
QString appThemeModeLabel(AppThemeMode mode);
// The member of a stored index, none outside 0..2.
std::optional<AppThemeMode> appThemeModeFromIndex(int index);
int appThemeModeIndex(AppThemeMode mode);

enum class ThemeBrightness { light, dark };

class ThemeState : public QObject {
    Q_OBJECT

public:
    // Starts reading the stored mode without waiting for it; until it is read the default
    // applies. `preferences` must outlive the object.
    explicit ThemeState(PreferencesStore& preferences, QObject* parent = nullptr);

    AppThemeMode themeMode() const { return themeMode_.value(); }

    // Sets the mode and notifies (also for an unchanged value), then stores its index and
    // waits for the write. A failed write is logged and returned; the new mode stays.
    QCoro::Task<StoreStatus> setThemeMode(AppThemeMode mode);

    // The system's brightness as the shell last reported it (light until it does).
    ThemeBrightness systemBrightness() const { return systemBrightness_; }
    // Notifies when the reported brightness differs from the one held.
    void setSystemBrightness(ThemeBrightness brightness);

    // The brightness to show: the chosen one, or the system's while following it.
    ThemeBrightness effectiveBrightness() const;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> loadThemeMode();

    PreferencesStore& preferences_;
    StoredChoice<AppThemeMode> themeMode_;
    ThemeBrightness systemBrightness_ = ThemeBrightness::light;
};

}  // namespace tamsora
