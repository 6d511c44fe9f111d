// Envelopes of the service channel, the strict base64 reader and the secure random source.
// Known answers come from the openssl command line (fixtures/make_crypto_fixtures.sh) and,
// where openssl is on PATH, from running it on what the code sealed.

#include "core/crypto/Base64.h"
#include "core/crypto/CryptoError.h"
#include "core/crypto/SecureRandom.h"
#include "core/crypto/ServiceEnvelope.h"
#include "platform/AppConfig.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentMap>

#include <gtest/gtest.h>

using namespace tamsora;

namespace {

QString fixturePath(const QString& name) { return test::sourcePath(QStringLiteral("tests/core/fixtures/") + name); }

QString readFixture(const QString& name)
{
    QFile f(fixturePath(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// name -> envelope, made by the openssl command line for the client's test key.
QMap<QString, QString> cliEnvelopes()
{
    QMap<QString, QString> out;
    const QStringList lines = readFixture(QStringLiteral("envelopes_cli.txt")).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const qsizetype space = line.indexOf(u' ');
        out.insert(line.left(space), line.mid(space + 1));
    }
    return out;
}

const QString kCliText = QStringLiteral("保险库 envelope ✓ 123");
const QString kFailPrefix = QStringLiteral("解密失败，已拒绝（fail-closed）: ");

class EnvelopeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        servicePublic = readFixture(QStringLiteral("service_public.pem"));
        servicePrivate = readFixture(QStringLiteral("service_private.pem"));
        clientPublic = readFixture(QStringLiteral("client_public.pem"));
        clientPrivate = readFixture(QStringLiteral("client_private.pem"));
        ASSERT_FALSE(servicePublic.isEmpty());
        ASSERT_FALSE(clientPrivate.isEmpty());
        configure(servicePublic, clientPrivate);
    }
    void TearDown() override { setAppConfig(AppConfig()); }

    static void configure(const QString& publicPem, const QString& privatePem)
    {
        nlohmann::ordered_json values;
        values["servicePublicKeyPem"] = publicPem.toStdString();
        values["clientPrivateKeyPem"] = privatePem.toStdString();
        setAppConfig(AppConfig(values));
    }

    QString servicePublic, servicePrivate, clientPublic, clientPrivate;
};

TEST_F(EnvelopeTest, OpensWhatTheOpensslCommandLineSealed)
{
    const auto envelopes = cliEnvelopes();
    struct Case {
        const char* name;
        QString expected;
    };
    const Case cases[] = {
        {"text", kCliText},
        {"key_block_64", kCliText},  // bytes after the 48th of the key block are ignored
        {"invalid_utf8", QStringLiteral("ab\uFFFD\uFFFDcd")},  // malformed UTF-8 does not fail
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(envelopes.contains(QString::fromLatin1(c.name)));
        test::LogCapture log;
        EXPECT_EQ(openServerEnvelope(envelopes.value(QString::fromLatin1(c.name))), c.expected);
        EXPECT_EQ(log.count(LogLevel::Error), 0);
    }
}

// Runs openssl with arguments; nullopt when it fails.
std::optional<QByteArray> runOpenssl(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return p.readAllStandardOutput();
}

TEST_F(EnvelopeTest, SealForServerIsOpenedByTheOpensslCommandLine)
{
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        GTEST_SKIP() << "openssl is not on PATH";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString text = QStringLiteral("账户密码 Secret-42 ✓ and a longer tail to span blocks");
    const QString sealed = sealForServer(text);
    const QStringList pieces = sealed.split(u'.');
    ASSERT_EQ(pieces.size(), 2);

    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QString block = write(QStringLiteral("block.bin"), *decodeBase64Strict(pieces[0]));
    const QString data = write(QStringLiteral("data.bin"), *decodeBase64Strict(pieces[1]));
    const auto material = runOpenssl({QStringLiteral("pkeyutl"), QStringLiteral("-decrypt"), QStringLiteral("-inkey"),
                                      fixturePath(QStringLiteral("service_private.pem")), QStringLiteral("-pkeyopt"),
                                      QStringLiteral("rsa_padding_mode:pkcs1"), QStringLiteral("-in"), block});
    ASSERT_TRUE(material.has_value());
    ASSERT_EQ(material->size(), 48);
    const auto plain =
        runOpenssl({QStringLiteral("enc"), QStringLiteral("-d"), QStringLiteral("-aes-256-cbc"), QStringLiteral("-K"),
                    QString::fromLatin1(material->first(32).toHex()), QStringLiteral("-iv"),
                    QString::fromLatin1(material->sliced(32).toHex()), QStringLiteral("-in"), data});
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(QString::fromUtf8(*plain), text);
}

TEST_F(EnvelopeTest, SealShapeAndFreshness)
{
    EXPECT_EQ(sealForServer(QString()), QString());
    EXPECT_EQ(openServerEnvelope(QString()), QString());

    const QString one = sealForServer(QStringLiteral("a"));
    const QStringList pieces = one.split(u'.');
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_EQ(pieces[0].size(), 344);
    EXPECT_EQ(pieces[1].size(), 24);  // one 16-byte block
    EXPECT_EQ(decodeBase64Strict(sealForServer(QString(16, u'x')).split(u'.')[1])->size(), 32);
    EXPECT_NE(sealForServer(QStringLiteral("a")), one);
}

TEST_F(EnvelopeTest, EachDirectionOpensOnlyWithItsOwnPair)
{
    const auto servicePriv = RsaKey::fromPrivatePem(servicePrivate);
    const auto clientPub = RsaKey::fromPublicPem(clientPublic);
    ASSERT_TRUE(servicePriv && clientPub);
    const QString text = QStringLiteral("\uFEFF会话 id ✓ 0123456789abcdef");  // a leading BOM stays

    // What the stand-in service does: opens the client's seal, seals its reply for the client.
    EXPECT_EQ(openEnvelope(sealForServer(text), *servicePriv), text);
    EXPECT_EQ(openServerEnvelope(sealEnvelope(text, *clientPub)), text);

    test::LogCapture log;
    EXPECT_EQ(openServerEnvelope(sealForServer(text)), QString());
    EXPECT_EQ(log.count(LogLevel::Error), 1);
}

TEST_F(EnvelopeTest, MalformedEnvelopesOpenToEmptyWithOneCleanErrorLine)
{
    const auto envelopes = cliEnvelopes();
    const QString good = envelopes.value(QStringLiteral("text"));
    const QStringList pieces = good.split(u'.');
    ASSERT_EQ(pieces.size(), 2);
    const QString block = pieces[0];
    const QString data = pieces[1];
    ASSERT_TRUE(data.endsWith(u'='));
    ASSERT_TRUE(block.contains(u'+') || block.contains(u'/'));
    QString urlSafeBlock = block;
    urlSafeBlock.replace(u'+', u'-').replace(u'/', u'_');
    const QByteArray blockBytes = *decodeBase64Strict(block);

    const QString pieces2 = QStringLiteral("两段");
    const QString notBase64 = QStringLiteral("base64");
    const QString rsa = QStringLiteral("RSA");
    const QString aes = QStringLiteral("AES");
    struct Case {
        const char* name;
        QString envelope;
        QString reason;  // a word of the logged reason, so each row fails where it should
    };
    const Case cases[] = {
        {"no separator", block + data, pieces2},
        {"three pieces", block + u'.' + data + QStringLiteral(".AAAA"), pieces2},
        {"only a separator", QStringLiteral("."), rsa},
        {"key block not base64", QStringLiteral("!!!!") + u'.' + data, notBase64},
        {"data without padding", block + u'.' + QString(data).remove(u'='), notBase64},
        {"white space in data", block + u'.' + data.left(8) + u'\n' + data.mid(8), notBase64},
        {"URL-safe key block", urlSafeBlock + u'.' + data, notBase64},
        {"key block one byte short", encodeBase64(blockBytes.first(255)) + u'.' + data, rsa},
        {"key block under 48 bytes", envelopes.value(QStringLiteral("key_block_47")), QStringLiteral("48")},
        {"bad CBC padding", envelopes.value(QStringLiteral("bad_cbc_padding")), aes},
        {"ciphertext not a block multiple", block + u'.' + encodeBase64(QByteArray(15, 'x')), QStringLiteral("16")},
        {"empty ciphertext", block + u'.', QStringLiteral("16")},
        // Almost always the RSA padding; rarely a random block passes it and AES fails instead.
        {"sealed for another key", sealForServer(kCliText), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.envelope.isEmpty());
        test::LogCapture log;
        EXPECT_EQ(openServerEnvelope(c.envelope), QString());
        const QStringList lines = log.lines();
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(log.count(LogLevel::Error), 1);
        EXPECT_TRUE(lines[0].contains(kFailPrefix)) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(c.reason)) << lines[0].toStdString();
        EXPECT_FALSE(lines[0].contains(data.left(16)));
        EXPECT_FALSE(lines[0].contains(block.left(16)));
        EXPECT_FALSE(lines[0].contains(QStringLiteral("保险库")));
    }
}

TEST_F(EnvelopeTest, MissingOrUnreadableKeys)
{
    const QString sealed = cliEnvelopes().value(QStringLiteral("text"));
    for (const QString& pem :
         {QString(), QStringLiteral("-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n"), servicePublic}) {
        configure(servicePublic, pem);
        test::LogCapture log;
        EXPECT_EQ(openServerEnvelope(sealed), QString());
        EXPECT_EQ(log.count(LogLevel::Error), 1);
    }
    // A new configuration is read again: the right key opens at once.
    configure(servicePublic, clientPrivate);
    EXPECT_EQ(openServerEnvelope(sealed), kCliText);

    // Sealing catches nothing: the caller learns that the key is unusable.
    for (const QString& pem : {QString(), QStringLiteral("not a key"), clientPrivate.left(200)}) {
        configure(pem, clientPrivate);
        EXPECT_THROW(sealForServer(QStringLiteral("x")), CryptoError);
        EXPECT_EQ(sealForServer(QString()), QString());
    }
    EXPECT_FALSE(RsaKey::fromPublicPem(clientPrivate).has_value());
    EXPECT_FALSE(RsaKey::fromPrivatePem(clientPublic).has_value());
}

TEST_F(EnvelopeTest, OpensOnWorkerThreadsAtOnce)
{
    const auto clientPub = RsaKey::fromPublicPem(clientPublic);
    ASSERT_TRUE(clientPub);
    QStringList texts;
    QStringList sealed;
    for (int i = 0; i < 32; ++i) {
        texts << QStringLiteral("字段值 %1").arg(i);
        sealed << sealEnvelope(texts.last(), *clientPub);
    }
    const QStringList opened =
        QtConcurrent::blockingMapped(sealed, [](const QString& s) { return openServerEnvelope(s); });
    EXPECT_EQ(opened, texts);
}

TEST(Base64Strict, ReadsOnlyCanonicalStandardBase64)
{
    struct Case {
        const char* text;
        std::optional<QByteArray> bytes;
    };
    const Case cases[] = {
        {"", QByteArray()},
        {"AA==", QByteArray(1, '\0')},
        {"AAA=", QByteArray(2, '\0')},
        {"AAAA", QByteArray(3, '\0')},
        {"+/+/", QByteArray::fromHex("fbffbf")},
        {"aGVsbG8=", QByteArray("hello")},
        {"A", std::nullopt},
        {"AA", std::nullopt},  // padding required
        {"AA=", std::nullopt},
        {"A===", std::nullopt},
        {"====", std::nullopt},
        {"AB==", std::nullopt},  // unused bits set
        {"AAB=", std::nullopt},
        {"AA=A", std::nullopt},
        {"AA==AA==", std::nullopt},  // nothing after the padding
        {" AAA", std::nullopt},
        {"AAAA\n", std::nullopt},
        {"-_-_", std::nullopt},  // URL-safe alphabet
        {"AA\xc3\xa9=", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decodeBase64Strict(QString::fromUtf8(c.text)), c.bytes);
    }
    EXPECT_THROW(decodeBase64OrThrow(u"AA", QStringLiteral("值")), CryptoError);
}

TEST(SecureRandom, DrawsAndCanBeReplacedForKnownAnswers)
{
    EXPECT_TRUE(secureRandomBytes(0).isEmpty());
    const QByteArray a = secureRandomBytes(32);
    EXPECT_EQ(a.size(), 32);
    EXPECT_NE(a, secureRandomBytes(32));
    EXPECT_THROW(secureRandomBytes(-1), CryptoError);
    {
        ScopedRandomSourceForTesting outer([](int n) { return QByteArray(n, 'o'); });
        {
            ScopedRandomSourceForTesting inner([](int n) { return QByteArray(n, 'i'); });
            EXPECT_EQ(secureRandomBytes(3), QByteArray("iii"));
        }
        EXPECT_EQ(secureRandomBytes(2), QByteArray("oo"));
        ScopedRandomSourceForTesting wrong([](int) { return QByteArray("x"); });
        EXPECT_THROW(secureRandomBytes(4), CryptoError);
    }
    EXPECT_NE(secureRandomBytes(8), QByteArray(8, 'o'));
}

}  // namespace
