// The KeePass importer on a "KeePass CSV (1.x)" export of our own (every cell quoted, \" and
// \\ escapes, CRLF, line breaks inside cells), its type guess, and broken files.

#include "ImportTestSupport.h"
#include "transfer/import/KeePassCsvImporter.h"

#include <gtest/gtest.h>

using namespace tamsora;
using namespace Qt::StringLiterals;
using test::FieldRow;

namespace {

ImportParseResult importCsv(const QByteArray& csv) { return test::importBytes(ImportSource::keePass, csv, u".csv"_s); }

}  // namespace

TEST(KeePassImporter, MapsTheExportAndDecodesItsEscapes)
{
    const auto result = test::importFixture(ImportSource::keePass, u"keepass_export.csv"_s);
    ASSERT_FALSE(result.error) << result.error->toStdString();
    ASSERT_EQ(result.records.size(), 6u);
    EXPECT_EQ(result.skipped, 2) << "a row without Account and a short row";

    const ItemRecord& mail = result.records[0];
    EXPECT_EQ(mail.name, u"Mail"_s);
    EXPECT_EQ(mail.itemType, u"EMAIL"_s);
    EXPECT_EQ(mail.isFavorite, 0);
    EXPECT_TRUE(mail.tags.isEmpty());
    EXPECT_EQ(mail.createdAt, test::kImportNow);
    const QString comments = u"line one\r\nline \"two\""_s;
    EXPECT_EQ(mail.remark, comments);
    EXPECT_EQ(test::fieldRows(mail), (std::vector<FieldRow>{
                                         {u"用户名"_s, u"USERNAME"_s, u"alice"_s, 0, 0},
                                         {u"密码"_s, u"PASSWORD"_s, u"pa\"ss\\word"_s, 1, 1},
                                         {u"网址"_s, u"URL"_s, u"https://mail.example.com"_s, 0, 2},
                                         {u"备注"_s, u"TEXT"_s, comments, 0, 3},
                                     }));

    const ItemRecord& ssh = result.records[1];
    EXPECT_EQ(ssh.itemType, u"SERVER"_s) << "\"key\" is tested before \"ssh\"";
    EXPECT_EQ(test::fieldRows(ssh), (std::vector<FieldRow>{
                                        {u"用户名"_s, u"USERNAME"_s, u"root"_s, 0, 0},
                                        {u"备注"_s, u"TEXT"_s, u"C:\\keys\\id_rsa"_s, 0, 1},
                                    }));
    EXPECT_EQ(result.records[2].itemType, u"DATABASE"_s);
    EXPECT_EQ(result.records[3].itemType, u"MEMO"_s);
    EXPECT_EQ(result.records[4].itemType, u"BANK_ACCOUNT"_s);
    EXPECT_EQ(result.records[5].itemType, u"EMAIL"_s);
}

TEST(KeePassImporter, GuessesTheItemType)
{
    struct Case {
        const char16_t* name;
        const char16_t* address;
        const char16_t* notes;
        const char16_t* type;
    };
    const std::vector<Case> cases = {
        {u"SSH key", u"", u"", u"SERVER"},
        {u"Feedback", u"", u"", u"DATABASE"},
        {u"My Notebook", u"", u"", u"MEMO"},
        {u"Bank", u"", u"护照", u"BANK_ACCOUNT"},
        {u"工商银行卡", u"", u"", u"CREDIT_CARD"},
        {u"Home", u"", u"Wifi at home", u"LOGIN"},
        {u"Home", u"", u"the wifi", u"WIFI_ROUTER"},
        {u"Shell", u"", u"Ssh only", u"LOGIN"},
        {u"Shell", u"", u"SSH only", u"SSH_KEY"},
        {u"Contact", u"mailto:a@b.cn", u"", u"EMAIL"},
        {u"Contact", u"https://a.example", u"", u"LOGIN"},
        {u"Contact", u"", u"", u"LOGIN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(guessItemType(QString::fromUtf16(c.name), QString::fromUtf16(c.address), QString::fromUtf16(c.notes)),
                  QString::fromUtf16(c.type))
            << QString::fromUtf16(c.name).toStdString() << " / " << QString::fromUtf16(c.notes).toStdString();
}

TEST(KeePassImporter, BrokenQuotingFallsBackOrFails)
{
    // A stray character after a closing quote: the line reader takes over.
    const auto fallback = importCsv("\"Account\",\"Password\"\r\n\"Mail\"x,\"p\"\r\n");
    ASSERT_FALSE(fallback.error) << fallback.error->toStdString();
    ASSERT_EQ(fallback.records.size(), 1u);
    EXPECT_EQ(fallback.records[0].name, u"Mailx"_s);

    // A quote still open at the end, even after decoding the escapes: refused.
    for (const QByteArray& csv : {QByteArray("\"Account\",\"Password\"\r\n\"Mail\",\"pa\\\"ss\r\n"),
                                  QByteArray("\"Account\",\"Comments\"\r\n\"a\",\"open\r\nstill open\r\n")}) {
        const auto result = importCsv(csv);
        EXPECT_EQ(result.error, u"CSV 格式错误：第 2 行的引号没有闭合"_s) << csv.toStdString();
        EXPECT_TRUE(result.records.empty());
    }
}

TEST(KeePassImporter, EmptyOrHeaderlessFilesGiveNoRecords)
{
    for (const QByteArray& csv :
         {QByteArray(), QByteArray("\xEF\xBB\xBF"), QByteArray("\"Title\",\"User\"\r\n\"a\",\"b\"\r\n")}) {
        const auto result = importCsv(csv);
        EXPECT_FALSE(result.error);
        EXPECT_TRUE(result.records.empty());
    }
}
