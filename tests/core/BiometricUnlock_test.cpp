// Biometric unlock over fake platform services that say yes, and over the platform of this
// machine, which offers neither a keychain store nor a biometric prompt.

#include "core/biometric/BiometricUnlock.h"

#include "core/crypto/AesGcm.h"
#include "core/crypto/Base64.h"
#include "fakes/FakePlatform.h"
#include "platform/DeviceAuthenticator.h"
#include "platform/KeychainStore.h"

#include "TestSupport.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>

using namespace tamsora;
using tamsora::test::await;

namespace {

// The vault id is the last part of each entry name below. Ids 8 and 9 appear in the tests as other
// vaults, whose entries must stay separate.
constexpr qint64 kVault = 7;
// ASCII, Chinese and an emoji outside the basic plane, so a conversion that is not UTF-8 both ways
// would not give the same text back.
const QString kPassword = QStringLiteral("Tr0ub4dor&3 密码 🔑");

// The names are spelled out here rather than built by the code under test. Should that code change
// one, entries saved earlier would no longer be found, and these tests would fail.
const QString kTypeKey = QStringLiteral("biometric_type_vault_7");
const QString kFirstLoginKey = QStringLiteral("is_first_login_vault_7");
const QString kSealedKey = QStringLiteral("encrypted_master_password_vault_7");
const QString kKeychainKey = QStringLiteral("biometric_aes_key_vault_7");

// The ordered kind keeps the members as they stand in the text. The plain `json` type sorts them
// by name, which would hide the order that is checked below.
nlohmann::ordered_json parse(const QString& text) { return nlohmann::ordered_json::parse(text.toStdString()); }
QString dump(const nlohmann::ordered_json& json) { return QString::fromStdString(json.dump()); }

// Meant for well-formed sealed texts only: a missing member throws, and the decoded value is taken
// without a check that the base64 was valid.
QByteArray member(const nlohmann::ordered_json& json, const char* name)
{
    return *decodeBase64Strict(QString::fromStdString(json.at(name).get<std::string>()));
}

class BiometricUnlockTest : public ::testing::Test {
public:  // the tables of cases reach in too
    // The sealed entry as it is stored now.
    nlohmann::ordered_json storedSealed() const { return parse(*platform_.secureStore->entry(kSealedKey)); }
    // Puts the text straight into the fake, past the interface, so it does not show up in the
    // store's count of writes.
    void setStoredSealed(const nlohmann::ordered_json& json)
    {
        platform_.secureStore->setEntry(kSealedKey, dump(json));
    }

    // Enabling takes two independent steps: the kind in the preferences allows the prompt, and the
    // sealed password is what a passed prompt can open. The key in the keychain is made along the
    // way.
    void enableWithPassword()
    {
        ASSERT_TRUE(await(unlock_.saveBiometricType(kVault)));
        ASSERT_TRUE(await(unlock_.storeSealedMasterPassword(kPassword, kVault)));
    }

    fakes::FakePlatform platform_;
    BiometricUnlock unlock_;  // made after the fakes are registered
};

TEST_F(BiometricUnlockTest, StoredPasswordReadsBackUnderItsEntries)
{
    ASSERT_TRUE(await(unlock_.storeSealedMasterPassword(kPassword, kVault)));

    const std::optional<QString> read = await(unlock_.readSealedMasterPassword(kVault));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, kPassword);

    // The key: base64 of 32 bytes in the keychain store, under the vault's own name.
    const std::optional<QString> keyText = platform_.keychainStore->entry(kKeychainKey);
    ASSERT_TRUE(keyText.has_value());
    const auto key = decodeBase64Strict(*keyText);
    ASSERT_TRUE(key.has_value());
    // 32 bytes is the key length of AES-256.
    EXPECT_EQ(key->size(), 32);

    // The sealed text: compact JSON with "encrypted", "nonce", "mac" in that order, opening
    // under that key with no associated data to the UTF-8 password.
    const QString sealedText = *platform_.secureStore->entry(kSealedKey);
    EXPECT_TRUE(sealedText.startsWith(QStringLiteral("{\"encrypted\":\""))) << sealedText.toStdString();
    EXPECT_FALSE(sealedText.contains(QLatin1Char(' ')));
    const auto json = parse(sealedText);
    // Collected in the order of the text, so the comparison below covers the order of the members
    // as well as their names.
    std::vector<std::string> keys;
    for (const auto& [name, value] : json.items())
        keys.push_back(name);
    EXPECT_EQ(keys, (std::vector<std::string>{"encrypted", "nonce", "mac"}));
    EXPECT_EQ(member(json, "nonce").size(), 12);
    EXPECT_EQ(member(json, "mac").size(), 16);
    // Opened with the cipher alone, without the class under test. Sealing and opening could share
    // a mistake and still agree with each other; this pins the stored format itself.
    EXPECT_EQ(gcmDecrypt(member(json, "encrypted"), member(json, "nonce"), member(json, "mac"), *key),
              kPassword.toUtf8());

    // Nothing of the password is left in the clear in any store.
    for (const QString& value : platform_.secureStore->entries())
        EXPECT_FALSE(value.contains(QStringLiteral("Tr0ub4dor")));
}

TEST_F(BiometricUnlockTest, ResealingKeepsTheKeyAndDrawsAFreshNonce)
{
    // Sealing returns the text without putting it in the secure store, so both versions can be
    // kept side by side here.
    const auto first = await(unlock_.sealMasterPassword(kPassword, kVault));
    const QString keyAfterFirst = *platform_.keychainStore->entry(kKeychainKey);
    const auto second = await(unlock_.sealMasterPassword(kPassword, kVault));
    ASSERT_TRUE(first && second);

    EXPECT_EQ(*platform_.keychainStore->entry(kKeychainKey), keyAfterFirst);
    // The first call makes the key and the second finds it. A new key each time would leave texts
    // sealed earlier impossible to open.
    EXPECT_EQ(platform_.keychainStore->writes(), 1);
    // GCM loses its protection if a nonce is used twice under one key. As the key stays, each
    // sealing has to draw a new nonce.
    EXPECT_NE(member(parse(*first), "nonce"), member(parse(*second), "nonce"));
    EXPECT_EQ(await(unlock_.openSealedMasterPassword(*first, kVault)), kPassword);
    EXPECT_EQ(await(unlock_.openSealedMasterPassword(*second, kVault)), kPassword);
}

TEST_F(BiometricUnlockTest, EachVaultHasItsOwnKey)
{
    const auto sealed = await(unlock_.sealMasterPassword(kPassword, kVault));
    ASSERT_TRUE(sealed.has_value());
    // Vault 8 has no key yet, so this attempt makes one and then fails, because the text was
    // sealed under the key of vault 7.
    EXPECT_EQ(await(unlock_.openSealedMasterPassword(*sealed, 8)), std::nullopt);
    EXPECT_TRUE(platform_.keychainStore->entry(QStringLiteral("biometric_aes_key_vault_8")).has_value());
}

// Every way the stored password can fail to open gives none, never a partial or garbled
// password.
TEST_F(BiometricUnlockTest, EveryFailureToOpenGivesNone)
{
    using Spoil = std::function<void(BiometricUnlockTest&)>;
    // Turns a change to the JSON into a complete case: read the stored text, change it, put it
    // back. The change is captured by value because the returned function runs later, from the
    // table.
    const auto withSealed = [](std::function<void(nlohmann::ordered_json&)> change) -> Spoil {
        return [change](BiometricUnlockTest& t) {
            auto json = t.storedSealed();
            change(json);
            t.setStoredSealed(json);
        };
    };
    // One changed bit, for example 0x41 to 0x40, leaves the base64 valid and the length the same.
    // The parsing therefore succeeds, and it is the authentication of GCM that has to refuse.
    const auto flipFirstByte = [](const char* name) {
        return [name](nlohmann::ordered_json& json) {
            QByteArray bytes = member(json, name);
            bytes[0] = char(bytes[0] ^ 0x01);
            json[name] = encodeBase64(bytes).toStdString();
        };
    };
    // The cases follow the path of an opening: fetching the text and the key, the shape of the
    // key, the authenticated parts, the lengths, the JSON and finally the UTF-8. All of them have
    // to end in the same empty answer.
    const struct {
        const char* name;
        Spoil spoil;
    } cases[] = {
        {"nothing stored", [](BiometricUnlockTest& t) { t.platform_.secureStore->clear(); }},
        {"secure store refuses to read", [](BiometricUnlockTest& t) { t.platform_.secureStore->setFailReads(true); }},
        {"key gone from the keychain", [](BiometricUnlockTest& t) { t.platform_.keychainStore->clear(); }},
        {"keychain refuses to read", [](BiometricUnlockTest& t) { t.platform_.keychainStore->setFailReads(true); }},
        {"keychain unavailable", [](BiometricUnlockTest& t) { t.platform_.keychainStore->setAvailable(false); }},
        {"keychain holds no base64",
         [](BiometricUnlockTest& t) {
             // Spaces and an exclamation mark are not in the base64 alphabet, so decoding fails
             // before there is a length to check.
             t.platform_.keychainStore->setEntry(kKeychainKey, QStringLiteral("not a key!"));
         }},
        {"keychain holds a short key",
         [](BiometricUnlockTest& t) {
             // Good base64 for 16 bytes. That is a valid AES key size, but the keys here are 32
             // bytes, so the shorter one has to be refused.
             t.platform_.keychainStore->setEntry(kKeychainKey, encodeBase64(QByteArray(16, 'k')));
         }},
        {"wrong mac", withSealed(flipFirstByte("mac"))},
        {"altered ciphertext", withSealed(flipFirstByte("encrypted"))},
        {"altered nonce", withSealed(flipFirstByte("nonce"))},
        {"short nonce", withSealed([](auto& j) { j["nonce"] = encodeBase64(QByteArray(8, 'n')).toStdString(); })},
        {"short mac", withSealed([](auto& j) { j["mac"] = encodeBase64(QByteArray(15, 'm')).toStdString(); })},
        {"mac missing", withSealed([](auto& j) { j.erase("mac"); })},
        {"nonce not a text", withSealed([](auto& j) { j["nonce"] = 12; })},
        {"ciphertext not base64", withSealed([](auto& j) { j["encrypted"] = "@@@@"; })},
        {"ciphertext with a line break",
         withSealed([](auto& j) { j["encrypted"] = j["encrypted"].template get<std::string>() + "\n"; })},
        {"not JSON",
         [](BiometricUnlockTest& t) { t.platform_.secureStore->setEntry(kSealedKey, QStringLiteral("{")); }},
        {"JSON but no object",
         [](BiometricUnlockTest& t) { t.platform_.secureStore->setEntry(kSealedKey, QStringLiteral("[1,2,3]")); }},
        {"opens to malformed UTF-8",
         [](BiometricUnlockTest& t) {
             // The text is sealed under the real key, so it passes authentication and fails only
             // afterwards. 0xC3 opens a two-byte UTF-8 sequence and the letter w cannot continue
             // it; a lenient decoder would return a password with a replacement character in it.
             const QByteArray key = *decodeBase64Strict(*t.platform_.keychainStore->entry(kKeychainKey));
             const QByteArray nonce(12, '\x05');
             const GcmSealed sealed = gcmEncrypt(QByteArray("pass\xC3word"), nonce, key);
             nlohmann::ordered_json json;
             json["encrypted"] = encodeBase64(sealed.ciphertext).toStdString();
             json["nonce"] = encodeBase64(nonce).toStdString();
             json["mac"] = encodeBase64(sealed.tag).toStdString();
             t.setStoredSealed(json);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform_.secureStore->clear();
        platform_.secureStore->setFailReads(false);
        platform_.keychainStore->clear();
        platform_.keychainStore->setAvailable(true);
        ASSERT_TRUE(await(unlock_.storeSealedMasterPassword(kPassword, kVault)));
        // Shows that the password opens before the damage is done. Without this, a case could pass
        // because nothing had been stored properly in the first place.
        ASSERT_EQ(await(unlock_.readSealedMasterPassword(kVault)), kPassword);

        c.spoil(*this);
        EXPECT_EQ(await(unlock_.readSealedMasterPassword(kVault)), std::nullopt);
    }
}

TEST_F(BiometricUnlockTest, OpeningAfterTheKeyWasLostLeavesANewKey)
{
    ASSERT_TRUE(await(unlock_.storeSealedMasterPassword(kPassword, kVault)));
    const QString oldKey = *platform_.keychainStore->entry(kKeychainKey);
    // The sealed text stays in the secure store; only the key it needs is gone.
    platform_.keychainStore->clear();

    EXPECT_EQ(await(unlock_.readSealedMasterPassword(kVault)), std::nullopt);
    // A key that is absent is made anew, even when the purpose was to open and not to seal. The
    // old text remains closed, but the next sealing has a key ready.
    const std::optional<QString> newKey = platform_.keychainStore->entry(kKeychainKey);
    ASSERT_TRUE(newKey.has_value());
    EXPECT_NE(*newKey, oldKey);
    EXPECT_EQ(decodeBase64Strict(*newKey)->size(), 32);
}

// A store that cannot say whether it holds a key must not get a new one: that would orphan
// the password sealed under the key it may still hold.
TEST_F(BiometricUnlockTest, NoNewKeyAfterAKeychainReadError)
{
    platform_.keychainStore->setFailReads(true);
    // Compare the lost key above: an answer of absent leads to a new key, while a failed read
    // leads to none.
    EXPECT_EQ(await(unlock_.biometricKey(kVault)), std::nullopt);
    EXPECT_EQ(platform_.keychainStore->writes(), 0);
}

TEST_F(BiometricUnlockTest, StoringFailsAndWritesNothingWhenSealingCannot)
{
    const struct {
        const char* name;
        std::function<void(fakes::FakePlatform&)> breakIt;
    } cases[] = {
        {"keychain unavailable", [](fakes::FakePlatform& p) { p.keychainStore->setAvailable(false); }},
        {"keychain refuses the new key", [](fakes::FakePlatform& p) { p.keychainStore->setFailWrites(true); }},
        {"keychain refuses to read", [](fakes::FakePlatform& p) { p.keychainStore->setFailReads(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a platform of its own, broken before the unlock is made, so no switch
        // carries over to the next case. The unlock has to come after the platform, since it takes
        // the services registered at that time.
        fakes::FakePlatform platform;
        c.breakIt(platform);
        BiometricUnlock unlock;
        EXPECT_FALSE(await(unlock.storeSealedMasterPassword(kPassword, kVault)));
        EXPECT_EQ(await(unlock.sealMasterPassword(kPassword, kVault)), std::nullopt);
        // Zero writes means the store was not even asked. A refused write would also leave it
        // empty but would be counted.
        EXPECT_EQ(platform.secureStore->writes(), 0);
        EXPECT_TRUE(platform.secureStore->entries().isEmpty());
    }
}

TEST_F(BiometricUnlockTest, StoringFailsWhenTheSecureStoreRefuses)
{
    // Here the sealing succeeds and the last step fails; the caller must not be told that the
    // password was stored.
    platform_.secureStore->setFailWrites(true);
    EXPECT_FALSE(await(unlock_.storeSealedMasterPassword(kPassword, kVault)));
}

TEST_F(BiometricUnlockTest, CapabilitiesComeFromThePlatform)
{
    platform_.authenticator->setEnrolled({BiometricType::face, BiometricType::fingerprint});
    EXPECT_TRUE(await(unlock_.biometricsAvailable()));
    EXPECT_TRUE(await(unlock_.deviceSupportsAuthentication()));
    EXPECT_EQ(await(unlock_.enrolledBiometrics()),
              (QList<BiometricType>{BiometricType::face, BiometricType::fingerprint}));

    // The three answers are switched off together; each question is passed to the platform anew,
    // and no earlier answer is kept.
    platform_.authenticator->setCanCheckBiometrics(false);
    platform_.authenticator->setDeviceSupported(false);
    platform_.authenticator->setEnrolled({});
    EXPECT_FALSE(await(unlock_.biometricsAvailable()));
    EXPECT_FALSE(await(unlock_.deviceSupportsAuthentication()));
    EXPECT_TRUE(await(unlock_.enrolledBiometrics()).isEmpty());
}

TEST_F(BiometricUnlockTest, AuthenticationAsksOnlyForAnEnabledVault)
{
    EXPECT_FALSE(await(unlock_.authenticateForVault(kVault)));
    // For a vault that is not enabled the refusal comes before the platform is involved, so the
    // user sees no prompt.
    EXPECT_TRUE(platform_.authenticator->prompts().isEmpty());

    ASSERT_TRUE(await(unlock_.saveBiometricType(kVault)));
    EXPECT_TRUE(await(unlock_.authenticateForVault(kVault)));
    ASSERT_EQ(platform_.authenticator->prompts().size(), 1);
    // The fake keeps the text and options of each prompt. They decide what the user is shown and
    // which ways of verifying are accepted, so a change to any of them should be deliberate.
    const auto& prompt = platform_.authenticator->prompts().front();
    EXPECT_EQ(prompt.reason, QStringLiteral("请使用生物识别验证身份"));
    EXPECT_FALSE(prompt.options.useErrorDialogs);
    EXPECT_TRUE(prompt.options.stickyAuth);
    EXPECT_TRUE(prompt.options.sensitiveTransaction);
    EXPECT_TRUE(prompt.options.biometricOnly);

    // The vault is still enabled, so this time the refusal is the platform's own answer.
    platform_.authenticator->setAnswer(false);
    EXPECT_FALSE(await(unlock_.authenticateForVault(kVault)));
}

TEST_F(BiometricUnlockTest, StoredKindIsReadByItsTextForm)
{
    // Being enabled depends on a readable text being there, not on its content. The word face
    // without its prefix matches no kind, yet the vault counts as enabled with the weak kind. A
    // number under the key fails to read as text and leaves the vault disabled.
    const struct {
        QVariant stored;
        std::optional<BiometricType> kind;
    } cases[] = {
        {QVariant(), std::nullopt},
        {QStringLiteral("BiometricType.face"), BiometricType::face},
        {QStringLiteral("BiometricType.fingerprint"), BiometricType::fingerprint},
        {QStringLiteral("BiometricType.iris"), BiometricType::iris},
        {QStringLiteral("BiometricType.strong"), BiometricType::strong},
        {QStringLiteral("BiometricType.weak"), BiometricType::weak},
        {QStringLiteral("face"), BiometricType::weak},  // matches no kind: weak, and enabled
        {QString(), BiometricType::weak},
        {QVariant(3), std::nullopt},  // unreadable as a text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        platform_.preferences->clear();
        // An invalid variant stands for no entry at all, so nothing is set for that case.
        if (c.stored.isValid())
            platform_.preferences->setEntry(kTypeKey, c.stored);
        EXPECT_EQ(await(unlock_.biometricTypeOf(kVault)), c.kind);
        EXPECT_EQ(await(unlock_.isBiometricEnabled(kVault)), c.kind.has_value());
    }
}

TEST_F(BiometricUnlockTest, SavingTheKindStoresStrong)
{
    EXPECT_TRUE(await(unlock_.saveBiometricType(kVault)));
    // The caller passes no kind: strong is stored whatever is enrolled on the device.
    EXPECT_EQ(platform_.preferences->entry(kTypeKey), QVariant(QStringLiteral("BiometricType.strong")));

    // Cleared first, so that the entry written a moment ago plays no part in the failing save.
    platform_.preferences->clear();
    platform_.preferences->setFailWrites(true);
    EXPECT_FALSE(await(unlock_.saveBiometricType(kVault)));
}

TEST_F(BiometricUnlockTest, FirstLoginFlag)
{
    // Without an entry the login counts as the first. The stored value is thus false once it is
    // over, and true never has to be written.
    EXPECT_TRUE(await(unlock_.isFirstLogin(kVault)));
    await(unlock_.markFirstLoginDone(kVault));
    EXPECT_EQ(platform_.preferences->entry(kFirstLoginKey), QVariant(false));
    EXPECT_FALSE(await(unlock_.isFirstLogin(kVault)));
    EXPECT_TRUE(await(unlock_.isFirstLogin(8)));

    platform_.preferences->setFailReads(true);
    // The entry says false at this point but cannot be read, and a failed read is treated like a
    // missing entry.
    EXPECT_TRUE(await(unlock_.isFirstLogin(kVault)));
    platform_.preferences->setFailWrites(true);
    // The call reports nothing back; the test only makes sure that a refused write does not get in
    // the way of the caller.
    await(unlock_.markFirstLoginDone(9));  // ignored
}

TEST_F(BiometricUnlockTest, DisablingRemovesEverythingAndEndsTheFirstUnlockOffer)
{
    enableWithPassword();
    ASSERT_TRUE(await(unlock_.isFirstLogin(kVault)));

    await(unlock_.disableBiometricUnlock(kVault));

    // The stores are looked at before anything is read through the unlock again, since an attempt
    // to open can itself make a new key.
    EXPECT_FALSE(platform_.preferences->entries().contains(kTypeKey));
    EXPECT_FALSE(platform_.secureStore->entry(kSealedKey).has_value());
    EXPECT_FALSE(platform_.keychainStore->entry(kKeychainKey).has_value());
    EXPECT_FALSE(await(unlock_.isBiometricEnabled(kVault)));
    // Disabling also marks the first login as done, so a user who has just switched the feature
    // off is not taken for a newcomer and offered it again.
    EXPECT_FALSE(await(unlock_.isFirstLogin(kVault)));
    EXPECT_EQ(await(unlock_.readSealedMasterPassword(kVault)), std::nullopt);
    EXPECT_FALSE(await(unlock_.authenticateForVault(kVault)));
}

TEST_F(BiometricUnlockTest, DisablingStopsAtTheFirstStepThatFails)
{
    enableWithPassword();
    // The removal of the sealed text is the second of four steps, after the kind and before the
    // key and the first-login mark. Failing it shows both what is already done and what is left.
    platform_.secureStore->setFailRemoves(true);

    await(unlock_.disableBiometricUnlock(kVault));

    EXPECT_FALSE(platform_.preferences->entries().contains(kTypeKey));  // step 1 done
    EXPECT_TRUE(platform_.secureStore->entry(kSealedKey).has_value());
    // The key outlives the failure together with the text sealed under it, so the two still match.
    // With the kind removed first, the vault is no longer enabled whatever happens to the later
    // steps.
    EXPECT_TRUE(platform_.keychainStore->entry(kKeychainKey).has_value());
    EXPECT_TRUE(await(unlock_.isFirstLogin(kVault)));
}

// The platform of this machine: no keychain store and a verification that refuses. Nothing
// is sealed, nothing opens and no prompt passes, even with biometrics switched on.
TEST_F(BiometricUnlockTest, UnavailablePlatformRefusesEverything)
{
    // The services are handed in directly here. The secure store and the preferences are shared
    // with the fixture, so entries made through `unlock_` are visible to this one too.
    BiometricUnlock unlock(std::make_shared<UnavailableDeviceAuthenticator>(), platform_.secureStore,
                           std::make_shared<UnavailableKeychainStore>(), platform_.preferences);

    EXPECT_FALSE(await(unlock.biometricsAvailable()));
    EXPECT_FALSE(await(unlock.deviceSupportsAuthentication()));
    EXPECT_TRUE(await(unlock.enrolledBiometrics()).isEmpty());

    EXPECT_FALSE(await(unlock.storeSealedMasterPassword(kPassword, kVault)));
    EXPECT_TRUE(platform_.secureStore->entries().isEmpty());

    // A sealed text made elsewhere does not open either.
    const auto sealed = await(unlock_.sealMasterPassword(kPassword, kVault));
    ASSERT_TRUE(sealed.has_value());
    platform_.secureStore->setEntry(kSealedKey, *sealed);
    EXPECT_EQ(await(unlock.readSealedMasterPassword(kVault)), std::nullopt);

    // Switching on succeeds because it needs just the preferences. The refusal that follows is
    // therefore the authenticator's and not that of a disabled vault.
    ASSERT_TRUE(await(unlock.saveBiometricType(kVault)));
    EXPECT_FALSE(await(unlock.authenticateForVault(kVault)));
}

TEST_F(BiometricUnlockTest, MissingServicesFailClosed)
{
    // With no services at all, each call has to answer as if its service had failed and must not
    // dereference the null pointer.
    BiometricUnlock unlock(nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(await(unlock.biometricsAvailable()));
    EXPECT_TRUE(await(unlock.enrolledBiometrics()).isEmpty());
    EXPECT_FALSE(await(unlock.saveBiometricType(kVault)));
    // The same answer as for preferences that cannot be read: the login counts as the first.
    EXPECT_TRUE(await(unlock.isFirstLogin(kVault)));
    EXPECT_FALSE(await(unlock.storeSealedMasterPassword(kPassword, kVault)));
    EXPECT_EQ(await(unlock.readSealedMasterPassword(kVault)), std::nullopt);
    EXPECT_FALSE(await(unlock.authenticateForVault(kVault)));
    // There is no result to check; the call just has to come back.
    await(unlock.disableBiometricUnlock(kVault));
}

TEST_F(BiometricUnlockTest, NothingIsLogged)
{
    // Set up before the first call, so that enabling is covered as well.
    test::LogCapture log;
    enableWithPassword();
    ASSERT_EQ(await(unlock_.readSealedMasterPassword(kVault)), kPassword);
    // Removing the key adds a failed opening to the run, as an error path is where a log line with
    // a key or a sealed text would most easily slip in.
    platform_.keychainStore->clear();
    EXPECT_EQ(await(unlock_.readSealedMasterPassword(kVault)), std::nullopt);
    await(unlock_.disableBiometricUnlock(kVault));
    // Any line at all fails the test, not just one that holds the password. The captured lines are
    // printed to show where it came from.
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
}

}  // namespace
