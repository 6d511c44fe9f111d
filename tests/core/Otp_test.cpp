/*
 * Checks one-time codes from the text of a secret up to what is displayed, against published test
 * vectors and hand-made edge cases. Base32 text is decoded to key bytes, HOTP turns a key and a
 * counter into digits, and TOTP gets that counter by dividing the time by the period. On top of
 * this, secrets are given as bare Base32 or as otpauth URIs, and a view state receives the code
 * text and the seconds left. Times are passed in as milliseconds since 1970, so no result depends
 * on the clock.
 */
#include "core/otp/Base32.h"
#include "core/otp/Totp.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace tamsora;
using namespace Qt::StringLiterals;

namespace {

// The RFC 6238 test keys (ASCII), and their Base32 forms.
const QByteArray kKeySha1 = "12345678901234567890";
// The same run of digits goes on to 32 bytes here and to 64 bytes below, the digest lengths of
// SHA-256 and SHA-512; the SHA-1 key has 20.
const QByteArray kKeySha256 = "12345678901234567890123456789012";
const QByteArray kKeySha512 = "1234567890123456789012345678901234567890123456789012345678901234";
// 20 bytes are 160 bits, exactly 32 characters of five bits, so this form has no padding.
const QString kB32Sha1 = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
// 256 bits need 52 characters, and four padding signs fill up the last group of eight.
const QString kB32Sha256 = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZA====");
// 512 bits need 103 characters, which leaves a single padding sign.
const QString kB32Sha512 =
    QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"
                   "GEZDGNA=");

// The vectors give seconds, while the functions under test take milliseconds.
qint64 ms(qint64 seconds) { return seconds * 1000; }

// The fixed date starts at a multiple of 86400 seconds, so the time of day alone decides the place
// within a step of 30 or 60 seconds. UTC keeps the result independent of the machine's time zone.
qint64 utcMillis(int h, int m, int s)
{
    return QDateTime(QDate(2024, 5, 17), QTime(h, m, s), QTimeZone::utc()).toMSecsSinceEpoch();
}

}  // namespace

TEST(Base32, DecodesTheWaysSecretsAreWritten)
{
    struct Case {
        const char* text;
        QByteArray bytes;
    };
    // Five bytes fill eight characters; shorter inputs end in a partial group. "foob" is 32 bits,
    // so seven characters carry it and their three spare bits are dropped.
    const Case cases[] = {
        {"", ""},
        {"MY======", "f"},
        {"MZXQ====", "fo"},
        {"MZXW6===", "foo"},
        {"MZXW6YQ=", "foob"},
        {"MZXW6YTB", "fooba"},
        {"MZXW6YTBOI======", "foobar"},
        {"MZXW6YTBOI", "foobar"},  // padding left off
        {"mzxw6ytboi", "foobar"},  // lower case
        {"MzXw6YtBoI===", "foobar"},  // mixed case, short padding
        {"GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ", "12345678901234567890"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeBase32(QString::fromLatin1(c.text)), c.bytes) << c.text;
}

TEST(Base32, RefusesWhatIsNotBase32)
{
    // Blanks, the digits 0, 1, 8 and 9, and anything after a padding sign are not Base32. The
    // texts are UTF-16 so that an umlaut and full-width letters can be tried as well; the latter
    // must not be folded to ASCII.
    for (const char16_t* text : {u"MZXW6 YTB", u" MZXW6YTB", u"MZXW6YT1", u"MZXW6YT8", u"MZXW-6YTB", u"MZ=XW6YTB",
                                 u"MZXW6YTB=A", u"MZXW6YTÄ", u"ｍｚｘｗ"}) {
        EXPECT_THROW(decodeBase32(QString::fromUtf16(text)), Base32Error) << QString::fromUtf16(text).toStdString();
    }
    try {
        decodeBase32(u"A B");
    } catch (const Base32Error& e) {
        EXPECT_STREQ(e.what(), "Invalid Base32 characters");
    }
}

// Both tables come from the same counters: the truncated value has 31 bits, at most 2147483647, so
// ten digits hold it whole, and the six-digit code is its tail. Counter 1 gives 1094287082 and
// thus 287082.
TEST(Hotp, Rfc4226AppendixD)
{
    const char* six[] = {"755224", "287082", "359152", "969429", "338314",
                         "254676", "287922", "162583", "399871", "520489"};
    // Ten digits show the whole truncated value ("Decimal" column), zero-padded.
    const char* ten[] = {"1284755224", "1094287082", "0137359152", "1726969429", "1640338314",
                         "0868254676", "1918287922", "0082162583", "0673399871", "0645520489"};
    for (quint64 counter = 0; counter < 10; ++counter) {
        EXPECT_EQ(hotpCode(kKeySha1, counter, TotpAlgorithm::SHA1, 6), QString::fromLatin1(six[counter])) << counter;
        EXPECT_EQ(hotpCode(kKeySha1, counter, TotpAlgorithm::SHA1, 10), QString::fromLatin1(ten[counter])) << counter;
    }
}

// An empty key, a digit count outside 1 to 10 and a period of zero or less must give an empty
// result instead of a code; a period of zero would otherwise be a divisor.
TEST(Hotp, RefusesWhatCannotGiveACode)
{
    EXPECT_FALSE(hotpCode({}, 0, TotpAlgorithm::SHA1, 6));
    EXPECT_FALSE(hotpCode(kKeySha1, 0, TotpAlgorithm::SHA1, 0));
    EXPECT_FALSE(hotpCode(kKeySha1, 0, TotpAlgorithm::SHA1, 11));
    EXPECT_FALSE(totpCode(kKeySha1, ms(59), 0, TotpAlgorithm::SHA1, 6));
    EXPECT_FALSE(totpCode(kKeySha1, ms(59), -30, TotpAlgorithm::SHA1, 6));
}

// RFC 6238 Appendix B, through the raw keys and through otpauth URIs of their Base32 forms.
TEST(Totp, Rfc6238AppendixB)
{
    struct Case {
        qint64 time;
        const char* sha1;
        const char* sha256;
        const char* sha512;
    };
    // Time 59 lies in step 1 of 30 seconds, so its SHA-1 code is the last eight digits of
    // 1094287082, the value for counter 1 in the HOTP test. The last time, 20000000000, does not
    // fit in 32 bits.
    const Case cases[] = {
        {59, "94287082", "46119246", "90693936"},         {1111111109, "07081804", "68084774", "25091201"},
        {1111111111, "14050471", "67062674", "99943326"}, {1234567890, "89005924", "91819424", "93441116"},
        {2000000000, "69279037", "90698825", "38618901"}, {20000000000, "65353130", "77737706", "47863826"},
    };
    struct Variant {
        TotpAlgorithm algorithm;
        QByteArray key;
        QString base32;
        const char* name;
        // A pointer to member picks the column of Case that belongs to the algorithm, so one loop
        // serves the three of them.
        const char* Case::*expected;
    };
    // The algorithm names differ in case on purpose: they go into the URIs, where case must not
    // matter.
    const Variant variants[] = {
        {TotpAlgorithm::SHA1, kKeySha1, kB32Sha1, "SHA1", &Case::sha1},
        {TotpAlgorithm::SHA256, kKeySha256, kB32Sha256, "sha256", &Case::sha256},
        {TotpAlgorithm::SHA512, kKeySha512, kB32Sha512, "Sha512", &Case::sha512},
    };
    for (const auto& v : variants) {
        // The SHA-256 and SHA-512 secrets end in padding, so the query value itself contains
        // equals signs and must be read up to the next ampersand.
        const QString uri = QStringLiteral("otpauth://totp/Example:alice@example.com?secret=%1"
                                           "&issuer=Example&algorithm=%2&digits=8&period=30")
                                .arg(v.base32, QLatin1String(v.name));
        // Leaves out digits and period, so the defaults of 6 and 30 apply, and puts the algorithm
        // before the secret to show that the order of parameters is free.
        const QString uriSix =
            QStringLiteral("otpauth://totp/x?algorithm=%2&secret=%1").arg(v.base32, QLatin1String(v.name));
        for (const auto& c : cases) {
            const QString expected = QString::fromLatin1(c.*v.expected);
            EXPECT_EQ(totpCode(v.key, ms(c.time), 30, v.algorithm, 8), expected) << v.name << " " << c.time;
            EXPECT_EQ(currentTotpCode(uri, ms(c.time)), expected) << v.name << " " << c.time;
            // A shorter code is the same number modulo a smaller power of ten, hence the last six
            // of the eight digits: 94287082 becomes 287082.
            EXPECT_EQ(currentTotpCode(uriSix, ms(c.time)), expected.right(6)) << v.name << " " << c.time;
        }
    }
}

// The same secret is read through the general entry point and through the one for bare secrets.
// Whitespace around it is trimmed, whitespace inside it is refused.
TEST(Totp, BareSecrets)
{
    // 1111111109 s: "07081804" with eight digits, so six digits keep their leading zero.
    const qint64 t = ms(1111111109);
    EXPECT_EQ(currentTotpCode(kB32Sha1, t), u"081804");
    EXPECT_EQ(currentTotpCode(kB32Sha1.toLower(), t), u"081804");
    EXPECT_EQ(currentTotpCode(u"  "_s + kB32Sha1 + u"\n"_s, t), u"081804");
    EXPECT_EQ(totpFromBareSecret(u" "_s + kB32Sha1 + u" "_s, t), u"081804");
    // The milliseconds within a second do not move the step.
    EXPECT_EQ(currentTotpCode(kB32Sha1, ms(59) + 999), u"287082");

    // Each of these gives an empty text, not an exception. A single "A" carries five bits, less
    // than one byte of key. The scheme in capitals is not taken for a URI, and as a bare secret it
    // fails on its punctuation.
    for (const char16_t* bad : {u"", u"   ", u"GEZDGNBV GY3TQOJQ", u"GEZDGNBVGY3TQOJ0", u"=", u"A",
                                u"OTPAUTH://totp/x?secret=GEZDGNBVGY3TQOJQ"}) {
        EXPECT_EQ(currentTotpCode(QString::fromUtf16(bad), t), QString()) << QString::fromUtf16(bad).toStdString();
        EXPECT_EQ(totpFromBareSecret(QString::fromUtf16(bad), t), QString()) << QString::fromUtf16(bad).toStdString();
    }
}

TEST(Totp, OtpauthUris)
{
    const qint64 t = ms(1111111109);
    const QString s = kB32Sha1;
    struct Case {
        QString uri;
        QString code;  // "" for no code
    };
    // Unusable parameters are treated in two ways. Digits that are no number, or zero or less,
    // fall back to 6, but a count above 10 gives no code, even one too large for an int. A period
    // that is no number falls back to 30, but zero or a negative one gives no code. "SHA-256" with
    // a hyphen counts as SHA1, so the same 32-byte key yields another code than in the row before.
    const Case cases[] = {
        // Defaults: SHA1, six digits, 30 s.
        {u"otpauth://totp/Example?secret="_s + s, u"081804"_s},
        {u"otpauth://totp/Example:alice?issuer=Example&secret="_s + s.toLower(), u"081804"_s},
        {u"otpauth://totp/Ex%20ample?secret=%20"_s + s + u"%20"_s, u"081804"_s},  // trimmed
        {u"otpauth://totp/x?secret="_s + s + u"&digits=8"_s, u"07081804"_s},
        {u"otpauth://totp/x?secret="_s + s + u"&digits=eight"_s, u"081804"_s},  // not a number: 6
        {u"otpauth://totp/x?secret="_s + s + u"&digits="_s, u"081804"_s},
        {u"otpauth://totp/x?secret="_s + s + u"&digits=0"_s, u"081804"_s},  // 0 or less: 6
        {u"otpauth://totp/x?secret="_s + s + u"&digits=-3"_s, u"081804"_s},
        {u"otpauth://totp/x?secret="_s + s + u"&digits=10"_s, u"0907081804"_s},
        {u"otpauth://totp/x?secret="_s + s + u"&period=abc"_s, u"081804"_s},  // not a number: 30
        // Algorithm names: any case; anything else is SHA1.
        {u"otpauth://totp/x?secret="_s + kB32Sha256 + u"&algorithm=sha256&digits=8"_s, u"68084774"_s},
        {u"otpauth://totp/x?secret="_s + kB32Sha256 + u"&algorithm=SHA-256&digits=8"_s, u"82138967"_s},
        {u"otpauth://totp/x?secret="_s + s + u"&algorithm=MD5"_s, u"081804"_s},
        // No code.
        {u"otpauth://totp/x?issuer=Example"_s, {}},
        {u"otpauth://totp/x?secret="_s, {}},
        {u"otpauth://totp/x?secret=%20%20"_s, {}},
        {u"otpauth://totp/x"_s, {}},
        {u"otpauth://"_s, {}},
        {u"otpauth://totp/x?secret=GEZDGNBV%20GY3TQOJQ"_s, {}},  // blank inside
        {u"otpauth://totp/x?secret="_s + s + u"1"_s, {}},
        {u"otpauth://totp/x?secret="_s + s + u"&period=0"_s, {}},
        {u"otpauth://totp/x?secret="_s + s + u"&period=-30"_s, {}},
        {u"otpauth://totp/x?secret="_s + s + u"&digits=11"_s, {}},  // more than 10
        {u"otpauth://totp/x?secret="_s + s + u"&digits=99999999999999"_s, {}},
        {u"otpauth://to tp/%zz?secret="_s + s, {}},  // not a URI
    };
    for (const auto& c : cases)
        EXPECT_EQ(currentTotpCode(c.uri, t), c.code) << c.uri.toStdString();
}

// With a period of 60, seconds 0 to 59 are counter 0, 60 to 119 are counter 1, and 120 starts
// counter 2. Both ends of a step are tried, since an error in the rounding would show there first.
TEST(Totp, FollowsTheSecretsPeriod)
{
    const QString uri60 = u"otpauth://totp/x?secret="_s + kB32Sha1 + u"&period=60"_s;
    // Period 60 runs RFC 4226's counters once a minute.
    EXPECT_EQ(currentTotpCode(uri60, ms(0)), u"755224");
    EXPECT_EQ(currentTotpCode(uri60, ms(59)), u"755224");
    EXPECT_EQ(currentTotpCode(uri60, ms(60)), u"287082");
    EXPECT_EQ(currentTotpCode(uri60, ms(119)), u"287082");
    EXPECT_EQ(currentTotpCode(uri60, ms(120)), u"359152");
}

// The seconds left are the period minus the seconds already spent in the step: at second 26 of 30
// that is 4. At the start of a step the full period is shown, so the count goes from 1 back to 30
// and does not reach 0.
TEST(TotpDisplay, CountdownFollowsThePeriod)
{
    struct Case {
        QString secret;
        int h, m, s;
        int left;
    };
    const QString uri30 = u"otpauth://totp/x?secret="_s + kB32Sha1;
    const QString uri60 = u"otpauth://totp/x?secret="_s + kB32Sha1 + u"&period=60"_s;
    const Case cases[] = {
        {kB32Sha1, 12, 0, 0, 30},
        {kB32Sha1, 12, 0, 30, 30},
        {kB32Sha1, 12, 0, 29, 1},
        {kB32Sha1, 10, 0, 26, 4},
        {kB32Sha1, 10, 0, 24, 6},
        {uri30, 12, 0, 59, 1},
        {uri60, 12, 0, 0, 60},
        {uri60, 12, 0, 30, 30},
        {uri60, 12, 0, 59, 1},
        {uri60, 12, 1, 0, 60},
        // No code: the countdown keeps running over 30 s.
        {u"not a secret"_s, 12, 0, 29, 1},
        {uri60 + u"&digits=12"_s, 12, 0, 29, 1},  // the period still holds
        {u"otpauth://totp/x?secret="_s + kB32Sha1 + u"&period=0"_s, 12, 0, 0, 30},
    };
    for (const auto& c : cases) {
        TotpViewState view{c.secret, {}, 0};
        // Half a second is added because the count works in whole seconds: 12:00:29.5 still shows
        // 1, as 12:00:29 does.
        updateTotpDisplay(view, utcMillis(c.h, c.m, c.s) + 500);
        EXPECT_EQ(view.secondsLeft, c.left) << c.secret.toStdString() << " " << c.m << ":" << c.s;
    }
}

// Times before 1970 must be rounded down, not towards zero. -1001 ms belongs to second -2, which
// is second 28 of its step, so 2 are left; rounding towards zero would give second -1 and show 1.
TEST(TotpDisplay, CountdownBeforeNineteenSeventyCountsWholeSecondsDown)
{
    // Half a second before 1970 lies in the last second of a step, not in the first.
    const struct {
        qint64 millis;
        int left;
    } cases[] = {{-500, 1}, {-1000, 1}, {-1001, 2}, {-29500, 30}, {-30000, 30}, {-30001, 1}, {499, 30}};
    for (const auto& c : cases) {
        TotpViewState view{kB32Sha1, {}, 0};
        updateTotpDisplay(view, c.millis);
        EXPECT_EQ(view.secondsLeft, c.left) << c.millis;
    }
}

// One view is used throughout, so each update has to replace the text left by the one before:
// first a code, then the invalid-key text, then nothing.
TEST(TotpDisplay, CodeText)
{
    const qint64 t = ms(1111111109);
    TotpViewState view{kB32Sha1, {}, 0};
    updateTotpDisplay(view, t);
    EXPECT_EQ(view.codeText, u"081804");

    // A secret that gives no code shows the invalid-key text; an empty one shows nothing.
    for (const char16_t* bad :
         {u"GEZDGNBV GY3TQOJQ", u"otpauth://totp/x?issuer=A", u"otpauth://totp/x?secret=GEZDGNBVGY3TQOJQ&digits=12"}) {
        view.secret = QString::fromUtf16(bad);
        updateTotpDisplay(view, t);
        EXPECT_EQ(view.codeText, u"无效密钥") << view.secret.toStdString();
    }
    // An empty secret is not an error, so the invalid-key text from the loop above must go away
    // too.
    view.secret.clear();
    updateTotpDisplay(view, t);
    EXPECT_EQ(view.codeText, QString());
}

// The whole name has to match, in either case; a hyphenated, empty or unknown name gives SHA1 and
// is not reported as an error.
TEST(TotpAlgorithmName, Table)
{
    struct Case {
        const char* name;
        TotpAlgorithm algorithm;
    };
    const Case cases[] = {
        {"SHA1", TotpAlgorithm::SHA1},     {"sha1", TotpAlgorithm::SHA1},     {"SHA256", TotpAlgorithm::SHA256},
        {"sha256", TotpAlgorithm::SHA256}, {"Sha512", TotpAlgorithm::SHA512}, {"SHA-256", TotpAlgorithm::SHA1},
        {"SHA-512", TotpAlgorithm::SHA1},  {"", TotpAlgorithm::SHA1},         {"MD5", TotpAlgorithm::SHA1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(totpAlgorithmFromName(QString::fromLatin1(c.name)), c.algorithm) << c.name;
}
