// The theme setting: its labels, its stored index and the brightness it resolves to.

#include "core/state/ThemeState.h"

#include "fakes/FakePreferencesStore.h"

#include "GatedPreferences.h"
#include "TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tamsora;
using tamsora::fakes::FakePreferencesStore;
using tamsora::test::await;

namespace {

const QString kKey = QStringLiteral("app_theme_mode");

TEST(ThemeModeTest, LabelsAndIndices)
{
    EXPECT_EQ(appThemeModeLabel(AppThemeMode::system), QStringLiteral("跟随系统"));
    EXPECT_EQ(appThemeModeLabel(AppThemeMode::light), QStringLiteral("日间模式"));
    EXPECT_EQ(appThemeModeLabel(AppThemeMode::dark), QStringLiteral("夜间模式"));
    for (int index = 0; index <= 2; ++index)
        EXPECT_EQ(appThemeModeIndex(*appThemeModeFromIndex(index)), index);
    EXPECT_EQ(appThemeModeFromIndex(-1), std::nullopt);
    EXPECT_EQ(appThemeModeFromIndex(3), std::nullopt);
}

TEST(ThemeStateTest, LoadsAStoredModeWithinRangeOnly)
{
    const struct {
        QVariant stored;
        AppThemeMode mode;
        int notifications;
    } cases[] = {
        {QVariant(), AppThemeMode::system, 0},
        {0, AppThemeMode::system, 1},
        {1, AppThemeMode::light, 1},
        {2, AppThemeMode::dark, 1},
        {3, AppThemeMode::system, 0},
        {-1, AppThemeMode::system, 0},
        {QStringLiteral("2"), AppThemeMode::system, 0},  // not an integer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        test::GatedPreferences preferences;
        if (c.stored.isValid())
            preferences.inner.setEntry(kKey, c.stored);
        ThemeState state(preferences);
        QSignalSpy changed(&state, &ThemeState::changed);
        ASSERT_EQ(preferences.asked(), 1);
        EXPECT_EQ(state.themeMode(), AppThemeMode::system);  // until the read is done
        preferences.release();
        ASSERT_EQ(preferences.answered(), 1);
        EXPECT_EQ(state.themeMode(), c.mode);
        EXPECT_EQ(changed.count(), c.notifications);
        EXPECT_EQ(preferences.inner.writes(), 0);  // nothing is written back
    }
}

TEST(ThemeStateTest, UnreadablePreferencesKeepTheDefault)
{
    test::LogCapture log;
    FakePreferencesStore preferences;
    preferences.setEntry(kKey, 2);
    preferences.setFailReads(true);
    ThemeState state(preferences);
    EXPECT_EQ(state.themeMode(), AppThemeMode::system);
    EXPECT_TRUE(log.contains(QStringLiteral("读取主题设置失败: ")));
}

TEST(ThemeStateTest, SettingNotifiesThenStoresTheIndex)
{
    FakePreferencesStore preferences;
    ThemeState state(preferences);
    QSignalSpy changed(&state, &ThemeState::changed);

    EXPECT_TRUE(await(state.setThemeMode(AppThemeMode::dark)).isOk());
    EXPECT_EQ(state.themeMode(), AppThemeMode::dark);
    EXPECT_EQ(preferences.entry(kKey), QVariant(2));
    EXPECT_EQ(changed.count(), 1);

    EXPECT_TRUE(await(state.setThemeMode(AppThemeMode::dark)).isOk());
    EXPECT_EQ(changed.count(), 2);  // also for the same mode
}

TEST(ThemeStateTest, AFailedWriteReachesTheCallerAndKeepsTheChoice)
{
    test::LogCapture log;
    FakePreferencesStore preferences;
    preferences.setFailWrites(true);
    ThemeState state(preferences);
    const StoreStatus status = await(state.setThemeMode(AppThemeMode::light));
    EXPECT_FALSE(status.isOk());
    EXPECT_EQ(state.themeMode(), AppThemeMode::light);
    EXPECT_TRUE(log.contains(QStringLiteral("保存主题设置失败: ")));
}

// The user's choice made while the stored one is still being read is not undone by it.
TEST(ThemeStateTest, ASlowLoadDoesNotUndoAChoice)
{
    test::GatedPreferences preferences;
    preferences.inner.setEntry(kKey, 2);
    ThemeState state(preferences);
    ASSERT_EQ(preferences.asked(), 1);  // the read has taken the stored dark mode
    ASSERT_TRUE(await(state.setThemeMode(AppThemeMode::light)).isOk());
    QSignalSpy changed(&state, &ThemeState::changed);
    preferences.release();
    ASSERT_EQ(preferences.answered(), 1);  // the late answer has reached the state
    EXPECT_EQ(state.themeMode(), AppThemeMode::light);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(preferences.inner.entry(kKey), QVariant(1));
}

TEST(ThemeStateTest, BrightnessFollowsTheSystemOnlyWhenAsked)
{
    const struct {
        AppThemeMode mode;
        ThemeBrightness system;
        ThemeBrightness shown;
    } cases[] = {
        {AppThemeMode::system, ThemeBrightness::light, ThemeBrightness::light},
        {AppThemeMode::system, ThemeBrightness::dark, ThemeBrightness::dark},
        {AppThemeMode::light, ThemeBrightness::dark, ThemeBrightness::light},
        {AppThemeMode::dark, ThemeBrightness::light, ThemeBrightness::dark},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(appThemeModeIndex(c.mode));
        FakePreferencesStore preferences;
        ThemeState state(preferences);
        await(state.setThemeMode(c.mode));
        state.setSystemBrightness(c.system);
        EXPECT_EQ(state.effectiveBrightness(), c.shown);
    }
}

TEST(ThemeStateTest, ANewSystemBrightnessNotifiesOnce)
{
    FakePreferencesStore preferences;
    ThemeState state(preferences);
    QSignalSpy changed(&state, &ThemeState::changed);
    state.setSystemBrightness(ThemeBrightness::light);  // as held already
    EXPECT_EQ(changed.count(), 0);
    state.setSystemBrightness(ThemeBrightness::dark);
    state.setSystemBrightness(ThemeBrightness::dark);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(state.systemBrightness(), ThemeBrightness::dark);
}

}  // namespace
