// The Bitwarden importer on an export of our own with every item type and field kind, an
// encrypted export, and files whose JSON is broken or of the wrong types.

#include "ImportTestSupport.h"

#include <gtest/gtest.h>

using namespace tamsora;
using namespace Qt::StringLiterals;
using test::FieldRow;

namespace {

// Feeds JSON held in memory to the importer, so a test can keep its input beside the expected
// result instead of in a fixture file.
ImportParseResult importJson(const QByteArray& json)
{
    return test::importBytes(ImportSource::bitwarden, json, u".json"_s);
}

}  // namespace

TEST(BitwardenImporter, MapsEveryItemTypeOfTheExport)
{
    const auto result = test::importFixture(ImportSource::bitwarden, u"bitwarden_export.json"_s);
    ASSERT_FALSE(result.error) << result.error->toStdString();
    // Asserted rather than expected, because the indexing below would run past the end of a
    // shorter list.
    ASSERT_EQ(result.records.size(), 7u);
    // An item of an unknown type is counted and left out, and the rest of the file is still
    // imported.
    EXPECT_EQ(result.skipped, 1) << "the item of type 7";

    const ItemRecord& login = result.records[0];
    EXPECT_EQ(login.name, u"GitHub"_s);
    EXPECT_EQ(login.itemType, u"LOGIN"_s);
    EXPECT_EQ(login.isFavorite, 1);
    EXPECT_EQ(login.remark, u"第一行\n第二行"_s);
    EXPECT_EQ(login.createdAt, 1705314600000);
    // The closing 123 shows that fractions of a second in the export are kept to the millisecond.
    EXPECT_EQ(login.updatedAt, 1706774400123);
    EXPECT_EQ(login.vaultId, test::kImportVaultId);
    // The importer fills in the target vault but gives no id to the record.
    EXPECT_FALSE(login.id.has_value());
    // A row is name, type, value, a flag and a position. The flag is 1 for values such as
    // passwords and one-time codes and 0 for names and links; the position counts up from 0
    // without gaps. Each address becomes a row of its own, and custom fields follow the login's
    // own values.
    EXPECT_EQ(test::fieldRows(login),
              (std::vector<FieldRow>{
                  {u"用户名"_s, u"USERNAME"_s, u"octo"_s, 0, 0},
                  {u"密码"_s, u"PASSWORD"_s, u"s3cret!"_s, 1, 1},
                  {u"一次性口令"_s, u"TOTP"_s, u"otpauth://totp/x?secret=JBFHX9CSUMMI2IFV"_s, 1, 2},
                  {u"网址"_s, u"URL"_s, u"https://github.com"_s, 0, 3},
                  {u"网址"_s, u"URL"_s, u"https://gist.github.com"_s, 0, 4},
                  {u"Recovery"_s, u"PASSWORD"_s, u"abc-def"_s, 1, 5},
              }));
    // The folder of the export arrives as a tag, with a colour worked out from its name.
    EXPECT_EQ(test::tagNames(login), QStringList{u"工作"_s});
    EXPECT_EQ(login.tags[0].color, tagColorFor(u"工作"_s));

    const ItemRecord& note = result.records[1];
    EXPECT_EQ(note.itemType, u"MEMO"_s);
    EXPECT_EQ(note.isFavorite, 0) << "\"true\" as text is no favourite";
    EXPECT_EQ(note.remark, u"Only the text"_s);
    EXPECT_TRUE(note.tags.isEmpty()) << "a folder id that names no folder";
    // Custom fields keep their order. Labels such as 文本 serve as the name where the field has
    // none, and a checkbox is stored as the text true or false.
    EXPECT_EQ(test::fieldRows(note), (std::vector<FieldRow>{
                                         {u"文本"_s, u"STRING"_s, u"plain"_s, 0, 0},
                                         {u"隐藏字段"_s, u"PASSWORD"_s, u"hidden"_s, 1, 1},
                                         {u"复选框"_s, u"STRING"_s, u"false"_s, 0, 2},
                                         {u"Agree"_s, u"STRING"_s, u"true"_s, 0, 3},
                                         {u"链接"_s, u"URL"_s, u"https://example.org"_s, 0, 4},
                                     }));

    const ItemRecord& card = result.records[2];
    EXPECT_EQ(card.itemType, u"CREDIT_CARD"_s);
    // An unreadable date falls back to the time of the import, which the test support fixes so
    // that it can be compared exactly.
    EXPECT_EQ(card.createdAt, test::kImportNow) << "a creation date that is no date";
    EXPECT_EQ(card.updatedAt, test::kImportNow);
    // The expiry is the bare 3 here, while a card with both year and month, as in the last test,
    // gives 2027-11.
    EXPECT_EQ(test::fieldRows(card), (std::vector<FieldRow>{
                                         {u"持卡人"_s, u"USERNAME"_s, u"Li Lei"_s, 0, 0},
                                         {u"品牌"_s, u"STRING"_s, u"Visa"_s, 0, 1},
                                         {u"银行卡号"_s, u"CARD_NUMBER"_s, u"4111111111111111"_s, 1, 2},
                                         {u"过期日期"_s, u"EXPIRATION_DATE"_s, u"3"_s, 1, 3},
                                         {u"信用卡安全码"_s, u"CVV"_s, u"123"_s, 1, 4},
                                     }));
    EXPECT_EQ(test::tagNames(card), QStringList{u"Home"_s});

    const ItemRecord& identity = result.records[3];
    EXPECT_EQ(identity.itemType, u"IDENTITY"_s);
    // Three kinds of document number share the type ID_CARD and are told apart only by their
    // names. The parts of the address are joined with a comma into a single row.
    EXPECT_EQ(test::fieldRows(identity), (std::vector<FieldRow>{
                                             {u"用户名"_s, u"USERNAME"_s, u"lilei"_s, 0, 0},
                                             {u"邮箱"_s, u"EMAIL"_s, u"li@example.cn"_s, 0, 1},
                                             {u"手机号"_s, u"PHONE"_s, u"13800000000"_s, 0, 2},
                                             {u"身份证号"_s, u"ID_CARD"_s, u"110101199003077777"_s, 1, 3},
                                             {u"护照号"_s, u"ID_CARD"_s, u"E12345678"_s, 1, 4},
                                             {u"驾照号"_s, u"ID_CARD"_s, u"D-99"_s, 1, 5},
                                             {u"公司"_s, u"STRING"_s, u"ACME"_s, 0, 6},
                                             {u"称谓"_s, u"STRING"_s, u"Mr"_s, 0, 7},
                                             {u"名"_s, u"STRING"_s, u"Lei"_s, 0, 8},
                                             {u"姓"_s, u"STRING"_s, u"Li"_s, 0, 9},
                                             {u"地址"_s, u"TEXT"_s, u"北京, CN"_s, 0, 10},
                                         }));

    const ItemRecord& key = result.records[4];
    EXPECT_EQ(key.itemType, u"SSH_KEY"_s);
    // The value is compared by a piece that includes its line breaks, since a private key whose
    // lines were joined or trimmed would no longer be readable.
    ASSERT_EQ(key.fields.size(), 3);
    EXPECT_EQ(key.fields[0].fieldType, u"SSH_PRIVATE_KEY"_s);
    EXPECT_TRUE(key.fields[0].fieldValue.contains(u"\nb3BlbnNzaC1rZXktdjEAAAAA\n"_s)) << "a key stays whole";

    const ItemRecord& untyped = result.records[5];
    EXPECT_EQ(untyped.itemType, u"LOGIN"_s) << "no type reads as a login";
    EXPECT_EQ(test::fieldRows(untyped), (std::vector<FieldRow>{
                                            {u"用户名"_s, u"USERNAME"_s, u"u"_s, 0, 0},
                                            {u"密码"_s, u"PASSWORD"_s, u"12345"_s, 1, 1},
                                        }));

    // A record without a usable name gets a placeholder, so that it can still be found in a list.
    EXPECT_EQ(result.records[6].name, u"未命名项目"_s);
    EXPECT_TRUE(result.records[6].fields.isEmpty()) << "a login group that is no object";
}

TEST(BitwardenImporter, RefusesAnEncryptedExport)
{
    const auto result = test::importFixture(ImportSource::bitwarden, u"bitwarden_encrypted.json"_s);
    EXPECT_EQ(result.error, u"该导出文件已加密，请在原程序中导出未加密的 JSON 文件"_s);
    EXPECT_TRUE(result.records.empty());
    // The items list is well formed here, so the refusal rests on the flag alone; without it the
    // cipher text would be imported as an item name.
    EXPECT_EQ(importJson(R"({"encrypted": true, "items": [{"name": "2.x|y|z"}]})").error,
              u"该导出文件已加密，请在原程序中导出未加密的 JSON 文件"_s);
    // The key being present is not enough: with the value false the file is read as usual.
    EXPECT_EQ(importJson(R"({"encrypted": false, "items": [{"name": "a"}]})").records.size(), 1u);
}

TEST(BitwardenImporter, BrokenFilesFailWholeWithoutQuotingThem)
{
    // Each case pairs an input with the full message expected, so the item or line number in it is
    // checked too.
    struct Case {
        QByteArray json;
        QString error;
    };
    const std::vector<Case> cases = {
        {R"({"items": {"0": {}}})", u"Bitwarden 导出文件格式错误：items 不是列表"_s},
        {R"({"items": null})", u"Bitwarden 导出文件格式错误：items 不是列表"_s},
        {R"({"items": [{"name": "ok"}, 1]})", u"Bitwarden 导出文件格式错误：第 2 个项目不是对象"_s},
        {"{\"items\": [{\"login\": {\"password\": \"hunter2\"}},\n oops]}",
         u"不是有效的 JSON 文件（第 2 行附近有错误）"_s},
        {R"({"items": [)", u"不是有效的 JSON 文件（第 1 行附近有错误）"_s},
        {QByteArray(300, '[') + QByteArray(300, ']'), u"JSON 嵌套层级过深"_s},
        {R"({"items": [{"name": "\ud800"}]})", u"不是有效的 JSON 文件（第 1 行附近有错误）"_s},
        {R"({"items": [{"name": 1e999}]})", u"不是有效的 JSON 文件（含有无法读取的数值）"_s},
    };
    for (const Case& c : cases) {
        const auto result = importJson(c.json);
        EXPECT_EQ(result.error, c.error) << c.json.toStdString();
        // Nothing is kept from a file that fails, not even the valid first item in the third case,
        // so the user never ends up with half an import.
        EXPECT_TRUE(result.records.empty());
        // The fourth case has a password right before the syntax error, where a message quoting
        // the surrounding text would reveal it.
        EXPECT_FALSE(result.error.value_or(QString()).contains(u"hunter2"_s));
    }
}

TEST(BitwardenImporter, WrongTypesInsideAnItemAreIgnored)
{
    // A top level that is no object, or an object without items, counts as an empty export and not
    // as an error.
    EXPECT_TRUE(importJson("[]").records.empty());
    EXPECT_FALSE(importJson("[]").error);
    EXPECT_TRUE(importJson(R"({"folders": []})").records.empty());

    // One file holds three items: the first has a wrong type in almost every place, the second
    // gives its expiry as numbers, and the third mixes unusable entries into its lists.
    const auto result = importJson(R"({"folders": "x", "items": [{"type": "1", "name": ["a"], "notes": {},
        "favorite": 1, "creationDate": 5, "login": {"username": {}, "uris": "https://x"},
        "fields": {"a": 1}, "folderId": 5}, {"type": 3, "card": {"expYear": 2027, "expMonth": 11}},
        {"type": 1, "login": {"uris": [7, null, {"uri": null}]}, "fields": [{"type": "1", "value": "v"}]}]})");
    ASSERT_FALSE(result.error) << result.error->toStdString();
    ASSERT_EQ(result.records.size(), 3u);
    // Each value of the wrong type acts as if it were absent and does not spoil the item. A
    // favourite of 1 is not true, the number 5 is no date, and an address given as plain text
    // instead of a list yields no field.
    const ItemRecord& odd = result.records[0];
    EXPECT_EQ(odd.itemType, u"LOGIN"_s);
    EXPECT_EQ(odd.name, u"未命名项目"_s);
    EXPECT_EQ(odd.remark, QString());
    EXPECT_EQ(odd.isFavorite, 0);
    EXPECT_EQ(odd.createdAt, test::kImportNow);
    EXPECT_TRUE(odd.fields.isEmpty());
    EXPECT_TRUE(odd.tags.isEmpty());
    EXPECT_EQ(test::fieldRows(result.records[1]),
              (std::vector<FieldRow>{{u"过期日期"_s, u"EXPIRATION_DATE"_s, u"2027-11"_s, 1, 0}}));
    // The number 7 is taken over as text while both nulls are dropped. The field's type is the
    // text "1" and not the number, so it is read as plain text with flag 0 instead of as a hidden
    // field.
    EXPECT_EQ(test::fieldRows(result.records[2]), (std::vector<FieldRow>{
                                                      {u"网址"_s, u"URL"_s, u"7"_s, 0, 0},
                                                      {u"文本"_s, u"STRING"_s, u"v"_s, 0, 1},
                                                  }));
}
