// Request address forming, the form body and the base address rule.
#include "api/ApiClient.h"
#include "api/HttpRequest.h"

#include <gtest/gtest.h>

using namespace tamsora;
using namespace Qt::Literals::StringLiterals;

TEST(HttpRequestUrl, FormsAddressesFromBaseAndPath)
{
    // Row four shows that slashes collapse in one left-to-right pass, pair by pair: in
    // "/api//v1///x" the "//" becomes "/", but "///" becomes "//" because the third slash has no
    // partner.
    struct Case {
        QString base, path, expected;
    } cases[] = {
        {u"https://vault.example"_s, u"/api/v1/tags/list"_s, u"https://vault.example/api/v1/tags/list"_s},
        // A doubled slash after the origin reaches the same address as a single one.
        {u"https://vault.example"_s, u"//api/v1/tags/list"_s, u"https://vault.example/api/v1/tags/list"_s},
        {u"https://vault.example/"_s, u"/api/v1/user/info"_s, u"https://vault.example/api/v1/user/info"_s},
        {u"http://127.0.0.1:8080"_s, u"/api//v1///x"_s, u"http://127.0.0.1:8080/api/v1//x"_s},
        // A whole address stands as it is.
        {u"https://vault.example"_s, u"https://other.example//x"_s, u"https://other.example//x"_s},
        {u"https://vault.example"_s, u"http://127.0.0.1:1/y"_s, u"http://127.0.0.1:1/y"_s},
        // More than one ":/" leaves the text alone.
        {u"https://vault.example"_s, u"/a:/b//c"_s, u"https://vault.example/a:/b//c"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formRequestUrl(c.base, c.path), c.expected) << c.path.toStdString();
}

TEST(HttpRequestUrl, AppendsQueryParameters)
{
    // In a query a space must come out as %20, while the form body below writes it as "+". A bare
    // "&" in a value would start a new parameter, hence %26.
    EXPECT_EQ(formRequestUrl(u"https://h"_s, u"/p"_s, {{u"a"_s, u"1 2"_s}, {u"b"_s, u"&"_s}}),
              u"https://h/p?a=1%202&b=%26"_s);
    // A path that already holds a query is continued with "&", since a second "?" would become
    // part of the value of x.
    EXPECT_EQ(formRequestUrl(u"https://h"_s, u"/p?x=1"_s, {{u"a"_s, u"1"_s}}), u"https://h/p?x=1&a=1"_s);
}

TEST(HttpFormBody, KeepsBase64AndOrder)
{
    // The username is Base64-like: an unescaped "+" would be read back as a space in a form body,
    // and "=" and "&" would blur where fields end. "~" is escaped while "*", "-", "." and "_"
    // stay, and non-ASCII text is escaped byte by byte as UTF-8.
    const QByteArray body = encodeFormBody({
        {u"grant_type"_s, u"password"_s},
        {u"username"_s, u"ab+c/d=="_s},
        {u"password"_s, u"x.y z&k=v"_s},
        {u"client_id"_s, u"设备"_s},
        {u"client_secret"_s, u"*-._~%"_s},
    });
    EXPECT_EQ(body, QByteArray("grant_type=password&username=ab%2Bc%2Fd%3D%3D&password=x.y+z%26k%3Dv"
                               "&client_id=%E8%AE%BE%E5%A4%87&client_secret=*-._%7E%25"));
    EXPECT_EQ(encodeFormBody({}), QByteArray());
    // A null value keeps its field, written as a name with nothing after "=".
    EXPECT_EQ(encodeFormBody({{u"e"_s, QString()}}), QByteArray("e="));
}

TEST(HttpBaseUrl, AcceptsHttpsAndLoopbackOnly)
{
    for (const QString& ok : {u"https://vault.example"_s, u"https://vault.example:8443"_s, u"http://127.0.0.1:9000"_s,
                              u"http://localhost:1"_s, u"http://[::1]:2"_s, u"HTTPS://VAULT.EXAMPLE"_s})
        EXPECT_EQ(checkBaseUrl(ok), std::nullopt) << ok.toStdString();

    // These have no scheme or no host, so they get the invalid-URL message, which must quote the
    // input, even an empty one.
    for (const QString& empty : {QString(), u"vault.example"_s, u"file:///etc/passwd"_s, u"https://"_s}) {
        const auto problem = checkBaseUrl(empty);
        ASSERT_TRUE(problem) << empty.toStdString();
        EXPECT_TRUE(problem->contains(u"baseUrl"_s));
        EXPECT_TRUE(problem->contains(u"Must be a valid URL on platforms other than Web."_s));
        EXPECT_TRUE(problem->contains(u"\""_s + empty + u"\""_s));
    }

    for (const QString& plain :
         {u"http://vault.example"_s, u"http://127.0.0.2"_s, u"ftp://vault.example"_s, u"http://localhost.example"_s}) {
        const auto problem = checkBaseUrl(plain);
        ASSERT_TRUE(problem) << plain.toStdString();
        EXPECT_TRUE(problem->startsWith(u"服务地址必须使用 https"_s)) << problem->toStdString();
    }
}

TEST(HttpHeaders, SetReplacesWithoutCaseAndKeepsOrder)
{
    HttpHeaders h;
    h.set(u"Vault-Session-Id"_s, QString());
    h.set(u"Authorization"_s, u"Bearer a"_s);
    h.set(u"authorization"_s, u"Bearer b"_s);
    // The null session value still counts as an entry, and the second Authorization overwrote the
    // first, so three calls leave two headers.
    ASSERT_EQ(h.size(), 2);
    EXPECT_EQ(h.entries().at(0).first, u"Vault-Session-Id"_s);
    EXPECT_EQ(h.value(u"AUTHORIZATION"_s), u"Bearer b"_s);
    EXPECT_TRUE(h.contains(u"vault-session-id"_s));
    h.remove(u"VAULT-SESSION-ID"_s);
    EXPECT_FALSE(h.contains(u"Vault-Session-Id"_s));
    // An absent name gives nullopt, not an empty string.
    EXPECT_EQ(h.value(u"X"_s), std::nullopt);
}
