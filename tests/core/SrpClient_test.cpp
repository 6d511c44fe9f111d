// SRP-6a of the vault login, client and server side, against a second implementation:
// fixtures/srp_reference.py computes every value with Python's own integers and hashlib
// and wrote fixtures/srp_vectors.json.

#include "TestSupport.h"
#include "core/crypto/Base64.h"
#include "core/crypto/CryptoError.h"
#include "core/crypto/SecureRandom.h"
#include "core/crypto/SrpClient.h"
#include "core/crypto/SrpGroup.h"
#include "standin/SrpServer.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <deque>

using namespace tamsora;

namespace {

nlohmann::json loadVectors()
{
    QFile f(test::sourcePath(QStringLiteral("tests/core/fixtures/srp_vectors.json")));
    if (!f.open(QIODevice::ReadOnly))
        return nlohmann::json::array();
    const QByteArray bytes = f.readAll();
    return nlohmann::json::parse(bytes.begin(), bytes.end());
}

QString str(const nlohmann::json& j, const char* key) { return QString::fromStdString(j.at(key).get<std::string>()); }

// A random source that hands out the given byte strings in order.
class Draws {
public:
    explicit Draws(std::deque<QByteArray> queue)
        : queue_(std::move(queue)), scope_([this](int n) {
              EXPECT_FALSE(queue_.empty());
              if (queue_.empty())
                  return QByteArray(n, '\0');
              QByteArray next = queue_.front();
              queue_.pop_front();
              EXPECT_EQ(next.size(), n);
              return next;
          })
    {}

private:
    std::deque<QByteArray> queue_;
    ScopedRandomSourceForTesting scope_;
};

TEST(Srp, MatchesTheReferenceImplementation)
{
    const nlohmann::json vectors = loadVectors();
    ASSERT_GE(vectors.size(), 5u);
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.at("name").get<std::string>());
        const QString identity = str(v, "identity");
        const QString password = str(v, "password");
        const QString salt = str(v, "salt");

        EXPECT_EQ(srpText(srpMultiplier()), str(v, "k"));
        EXPECT_EQ(srpVerifier(identity, password, salt), str(v, "v"));

        SrpStartValues start;
        {
            Draws draws({*decodeBase64Strict(str(v, "a_bytes"))});
            start = srpStart(identity, password, salt);
        }
        EXPECT_EQ(start.x, str(v, "x"));
        EXPECT_EQ(start.a, str(v, "a"));
        EXPECT_EQ(start.A, str(v, "A"));

        SrpServerChallenge challenge;
        {
            Draws draws({*decodeBase64Strict(str(v, "b_bytes")), *decodeBase64Strict(str(v, "u_bytes"))});
            challenge = srpServerChallenge(str(v, "v"));
        }
        EXPECT_EQ(challenge.b, str(v, "b"));
        EXPECT_EQ(challenge.B, str(v, "B"));
        EXPECT_EQ(challenge.u, str(v, "u"));

        const QString K = srpSessionKey(str(v, "B"), str(v, "a"), str(v, "x"), str(v, "u"));
        EXPECT_EQ(K, str(v, "K"));
        EXPECT_EQ(srpServerSessionKey(str(v, "A"), str(v, "v"), str(v, "b"), str(v, "u")), str(v, "K"));

        const QString M1 = srpClientProof(identity, salt, str(v, "A"), str(v, "B"), str(v, "K"));
        EXPECT_EQ(M1, str(v, "M1"));
        EXPECT_TRUE(checkClientProof(identity, salt, str(v, "A"), str(v, "B"), str(v, "K"), str(v, "M1")));
        EXPECT_EQ(srpServerProof(str(v, "A"), str(v, "M1"), str(v, "K")), str(v, "M2"));
        EXPECT_TRUE(checkServerProof(str(v, "A"), str(v, "M1"), str(v, "M2"), str(v, "K")));
    }
}

TEST(Srp, AFullExchangeAgreesAndAWrongPasswordDoesNot)
{
    const QString salt = newVaultSalt();
    const QString verifier = srpVerifier(salt, QStringLiteral("Right-Pass1!"), salt);
    ASSERT_TRUE(isValidSrpVerifier(verifier));
    for (const auto& [password, agrees] :
         {std::pair{QStringLiteral("Right-Pass1!"), true}, std::pair{QStringLiteral("Wrong-Pass1!"), false}}) {
        SCOPED_TRACE(password.toStdString());
        const SrpStartValues start = srpStart(salt, password, salt);
        const SrpServerChallenge challenge = srpServerChallenge(verifier);
        const QString clientK = srpSessionKey(challenge.B, start.a, start.x, challenge.u);
        const QString serverK = srpServerSessionKey(start.A, verifier, challenge.b, challenge.u);
        EXPECT_EQ(clientK == serverK, agrees);
        const QString M1 = srpClientProof(salt, salt, start.A, challenge.B, clientK);
        EXPECT_EQ(checkClientProof(salt, salt, start.A, challenge.B, serverK, M1), agrees);
        const QString M2 = srpServerProof(start.A, M1, serverK);
        EXPECT_EQ(checkServerProof(start.A, M1, M2, clientK), agrees);
    }
}

TEST(Srp, EncodingsAtTheirEdges)
{
    BigNum zero;
    BN_zero(zero.get());
    EXPECT_EQ(srpText(zero.get()), QStringLiteral("AA=="));
    EXPECT_EQ(bigIntToBytes(zero.get()), QByteArray(1, '\0'));
    EXPECT_TRUE(bytesToBigInt(QByteArray()).isZero());
    EXPECT_EQ(bigIntToBytes(bytesToBigInt(QByteArray::fromHex("000102")).get()), QByteArray::fromHex("0102"));
    EXPECT_EQ(utf16Units(QStringLiteral("aÄ金😀")), QByteArray::fromHex("61c4d13d00"));
    // k is H(N ‖ 0x02) over 257 bytes.
    EXPECT_EQ(bigIntToBytes(srpMultiplier()),
              bigIntToBytes(bytesToBigInt(sha256Of(bigIntToBytes(srpPrimeN()) + QByteArray(1, '\x02'))).get()));
    EXPECT_EQ(bigIntToBytes(srpPrimeN()).size(), 256);
}

TEST(Srp, ServerProofIsComparedAsExactText)
{
    const auto v = loadVectors().at(0);
    const QString A = str(v, "A");
    const QString M1 = str(v, "M1");
    const QString K = str(v, "K");
    const QString M2 = str(v, "M2");
    ASSERT_TRUE(M2.endsWith(u'='));
    QString urlSafe = M2;
    urlSafe.replace(u'+', u'-').replace(u'/', u'_');
    QString flipped = M2;
    flipped[0] = flipped[0] == u'A' ? u'B' : u'A';
    for (const QString& wrong : {QString(M2).remove(u'='), QString(), flipped, M2 + u'\n', M1}) {
        SCOPED_TRACE(wrong.toStdString());
        EXPECT_FALSE(checkServerProof(A, M1, wrong, K));
    }
    if (urlSafe != M2) {
        EXPECT_FALSE(checkServerProof(A, M1, urlSafe, K));
    }
}

TEST(Srp, BadInputsRaise)
{
    const auto v = loadVectors().at(0);
    const QString a = str(v, "a"), x = str(v, "x"), u = str(v, "u"), B = str(v, "B");
    const QString A = str(v, "A"), b = str(v, "b"), verifier = str(v, "v"), K = str(v, "K");
    const QString salt = str(v, "salt");
    const QString n = srpText(srpPrimeN());
    BigNum twoN;
    BN_lshift1(twoN.get(), srpPrimeN());
    const QString twoNText = srpText(twoN.get());
    const QString bad = QStringLiteral("not*base64");

    struct Case {
        const char* name;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"B = 0", [&] { srpSessionKey(QStringLiteral("AA=="), a, x, u); }},
        {"B = N", [&] { srpSessionKey(n, a, x, u); }},
        {"B = 2N", [&] { srpSessionKey(twoNText, a, x, u); }},
        {"u = 0", [&] { srpSessionKey(B, a, x, QStringLiteral("AA==")); }},
        {"u = N", [&] { srpSessionKey(B, a, x, n); }},
        {"B not base64", [&] { srpSessionKey(bad, a, x, u); }},
        {"a not base64", [&] { srpSessionKey(B, bad, x, u); }},
        {"x not base64", [&] { srpSessionKey(B, a, bad, u); }},
        {"u unpadded", [&] { srpSessionKey(B, a, x, QString(u).remove(u'=')); }},
        {"salt not base64 (start)", [&] { srpStart(salt, QStringLiteral("pw"), bad); }},
        {"salt not base64 (verifier)", [&] { srpVerifier(salt, QStringLiteral("pw"), bad); }},
        {"salt not base64 (proof)", [&] { srpClientProof(salt, bad, A, B, K); }},
        {"A not base64 (proof)", [&] { srpClientProof(salt, salt, bad, B, K); }},
        {"K not base64 (proof)", [&] { srpClientProof(salt, salt, A, B, bad); }},
        {"M1 not base64 (server proof)", [&] { checkServerProof(A, bad, K, K); }},
        {"A = 0 (server)", [&] { srpServerSessionKey(QStringLiteral("AA=="), verifier, b, u); }},
        {"A = N (server)", [&] { srpServerSessionKey(n, verifier, b, u); }},
        {"verifier = 1 (server)", [&] { srpServerChallenge(QStringLiteral("AQ==")); }},
        {"verifier not base64 (server)", [&] { srpServerChallenge(bad); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.call(), CryptoError);
    }

    BigNum nMinusOne(BN_dup(srpPrimeN()));
    BN_sub_word(nMinusOne.get(), 1);
    EXPECT_TRUE(isValidSrpVerifier(srpText(nMinusOne.get())));
    for (const QString& refused : {QString(), QStringLiteral("AA=="), QStringLiteral("AQ=="), n, bad})
        EXPECT_FALSE(isValidSrpVerifier(refused)) << refused.toStdString();
}

TEST(Srp, NewVaultSaltIs32RandomBytes)
{
    const QString salt = newVaultSalt();
    EXPECT_EQ(salt.size(), 44);
    EXPECT_EQ(decodeBase64Strict(salt)->size(), 32);
    EXPECT_NE(newVaultSalt(), salt);
    Draws draws({QByteArray(32, '\x01')});
    EXPECT_EQ(newVaultSalt(), encodeBase64(QByteArray(32, '\x01')));
}

TEST(MasterPassword, Rule)
{
    struct Case {
        QString password;
        bool valid;
    };
    const Case cases[] = {
        {QStringLiteral("Abcdef1!"), true},  // 8, every class
        {QStringLiteral("abcdef1!"), false},  // no capital
        {QStringLiteral("Abcdefg!"), false},  // no digit
        {QStringLiteral("ABCDEF1!"), false},  // no small letter
        {QStringLiteral("Abcdef1x"), false},  // special replaced by a letter
        {QStringLiteral("Abcde1!"), false},  // 7
        {QStringLiteral("Abcdef1!Abcdef1!Abcdef1!"), true},  // 24
        {QStringLiteral("Abcdef1!Abcdef1!Abcdef1!x"), false},  // 25
        {QStringLiteral("Abc def1!"), true},  // a blank among the rest
        {QStringLiteral("金库Abcdef1!"), true},  // other characters allowed
        {QStringLiteral("Abcdef1\""), true},
        {QStringLiteral("Abcdef1'"), true},
        {QStringLiteral("Abcdef1/"), true},
        {QStringLiteral("Abcdef1~"), false},  // ~ is not in the list
        {QStringLiteral("Abcdef1\\"), false},  // nor is the backslash
        {QStringLiteral("Abcdef1|"), false},
        {QStringLiteral("Abcdef1`"), false},
        {QStringLiteral("Abc\ndef1!"), false},  // a line terminator anywhere
        {QStringLiteral("Abcdef1!\r"), false},
        {QStringLiteral("Abcdef1!\u2028"), false},
        {QStringLiteral("Ａbcdef1!"), false},  // full-width capital is no A-Z
        {QStringLiteral("Abcdef１!"), false},  // nor a full-width digit 0-9
        {QStringLiteral("Abcdef😀1!"), true},  // 10 code units
        {QStringLiteral("Abcdefgh😀😀😀😀😀😀😀😀1!"), false},  // 26 code units, 18 characters
        {QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        EXPECT_EQ(isValidMasterPassword(c.password), c.valid);
    }
    // Every one of the 28 listed characters counts as the special one.
    for (const QChar special : QStringLiteral("\"!@#$%^&*()_+-={}[]:;'<>,.?/"))
        EXPECT_TRUE(isValidMasterPassword(QStringLiteral("Abcdef1") + special)) << special.toLatin1();
}

}  // namespace
