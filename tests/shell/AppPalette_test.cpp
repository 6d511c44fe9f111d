#include "shell/design/AppPalette.h"
#include "shell/design/AppTheme.h"
#include "shell/design/AppTypography.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/UiKit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tamsora;

namespace {

QRgb rgba(const QColor& c) { return c.rgba(); }

class ThemeReset : public ::testing::Test {
protected:
    void TearDown() override { currentTheme().setTheme(Brightness::light, std::nullopt); }
};

}  // namespace

TEST(AppPalette, TokensHoldTheirExactValuesInBothPalettes)
{
    struct Case {
        AppPalette::Token token;
        QRgb light;
        QRgb dark;
    };
    const Case cases[] = {
        {&AppPalette::primary, 0xFF0A59F7, 0xFF317AF7},
        {&AppPalette::primarySubtle, 0x140A59F7, 0x1F317AF7},
        {&AppPalette::textPrimary, 0xE5000000, 0xE5FFFFFF},
        {&AppPalette::backgroundBase, 0xFFF1F3F5, 0xFF101113},
        {&AppPalette::backgroundSunken, 0xFFE5E5EA, 0xFF000000},
        {&AppPalette::border, 0x1A000000, 0x1FFFFFFF},
        {&AppPalette::onSuccess, 0xFFFFFFFF, 0xFF052E14},
        {&AppPalette::warning, 0xFFC45500, 0xFFDB6B42},
        {&AppPalette::scrim, 0x66000000, 0x99000000},
        {&AppPalette::textOnInverse, 0xFFF5F5F5, 0xFF1A1A1A},
        {&AppPalette::shadowStrong, 0x24000000, 0x99000000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rgba(AppPalette::light().*c.token), c.light);
        EXPECT_EQ(rgba(AppPalette::dark().*c.token), c.dark);
    }
    EXPECT_EQ(AppPalette::light().brightness, Brightness::light);
    EXPECT_EQ(AppPalette::dark().brightness, Brightness::dark);
    // Every token is defined, and the chart lists differ only at 0 and 4.
    for (const auto& t : AppPalette::tokens()) {
        EXPECT_TRUE((AppPalette::light().*t.member).isValid()) << t.name;
        EXPECT_TRUE((AppPalette::dark().*t.member).isValid()) << t.name;
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(AppPalette::light().chart[i] == AppPalette::dark().chart[i], i != 0 && i != 4) << i;
    EXPECT_EQ(rgba(AppPalette::dark().chart[4]), 0xFF5BA854u);
}

TEST(AppPalette, LerpBlendsEveryTokenAndSwitchesBrightnessHalfway)
{
    const AppPalette& light = AppPalette::light();
    const AppPalette& dark = AppPalette::dark();

    EXPECT_EQ(lerpPalette(light, dark, 0.0), light);
    const AppPalette end = lerpPalette(light, dark, 1.0);
    for (const auto& t : AppPalette::tokens())
        EXPECT_EQ(end.*t.member, dark.*t.member) << t.name;
    EXPECT_EQ(end.brightness, Brightness::dark);
    EXPECT_EQ(end.chart, light.chart);  // the first palette's list, always

    EXPECT_EQ(lerpPalette(light, dark, 0.49).brightness, Brightness::light);
    EXPECT_EQ(lerpPalette(light, dark, 0.5).brightness, Brightness::dark);

    // Midpoint, per channel with alpha: primary #FF0A59F7 -> #FF317AF7, textPrimary
    // #E5000000 -> #E5FFFFFF, scrim #66000000 -> #99000000.
    const AppPalette mid = lerpPalette(light, dark, 0.5);
    EXPECT_EQ(rgba(mid.primary), qRgba(0x1E, 0x6A, 0xF7, 0xFF));
    EXPECT_EQ(rgba(mid.textPrimary), qRgba(0x80, 0x80, 0x80, 0xE5));
    EXPECT_EQ(rgba(mid.scrim), qRgba(0, 0, 0, 0x80));
    EXPECT_EQ(mid.chart, light.chart);
}

TEST(AppPalette, LerpTowardsSomethingElseOrNotANumber)
{
    const AppPalette& light = AppPalette::light();
    EXPECT_EQ(lerpPalette(light, nullptr, 0.7), light);
    const AppPalette nan = lerpPalette(light, AppPalette::dark(), std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(nan.brightness, Brightness::dark);
    EXPECT_EQ(nan.primary, AppPalette::dark().primary);
    // Beyond the ends the channels stay in range.
    EXPECT_EQ(lerpPalette(light, AppPalette::dark(), 3.0).backgroundBase, QColor(0, 0, 0));
}

TEST_F(ThemeReset, PaletteOfFollowsTheThemeAndFallsBackByBrightness)
{
    currentTheme().setTheme(Brightness::dark, std::nullopt);
    EXPECT_EQ(paletteOf(), AppPalette::dark());
    currentTheme().setTheme(Brightness::light, std::nullopt);
    EXPECT_EQ(paletteOf(), AppPalette::light());
    AppPalette custom = AppPalette::light();
    custom.primary = QColor(1, 2, 3);
    currentTheme().setPalette(custom);
    EXPECT_EQ(paletteOf().primary, QColor(1, 2, 3));
}

TEST_F(ThemeReset, AnimatedChangeBlendsAndEndsOnTheTarget)
{
    currentTheme().setPalette(AppPalette::light());
    QSignalSpy changes(&currentTheme(), &CurrentTheme::changed);
    QList<Brightness> seen;
    QObject listener;
    QObject::connect(&currentTheme(), &CurrentTheme::changed, &listener,
                     [&seen] { seen << currentTheme().brightness(); });
    currentTheme().animateTo(AppPalette::dark(), 120);
    EXPECT_TRUE(currentTheme().isAnimating());
    // Its clock is moved by hand through the first 110 ms: on a loaded machine the first
    // frame of the event loop may already lie past halfway.
    QVariantAnimation* animation = nullptr;
    for (QVariantAnimation* a : currentTheme().findChildren<QVariantAnimation*>())
        if (a->state() == QAbstractAnimation::Running)
            animation = a;
    ASSERT_NE(animation, nullptr);
    animation->pause();
    for (int t = 0; t <= 110; t += 10)
        animation->setCurrentTime(t);
    animation->resume();
    ASSERT_TRUE(QTest::qWaitFor([] { return !currentTheme().isAnimating(); }, 3000));
    EXPECT_EQ(paletteOf(), AppPalette::dark());
    EXPECT_GE(changes.count(), 3);
    // Light until the halfway point, dark after it, and never back.
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), Brightness::light);
    EXPECT_EQ(seen.last(), Brightness::dark);
    const auto firstDark = seen.indexOf(Brightness::dark);
    for (auto i = firstDark; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], Brightness::dark);
}

TEST(AppPalette, ColourHelpers)
{
    EXPECT_EQ(withOpacity(QColor::fromRgba(0xFF0A59F7), 0.4).alpha(), 102);
    EXPECT_EQ(withOpacity(QColor::fromRgba(0x140A59F7), 1.0).alpha(), 255);  // set, not multiplied
    EXPECT_EQ(estimateBrightness(QColor::fromRgba(0xFF0A59F7)), Brightness::dark);
    EXPECT_EQ(estimateBrightness(QColor::fromRgba(0xFFF5F5F5)), Brightness::light);
    EXPECT_EQ(estimateBrightness(QColor::fromRgba(0xFFF5A524)), Brightness::light);
    EXPECT_EQ(cssColor(QColor::fromRgba(0x80102030)), QStringLiteral("rgba(16, 32, 48, 128)"));

    ColorRef token(&AppPalette::primary);
    EXPECT_EQ(token.resolve(AppPalette::dark()), AppPalette::dark().primary);
    EXPECT_EQ(token.withOpacity(0.12).resolve(AppPalette::light()).alpha(), 31);
    ColorRef rule([](const AppPalette& p) { return p.isDark() ? QColor(Qt::red) : QColor(Qt::blue); });
    EXPECT_EQ(rule.resolve(AppPalette::dark()), QColor(Qt::red));
    EXPECT_TRUE(ColorRef().isNull());
}

TEST(AppTypography, ScaleHoldsTheFifteenStylesInSlotOrder)
{
    const auto& scale = AppTypography::scale();
    ASSERT_EQ(scale.size(), 15u);
    EXPECT_EQ(scale[0], AppTypography::displayLarge);
    EXPECT_EQ(scale[9], AppTypography::bodyLarge);
    EXPECT_EQ(scale[14], AppTypography::labelSmall);
    EXPECT_DOUBLE_EQ(AppTypography::bodyMedium.lineHeight, 22);
    EXPECT_EQ(AppTypography::bodySmall.color, &AppPalette::textTertiary);
    EXPECT_EQ(AppTypography::labelLarge.weight, 600);
    for (const TextStyle& s : scale)
        EXPECT_TRUE(s.weight == 400 || s.weight == 500 || s.weight == 600 || s.weight == 700);

    const QFont mono = fontFor(AppTypography::mono);
    EXPECT_EQ(mono.families().first(), QStringLiteral("JetBrains Mono"));
    EXPECT_EQ(mono.pixelSize(), 15);
    EXPECT_NEAR(mono.letterSpacing(), 0.6, 1.0 / 64);
    const QFont body = fontFor(AppTypography::titleMedium);
    EXPECT_EQ(body.families().first(), QStringLiteral("Noto Sans CJK SC"));
    EXPECT_EQ(body.weight(), QFont::DemiBold);
}

TEST(UiKit, ButtonStylesComeFromThePalette)
{
    const AppPalette& p = AppPalette::light();
    const ButtonStyle primary = primaryButtonStyle(p);
    EXPECT_EQ(primary.background, p.primary);
    EXPECT_EQ(primary.disabledBackground, p.primaryDisabled);
    EXPECT_EQ(primary.disabledForeground, withOpacity(p.textOnAccent, 0.72));
    EXPECT_EQ(primary.hoveredOverlay, withOpacity(p.textOnAccent, 0.08));
    EXPECT_EQ(primary.pressedOverlay, withOpacity(p.textOnAccent, 0.10));
    EXPECT_EQ(primary.minimumSize, QSize(0, 48));
    EXPECT_EQ(primary.radius, 20);
    EXPECT_EQ(primary.paddingHorizontal, 24);
    EXPECT_FALSE(primary.outline.isValid());

    const ButtonStyle danger = dangerButtonStyle(AppPalette::dark());
    EXPECT_EQ(danger.background, AppPalette::dark().error);
    EXPECT_EQ(danger.disabledBackground, withOpacity(AppPalette::dark().error, 0.48));
    EXPECT_EQ(danger.foreground, AppPalette::dark().onError);

    EXPECT_EQ(secondaryButtonStyle(p).minimumSize.height(), 48);
    EXPECT_EQ(secondaryButtonStyle(p, 40).minimumSize.height(), 40);
    const ButtonStyle secondary = secondaryButtonStyle(p);
    EXPECT_EQ(secondary.background.alpha(), 0);
    EXPECT_EQ(secondary.outline, withOpacity(p.primary, 0.40));
    EXPECT_EQ(secondary.disabledForeground, p.textTertiary);
}

TEST_F(ThemeReset, StyledButtonsFollowThemeChanges)
{
    QPushButton button(QStringLiteral("保存"));
    stylePrimaryButton(&button);
    EXPECT_EQ(button.minimumHeight(), 48);
    EXPECT_TRUE(button.styleSheet().contains(cssColor(AppPalette::light().primary)));
    currentTheme().setPalette(AppPalette::dark());
    EXPECT_TRUE(button.styleSheet().contains(cssColor(AppPalette::dark().primary)));

    setButtonBusy(&button, true);
    EXPECT_TRUE(isButtonBusy(&button));
    EXPECT_FALSE(button.isEnabled());
    EXPECT_TRUE(button.text().isEmpty());
    setButtonBusy(&button, false);
    EXPECT_FALSE(isButtonBusy(&button));
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.text(), QStringLiteral("保存"));
}

TEST(UiKit, CardShadowsScaleByBrightness)
{
    const BoxShadow light = cardShadows(AppPalette::light(), 1.0).first();
    EXPECT_EQ(light.color.rgb(), AppPalette::light().shadow.rgb());
    EXPECT_EQ(light.color.alpha(), qRound(0.14 * 255));
    EXPECT_EQ(light.offset, QPointF(0, 6));
    EXPECT_DOUBLE_EQ(light.blurRadius, 20);

    const BoxShadow dark = cardShadows(AppPalette::dark(), AppShadows::panel).first();
    EXPECT_EQ(dark.color.rgb(), QColor(Qt::black).rgb());
    EXPECT_EQ(dark.color.alpha(), qRound(0.32 * 0.6 * 255));
    EXPECT_EQ(dark.offset, QPointF(0, 4 * 0.6));
    EXPECT_DOUBLE_EQ(dark.blurRadius, 16 * 0.6);

    for (const AppPalette* p : {&AppPalette::light(), &AppPalette::dark()}) {
        const BoxShadow none = cardShadows(*p, 0).first();
        EXPECT_EQ(none.color.alpha(), 0);
        EXPECT_EQ(none.offset, QPointF(0, 0));
        EXPECT_DOUBLE_EQ(none.blurRadius, 0);
        EXPECT_DOUBLE_EQ(none.spreadRadius, 0);
    }
}

TEST(AppTheme, ThemesAreBuiltFromTheirPalettes)
{
    EXPECT_EQ(lightTheme().palette, AppPalette::light());
    EXPECT_EQ(darkTheme().qtPalette.color(QPalette::Window), AppPalette::dark().backgroundBase);
    EXPECT_EQ(darkTheme().qtPalette.color(QPalette::Highlight), AppPalette::dark().primary);
    EXPECT_TRUE(darkTheme().styleSheet.contains(cssColor(AppPalette::dark().backgroundOverlay)));
    EXPECT_FALSE(lightTheme().styleSheet.contains(cssColor(AppPalette::dark().backgroundOverlay)));
}
