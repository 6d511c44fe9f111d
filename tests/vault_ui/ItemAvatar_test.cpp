// Item avatars: the logo address (domain, theme, size, client id, encoding), the cases that
// give none, the cache key, and the monogram.
#include "platform/AppConfig.h"
#include "shell/design/AppPalette.h"
#include "vault_ui/workspace/ItemAvatar.h"

#include <gtest/gtest.h>

using namespace tamsora;

namespace {

// Sets just the type and the value, so a test's outcome depends on those two; the other members
// keep what default construction gives them.
FieldRecord field(const QString& type, const QString& value)
{
    FieldRecord f;
    f.fieldType = type;
    f.fieldValue = value;
    return f;
}

// Two client ids, so that a test can tell which one was picked: the address ends in the id itself.
const BrandLogoConfig kConfig{QStringLiteral("https://logo.example"),
                              {QStringLiteral("abcdefghij_-1234567"), QStringLiteral("ZYXWVUTSRQ0987654-_")}};

// Gives index 1 whatever number it is passed, which fixes the client id in the expected address to
// the second in kConfig, ZYXWVUTSRQ0987654-_.
int second(int) { return 1; }

TEST(ItemAvatar, LogoAddressFromTheFirstUsableUrlField)
{
    // The first three records must be passed over: a good address under another type, an empty
    // value, and a host without a dot. The fourth is taken although its type is in lower case, so
    // types are matched without regard to case.
    const QList<FieldRecord> fields = {
        field(QStringLiteral("USERNAME"), QStringLiteral("https://user.example.com")),
        field(QStringLiteral("URL"), QString()),
        field(QStringLiteral("URL"), QStringLiteral("http://intranet/login")),  // no dot: skipped
        field(QStringLiteral("url"), QStringLiteral("https://www.github.com/login")),
    };
    EXPECT_EQ(brandLogoUrl(fields, 40.7, true, kConfig, second),
              QStringLiteral("https://logo.example/github.com/icon/theme/dark/fallback/lettermark/w/40/h/40"
                             "?c=ZYXWVUTSRQ0987654-_"));
    // Split at the slashes, the address gives "https:", "", the logo host, the domain, "icon",
    // "theme" and then the brightness, which is section 6.
    EXPECT_EQ(brandLogoUrl(fields, 56, false, kConfig, second)->section(QLatin1Char('/'), 6, 6),
              QStringLiteral("light"));
    // The key stops after the theme. Size and client id are left out, so one logo asked for in two
    // sizes has one key.
    EXPECT_EQ(brandLogoCacheKey(*brandLogoUrl(fields, 56, false, kConfig, second)),
              QStringLiteral("https://logo.example/github.com/icon/theme/light/"));
}

TEST(ItemAvatar, CasesWithoutALogo)
{
    struct Case {
        const char* name;
        std::optional<QList<FieldRecord>> fields;
        BrandLogoConfig config;
    };
    // A field that would give a logo with kConfig, so in the last two cases the empty result can
    // come from the configuration alone.
    const QList<FieldRecord> good = {field(QStringLiteral("URL"), QStringLiteral("https://example.com"))};
    const Case cases[] = {
        {"no fields", std::nullopt, kConfig},
        {"no url field", QList<FieldRecord>{field(QStringLiteral("NOTES"), QStringLiteral("https://a.com"))}, kConfig},
        {"not an address", QList<FieldRecord>{field(QStringLiteral("URL"), QStringLiteral("::::"))}, kConfig},
        {"no origin configured", good, BrandLogoConfig{{}, kConfig.clientIds}},
        {"no client ids", good, BrandLogoConfig{kConfig.origin, {}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(brandLogoUrl(c.fields, 40, false, c.config), std::nullopt) << c.name;
}

TEST(ItemAvatar, HostDetailsAndEncoding)
{
    // Upper-case WWW stays; a non-ASCII host is percent-encoded into one path segment.
    EXPECT_EQ(
        brandLogoDomain(QList<FieldRecord>{field(QStringLiteral("URL"), QStringLiteral("https://WWW.Example.com"))}),
        QStringLiteral("www.example.com"));
    // The host is encoded as UTF-8, three bytes for each of these characters, and not as punycode;
    // the dot between the labels stays a dot.
    const auto url =
        brandLogoUrl(QList<FieldRecord>{field(QStringLiteral("URL"), QStringLiteral("https://例子.中国/x"))}, 40, false,
                     kConfig, second);
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->startsWith(QStringLiteral("https://logo.example/%E4%BE%8B%E5%AD%90.%E4%B8%AD%E5%9B%BD/icon/")))
        << url->toStdString();
}

TEST(ItemAvatar, ConfigurationKeepsOnlyHttpsOriginsAndWellFormedIds)
{
    // The configuration is shared by the whole process, so it is copied here and put back at the
    // end. The checks between are EXPECTs, which do not leave the function early.
    const AppConfig previous = appConfig();
    setAppConfig(AppConfig(
        nlohmann::ordered_json{{"brandLogoOrigin", "http://logo.example"},
                               {"brandLogoClientIds", {"abcdefghij_-1234567", "short", "bad id with spaces!"}}}));
    // An http origin is dropped to an empty text. Of the three ids, the five-letter one and the
    // one with spaces and "!" are left out.
    BrandLogoConfig config = BrandLogoConfig::fromAppConfig();
    EXPECT_TRUE(config.origin.isEmpty());
    EXPECT_EQ(config.clientIds, QStringList{QStringLiteral("abcdefghij_-1234567")});
    setAppConfig(AppConfig(nlohmann::ordered_json{{"brandLogoOrigin", "https://logo.example/"},
                                                  {"brandLogoClientIds", {"abcdefghij_-1234567"}}}));
    // The trailing slash goes, because the address builder puts its own slash between origin and
    // domain.
    config = BrandLogoConfig::fromAppConfig();
    EXPECT_EQ(config.origin, QStringLiteral("https://logo.example"));
    EXPECT_TRUE(config.usable());
    setAppConfig(previous);
}

TEST(ItemAvatar, MonogramTextAndColour)
{
    EXPECT_EQ(monogramText(QStringLiteral("家庭网络")), QStringLiteral("家庭"));
    EXPECT_EQ(monogramText(QStringLiteral("A")), QStringLiteral("A"));
    EXPECT_EQ(monogramText(QString()), QString());
    EXPECT_EQ(monogramColorIndex(QString()), 0);
    // "AB" = 65 + 66 = 131 -> 3; "BA" has the same sum.
    EXPECT_EQ(monogramColorIndex(QStringLiteral("AB")), 3);
    EXPECT_EQ(monogramColorIndex(QStringLiteral("BA")), 3);
    const AppPalette& dark = AppPalette::dark();
    // On the dark palette the text is plain white; on the light one it is the chart colour with
    // its channels scaled by 0.72 and rounded.
    EXPECT_EQ(monogramForeground(QStringLiteral("AB"), dark), QColor(Qt::white));
    const AppPalette& light = AppPalette::light();
    const QColor chart = light.chart[3];
    const QColor mixed = monogramForeground(QStringLiteral("AB"), light);
    EXPECT_EQ(mixed.red(), static_cast<int>(std::lround(chart.red() * 0.72)));
    EXPECT_NEAR(monogramBackground(QStringLiteral("AB"), light).alphaF(), 0.16, 0.01);
}

TEST(ItemAvatar, OnlyHttpsIconTextsAreFetched)
{
    EXPECT_TRUE(isLoadableIconText(QStringLiteral("https://cdn.example.com/icon.png")));
    for (const char* text : {"", "http://cdn.example.com/icon.png", "file:///etc/passwd", "/tmp/icon.png",
                             "qrc:/icon.png", "data:image/png;base64,AAAA"})
        EXPECT_FALSE(isLoadableIconText(QString::fromUtf8(text))) << text;
}

TEST(ItemAvatar, WithoutALogoServiceTheMonogramShows)
{
    // The item has a usable address, so the missing logo comes from the empty configuration. That
    // has to be set before the avatar is built.
    const AppConfig previous = appConfig();
    setAppConfig(AppConfig());
    ItemAvatar avatar(QString(), QStringLiteral("家庭网络"), 40,
                      QList<FieldRecord>{field(QStringLiteral("URL"), QStringLiteral("https://github.com"))});
    EXPECT_EQ(avatar.logoUrl(), std::nullopt);
    EXPECT_EQ(avatar.shown(), ItemAvatar::Shown::monogram);
    EXPECT_EQ(avatar.monogram(), QStringLiteral("家庭"));
    setAppConfig(previous);
}

}  // namespace
