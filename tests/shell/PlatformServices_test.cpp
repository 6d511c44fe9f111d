// What the Qt platform services decide on their own: which addresses may be opened, the file
// dialogs' name filters, and the desktop portal's colour-scheme values.
#include "platform/UrlOpener.h"
#include "shell/app/SystemBrightness.h"
#include "shell/platform/QtFileDialogs.h"
#include "shell/platform/QtUrlOpener.h"

#if defined(TAMSORA_HAVE_DBUS)
#include <QDBusVariant>
#endif

#include <gtest/gtest.h>

using namespace tamsora;

namespace {

TEST(UrlOpener, OpensOnlyWebAddresses)
{
    const QList<std::pair<QString, bool>> cases = {
        {"https://example.com/terms", true}, {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM", true},       {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},      {"mailto:a@example.com", false},
        {"ftp://example.com", false},        {"https://", false},
        {"/usr/bin/xterm", false},           {"", false},
    };
    QtUrlOpener opener;
    for (const auto& [text, openable] : cases) {
        EXPECT_EQ(isOpenableWebAddress(QUrl(text)), openable) << text.toStdString();
        EXPECT_EQ(opener.canOpen(QUrl(text)), openable) << text.toStdString();
        // Only refused addresses are passed to open, so the test never starts a browser.
        if (!openable) {
            EXPECT_FALSE(opener.open(QUrl(text))) << text.toStdString();
        }
    }
}

TEST(FileDialogs, NameFiltersKeepOnlyTheExtensionLetters)
{
    EXPECT_EQ(nameFilterFor({"json"}), QStringLiteral("*.json"));
    EXPECT_EQ(nameFilterFor({"csv", "1pux"}), QStringLiteral("*.csv *.1pux"));
    // A leading dot, wildcards and separators are dropped, so "c*s;v" becomes csv and cannot add a
    // pattern of its own. An empty entry disappears instead of leaving a bare "*." behind.
    EXPECT_EQ(nameFilterFor({".json", "c*s;v", ""}), QStringLiteral("*.json *.csv"));
    EXPECT_EQ(nameFilterFor({}), QString());
}

TEST(SystemBrightness, OnlyThePortalsDarkValueIsDark)
{
    // Only the number 1 means dark. The values 0 and 2, the unknown 7, a text and an invalid
    // variant all fall back to light, so an unexpected answer never darkens the window.
    EXPECT_EQ(brightnessFromColorScheme(QVariant(1u)), ThemeBrightness::dark);
    EXPECT_EQ(brightnessFromColorScheme(QVariant(0u)), ThemeBrightness::light);
    EXPECT_EQ(brightnessFromColorScheme(QVariant(2u)), ThemeBrightness::light);
    EXPECT_EQ(brightnessFromColorScheme(QVariant(7u)), ThemeBrightness::light);
    EXPECT_EQ(brightnessFromColorScheme(QVariant(QStringLiteral("dark"))), ThemeBrightness::light);
    EXPECT_EQ(brightnessFromColorScheme(QVariant()), ThemeBrightness::light);
#if defined(TAMSORA_HAVE_DBUS)
    // Read answers the value wrapped in variants.
    const QVariant once = QVariant::fromValue(QDBusVariant(QVariant(1u)));
    // The wrappers are taken off until a plain value is reached: the 1 lies inside one
    // QDBusVariant here and inside two on the next line.
    EXPECT_EQ(brightnessFromColorScheme(once), ThemeBrightness::dark);
    EXPECT_EQ(brightnessFromColorScheme(QVariant::fromValue(QDBusVariant(once))), ThemeBrightness::dark);
#endif
}

}  // namespace
