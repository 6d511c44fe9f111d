#pragma once
// The type scale: fifteen partial text styles (size, line height, weight, letter spacing and
// a palette colour) and the monospace style of secrets shown in plain.

#include "shell/design/AppPalette.h"

#include <QFont>
#include <QStringList>

#include <array>

namespace tamsora {

struct TextStyle {
    double size = 14;  // logical px
    double lineHeight = 22;  // logical px (size x line-height factor)
    int weight = 400;  // 400, 500, 600 or 700
    double letterSpacing = 0;
    AppPalette::Token color = nullptr;  // null: the caller adds the colour
    bool mono = false;

    constexpr TextStyle withWeight(int w) const
    {
        TextStyle s = *this;
        s.weight = w;
        return s;
    }
    constexpr TextStyle withColor(AppPalette::Token c) const
    {
        TextStyle s = *this;
        s.color = c;
        return s;
    }
    bool operator==(const TextStyle&) const = default;
};

struct AppTypography {
    // In the toolkit's order of text-theme slots.
    static constexpr TextStyle displayLarge{40, 48, 600, 0, &AppPalette::textPrimary};
    static constexpr TextStyle displayMedium{32, 40, 600, 0, &AppPalette::textPrimary};
    static constexpr TextStyle displaySmall{24, 32, 700, 0, &AppPalette::textPrimary};
    static constexpr TextStyle headlineLarge{24, 32, 700, 0, &AppPalette::textPrimary};
    static constexpr TextStyle headlineMedium{20, 28, 600, 0, &AppPalette::textPrimary};
    static constexpr TextStyle headlineSmall{18, 26, 500, 0, &AppPalette::textPrimary};
    static constexpr TextStyle titleLarge{24, 32, 700, 0, &AppPalette::textPrimary};
    static constexpr TextStyle titleMedium{20, 28, 600, 0, &AppPalette::textPrimary};
    static constexpr TextStyle titleSmall{18, 26, 500, 0, &AppPalette::textPrimary};
    static constexpr TextStyle bodyLarge{16, 24, 400, 0.16, &AppPalette::textPrimary};
    static constexpr TextStyle bodyMedium{14, 22, 400, 0.16, &AppPalette::textSecondary};
    static constexpr TextStyle bodySmall{12, 20, 400, 0.2, &AppPalette::textTertiary};
    static constexpr TextStyle labelLarge{16, 24, 600, 0, &AppPalette::textPrimary};
    static constexpr TextStyle labelMedium{14, 22, 500, 0, &AppPalette::textPrimary};
    static constexpr TextStyle labelSmall{10, 16, 400, 0.24, &AppPalette::textTertiary};

    // Passwords, keys, one-time codes: size 15, line height factor 1.6, spacing 0.6.
    static constexpr TextStyle mono{15, 24, 400, 0.6, nullptr, true};

    static const std::array<TextStyle, 15>& scale();
};

// Font families: Noto Sans CJK SC stands in for the named Chinese families; secrets prefer
// JetBrains Mono and fall back to other monospace faces (and to the CJK face for the glyphs
// those lack).
QStringList uiFontFamilies();
QStringList monoFontFamilies();

// The font of a style (pixel size, weight, letter spacing, family list).
QFont fontFor(const TextStyle& style);

}  // namespace tamsora
