// The item change log as the item screens read it: which entries are shown, with which values,
// in which order (sealed values opened with the vault key, or left as they came without one),
// and the whole way from the service (the stand-in, or the service named by
// TAMSORA_TEST_CONFIG): a created item whose password is changed shows the old and the new
// password opened; a failed call gives an empty log.

#include "core/crypto/VaultKeyService.h"
#include "core/state/ItemListState.h"

#include "VaultCoreFixture.h"

using namespace tamsora;
using namespace tamsora::test;
using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

PasswordItemLogOut logEntry(const char* action, const char* type, qint64 createdAt, std::optional<QString> oldValue,
                            std::optional<QString> newValue, bool sealed, const QString& name = QString())
{
    return PasswordItemLogOut::fromUpdates([&](PasswordItemLogOutBuilder& b) {
        b.setAction(QString::fromLatin1(action))
            .setOptFieldType(QString::fromLatin1(type))
            .setOptFieldOldName(name)
            .setOptFieldNewName(name)
            .setCreatedAt(createdAt)
            .setOptFieldOldValue(std::move(oldValue))
            .setOptFieldNewValue(std::move(newValue))
            .setIsEncrypted(sealed);
    });
}

// "<action> <old> -> <new>" of each entry, in order.
QStringList describe(const QList<PasswordItemLogOut>& entries)
{
    QStringList out;
    for (const PasswordItemLogOut& e : entries)
        out << e.action() + u' ' + e.optFieldOldValue().value_or(u"<none>"_s) + u" -> "_s
                   + e.optFieldNewValue().value_or(u"<none>"_s);
    return out;
}

class LogEntryValuesTest : public ::testing::Test {
protected:
    QString seal(const QString& plain) { return await(key->encryptText(plain)); }

    std::shared_ptr<VaultKeyService> key =
        std::make_shared<VaultKeyService>(QStringLiteral("History#Pass1"), QStringLiteral("c2FsdHNhbHRzYWx0c2FsdA=="));
    LogCapture log;
};

TEST_F(LogEntryValuesTest, OpensSealedValuesAndLeavesOutWhatDoesNotOpenOrDidNotChange)
{
    const QList<PasswordItemLogOut> entries = {
        logEntry("UPDATE", "USERNAME", 100, u"alice"_s, u"bob"_s, false),
        // Equal once opened, though the sealed texts differ.
        logEntry("UPDATE", "PASSWORD", 400, seal(u"same"_s), seal(u"same"_s), true),
        logEntry("UPDATE", "PASSWORD", 300, seal(u"old-pw"_s), seal(u"new-pw"_s), true),
        // A sealed field's creation: the empty old value does not open.
        logEntry("CREATE", "TOTP", 250, std::nullopt, seal(u"JBSWY3DP"_s), true),
        logEntry("UPDATE", "API_KEY", 260, seal(u"k1"_s), u"not-sealed"_s, true),
        logEntry("UPDATE", "URL", 200, u"https://a.example"_s, u"https://a.example"_s, false),
        // No values at all: nothing changed that could be shown.
        logEntry("FAVORITE", "", 500, std::nullopt, std::nullopt, false),
        logEntry("CREATE", "URL", 1'700'000'000'000, std::nullopt, u"https://b.example"_s, false),
    };
    const QList<PasswordItemLogOut> shown = await(openLogEntryValues(entries, key));
    // Newest first by the number as it came.
    EXPECT_EQ(describe(shown),
              (QStringList{u"CREATE  -> https://b.example"_s, u"UPDATE old-pw -> new-pw"_s, u"UPDATE alice -> bob"_s}));
    EXPECT_EQ(shown[1].optFieldType(), u"PASSWORD"_s);
    EXPECT_TRUE(shown[1].isEncrypted().value_or(false));
    // Two values did not open, each one line; no line holds a value.
    int failures = 0;
    for (const QString& line : log.lines()) {
        failures += line.contains(u"解密字段值失败: "_s) ? 1 : 0;
        for (const char* value : {"old-pw", "new-pw", "JBSWY3DP", "k1", "not-sealed", "same"})
            EXPECT_FALSE(line.contains(QString::fromLatin1(value))) << line.toStdString();
    }
    EXPECT_EQ(failures, 2);
}

TEST_F(LogEntryValuesTest, WithoutAVaultKeySealedValuesStayAsTheyCame)
{
    const QString sealedOld = seal(u"old-pw"_s);
    const QString sealedNew = seal(u"new-pw"_s);
    const QList<PasswordItemLogOut> shown =
        await(openLogEntryValues({logEntry("UPDATE", "PASSWORD", 10, sealedOld, sealedNew, true),
                                  logEntry("CREATE", "TOTP", 20, std::nullopt, sealedNew, true)},
                                 nullptr));
    EXPECT_EQ(describe(shown),
              (QStringList{u"CREATE  -> "_s + sealedNew, u"UPDATE "_s + sealedOld + u" -> "_s + sealedNew}));
    EXPECT_FALSE(log.contains(u"解密字段值失败"_s));
}

// ---- against the service

const QString kMaster = QStringLiteral("History#Pass7");
const QString kOldPassword = QStringLiteral("Old-密码-0417!");
const QString kNewPassword = QStringLiteral("New-密码-0923?");
const char* const kLogsPath = "/api/v1/password_items/{x}/logs";

class ItemHistoryServiceTest : public UnlockedVaultTest {
protected:
    void SetUp() override
    {
        UnlockedVaultTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(openNewVault(QStringLiteral("历史"), kMaster));
        remember(kOldPassword);
        remember(kNewPassword);
    }

    void TearDown() override
    {
        items.reset();
        UnlockedVaultTest::TearDown();
    }

    FieldRecord field(const char* type, QString value, bool sealed, qint64 order)
    {
        FieldRecord f;
        f.vaultId = vault.id;
        f.itemId = 0;
        f.fieldName = QString::fromLatin1(type).toLower();
        f.fieldType = QString::fromLatin1(type);
        f.fieldValue = sealed ? await(key->encryptText(value)) : std::move(value);
        f.isEncrypted = sealed ? 1 : 0;
        f.sortOrder = order;
        return f;
    }

    // A login item with a plain user name and a sealed password; then the password changed,
    // a web address and a one-time-code secret added.
    qint64 createAndChange()
    {
        ItemRecord item;
        item.vaultId = vault.id;
        item.name = QStringLiteral("邮箱账号");
        item.itemType = QStringLiteral("LOGIN");
        item.fields = {field("USERNAME", u"alice@example.com"_s, false, 0), field("PASSWORD", kOldPassword, true, 1)};
        const std::optional<qint64> id = await(items->createItem(item, item.fields, {}));
        EXPECT_TRUE(id);
        if (!id)
            return 0;
        std::optional<ItemRecord> held = items->getItemById(*id);
        EXPECT_TRUE(held);
        if (!held)
            return 0;
        ItemRecord changed = *held;
        EXPECT_EQ(changed.fields.size(), 2);
        changed.fields[1].fieldValue = await(key->encryptText(kNewPassword));
        changed.fields << field("URL", u"https://mail.example.com"_s, false, 2)
                       << field("TOTP", u"JBSWY3DPEHPK3PXP"_s, true, 3);
        remember(u"JBSWY3DPEHPK3PXP"_s);
        EXPECT_TRUE(await(items->updateItem(*id, changed, changed.fields, changed.tags)));
        return *id;
    }
};

TEST_F(ItemHistoryServiceTest, AChangedPasswordShowsItsOldAndNewValueOpened)
{
    const qint64 id = createAndChange();
    ASSERT_GT(id, 0);

    // As it came: out of the service's envelope, the password still sealed under the vault key.
    const QList<PasswordItemLogOut> raw = await(items->fetchItemHistory(id));
    std::optional<PasswordItemLogOut> rawPassword;
    for (const PasswordItemLogOut& e : raw)
        if (e.optFieldType() == u"PASSWORD"_s)
            rawPassword = e;
    ASSERT_TRUE(rawPassword);
    EXPECT_NE(rawPassword->optFieldNewValue(), kNewPassword);
    EXPECT_EQ(await(key->decryptText(rawPassword->optFieldNewValue().value_or(QString()))), kNewPassword);

    // As shown: the password's change opened, the new web address, and not the one-time-code
    // secret, whose creation has no old value that could open; the unchanged user name has no entry.
    const QList<PasswordItemLogOut> shown = await(items->fetchDecryptedHistory(id));
    QStringList seen;
    for (const PasswordItemLogOut& e : shown)
        seen << e.action() + u' ' + e.optFieldType() + u' ' + e.optFieldOldValue().value_or(QString()) + u" -> "_s
                    + e.optFieldNewValue().value_or(QString());
    seen.sort();
    EXPECT_TRUE(seen.contains(u"UPDATE PASSWORD "_s + kOldPassword + u" -> "_s + kNewPassword))
        << seen.join(u'|').toStdString();
    for (qsizetype i = 1; i < shown.size(); ++i)
        EXPECT_GE(shown[i - 1].createdAt(), shown[i].createdAt());
    // Which entries a change writes is the service's own choice.
    if (!standin())
        GTEST_SKIP() << TAMSORA_STANDIN_POLICY_TEXT;
    EXPECT_EQ(seen, (QStringList{u"CREATE URL  -> https://mail.example.com"_s,
                                 u"UPDATE PASSWORD "_s + kOldPassword + u" -> "_s + kNewPassword}));
    EXPECT_TRUE(log.contains(u"解密字段值失败: "_s));
}

TEST_F(ItemHistoryServiceTest, AFailedCallGivesAnEmptyLogAndAReplyIsReadWhateverItsCode)
{
    TAMSORA_NEEDS_STANDIN();
    const qint64 id = createAndChange();
    ASSERT_GT(id, 0);

    ASSERT_TRUE(standin()->fail({{"path", kLogsPath}, {"status", 500}, {"times", 1}}));
    EXPECT_TRUE(await(items->fetchDecryptedHistory(id)).isEmpty());
    EXPECT_TRUE(log.contains(u"获取密码项目日志失败: "_s));

    // A list under a refusing code is still the log.
    const Json listed = Json::array({{{"action", "RESTORE"},
                                      {"opt_field_type", ""},
                                      {"opt_field_old_name", ""},
                                      {"opt_field_new_name", ""},
                                      {"created_at", 5}}});
    ASSERT_TRUE(standin()->fail({{"path", kLogsPath}, {"code", 7}, {"data", listed}, {"times", 1}}));
    const QList<PasswordItemLogOut> entries = await(items->fetchItemHistory(id));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].action(), u"RESTORE"_s);
    EXPECT_EQ(entries[0].optFieldOldValue(), QString());

    // The next call answers normally again.
    EXPECT_EQ(await(items->fetchDecryptedHistory(id)).size(), 2);
}

}  // namespace
