// The vault record's JSON form, the open vault's all-or-nothing values and the remembered
// last vault.

#include "api/records/RecordErrors.h"
#include "core/crypto/VaultKeyService.h"
#include "core/vault/VaultRecord.h"
#include "fakes/FakeSecureStore.h"
#include "platform/PlatformServices.h"

#include "TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace tamsora;
using Json = nlohmann::ordered_json;

namespace {

// These tests pin down three layers around a vault: the record's JSON form, the process-wide open
// vault, and the stored id of the vault opened last. The plain tests work on the sample record
// alone, converting it to JSON and back. The fixture tests change state shared by the whole
// process, so the fixture saves the platform services before each test and puts them back
// afterwards. Opening through setCurrentVault also writes the vault's id to the registered secure
// store, so those tests register a fake store first and then read its entry.
VaultRecord sampleVault()
{
    // The two times differ by 500, so a reader that swapped them would fail the field-by-field
    // checks.
    return VaultRecord{
        .id = 42,
        .name = QStringLiteral("工作"),
        .icon = QStringLiteral("work"),
        .salt = QStringLiteral("c2FsdC1zYWx0LXNhbHQtc2FsdC1zYWx0LXNhbHQtMzI="),
        .verifier = QString(),
        .verifyKey = QStringLiteral("c2VhbGVkLW5hbWU="),
        .isDefault = 1,
        .createdAt = 1700000000,
        .updatedAt = 1700000500,
    };
}

// Restores the registered platform services and closes the open vault after each test.
class OpenVaultTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = PlatformServices::current(); }
    // GoogleTest runs this even after a failed ASSERT, so a test that stops early does not leave
    // its vault or fake store to the next one.
    void TearDown() override
    {
        OpenVault::clear();
        PlatformServices::replaceAll(saved_);
    }

private:
    PlatformServiceSet saved_;
};

}  // namespace

TEST(VaultRecord, EqualWhenTheIdsAreEqual)
{
    VaultRecord a = sampleVault();
    VaultRecord b = sampleVault();
    // Name and salt now differ while both ids are 42, so equality here shows that neither field
    // takes part in the comparison.
    b.name = QStringLiteral("另一个名字");
    b.salt.clear();
    EXPECT_TRUE(a == b);
    b.id = 43;
    EXPECT_FALSE(a == b);
}

TEST(VaultRecord, JsonKeepsTheKeyOrderAndReadsBackEveryField)
{
    const VaultRecord vault = sampleVault();
    const Json json = vaultToJson(vault);
    // An ordered_json iterates in insertion order, so this list shows the order in which the keys
    // were written; the default json type would sort them by name.
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "icon", "salt", "verifier", "verify_key", "is_default",
                                              "created_at", "updated_at"}));
    EXPECT_EQ(json.dump(), vaultToJson(vaultFromJson(json)).dump());

    const VaultRecord back = vaultFromJson(Json::parse(json.dump()));
    // Each field is compared by itself because the record's == would pass on equal ids alone.
    EXPECT_EQ(back.id, vault.id);
    EXPECT_EQ(back.name, vault.name);
    EXPECT_EQ(back.icon, vault.icon);
    EXPECT_EQ(back.salt, vault.salt);
    EXPECT_EQ(back.verifier, vault.verifier);
    EXPECT_EQ(back.verifyKey, vault.verifyKey);
    EXPECT_EQ(back.isDefault, vault.isDefault);
    EXPECT_EQ(back.createdAt, vault.createdAt);
    EXPECT_EQ(back.updatedAt, vault.updatedAt);
}

TEST(VaultRecord, ReadingIsStrict)
{
    const Json good = vaultToJson(sampleVault());
    struct Case {
        const char* what;
        // The change gets the whole document by reference, so a case can replace the object itself
        // as well as edit a key.
        std::function<void(Json&)> change;
    };
    const Case cases[] = {
        {"missing verifier", [](Json& j) { j.erase("verifier"); }},
        {"id as a text", [](Json& j) { j["id"] = "42"; }},
        {"null name", [](Json& j) { j["name"] = nullptr; }},
        {"is_default as true", [](Json& j) { j["is_default"] = true; }},
        {"created_at with a fraction", [](Json& j) { j["created_at"] = 1.5; }},
        {"salt as a number", [](Json& j) { j["salt"] = 7; }},
        {"not an object",
         [](Json& j) {
             j = Json::array({1, 2});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps one case's damage from causing the next one's
        // exception.
        Json j = good;
        c.change(j);
        EXPECT_THROW(vaultFromJson(j), JsonTypeError);
    }

    // Puts updated_at first and an unknown key last; the loop skips updated_at so that its 0 is
    // not overwritten with 1700000500. Reading must depend neither on key order nor on the absence
    // of extra keys.
    Json reordered = Json::object();
    reordered["updated_at"] = 0;
    for (const auto& [key, value] : good.items())
        if (key != "updated_at")
            reordered[key] = value;
    reordered["extra"] = "ignored";
    EXPECT_EQ(vaultFromJson(reordered).id, 42);
}

TEST_F(OpenVaultTest, SetAndClearChangeAllThreeValuesAtOnce)
{
    EXPECT_FALSE(OpenVault::isOpen());
    EXPECT_EQ(currentVaultKey(), nullptr);
    EXPECT_FALSE(currentVault());
    EXPECT_FALSE(currentVaultSessionId());

    auto key = std::make_shared<VaultKeyService>(QStringLiteral("Passw0rd!"), sampleVault().salt);
    // Only a change of the generation is checked, after set and again after clear, not the size of
    // the step.
    const quint64 before = OpenVault::generation();
    OpenVault::set(key, sampleVault(), QStringLiteral("session-1"));
    EXPECT_TRUE(OpenVault::isOpen());
    EXPECT_EQ(currentVaultKey(), key);
    ASSERT_TRUE(currentVault());
    EXPECT_EQ(currentVault()->id, 42);
    EXPECT_EQ(currentVaultSessionId(), QStringLiteral("session-1"));
    EXPECT_NE(OpenVault::generation(), before);

    const quint64 opened = OpenVault::generation();
    OpenVault::clear();
    EXPECT_FALSE(OpenVault::isOpen());
    EXPECT_EQ(currentVaultKey(), nullptr);
    EXPECT_FALSE(currentVault());
    EXPECT_FALSE(currentVaultSessionId());
    EXPECT_NE(OpenVault::generation(), opened);
    // The holder let go of the key object; only this test still has it.
    EXPECT_EQ(key.use_count(), 1);
}

TEST_F(OpenVaultTest, OpeningAVaultRemembersItAtOnce)
{
    auto store = std::make_shared<fakes::FakeSecureStore>();
    PlatformServices::registerSecureStore(store);
    auto key = std::make_shared<VaultKeyService>(QStringLiteral("Passw0rd!"), sampleVault().salt);

    setCurrentVault(key, sampleVault(), QStringLiteral("s"));
    // Nothing is awaited: the entry is written before anything else happens.
    EXPECT_EQ(store->entry(QString::fromLatin1(kLastVaultIdKey)), QStringLiteral("42"));
    EXPECT_EQ(currentVaultSessionId(), QStringLiteral("s"));

    // A second vault replaces the entry, from 42 to 7, even though the key object is the same.
    VaultRecord other = sampleVault();
    other.id = 7;
    setCurrentVault(key, other, QStringLiteral("t"));
    EXPECT_EQ(store->entry(QString::fromLatin1(kLastVaultIdKey)), QStringLiteral("7"));
}

TEST_F(OpenVaultTest, RememberingWaitsForASlowStoreAndLogsFailures)
{
    const QString key = QString::fromLatin1(kLastVaultIdKey);
    auto slow = std::make_shared<fakes::FakeSecureStore>();
    slow->setDelay(std::chrono::milliseconds(20));
    PlatformServices::registerSecureStore(slow);
    setCurrentVault(nullptr, sampleVault(), QStringLiteral("s"));
    // The write takes 20 ms, so setCurrentVault has returned before the entry exists; qWaitFor
    // then runs the event loop until it appears, for at most 5 seconds.
    EXPECT_FALSE(slow->entry(key));
    EXPECT_TRUE(QTest::qWaitFor([&] { return slow->entry(key).has_value(); }, 5000));
    EXPECT_EQ(slow->entry(key), QStringLiteral("42"));

    test::LogCapture log;
    auto broken = std::make_shared<fakes::FakeSecureStore>();
    broken->setFailWrites(true);
    // The broken store is passed in directly, while the slow one is still the registered service.
    test::await(rememberLastVault(5, broken));
    EXPECT_TRUE(log.contains(QStringLiteral("ERROR 保存上次登录的保险库 id 失败: ") + fakes::fakeFailureText()));

    // With no store argument and none registered, the call must still finish and log the missing
    // service.
    PlatformServices::registerSecureStore(nullptr);
    test::await(rememberLastVault(5));
    EXPECT_TRUE(log.contains(QStringLiteral("保存上次登录的保险库 id 失败: 没有安全存储服务")));
}
