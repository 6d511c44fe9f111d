// The 1Password importer on a .1pux of our own, and on archives that are broken, truncated,
// encrypted, oversized when inflated, or that hold no export.data.

#include "ImportTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <string>
#include <utility>
#include <vector>

using namespace tamsora;
using namespace Qt::StringLiterals;
using test::FieldRow;

namespace {

const QString kFailed = u"Exception: 解析1Password文件失败: "_s;

struct Entry {
    std::string name;
    QByteArray data;
    bool encrypted = false;
};

// A ZIP archive of the entries; nothing when the library cannot encrypt as asked.
std::optional<QByteArray> makeZip(const std::vector<Entry>& entries)
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(u"a.zip"_s).toLocal8Bit();
    int error = 0;
    zip_t* archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return std::nullopt;
    for (const Entry& e : entries) {
        zip_source_t* source = zip_source_buffer(archive, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        const zip_int64_t index = zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0
            || (e.encrypted && zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_AES_256, "pw") != 0)) {
            zip_discard(archive);
            return std::nullopt;
        }
    }
    if (zip_close(archive) != 0)
        return std::nullopt;
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

ImportParseResult importArchive(const QByteArray& bytes)
{
    return test::importBytes(ImportSource::onePassword, bytes, u".1pux"_s);
}

ImportParseResult importExportData(const QByteArray& json)
{
    const auto zip = makeZip({{"export.data", json}});
    EXPECT_TRUE(zip);
    return importArchive(zip.value_or(QByteArray()));
}

void expectRefused(const ImportParseResult& result, const QString& cause)
{
    EXPECT_EQ(result.error, kFailed + cause);
    EXPECT_TRUE(result.records.empty());
}

}  // namespace

TEST(OnePasswordImporter, MapsTheExport)
{
    const auto result = test::importFixture(ImportSource::onePassword, u"onepassword_export.1pux"_s);
    ASSERT_FALSE(result.error) << result.error->toStdString();
    ASSERT_EQ(result.records.size(), 7u);
    EXPECT_EQ(result.skipped, 2) << "category 006 and an item that is no object";

    const ItemRecord& login = result.records[0];
    EXPECT_EQ(login.name, u"Example login"_s);
    EXPECT_EQ(login.subName, u"li@example.cn"_s);
    EXPECT_EQ(login.itemType, u"LOGIN"_s);
    EXPECT_EQ(login.isFavorite, 1);
    EXPECT_EQ(login.archived, 0);
    EXPECT_EQ(login.createdAt, 1700000000);
    EXPECT_EQ(login.updatedAt, 1700000100);
    EXPECT_EQ(login.remark, u"login notes\nsecond line"_s);
    EXPECT_EQ(test::tagNames(login), (QStringList{u"工作"_s, u"Shared"_s}));
    EXPECT_EQ(test::fieldRows(login), (std::vector<FieldRow>{
                                          {u"用户名"_s, u"USERNAME"_s, u"li@example.cn"_s, 0, 0},
                                          {u"密码"_s, u"PASSWORD"_s, u"pw-123"_s, 1, 1},
                                          {u"PIN"_s, u"PASSWORD"_s, u"9876"_s, 1, 2},
                                          {u"未命名字段"_s, u"STRING"_s, u"kept value"_s, 0, 3},
                                          {u"Site"_s, u"URL"_s, u"https://alt.example"_s, 0, 4},
                                          {u"Unknown"_s, u"TEXT"_s, u"ref-123"_s, 0, 5},
                                          {u"网址"_s, u"URL"_s, u"https://login.example"_s, 0, 6},
                                      }));

    const ItemRecord& card = result.records[1];
    EXPECT_EQ(card.itemType, u"CREDIT_CARD"_s);
    EXPECT_EQ(card.isFavorite, 0);
    EXPECT_EQ(card.archived, 1) << "archived in the source";
    EXPECT_EQ(test::fieldRows(card), (std::vector<FieldRow>{
                                         {u"cardholder name"_s, u"STRING"_s, u"Li Lei"_s, 0, 0},
                                         {u"number"_s, u"CARD_NUMBER"_s, u"4111111111111111"_s, 1, 1},
                                         {u"verification number"_s, u"CVV"_s, u"123"_s, 1, 2},
                                         {u"expiry date"_s, u"EXPIRATION_DATE"_s, u"202703"_s, 1, 3},
                                         {u"address"_s, u"TEXT"_s, u"1 Main St, 北京, 100000, cn"_s, 0, 4},
                                     }));

    const ItemRecord& password = result.records[2];
    EXPECT_EQ(password.itemType, u"PASSWORD"_s);
    EXPECT_EQ(password.isFavorite, 0) << "no favIndex: no favourite, not skipped";
    EXPECT_EQ(password.createdAt, test::kImportNow);
    EXPECT_EQ(test::fieldRows(password), (std::vector<FieldRow>{
                                             {u"密码"_s, u"PASSWORD"_s, u"only-a-password"_s, 1, 0},
                                             {u"网址"_s, u"URL"_s, u"http://192.168.1.1"_s, 0, 1},
                                         }));

    const ItemRecord& ssh = result.records[3];
    EXPECT_EQ(ssh.itemType, u"SSH_KEY"_s);
    EXPECT_EQ(test::fieldRows(ssh),
              (std::vector<FieldRow>{
                  {u"私钥"_s, u"SSH_PRIVATE_KEY"_s,
                   u"-----BEGIN OPENSSH PRIVATE KEY-----\nAAAA\n-----END OPENSSH PRIVATE KEY-----"_s, 1, 0},
                  {u"公钥"_s, u"TEXT"_s, u"ssh-ed25519 AAAA"_s, 0, 1},
                  {u"指纹"_s, u"TEXT"_s, u"SHA256:zz"_s, 0, 2},
                  {u"comment"_s, u"STRING"_s, u"after the key"_s, 0, 3},
                  {u"公钥"_s, u"TEXT"_s, u"ssh-rsa BBBB"_s, 0, 5},
              }));

    const ItemRecord& passport = result.records[4];
    EXPECT_EQ(passport.name, u"未命名项目"_s) << "an empty title";
    EXPECT_EQ(passport.itemType, u"PASSPORT"_s);
    EXPECT_EQ(test::fieldRows(passport), (std::vector<FieldRow>{
                                             {u"number"_s, u"ID_CARD"_s, u"E12345678"_s, 1, 0},
                                             {u"expiry date"_s, u"EXPIRATION_DATE"_s, u"1893456000"_s, 1, 1},
                                         }));

    EXPECT_EQ(result.records[5].name, u"未命名项目"_s) << "no overview";
    EXPECT_EQ(result.records[5].remark, u"no overview at all"_s);
    EXPECT_EQ(result.records[6].name, u"Odd types"_s);
    EXPECT_TRUE(result.records[6].fields.isEmpty());
}

TEST(OnePasswordImporter, TakesTheRightExportDataEntry)
{
    const QByteArray good = R"({"accounts": [{"vaults": [{"items": [{"overview": {"title": "Right"}}]}]}]})";
    const QByteArray other = R"({"accounts": [{"vaults": [{"items": [{"overview": {"title": "Wrong"}}]}]}]})";
    struct Case {
        std::vector<Entry> entries;
        std::optional<QString> title;  // nothing: no entry is taken
    };
    const std::vector<Case> cases = {
        {{{"export.attributes", "{}"}, {"inner/export.data", good}}, u"Right"_s},
        {{{"inner/export.data", other}, {"export.data", good}}, u"Right"_s},
        {{{"a/export.data", good}, {"b/export.data", other}}, u"Right"_s},
        {{{"myexport.data", good}, {"export.data.bak", good}, {"files/", ""}}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto zip = makeZip(c.entries);
        ASSERT_TRUE(zip);
        const auto result = importArchive(*zip);
        if (c.title) {
            ASSERT_EQ(result.records.size(), 1u) << result.error.value_or(QString()).toStdString();
            EXPECT_EQ(result.records[0].name, *c.title);
        } else {
            expectRefused(result, u"归档中没有 export.data"_s);
        }
    }
}

TEST(OnePasswordImporter, RefusesBrokenArchives)
{
    const QByteArray fixture = test::readSourceFile(u"tests/transfer/fixtures/onepassword_export.1pux"_s);
    ASSERT_FALSE(fixture.isEmpty());
    const QString notAnArchive = u"不是有效的 1PUX 归档文件，文件可能已损坏或不完整"_s;
    expectRefused(importArchive(fixture.left(fixture.size() / 2)), notAnArchive);
    expectRefused(importArchive(fixture.left(fixture.size() - 10)), notAnArchive);
    expectRefused(importArchive("PK\x03\x04 not really"), notAnArchive);
    expectRefused(importArchive(QByteArray()), u"归档中没有 export.data"_s);  // an empty archive

    // The directory intact but the compressed data damaged: found when it is inflated.
    const auto zip = makeZip({{"export.data", QByteArray(200000, 'x') + "tail"}});
    ASSERT_TRUE(zip);
    QByteArray damaged = *zip;
    for (qsizetype i = 60; i < 120; ++i)
        damaged[i] = char(damaged[i] ^ 0x5A);
    const auto result = importArchive(damaged);
    ASSERT_TRUE(result.error);
    EXPECT_TRUE(result.error->startsWith(kFailed)) << result.error->toStdString();
    EXPECT_TRUE(result.records.empty());
}

TEST(OnePasswordImporter, StopsReadingAZipBombAtTheCap)
{
    const QByteArray zeros(kMaxImportBytes + 1024 * 1024, '\0');
    const auto zip = makeZip({{"export.data", zeros}});
    ASSERT_TRUE(zip);
    ASSERT_LT(zip->size(), 1024 * 1024) << "a small archive";
    expectRefused(importArchive(*zip), u"export.data 解压后超过 50 MiB，无法导入"_s);
}

TEST(OnePasswordImporter, RefusesAnEncryptedEntry)
{
    const auto zip = makeZip({{"export.data", R"({"accounts": []})", true}});
    if (!zip)
        GTEST_SKIP() << "this libzip cannot write encrypted entries";
    expectRefused(importArchive(*zip), u"export.data 已加密，无法导入"_s);
}

TEST(OnePasswordImporter, RefusesMalformedExportData)
{
    struct Case {
        QByteArray json;
        QString cause;
    };
    const std::vector<Case> cases = {
        {"{\"accounts\": [\xFF]}", u"文件不是有效的 UTF-8 文本，请以 UTF-8 编码导出后重试"_s},
        {R"({"accounts": [)", u"不是有效的 JSON 文件（第 1 行附近有错误）"_s},
        {R"({"accounts": [22222E76757]})", u"不是有效的 JSON 文件（含有无法读取的数值）"_s},
        {R"({"accounts": {"a": 1}})", u"accounts 不是列表"_s},
        {R"({"accounts": [{"vaults": "x"}]})", u"vaults 不是列表"_s},
        {R"({"accounts": [{"vaults": [{"items": {}}]}]})", u"items 不是列表"_s},
    };
    for (const Case& c : cases)
        expectRefused(importExportData(c.json), c.cause);

    for (const QByteArray& json : {QByteArray("[]"), QByteArray(R"({"other": 1})"),
                                   QByteArray("\xEF\xBB\xBF{\"accounts\": [7, {\"vaults\": null}]}")}) {
        const auto result = importExportData(json);
        EXPECT_FALSE(result.error) << json.toStdString();
        EXPECT_TRUE(result.records.empty());
    }
}

TEST(OnePasswordImporter, WrongTypesInsideAnItemAreTolerated)
{
    const auto result = importExportData(R"({"accounts": [{"vaults": [{"items": [
        {"categoryUuid": 1, "overview": {"title": "numeric category"}},
        {"favIndex": "1", "createdAt": "yesterday", "overview": "x", "details": [1],
         "state": "archived"},
        {"overview": {"title": "fields", "urls": [{"url": 5}, "plain"], "tags": "t"},
         "details": {"loginFields": [{"designation": "username", "value": {"x": 1}},
                                     {"designation": "username", "fieldType": "I", "value": "kept"},
                                     {"name": "", "designation": "", "fieldType": "P", "value": "pw"}],
                     "sections": [{"fields": [{"title": "t", "value": "just text"},
                                              {"title": "k", "value": {"sshKey": "not an object"}}]}]}}
    ]}]}]})");
    ASSERT_FALSE(result.error) << result.error->toStdString();
    EXPECT_EQ(result.skipped, 1) << "category 1 reads as \"1\", which is unmapped";
    ASSERT_EQ(result.records.size(), 2u);
    EXPECT_EQ(result.records[0].name, u"未命名项目"_s);
    EXPECT_EQ(result.records[0].isFavorite, 0);
    EXPECT_EQ(result.records[0].archived, 1);
    EXPECT_EQ(result.records[0].createdAt, test::kImportNow);
    EXPECT_EQ(test::fieldRows(result.records[1]), (std::vector<FieldRow>{
                                                      {u"用户名"_s, u"USERNAME"_s, u"kept"_s, 0, 0},
                                                      {u"未命名字段"_s, u"PASSWORD"_s, u"pw"_s, 1, 1},
                                                      {u"t"_s, u"TEXT"_s, u"just text"_s, 0, 2},
                                                      {u"网址"_s, u"URL"_s, u"5"_s, 0, 3},
                                                  }));
}
