// The LastPass importer on an export of our own: logins, typed secure notes with multi-line
// values, free-text notes, phone values, and the field types guessed from note keys.

#include "ImportTestSupport.h"
#include "transfer/import/LastPassCsvImporter.h"

#include <gtest/gtest.h>

using namespace tamsora;
using namespace Qt::StringLiterals;
using test::FieldRow;

TEST(LastPassImporter, MapsLoginsAndSecureNotes)
{
    const auto result = test::importFixture(ImportSource::lastPass, u"lastpass_export.csv"_s);
    ASSERT_FALSE(result.error) << result.error->toStdString();
    ASSERT_EQ(result.records.size(), 7u);
    EXPECT_EQ(result.skipped, 2) << "a record without a name and a short row";

    const ItemRecord& login = result.records[0];
    EXPECT_EQ(login.itemType, u"LOGIN"_s);
    EXPECT_EQ(login.isFavorite, 1);
    EXPECT_EQ(test::tagNames(login), QStringList{u"Work"_s});
    EXPECT_EQ(login.remark, QString());
    EXPECT_EQ(test::fieldRows(login), (std::vector<FieldRow>{
                                          {u"用户名"_s, u"USERNAME"_s, u"alice"_s, 0, 0},
                                          {u"密码"_s, u"PASSWORD"_s, u"hunter2"_s, 1, 1},
                                          {u"一次性口令"_s, u"TOTP"_s, u"JBSWY3DPEHPK3PXP"_s, 1, 2},
                                          {u"网址"_s, u"URL"_s, u"https://work.example.com/login"_s, 0, 3},
                                      }));

    const ItemRecord& card = result.records[1];
    EXPECT_EQ(card.itemType, u"CREDIT_CARD"_s);
    EXPECT_EQ(card.isFavorite, 0);
    EXPECT_EQ(test::tagNames(card), QStringList{u"Finance\\Cards"_s}) << "a folder path is one tag";
    EXPECT_EQ(test::fieldRows(card), (std::vector<FieldRow>{
                                         {u"Name on Card"_s, u"STRING"_s, u"Li Lei"_s, 0, 0},
                                         {u"Type"_s, u"STRING"_s, u"Visa"_s, 0, 1},
                                         {u"Number"_s, u"CARD_NUMBER"_s, u"4111111111111111"_s, 1, 2},
                                         {u"Security Code"_s, u"CVV"_s, u"123"_s, 1, 3},
                                         {u"Start Date"_s, u"DATETIME"_s, u"2020-01"_s, 0, 4},
                                         {u"Expiration Date"_s, u"EXPIRATION_DATE"_s, u"2027-03"_s, 1, 5},
                                     }));
    EXPECT_EQ(card.remark, u"Keep it safe\nsecond: line of notes"_s) << "the note's own notes, whole";

    const ItemRecord& key = result.records[2];
    EXPECT_EQ(key.itemType, u"SSH_KEY"_s);
    EXPECT_EQ(test::fieldRows(key), (std::vector<FieldRow>{
                                        {u"Bit Strength"_s, u"STRING"_s, u"2048"_s, 0, 0},
                                        {u"Format"_s, u"STRING"_s, u"RSA"_s, 0, 1},
                                        {u"Private Key"_s, u"SSH_PRIVATE_KEY"_s,
                                         u"-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\nDEK-Info: "
                                         u"AES-128-CBC,00FF\n\nMIIEowIBAAKCAQEA\n"
                                         u"-----END RSA PRIVATE KEY-----"_s,
                                         1, 2},
                                        {u"Public Key"_s, u"TEXT"_s, u"ssh-rsa AAAAB3 deploy"_s, 0, 3},
                                        {u"Hostname"_s, u"STRING"_s, u"git.example.com"_s, 0, 4},
                                    }));
    EXPECT_EQ(key.remark, QString());

    const ItemRecord& free = result.records[3];
    EXPECT_EQ(free.itemType, u"LOGIN"_s) << "a secure note without NoteType";
    EXPECT_EQ(test::fieldRows(free),
              (std::vector<FieldRow>{{u"URL"_s, u"URL"_s, u"https://a.example/b?c=d:e"_s, 0, 0}}));
    EXPECT_EQ(free.remark, u"Just some words\nwith no structure at all."_s);

    const ItemRecord& shop = result.records[4];
    EXPECT_EQ(test::fieldRows(shop), (std::vector<FieldRow>{
                                         {u"用户名"_s, u"USERNAME"_s, u"bob"_s, 0, 0},
                                         {u"网址"_s, u"URL"_s, u"https://shop.example"_s, 0, 1},
                                         {u"Shipping Address"_s, u"PASSWORD"_s, u"1 Main St"_s, 1, 2},
                                         {u"Pin"_s, u"PASSWORD"_s, u"4321"_s, 1, 3},
                                         {u"Contact"_s, u"EMAIL"_s, u"bob@example.com"_s, 0, 4},
                                         {u"Phone"_s, u"PHONE"_s, u"555"_s, 0, 5},
                                         {u"Phone Extension"_s, u"TEXT"_s, u"12"_s, 0, 6},
                                         {u"Phone Country Code"_s, u"TEXT"_s, u"USA"_s, 0, 7},
                                         {u"Account Number"_s, u"CARD_NUMBER"_s, u"987654"_s, 1, 8},
                                         {u"Number"_s, u"STRING"_s, u"42"_s, 0, 9},
                                     }));
    EXPECT_EQ(shop.remark, u"a loose line"_s);

    EXPECT_EQ(result.records[5].itemType, u"API_KEY"_s) << "Software License, the nearest catalogue type";
    const ItemRecord& passport = result.records[6];
    EXPECT_EQ(passport.itemType, u"PASSPORT"_s);
    EXPECT_EQ(test::fieldRows(passport), (std::vector<FieldRow>{
                                             {u"Number"_s, u"ID_CARD"_s, u"E12345678"_s, 1, 0},
                                             {u"Expiration Date"_s, u"EXPIRATION_DATE"_s, u"2030-01-01"_s, 1, 1},
                                         }));

    // Only catalogue types come out.
    for (const ItemRecord& r : result.records)
        for (const FieldRecord& f : r.fields)
            EXPECT_NE(f.fieldType, u"DATE"_s);
}

TEST(LastPassImporter, TypesNoteFieldsByTheirKeys)
{
    struct Case {
        const char16_t* key;
        const char16_t* value;
        const char16_t* itemType;
        const char16_t* type;
    };
    const std::vector<Case> cases = {
        {u"Account Number", u"1", u"BANK_ACCOUNT", u"CARD_NUMBER"},
        {u"Routing Number", u"1", u"BANK_ACCOUNT", u"CARD_NUMBER"},
        {u"Number", u"1", u"LOGIN", u"STRING"},
        {u"Number", u"1", u"IDENTITY", u"ID_CARD"},
        {u"Expiration Date", u"2030", u"LOGIN", u"EXPIRATION_DATE"},
        {u"Birthday", u"2000-01-01", u"LOGIN", u"DATETIME"},
        {u"Pin", u"1", u"LOGIN", u"PASSWORD"},
        {u"Shipping Address", u"x", u"LOGIN", u"PASSWORD"},
        {u"Contact", u"a@b.cn", u"LOGIN", u"EMAIL"},
        {u"Mobile", u"1", u"LOGIN", u"PHONE"},
        {u"Website", u"x", u"LOGIN", u"URL"},
        {u"SSN Code", u"1", u"LOGIN", u"ID_CARD"},
        {u"Security Code", u"1", u"CREDIT_CARD", u"CVV"},
        {u"Username", u"x", u"LOGIN", u"USERNAME"},
        {u"Private Key", u"x", u"SSH_KEY", u"SSH_PRIVATE_KEY"},
        {u"Public Key", u"x", u"SSH_KEY", u"TEXT"},
        {u"Colour", u"x", u"LOGIN", u"STRING"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(noteFieldType(QString::fromUtf16(c.key), QString::fromUtf16(c.value), QString::fromUtf16(c.itemType)),
                  QString::fromUtf16(c.type))
            << QString::fromUtf16(c.key).toStdString();
}

TEST(LastPassImporter, SecureNoteTypes)
{
    EXPECT_EQ(lastPassItemType(u"http://sn"_s, u"NoteType:Credit Card\n"_s), u"CREDIT_CARD"_s);
    EXPECT_EQ(lastPassItemType(u"http://sn"_s, u"NoteType:\nNoteType: Server \r\n"_s), u"SERVER"_s);
    EXPECT_EQ(lastPassItemType(u"http://sn"_s, u"NoteType:Generic"_s), u"LOGIN"_s);
    EXPECT_EQ(lastPassItemType(u"http://sn"_s, u"NoteType:credit card"_s), u"LOGIN"_s) << "case counts";
    EXPECT_EQ(lastPassItemType(u"https://x"_s, u"NoteType:Server"_s), u"LOGIN"_s);
    EXPECT_EQ(lastPassItemType(u"http://sn"_s, u"NoteType:Wi-Fi Password"_s), u"WIFI_ROUTER"_s);
    EXPECT_EQ(lastPassItemType(u"http://sn"_s, u"NoteType:Social Security"_s), u"IDENTITY"_s);
}

TEST(LastPassImporter, PhoneValuesSplitOrStayWhole)
{
    const auto result = test::importBytes(ImportSource::lastPass, R"(url,username,password,totp,extra,name,grouping,fav
http://sn,,,,"NoteType:Address
Phone:{""num"":""555"",""cc3l"":""CHN""}
Fax:{""num"":""""}
Mobile:{not json}
Mobile 2:{ ""cc3l"":"""", ""num"" :  ""888"" }",Home,,0
)",
                                          u".csv"_s);
    ASSERT_FALSE(result.error) << result.error->toStdString();
    ASSERT_EQ(result.records.size(), 1u);
    EXPECT_EQ(test::fieldRows(result.records[0]), (std::vector<FieldRow>{
                                                      {u"Phone"_s, u"PHONE"_s, u"555"_s, 0, 0},
                                                      {u"Phone Country Code"_s, u"TEXT"_s, u"CHN"_s, 0, 1},
                                                      {u"Mobile"_s, u"PHONE"_s, u"{not json}"_s, 0, 2},
                                                      {u"Mobile 2"_s, u"PHONE"_s, u"888"_s, 0, 3},
                                                  }))
        << "a phone object splits; one with no parts adds nothing";
}

TEST(LastPassImporter, BrokenQuotingIsRefused)
{
    const auto result = test::importBytes(
        ImportSource::lastPass, "url,username,password,totp,extra,name,grouping,fav\nhttps://a,u,p,,\"open note,n,,0\n",
        u".csv"_s);
    EXPECT_EQ(result.error, u"CSV 格式错误：第 2 行的引号没有闭合"_s);
    EXPECT_TRUE(result.records.empty());
}

TEST(LastPassImporter, AKeyMetAgainIsTypedByItsOwnValueAndItemType)
{
    // The same keys in note after note: an "@" in one value makes only that field an email,
    // and a bare "Number" is a card number in a card note only.
    const QByteArray csv = "url,username,password,totp,extra,name,grouping,fav\n"
                           "http://sn,,,,\"NoteType:Credit Card\nContact:someone@example.com\nNumber:4111\",Card A,,0\n"
                           "http://sn,,,,\"NoteType:Credit Card\nContact:the bank\nNumber:4222\",Card B,,0\n"
                           "http://sn,,,,\"NoteType:Generic\nContact:someone@example.com\nNumber:17\",Plain,,0\n";
    const auto result = test::importBytes(ImportSource::lastPass, csv, u".csv"_s);
    ASSERT_FALSE(result.error);
    ASSERT_EQ(result.records.size(), 3u);
    const std::vector<FieldRow> cardA = {{u"Contact"_s, u"EMAIL"_s, u"someone@example.com"_s, 0, 0},
                                         {u"Number"_s, u"CARD_NUMBER"_s, u"4111"_s, 1, 1}};
    const std::vector<FieldRow> cardB = {{u"Contact"_s, u"STRING"_s, u"the bank"_s, 0, 0},
                                         {u"Number"_s, u"CARD_NUMBER"_s, u"4222"_s, 1, 1}};
    const std::vector<FieldRow> plain = {{u"Contact"_s, u"EMAIL"_s, u"someone@example.com"_s, 0, 0},
                                         {u"Number"_s, u"STRING"_s, u"17"_s, 0, 1}};
    EXPECT_EQ(test::fieldRows(result.records[0]), cardA);
    EXPECT_EQ(test::fieldRows(result.records[1]), cardB);
    EXPECT_EQ(test::fieldRows(result.records[2]), plain);
}
