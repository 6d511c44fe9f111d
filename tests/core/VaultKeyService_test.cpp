// The vault key: Argon2id against RFC 9106 and the argon2 command line, AES-256-GCM against
// the published GCM test vectors for AES-256, and the sealed-text layout and failures.

#include "core/crypto/AesGcm.h"
#include "core/crypto/Argon2id.h"
#include "core/crypto/Base64.h"
#include "core/crypto/CryptoError.h"
#include "core/crypto/SecureRandom.h"
#include "core/crypto/Utf8Text.h"
#include "core/crypto/VaultKeyService.h"

#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <memory>

using namespace tamsora;

namespace {

QByteArray hex(const char* h) { return QByteArray::fromHex(QByteArray(h)); }

QString saltOf(const char* ascii) { return encodeBase64(QByteArray(ascii)); }

// Runs a task to completion and reports what it raised: "" when nothing, else the type.
template <typename T>
std::string raised(QCoro::Task<T>&& task)
{
    try {
        test::await(std::move(task));
        return "";
    } catch (const AuthenticationError&) {
        return "AuthenticationError";
    } catch (const CryptoError&) {
        return "CryptoError";
    }
}

TEST(Argon2id, Rfc9106TestVector)
{
    // RFC 9106 section 5.3: Argon2id, version 0x13, 32 KiB, 3 passes, 4 lanes, with secret
    // and associated data.
    const Argon2idParams params{3, 32, 4, 32};
    const QByteArray tag = argon2idDerive(QByteArray(32, '\x01'), QByteArray(16, '\x02'), params, QByteArray(8, '\x03'),
                                          QByteArray(12, '\x04'));
    EXPECT_EQ(tag.toHex(), QByteArray("0d640df58d78766c08c037a34a8b53c9d01ef0452d75b65eb52520e96b01e659"));
}

TEST(Argon2id, VaultKeyMatchesTheArgon2CommandLine)
{
    // fixtures/argon2_cli.txt: salt (ASCII), password (UTF-8), tag from
    // `argon2 SALT -id -t 3 -k 65536 -p 2 -l 32 -r`.
    QFile f(test::sourcePath(QStringLiteral("tests/core/fixtures/argon2_cli.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    ASSERT_GE(lines.size(), 3);
    VaultKeyService key(lines[1], encodeBase64(lines[0].toLatin1()));
    EXPECT_EQ(test::await(key.deriveVaultKey()).toHex(), lines[2].toLatin1());
}

TEST(Argon2id, RefusesASaltTooShortForTheLibrary)
{
    EXPECT_THROW(argon2idDerive("pw", "short", kVaultKeyParams), CryptoError);
}

TEST(AesGcm, GcmSpecificationVectors)
{
    // Test cases 13 and 14 of the published GCM test vectors (AES-256, zero key and nonce).
    const QByteArray key(32, '\0');
    const QByteArray nonce(12, '\0');
    const GcmSealed empty = gcmEncrypt({}, nonce, key);
    EXPECT_TRUE(empty.ciphertext.isEmpty());
    EXPECT_EQ(empty.tag.toHex(), QByteArray("530f8afbc74536b9a963b4f1c4cb738b"));

    const GcmSealed block = gcmEncrypt(QByteArray(16, '\0'), nonce, key);
    EXPECT_EQ(block.ciphertext.toHex(), QByteArray("cea7403d4d606b6e074ec5d3baf39d18"));
    EXPECT_EQ(block.tag.toHex(), QByteArray("d0d1c8a799996bf0265b98b5d48ab919"));
    EXPECT_EQ(gcmDecrypt(block.ciphertext, nonce, block.tag, key), QByteArray(16, '\0'));

    QByteArray badTag = block.tag;
    badTag[0] = char(badTag[0] ^ 1);
    EXPECT_THROW(gcmDecrypt(block.ciphertext, nonce, badTag, key), AuthenticationError);
    EXPECT_THROW(gcmEncrypt("x", QByteArray(11, '\0'), key), CryptoError);
    EXPECT_THROW(gcmEncrypt("x", nonce, QByteArray(16, '\0')), CryptoError);
}

TEST(StrictUtf8, RefusesEveryMalformedSequence)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool ok;
    };
    const Case cases[] = {
        {"ascii", "abc", true},
        {"two, three and four bytes", "\xc3\xa9\xe9\x87\x91\xf0\x9f\x98\x80", true},
        {"byte-order mark",
         "\xef\xbb\xbf"
         "a",
         true},
        {"stray continuation", "a\x80", false},
        {"cut-off sequence", "\xe9\x87", false},
        {"overlong slash", "\xc0\xaf", false},
        {"overlong three bytes", "\xe0\x80\xaf", false},
        {"surrogate", "\xed\xa0\x80", false},
        {"above U+10FFFF", "\xf4\x90\x80\x80", false},
        {"invalid lead byte", "\xff", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.ok)
            EXPECT_EQ(decodeUtf8Strict(c.bytes).toUtf8(), c.bytes);
        else
            EXPECT_THROW(decodeUtf8Strict(c.bytes), CryptoError);
    }
}

class VaultKeyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        key = new VaultKeyService(QStringLiteral("Master-密码-1!"), saltOf("0123456789abcdef0123456789abcdef"));
        keyBytes = new QByteArray(test::await(key->deriveVaultKey()));
    }
    static void TearDownTestSuite()
    {
        delete key;
        delete keyBytes;
    }
    static VaultKeyService* key;
    static QByteArray* keyBytes;
};
VaultKeyService* VaultKeyTest::key = nullptr;
QByteArray* VaultKeyTest::keyBytes = nullptr;

TEST_F(VaultKeyTest, SealedTextIsNonceCiphertextTag)
{
    const QByteArray nonce = hex("000102030405060708090a0b");
    const QString text = QStringLiteral("保险库名称 ✓");
    QString sealed;
    {
        ScopedRandomSourceForTesting fixed([&](int n) { return nonce.left(n); });
        sealed = test::await(key->encryptText(text));
    }
    const QByteArray bytes = *decodeBase64Strict(sealed);
    const GcmSealed expected = gcmEncrypt(text.toUtf8(), nonce, *keyBytes);
    EXPECT_EQ(bytes, nonce + expected.ciphertext + expected.tag);
    EXPECT_EQ(test::await(key->decryptText(sealed)), text);
}

TEST_F(VaultKeyTest, RoundTripsAndFreshNonces)
{
    const QString empty = test::await(key->encryptText(QString()));
    EXPECT_EQ(empty.size(), 40);
    EXPECT_EQ(test::await(key->decryptText(empty)), QString());

    for (const QString& text : {QStringLiteral("a"), QStringLiteral("\uFEFF开头的字节序标记"),
                                QStringLiteral("{\"allItems\":[],\"tags\":[]}"), QString(5000, u'字')}) {
        const QString first = test::await(key->encryptText(text));
        const QString second = test::await(key->encryptText(text));
        EXPECT_NE(first, second);
        EXPECT_EQ(test::await(key->decryptText(first)), text);
        EXPECT_EQ(test::await(key->decryptText(second)), text);
    }
}

TEST_F(VaultKeyTest, EveryBadSealedTextRaises)
{
    const QString sealed = test::await(key->encryptText(QStringLiteral("verify")));
    QByteArray flipped = *decodeBase64Strict(sealed);
    flipped[14] = char(flipped[14] ^ 0x01);
    const QByteArray nonce(12, '\x07');
    const GcmSealed notUtf8 = gcmEncrypt("ab\xff", nonce, *keyBytes);

    struct Case {
        const char* name;
        QString text;
        const char* error;
    };
    const Case cases[] = {
        {"empty", QString(), "CryptoError"},
        {"not base64", QStringLiteral("not base64!"), "CryptoError"},
        {"unpadded base64", QString(sealed).remove(u'='), "CryptoError"},
        {"27 bytes", encodeBase64(QByteArray(27, 'x')), "CryptoError"},
        {"one changed byte", encodeBase64(flipped), "AuthenticationError"},
        {"28 bytes of nothing", encodeBase64(QByteArray(28, '\0')), "AuthenticationError"},
        {"not UTF-8 inside", encodeBase64(nonce + notUtf8.ciphertext + notUtf8.tag), "CryptoError"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        EXPECT_EQ(raised(key->decryptText(c.text)), c.error);
        EXPECT_TRUE(log.lines().isEmpty());  // the caller decides what to log
    }
}

TEST_F(VaultKeyTest, AnotherPasswordOrSaltDoesNotOpen)
{
    const QString sealed = test::await(key->encryptText(QStringLiteral("保险库")));
    VaultKeyService otherPassword(QStringLiteral("Master-密码-2!"), key->saltText());
    VaultKeyService otherSalt(QStringLiteral("Master-密码-1!"), saltOf("0123456789abcdef0123456789abcdeF"));
    EXPECT_EQ(raised(otherPassword.decryptText(sealed)), "AuthenticationError");
    EXPECT_EQ(raised(otherSalt.decryptText(sealed)), "AuthenticationError");
}

TEST(VaultKey, UnreadableSaltMakesEveryOperationRaise)
{
    VaultKeyService key(QStringLiteral("pw"), QStringLiteral("not-base64"));
    EXPECT_EQ(raised(key.deriveVaultKey()), "CryptoError");
    EXPECT_EQ(raised(key.encryptText(QStringLiteral("x"))), "CryptoError");
    EXPECT_EQ(raised(key.decryptText(encodeBase64(QByteArray(40, 'x')))), "CryptoError");
}

TEST(VaultKey, PasswordIsUtf8ForArgon2)
{
    // Ä is U+00C4: UTF-8 C3 84, so the key differs from one made of the code unit alone.
    const QByteArray salt(32, 's');
    VaultKeyService key(QStringLiteral("Ä"), encodeBase64(salt));
    EXPECT_EQ(test::await(key.deriveVaultKey()), argon2idDerive("\xc3\x84", salt, kVaultKeyParams));
}

QCoro::Task<void> tick(QStringList* order)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    order->append(QStringLiteral("tick"));
}

QCoro::Task<void> deriveThen(VaultKeyService* key, QStringList* order, QByteArray* out)
{
    *out = co_await key->deriveVaultKey();
    order->append(QStringLiteral("key"));
}

TEST(VaultKey, DerivesOffTheEventLoopOnceForConcurrentCallers)
{
    auto key = std::make_unique<VaultKeyService>(QStringLiteral("Concurrent-1!"), encodeBase64(QByteArray(32, 'c')));
    QStringList order;
    QByteArray first;
    QByteArray second;
    auto a = deriveThen(key.get(), &order, &first);
    auto b = deriveThen(key.get(), &order, &second);
    auto t = tick(&order);
    test::await(std::move(t));
    test::await(std::move(a));
    test::await(std::move(b));
    // The event loop ran the timer while the derivation was still going.
    EXPECT_EQ(order, (QStringList{QStringLiteral("tick"), QStringLiteral("key"), QStringLiteral("key")}));
    EXPECT_EQ(first.size(), 32);
    EXPECT_EQ(first, second);
}

TEST(VaultKey, ReleasedWhileDerivingIsSafe)
{
    const QString password = QStringLiteral("Released-1!");
    const QString salt = encodeBase64(QByteArray(32, 'r'));
    auto key = std::make_unique<VaultKeyService>(password, salt);
    auto pending = key->encryptText(QStringLiteral("still sealed"));
    key.reset();
    // The pending operation finishes with the key it started with: a key derived afresh from
    // the same password and salt opens what it sealed.
    const QString sealed = test::await(std::move(pending));
    const auto raw = decodeBase64Strict(sealed);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->size(), 12 + 12 + 16);
    VaultKeyService fresh(password, salt);
    EXPECT_EQ(test::await(fresh.decryptText(sealed)), QStringLiteral("still sealed"));
}

}  // namespace
