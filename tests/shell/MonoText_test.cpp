// Texts in the monospace style (passwords, keys, card numbers) show every character as
// itself: the font's ligatures and contextual forms ("<=" drawn as one arrow) never replace
// or merge the characters' own glyphs.
#include "shell/design/AppTypography.h"

#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace tamsora;

namespace {

// The glyphs the text is drawn with, and the ones its characters have each on their own.
struct Glyphs {
    QList<quint32> drawn;
    QList<quint32> own;
};

Glyphs glyphsOf(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    Glyphs out;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        out.drawn += run.glyphIndexes();
        out.own += run.rawFont().glyphIndexesForString(text);
    }
    return out;
}

const QString kSamples[] = {QStringLiteral("<= <- ::= != -> === www"), QStringLiteral("a<=b>=c||d&&e"),
                            QStringLiteral("Rb3@tH8!zQ5&wN1*eJ4%"), QStringLiteral("-->>=<<=/=")};

}  // namespace

TEST(MonoText, EveryCharacterOfASecretIsDrawnWithItsOwnGlyph)
{
    const QFont mono = fontFor(AppTypography::mono);
    for (const QString& text : kSamples) {
        SCOPED_TRACE(text.toStdString());
        const Glyphs glyphs = glyphsOf(text, mono);
        EXPECT_EQ(glyphs.drawn.size(), text.size());
        EXPECT_EQ(glyphs.drawn, glyphs.own);
    }
}

TEST(MonoText, TheCheckSeesTheCodingFontsLigaturesWhenShapingIsOn)
{
    // Shaped as usual, the coding font replaces characters with joined forms: the check above
    // would fail if the monospace style ever let shaping back in.
    QFont shaped = fontFor(AppTypography::mono);
    shaped.setStyleStrategy(QFont::PreferDefault);
    if (!QFontInfo(shaped).family().contains(QStringLiteral("JetBrains")))
        GTEST_SKIP() << "the coding font is not installed";
    const Glyphs glyphs = glyphsOf(kSamples[0], shaped);
    EXPECT_NE(glyphs.drawn, glyphs.own);
}
