// What the importers share: tag colours, the date rule, the record forms, the reading of the
// file (size cap, byte-order mark, UTF-8) and the choice of importer.

#include "ImportTestSupport.h"
#include "ScopedTimeZone.h"
#include "transfer/import/ImportedRecords.h"
#include "transfer/import/ItemImporter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tamsora;
using namespace Qt::StringLiterals;

TEST(TagColor, FollowsFnv1aOverUtf16UnitsAndStaysStable)
{
    // FNV-1a 32 of the single unit "a" is 0xE40C292C (mod 8 = 4); of "" the offset basis
    // 0x811C9DC5 (mod 8 = 5).
    EXPECT_EQ(tagColorFor(u"a"_s), u"#EC407A"_s);
    EXPECT_EQ(tagColorFor(QString()), u"#26C6DA"_s);
    for (const QString& name : {u"工作"_s, u"Finance\\Cards"_s, u"😀 emoji"_s})
        EXPECT_EQ(tagColorFor(name), tagColorFor(QString(name)));
    QSet<QString> seen;
    for (int i = 0; i < 64; ++i)
        seen.insert(tagColorFor(u"tag "_s + QString::number(i)));
    EXPECT_EQ(seen.size(), 8) << "names spread over the whole palette";
    for (const QString& c : seen)
        EXPECT_NE(std::find(TagPalette::colors().begin(), TagPalette::colors().end(), c), TagPalette::colors().end());
}

TEST(ParseIsoDateMillis, ReadsInstantsAndRefusesTheRest)
{
    const test::ScopedTimeZone zone("CST-8");
    struct Case {
        nlohmann::json value;
        std::optional<qint64> millis;
    };
    const std::vector<Case> cases = {
        {"2024-01-15T10:30:00Z", 1705314600000},
        {"2024-01-15T10:30:00.000Z", 1705314600000},
        {"2024-02-01T08:00:00.123456Z", 1706774400123},  // finer digits are cut
        {"2024-01-15T18:30:00+08:00", 1705314600000},
        {"2024-01-15T18:30:00", 1705314600000},  // no zone: local time
        {"1969-12-31T23:59:59.9999Z", -1},  // dropped towards the past
        {"", std::nullopt},
        {"not a date", std::nullopt},
        {1705314600000, std::nullopt},
        {nullptr, std::nullopt},
        {nlohmann::json::object(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseIsoDateMillis(c.value), c.millis) << c.value.dump();
}

TEST(ImportedRecords, FieldsAreSealedExactlyForSensitiveTypes)
{
    const ImportContext ctx = test::fixedContext();
    for (const char16_t* type :
         {u"PASSWORD", u"TOTP", u"CVV", u"CARD_NUMBER", u"EXPIRATION_DATE", u"SSH_PRIVATE_KEY", u"ID_CARD"})
        EXPECT_EQ(importedField(ctx, u"n"_s, QString::fromUtf16(type), u"v"_s, 0, 1).isEncrypted, 1)
            << QString::fromUtf16(type).toStdString();
    for (const char16_t* type : {u"USERNAME", u"URL", u"TEXT", u"STRING", u"EMAIL", u"PHONE", u"DATETIME"})
        EXPECT_EQ(importedField(ctx, u"n"_s, QString::fromUtf16(type), u"v"_s, 0, 1).isEncrypted, 0)
            << QString::fromUtf16(type).toStdString();
    const FieldRecord f = importedField(ctx, u"密码"_s, u"PASSWORD"_s, u"plain"_s, 3, 99);
    EXPECT_FALSE(f.id.has_value());
    EXPECT_EQ(f.vaultId, test::kImportVaultId);
    EXPECT_EQ(f.itemId, 0);
    EXPECT_EQ(f.fieldValue, u"plain"_s) << "an importer never seals";
    EXPECT_EQ(f.sortOrder, 3);
    const TagRecord t = importedTag(ctx, u"Work"_s, 99);
    EXPECT_FALSE(t.id.has_value());
    EXPECT_FALSE(t.itemCount.has_value());
    EXPECT_EQ(t.color, tagColorFor(u"Work"_s));
}

TEST(ImportedRecords, SealedTypeForLabel)
{
    struct Case {
        const char16_t* label;
        const char16_t* itemType;
        std::optional<QString> type;
    };
    const std::vector<Case> cases = {
        {u"Security Code", u"LOGIN", u"CVV"_s},
        {u"verification number", u"CREDIT_CARD", u"CVV"_s},
        {u"Expiration Date", u"LOGIN", u"EXPIRATION_DATE"_s},
        {u"expiry date", u"PASSPORT", u"EXPIRATION_DATE"_s},
        {u"Card Number", u"LOGIN", u"CARD_NUMBER"_s},
        {u"Number", u"CREDIT_CARD", u"CARD_NUMBER"_s},
        {u"Number", u"PASSPORT", u"ID_CARD"_s},
        {u"number", u"DRIVER_LICENSE", u"ID_CARD"_s},
        {u"Passport Number", u"LOGIN", u"ID_CARD"_s},
        {u"SSN", u"LOGIN", u"ID_CARD"_s},
        {u"Number", u"LOGIN", std::nullopt},
        {u"License Key", u"API_KEY", std::nullopt},
        {u"Name on Card", u"CREDIT_CARD", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sealedTypeForLabel(QString::fromUtf16(c.label), QString::fromUtf16(c.itemType)), c.type)
            << QString::fromUtf16(c.label).toStdString();
}

TEST(ImportFile, RefusesLargeFilesAndMalformedText)
{
    QTemporaryDir dir;
    const QString big = dir.filePath(u"big.csv"_s);
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(kMaxImportBytes + 1));  // sparse: nothing is written
    f.close();
    for (ImportSource source :
         {ImportSource::bitwarden, ImportSource::lastPass, ImportSource::keePass, ImportSource::onePassword}) {
        const auto result = test::importFile(source, big);
        EXPECT_EQ(result.error, u"文件超过 50 MiB，无法导入"_s);
        EXPECT_TRUE(result.records.empty());
    }
    const auto missing = test::importFile(ImportSource::keePass, dir.filePath(u"missing.csv"_s));
    EXPECT_EQ(missing.error, u"无法读取导入文件"_s);

    EXPECT_EQ(importText("\xEF\xBB\xBFname"), u"name"_s);
    EXPECT_EQ(importText("a\xEF\xBB\xBF"), u"a\uFEFF"_s) << "only a leading mark is removed";
    for (const QByteArray& bad :
         {QByteArray("caf\xE9"), QByteArray("\xC0\xAF"), QByteArray("\xED\xA0\x80"), QByteArray("abc\xE4\xB8")})
        EXPECT_THROW(importText(bad), ImportError);
    for (ImportSource source : {ImportSource::bitwarden, ImportSource::lastPass, ImportSource::keePass}) {
        const auto result = test::importBytes(source, "name,url\n\xFF\xFE,x\n");
        EXPECT_EQ(result.error, u"文件不是有效的 UTF-8 文本，请以 UTF-8 编码导出后重试"_s);
        EXPECT_TRUE(result.records.empty());
    }
}

TEST(ImportFile, ParsesOffTheEventLoopAndOutlivesItsImporter)
{
    const QString path = test::sourcePath(u"tests/transfer/fixtures/keepass_export.csv"_s);
    auto importer = makeImporter(ImportSource::keePass, 7);
    QCoro::Task<ImportParseResult> running = importer->parse(path);
    importer.reset();  // the work holds its own copies
    const ImportParseResult result = test::await(std::move(running));
    ASSERT_FALSE(result.error) << result.error->toStdString();
    ASSERT_FALSE(result.records.empty());
    EXPECT_EQ(result.records.front().vaultId, 7);
}

TEST(ImportSourceKeys, NameEachImporter)
{
    EXPECT_EQ(importSourceFromKey(u"bitwarden"_s), ImportSource::bitwarden);
    EXPECT_EQ(importSourceFromKey(u"lastpass"_s), ImportSource::lastPass);
    EXPECT_EQ(importSourceFromKey(u"keepass"_s), ImportSource::keePass);
    EXPECT_EQ(importSourceFromKey(u"onepassword"_s), ImportSource::onePassword);
    EXPECT_EQ(importSourceFromKey(u"1password"_s), ImportSource::onePassword);
    EXPECT_EQ(importSourceFromKey(u"Bitwarden"_s), std::nullopt);
    for (ImportSource source :
         {ImportSource::bitwarden, ImportSource::lastPass, ImportSource::keePass, ImportSource::onePassword})
        EXPECT_NE(makeImporter(source, 1), nullptr);
}

TEST(ImportDiagnostics, NeverCarryAFieldValue)
{
    QStringList lines;
    setImportDiagnosticSink([&lines](const QString& line) { lines << line; });
    test::importFixture(ImportSource::bitwarden, u"bitwarden_export.json"_s);
    test::importFixture(ImportSource::lastPass, u"lastpass_export.csv"_s);
    test::importFixture(ImportSource::keePass, u"keepass_export.csv"_s);
    test::importFixture(ImportSource::onePassword, u"onepassword_export.1pux"_s);
    // No header: the first row, a record, must not be written out as column names.
    test::importBytes(ImportSource::lastPass, "https://a.example,alice,topsecret1,,,Site,,0\n", u".csv"_s);
    test::importBytes(ImportSource::keePass, "\"Site\",\"alice\",\"topsecret2\"\r\n\"x\"y\r\n", u".csv"_s);
    setImportDiagnosticSink({});
    ASSERT_FALSE(lines.isEmpty());
    for (const QString& secret : {u"s3cret!"_s, u"hunter2"_s, u"4111111111111111"_s, u"pw-123"_s, u"9876"_s,
                                  u"ref-123"_s, u"topsecret1"_s, u"topsecret2"_s, u"alice"_s})
        for (const QString& line : lines)
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
}
