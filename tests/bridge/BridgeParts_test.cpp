// The bridge's pure pieces: registrable domains, origin forms, message reading and writing,
// and the tokens' lifetime on a fake clock.

#include "bridge/BridgeMessage.h"
#include "bridge/BridgeTokens.h"
#include "bridge/OriginPairing.h"
#include "bridge/RegistrableDomain.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace tamsora::test {
namespace {

using Json = nlohmann::ordered_json;

// The scheme may be missing, doubled or in capitals, and user, port, path and fragment do not
// count. What remains is cut to the public suffix and one label more: in a.b.example.co.uk the
// suffix is co.uk, so the result is example.co.uk. Where no such label exists the result is empty,
// which callers must not take for a match.
TEST(RegistrableDomain, TakesTheHostAsTheSuffixListSeesIt)
{
    struct Case {
        const char* url;
        const char* domain;
    };
    const Case cases[] = {
        {"https://login.example.com/path?q=1", "example.com"},
        {"example.com", "example.com"},
        {"HTTPS://WWW.Example.COM", "example.com"},
        {"https://a.b.example.co.uk/x", "example.co.uk"},
        {"https://user:pw@shop.example.com:8443/cart", "example.com"},
        {"http://https://mail.example.org", "example.org"},
        {"https://example.com#frag", "example.com"},
        // Private section of the list: each account is its own domain.
        {"https://alice.github.io/repo", "alice.github.io"},
        {"https://bob.github.io", "bob.github.io"},
        {"https://例子.中国/", "xn--fsqu00a.xn--fiqs8s"},
        // No registrable domain: a bare public suffix, a single label, nothing.
        {"https://co.uk", ""},
        {"https://github.io", ""},
        {"http://localhost:3000", ""},
        {"", ""},
        {"https:///", ""},
        // An IP address stands for itself only.
        {"http://192.168.1.1/admin", "192.168.1.1"},
        {"http://[::1]:8080/", "::1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(registrableDomain(QString::fromUtf8(c.url)), QString::fromUtf8(c.domain));
    }
    LogCapture log;
    // Text that cannot be read as a URL comes back unchanged and is logged, unlike a readable host
    // without a registrable domain, which gives "".
    EXPECT_EQ(registrableDomain(QStringLiteral("https://exa mple.com")), QStringLiteral("https://exa mple.com"));
    EXPECT_TRUE(log.contains(QStringLiteral("提取域名失败: ")));
}

TEST(OriginForms, OnlySchemeHostAndPortAreAnOrigin)
{
    struct Case {
        const char* origin;
        const char* normal;  // "" for none
        bool allowed;
    };
    const Case cases[] = {
        {"http://localhost", "http://localhost", true},
        {"HTTP://LOCALHOST:3000", "http://localhost:3000", true},
        {"https://127.0.0.1:8443", "https://127.0.0.1:8443", true},
        {"http://[::1]:80", "http://[::1]:80", true},
        {"chrome-extension://abcdef", "chrome-extension://abcdef", true},
        {"moz-extension://1234-5678", "moz-extension://1234-5678", true},
        {"ms-browser-extension://x", "ms-browser-extension://x", true},
        {"extension://x", "extension://x", true},
        {"https://example.com", "https://example.com", false},
        {"ftp://localhost", "ftp://localhost", false},
        {"http://localhost/", "", false},
        {"http://localhost/path", "", false},
        {"http://localhost?x=1", "", false},
        {"http://me@localhost", "", false},
        {"chrome-extension:abcdef", "", false},
        {"null", "", false},
        {"", "", false},
        {"http://local host", "", false},
        {"http://localhost\r\nX-Evil: 1", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.origin);
        const auto normal = normalisedOrigin(QString::fromUtf8(c.origin));
        // A missing result is read as "", the table's mark for text that is not an origin.
        EXPECT_EQ(normal.value_or(QString()), QString::fromUtf8(c.normal));
        EXPECT_EQ(isAllowedOrigin(QString::fromUtf8(c.origin)), c.allowed);
    }
}

TEST(OriginForms, LoggedTextsAreEscapedAndCut)
{
    EXPECT_EQ(loggableText(QStringLiteral("a\nb\x1b")), QStringLiteral("a\\u000ab\\u001b"));
    EXPECT_EQ(loggableText(QString(500, QLatin1Char('x'))).size(), 200);
}

TEST(BridgeMessages, ReadAndWritten)
{
    // The keys may come in any order and the unknown "x" is dropped. Writing follows a fixed order
    // of id, type, data and timestamp, so the dump can be compared as text.
    const BridgeMessage full = parseBridgeMessage(
        Json::parse(R"({"timestamp": 7, "data": {"a": 1}, "type": "passwordItemsRequest", "id": "r1", "x": 0})"));
    EXPECT_EQ(full.id, QStringLiteral("r1"));
    EXPECT_EQ(full.type, HttpMessageType::passwordItemsRequest);
    EXPECT_EQ(full.data, Json({{"a", 1}}));
    EXPECT_EQ(full.timestamp, 7);
    EXPECT_EQ(bridgeMessageToJson(full).dump(),
              R"({"id":"r1","type":"passwordItemsRequest","data":{"a":1},"timestamp":7})");

    // Null counts as absent: data becomes an empty object and the timestamp 0, while a missing
    // type becomes error. The id stays empty and is written back as null.
    const BridgeMessage empty = parseBridgeMessage(Json::parse(R"({"id": null, "data": null, "timestamp": null})"));
    EXPECT_FALSE(empty.id);
    EXPECT_EQ(empty.type, HttpMessageType::error);
    EXPECT_EQ(empty.data, Json::object());
    EXPECT_EQ(bridgeMessageToJson(empty).dump(), R"({"id":null,"type":"error","data":{},"timestamp":0})");

    // A value of the wrong kind is refused, not converted: "1" is not taken as a number, and 1.5
    // is not rounded.
    for (const char* bad : {R"({"id": 1})", R"({"data": "x"})", R"({"timestamp": "1"})", R"({"timestamp": 1.5})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parseBridgeMessage(Json::parse(bad)), BridgeRequestError);
    }
    // The type is the exception: one that is not text is read as error and does not throw.
    EXPECT_EQ(parseBridgeMessage(Json::parse(R"({"type": 4})")).type, HttpMessageType::error);
    EXPECT_EQ(messageTypeName(HttpMessageType::pong), QStringLiteral("pong"));

    const Json data = Json::parse(R"({"t": "x", "n": 3, "null": null, "wrong": true})");
    // Absent and null both give no value, so a handler can treat the field as optional; a value of
    // another kind throws.
    EXPECT_EQ(requestText(data, "t"), QStringLiteral("x"));
    EXPECT_FALSE(requestText(data, "null"));
    EXPECT_FALSE(requestText(data, "absent"));
    EXPECT_EQ(requestInteger(data, "n"), 3);
    EXPECT_THROW(requestText(data, "n"), BridgeRequestError);
    EXPECT_THROW(requestInteger(data, "wrong"), BridgeRequestError);
}

TEST(BridgeTokensLife, FifteenMinutesFromIssueOnTheClock)
{
    qint64 now = 1'000'000;
    // Captures `now` by reference, so the additions below are what the tokens see as time passing.
    BridgeTokens tokens([&] { return now; });
    VaultRecord vault;
    vault.id = 9;
    const QString token = tokens.issue(vault);
    EXPECT_EQ(token.size(), 44);
    EXPECT_FALSE(token.contains(QLatin1Char('+')) || token.contains(QLatin1Char('/')));
    // A second token for the same vault is a different one and does not replace the first. It is
    // still held, and by then expired, when the sizes are checked below.
    EXPECT_NE(tokens.issue(vault), token);

    now += kBridgeTokenLifetimeMs;
    // The last millisecond of the lifetime is included: a token issued at `now` is valid up to and
    // at now + kBridgeTokenLifetimeMs.
    EXPECT_TRUE(tokens.isTokenValid(token));
    EXPECT_EQ(tokens.vaultOf(token)->id, 9);
    now += 1000;
    EXPECT_FALSE(tokens.isTokenValid(token));
    EXPECT_FALSE(tokens.vaultOf(token));  // forgotten

    // Expired tokens go at the next issue.
    EXPECT_EQ(tokens.size(), 1);
    // The one token left is the second of the two issued at the start, which nobody has asked for
    // since. Issuing removes it and adds a new one, so the size is 1 again and not 2.
    tokens.issue(vault);
    EXPECT_EQ(tokens.size(), 1);
    tokens.forgetAll();
    EXPECT_EQ(tokens.size(), 0);
}

}  // namespace
}  // namespace tamsora::test
