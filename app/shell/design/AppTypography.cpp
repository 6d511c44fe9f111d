#include "shell/design/AppTypography.h"

namespace tamsora {

const std::array<TextStyle, 15>& AppTypography::scale()
{
    static const std::array<TextStyle, 15> styles = {
        displayLarge,  displayMedium, displaySmall, headlineLarge, headlineMedium,
        headlineSmall, titleLarge,    titleMedium,  titleSmall,    bodyLarge,
        bodyMedium,    bodySmall,     labelLarge,   labelMedium,   labelSmall,
    };
    return styles;
}

QStringList uiFontFamilies() { return {QStringLiteral("Noto Sans CJK SC")}; }

QStringList monoFontFamilies()
{
    return {QStringLiteral("JetBrains Mono"), QStringLiteral("Consolas"), QStringLiteral("monospace"),
            QStringLiteral("Noto Sans CJK SC")};
}

QFont fontFor(const TextStyle& style)
{
    QFont font;
    font.setFamilies(style.mono ? monoFontFamilies() : uiFontFamilies());
    if (style.mono) {
        font.setStyleHint(QFont::Monospace);
        // Secrets are read off the screen and typed elsewhere: every character must show as
        // itself, so the coding font's ligatures ("<=" drawn as one arrow) stay off.
        font.setStyleStrategy(QFont::PreferNoShaping);
    }
    font.setPixelSize(qMax(1, qRound(style.size)));
    font.setWeight(static_cast<QFont::Weight>(style.weight));
    font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
    font.setKerning(true);
    return font;
}

}  // namespace tamsora
