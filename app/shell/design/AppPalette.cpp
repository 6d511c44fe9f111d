#include "shell/design/AppPalette.h"

#include "shell/design/CurrentTheme.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace tamsora {

namespace {

QColor argb(QRgb value) { return QColor::fromRgba(value); }

AppPalette makeLight()
{
    AppPalette p;
    p.brightness = Brightness::light;
    p.primary = argb(0xFF0A59F7);
    p.onPrimary = argb(0xFFFFFFFF);
    p.primaryPressed = argb(0xFF0036A8);
    p.primaryDisabled = argb(0x660A59F7);
    p.primaryContainer = argb(0xFFE5EEFF);
    p.onPrimaryContainer = argb(0xFF00287D);
    p.primarySubtle = argb(0x140A59F7);
    p.textPrimary = argb(0xE5000000);
    p.textSecondary = argb(0x99000000);
    p.textTertiary = argb(0x66000000);
    p.textQuaternary = argb(0x33000000);
    p.textOnAccent = argb(0xFFFFFFFF);
    p.textLink = argb(0xFF0A59F7);
    p.backgroundBase = argb(0xFFF1F3F5);
    p.backgroundCard = argb(0xFFFFFFFF);
    p.backgroundElevated = argb(0xFFFFFFFF);
    p.backgroundSunken = argb(0xFFE5E5EA);
    p.backgroundOverlay = argb(0xFFFFFFFF);
    p.stateHover = argb(0x0C000000);
    p.statePressed = argb(0x19000000);
    p.divider = argb(0x33000000);
    p.border = argb(0x1A000000);
    p.borderStrong = argb(0x33000000);
    p.error = argb(0xFFE84026);
    p.onError = argb(0xFFFFFFFF);
    p.errorContainer = argb(0xFFFFEDEA);
    p.onErrorContainer = argb(0xFFC92A1B);
    p.success = argb(0xFF3F8F38);
    p.onSuccess = argb(0xFFFFFFFF);
    p.successContainer = argb(0xFFE8F8EC);
    p.onSuccessContainer = argb(0xFF073A1A);
    p.warning = argb(0xFFC45500);
    p.onWarning = argb(0xFFFFFFFF);
    p.warningContainer = argb(0xFFFFF3E5);
    p.onWarningContainer = argb(0xFFC45500);
    p.info = argb(0xFF0A59F7);
    p.onInfo = argb(0xFFFFFFFF);
    p.infoContainer = argb(0xFFE5EEFF);
    p.onInfoContainer = argb(0xFF00287D);
    p.scrim = argb(0x66000000);
    p.backgroundInverse = argb(0xFF1A1A1A);
    p.textOnInverse = argb(0xFFF5F5F5);
    p.chart = {argb(0xFF0A59F7), argb(0xFF12B5B0), argb(0xFF7A5AF8), argb(0xFFF5A524),
               argb(0xFF64BB5C), argb(0xFFE5488F), argb(0xFF4B5CFA), argb(0xFF0891B2)};
    p.shadow = argb(0x14000000);
    p.shadowStrong = argb(0x24000000);
    return p;
}

AppPalette makeDark()
{
    AppPalette p;
    p.brightness = Brightness::dark;
    p.primary = argb(0xFF317AF7);
    p.onPrimary = argb(0xFFFFFFFF);
    p.primaryPressed = argb(0xFF5C96FF);
    p.primaryDisabled = argb(0x66317AF7);
    p.primaryContainer = argb(0xFF001A54);
    p.onPrimaryContainer = argb(0xFFC7DBFF);
    p.primarySubtle = argb(0x1F317AF7);
    p.textPrimary = argb(0xE5FFFFFF);
    p.textSecondary = argb(0x99FFFFFF);
    p.textTertiary = argb(0x66FFFFFF);
    p.textQuaternary = argb(0x33FFFFFF);
    p.textOnAccent = argb(0xFFFFFFFF);
    p.textLink = argb(0xFF5C96FF);
    p.backgroundBase = argb(0xFF101113);
    p.backgroundCard = argb(0xFF202224);
    p.backgroundElevated = argb(0xFF202224);
    p.backgroundSunken = argb(0xFF000000);
    p.backgroundOverlay = argb(0xFF2E3033);
    p.stateHover = argb(0x0CFFFFFF);
    p.statePressed = argb(0x19FFFFFF);
    p.divider = argb(0x33FFFFFF);
    p.border = argb(0x1FFFFFFF);
    p.borderStrong = argb(0x33FFFFFF);
    p.error = argb(0xFFD94838);
    p.onError = argb(0xFFFFFFFF);
    p.errorContainer = argb(0xFF5C1108);
    p.onErrorContainer = argb(0xFFFFD5CE);
    p.success = argb(0xFF5BA854);
    p.onSuccess = argb(0xFF052E14);
    p.successContainer = argb(0xFF073A1A);
    p.onSuccessContainer = argb(0xFFB6EFC8);
    p.warning = argb(0xFFDB6B42);
    p.onWarning = argb(0xFF4A2000);
    p.warningContainer = argb(0xFF5A2A00);
    p.onWarningContainer = argb(0xFFFFDCBE);
    p.info = argb(0xFF317AF7);
    p.onInfo = argb(0xFFFFFFFF);
    p.infoContainer = argb(0xFF001A54);
    p.onInfoContainer = argb(0xFFC7DBFF);
    p.scrim = argb(0x99000000);
    p.backgroundInverse = argb(0xFFF5F5F5);
    p.textOnInverse = argb(0xFF1A1A1A);
    p.chart = {argb(0xFF317AF7), argb(0xFF12B5B0), argb(0xFF7A5AF8), argb(0xFFF5A524),
               argb(0xFF5BA854), argb(0xFFE5488F), argb(0xFF4B5CFA), argb(0xFF0891B2)};
    p.shadow = argb(0x66000000);
    p.shadowStrong = argb(0x99000000);
    return p;
}

int lerpChannel(int a, int b, double t)
{
    const double v = a + (b - a) * t;
    return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
}

QColor lerpColor(const QColor& a, const QColor& b, double t)
{
    return QColor(lerpChannel(a.red(), b.red(), t), lerpChannel(a.green(), b.green(), t),
                  lerpChannel(a.blue(), b.blue(), t), lerpChannel(a.alpha(), b.alpha(), t));
}

double linearChannel(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

}  // namespace

const AppPalette& AppPalette::light()
{
    static const AppPalette palette = makeLight();
    return palette;
}

const AppPalette& AppPalette::dark()
{
    static const AppPalette palette = makeDark();
    return palette;
}

const AppPalette& AppPalette::forBrightness(Brightness brightness)
{
    return brightness == Brightness::dark ? dark() : light();
}

const std::array<AppPalette::TokenInfo, 44>& AppPalette::tokens()
{
    static const std::array<TokenInfo, 44> list = {{
        {"primary", &AppPalette::primary},
        {"onPrimary", &AppPalette::onPrimary},
        {"primaryPressed", &AppPalette::primaryPressed},
        {"primaryDisabled", &AppPalette::primaryDisabled},
        {"primaryContainer", &AppPalette::primaryContainer},
        {"onPrimaryContainer", &AppPalette::onPrimaryContainer},
        {"primarySubtle", &AppPalette::primarySubtle},
        {"textPrimary", &AppPalette::textPrimary},
        {"textSecondary", &AppPalette::textSecondary},
        {"textTertiary", &AppPalette::textTertiary},
        {"textQuaternary", &AppPalette::textQuaternary},
        {"textOnAccent", &AppPalette::textOnAccent},
        {"textLink", &AppPalette::textLink},
        {"backgroundBase", &AppPalette::backgroundBase},
        {"backgroundCard", &AppPalette::backgroundCard},
        {"backgroundElevated", &AppPalette::backgroundElevated},
        {"backgroundSunken", &AppPalette::backgroundSunken},
        {"backgroundOverlay", &AppPalette::backgroundOverlay},
        {"stateHover", &AppPalette::stateHover},
        {"statePressed", &AppPalette::statePressed},
        {"divider", &AppPalette::divider},
        {"border", &AppPalette::border},
        {"borderStrong", &AppPalette::borderStrong},
        {"error", &AppPalette::error},
        {"onError", &AppPalette::onError},
        {"errorContainer", &AppPalette::errorContainer},
        {"onErrorContainer", &AppPalette::onErrorContainer},
        {"success", &AppPalette::success},
        {"onSuccess", &AppPalette::onSuccess},
        {"successContainer", &AppPalette::successContainer},
        {"onSuccessContainer", &AppPalette::onSuccessContainer},
        {"warning", &AppPalette::warning},
        {"onWarning", &AppPalette::onWarning},
        {"warningContainer", &AppPalette::warningContainer},
        {"onWarningContainer", &AppPalette::onWarningContainer},
        {"info", &AppPalette::info},
        {"onInfo", &AppPalette::onInfo},
        {"infoContainer", &AppPalette::infoContainer},
        {"onInfoContainer", &AppPalette::onInfoContainer},
        {"scrim", &AppPalette::scrim},
        {"backgroundInverse", &AppPalette::backgroundInverse},
        {"textOnInverse", &AppPalette::textOnInverse},
        {"shadow", &AppPalette::shadow},
        {"shadowStrong", &AppPalette::shadowStrong},
    }};
    return list;
}

AppPalette lerpPalette(const AppPalette& a, const AppPalette* b, double t)
{
    if (!b)
        return a;
    if (std::isnan(t))
        t = 1.0;
    AppPalette out = a;
    out.brightness = t < 0.5 ? a.brightness : b->brightness;
    for (const auto& token : AppPalette::tokens())
        out.*token.member = lerpColor(a.*token.member, b->*token.member, t);
    out.chart = a.chart;
    return out;
}

QColor withOpacity(const QColor& color, double opacity)
{
    QColor c = color;
    c.setAlpha(std::clamp(static_cast<int>(std::lround(opacity * 255.0)), 0, 255));
    return c;
}

double relativeLuminance(const QColor& color)
{
    const double r = linearChannel(color.red() / 255.0);
    const double g = linearChannel(color.green() / 255.0);
    const double b = linearChannel(color.blue() / 255.0);
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

Brightness estimateBrightness(const QColor& color)
{
    const double l = relativeLuminance(color);
    return (l + 0.05) * (l + 0.05) > 0.15 ? Brightness::light : Brightness::dark;
}

QString cssColor(const QColor& color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

ColorRef ColorRef::withOpacity(double opacity) const
{
    ColorRef copy = *this;
    copy.opacity_ = opacity;
    return copy;
}

QColor ColorRef::resolve(const AppPalette& palette) const
{
    QColor c;
    if (token_)
        c = palette.*token_;
    else if (rule_)
        c = rule_(palette);
    else
        c = fixed_;
    if (opacity_ && c.isValid())
        c = tamsora::withOpacity(c, *opacity_);
    return c;
}

QColor ColorRef::resolve() const { return resolve(paletteOf()); }

}  // namespace tamsora
