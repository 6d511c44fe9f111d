#pragma once
// The two fixed colour palettes of the program (light and dark) and the small colour helpers
// the controls share. Screens never write a colour literal: they name a palette token.

#include <QColor>

#include <array>
#include <functional>
#include <optional>

namespace tamsora {

enum class Brightness { light, dark };

struct AppPalette {
    using Token = QColor AppPalette::*;

    Brightness brightness = Brightness::light;

    QColor primary;
    QColor onPrimary;
    QColor primaryPressed;
    QColor primaryDisabled;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor primarySubtle;
    QColor textPrimary;
    QColor textSecondary;
    QColor textTertiary;
    QColor textQuaternary;
    QColor textOnAccent;
    QColor textLink;
    QColor backgroundBase;
    QColor backgroundCard;
    QColor backgroundElevated;
    QColor backgroundSunken;
    QColor backgroundOverlay;
    QColor stateHover;
    QColor statePressed;
    QColor divider;
    QColor border;
    QColor borderStrong;
    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor onErrorContainer;
    QColor success;
    QColor onSuccess;
    QColor successContainer;
    QColor onSuccessContainer;
    QColor warning;
    QColor onWarning;
    QColor warningContainer;
    QColor onWarningContainer;
    QColor info;
    QColor onInfo;
    QColor infoContainer;
    QColor onInfoContainer;
    QColor scrim;
    QColor backgroundInverse;
    QColor textOnInverse;

    // Category colours: monogram avatars of items, tag colours, charts.
    std::array<QColor, 8> chart;

    QColor shadow;
    QColor shadowStrong;

    bool isDark() const { return brightness == Brightness::dark; }
    bool operator==(const AppPalette& other) const = default;

    static const AppPalette& light();
    static const AppPalette& dark();
    static const AppPalette& forBrightness(Brightness brightness);

    struct TokenInfo {
        const char* name;
        Token member;
    };
    // Every colour token except `chart`, in field order (the 42 tokens, then shadow and
    // shadowStrong).
    static const std::array<TokenInfo, 44>& tokens();
};

// The palette blend the theme transition calls on every frame. Without a second palette the
// result is `a` itself. Otherwise every token is the per-channel (alpha included) linear
// blend at t, rounded to the nearest channel value and clamped to 0..255; `chart` stays a's;
// the brightness is a's below t = 0.5 and b's from 0.5 on. A t that is not a number counts
// as 1 (b's brightness and b's colours).
AppPalette lerpPalette(const AppPalette& a, const AppPalette* b, double t);
inline AppPalette lerpPalette(const AppPalette& a, const AppPalette& b, double t) { return lerpPalette(a, &b, t); }

// The colour with its opacity set (not multiplied) to `opacity`, as "primary at 40 %".
QColor withOpacity(const QColor& color, double opacity);

// Relative luminance (sRGB) and the estimated brightness a text colour is chosen by.
double relativeLuminance(const QColor& color);
Brightness estimateBrightness(const QColor& color);

// "rgba(r, g, b, a)" for style sheets.
QString cssColor(const QColor& color);

// A colour given either as a palette token (read from the current palette whenever it is
// used, so it follows theme changes), as a rule over the palette, or as a fixed colour.
class ColorRef {
public:
    ColorRef() = default;
    ColorRef(AppPalette::Token token) : token_(token) {}
    ColorRef(const QColor& color) : fixed_(color) {}
    ColorRef(Qt::GlobalColor color) : fixed_(QColor(color)) {}
    explicit ColorRef(std::function<QColor(const AppPalette&)> rule) : rule_(std::move(rule)) {}

    // The same colour with its opacity set to `opacity`.
    ColorRef withOpacity(double opacity) const;

    bool isNull() const { return !token_ && !rule_ && !fixed_.isValid(); }
    QColor resolve(const AppPalette& palette) const;
    QColor resolve() const;  // against the current palette

private:
    AppPalette::Token token_ = nullptr;
    std::function<QColor(const AppPalette&)> rule_;
    QColor fixed_;
    std::optional<double> opacity_;
};

}  // namespace tamsora
