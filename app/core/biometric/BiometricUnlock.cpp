/*
 * Keeps a vault's master password sealed with AES-GCM under a random key of that vault, for
 * unlocking by biometrics. The key lies in the keychain, the sealed text in the secure store, and
 * the stored kind and first-login flag in the preferences, all under names that carry the vault
 * id. Storing a password runs through seal and reading one through open; both get the key from
 * keyOf, which makes it on first use. Failures do not reach the caller as exceptions: they come
 * back as false, none, an empty list or, for the first-login flag, true.
 */
#include "core/biometric/BiometricUnlock.h"

#include "core/crypto/AesGcm.h"
#include "core/crypto/Base64.h"
#include "core/crypto/SecureRandom.h"
#include "core/crypto/Utf8Text.h"
#include "core/crypto/Wipe.h"
#include "platform/KeychainStore.h"
#include "platform/PlatformServices.h"
#include "platform/PreferencesStore.h"
#include "platform/SecureStore.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string>

namespace tamsora {

namespace {

// biometricTypeFromText recognises just the kinds listed here; one left out would read back as
// weak.
constexpr std::array kMatchOrder{BiometricType::face, BiometricType::fingerprint, BiometricType::iris,
                                 BiometricType::strong, BiometricType::weak};

// The kind this program stores when biometrics are switched on.
constexpr BiometricType kEnabledType = BiometricType::strong;

QString key(const char* base, qint64 vaultId) { return perVaultKey(QString::fromLatin1(base), vaultId); }

// None when the member is missing, is not a string or is not strict Base64. The type check must
// come first, since get_ref throws on any other type.
std::optional<QByteArray> decodeMember(const nlohmann::ordered_json& sealed, const char* name)
{
    const auto it = sealed.find(name);
    if (it == sealed.end() || !it->is_string())
        return std::nullopt;
    const std::string& text = it->get_ref<const std::string&>();
    return decodeBase64Strict(QString::fromStdString(text));
}

}  // namespace

// Base "k" and vault 7 give "k_vault_7". Entries already stored are found by this exact form, so
// changing it would cut them off.
QString perVaultKey(const QString& base, qint64 vaultId)
{
    return base + QStringLiteral("_vault_") + QString::number(vaultId);
}

// These texts are the stored format as well: saveBiometricType writes them and
// biometricTypeFromText compares against them, so renaming one makes values saved earlier read
// back as weak.
QString biometricTypeText(BiometricType type)
{
    switch (type) {
    case BiometricType::face:
        return QStringLiteral("BiometricType.face");
    case BiometricType::fingerprint:
        return QStringLiteral("BiometricType.fingerprint");
    case BiometricType::iris:
        return QStringLiteral("BiometricType.iris");
    case BiometricType::strong:
        return QStringLiteral("BiometricType.strong");
    case BiometricType::weak:
        return QStringLiteral("BiometricType.weak");
    }
    return {};
}

// The match is exact, including case. An unknown text still gives a kind, so a vault with such an
// entry counts as enabled.
BiometricType biometricTypeFromText(const QString& text)
{
    for (BiometricType type : kMatchOrder)
        if (biometricTypeText(type) == text)
            return type;
    return BiometricType::weak;
}

QString biometricPromptReason() { return QStringLiteral("请使用生物识别验证身份"); }

AuthenticationOptions biometricPromptOptions()
{
    AuthenticationOptions options;
    options.useErrorDialogs = false;
    options.stickyAuth = true;
    options.sensitiveTransaction = true;
    options.biometricOnly = true;
    return options;
}

// The services are fetched once, here; one registered later is not picked up by an existing
// object.
BiometricUnlock::BiometricUnlock()
    : BiometricUnlock(PlatformServices::localUserVerification(), PlatformServices::secureStore(),
                      PlatformServices::keychainStore(), PlatformServices::preferences())
{}

// Any service may be null: the methods check the ones they need and give their failure result.
BiometricUnlock::BiometricUnlock(std::shared_ptr<DeviceAuthenticator> authenticator,
                                 std::shared_ptr<SecureStore> secureStore, std::shared_ptr<KeychainStore> keychain,
                                 std::shared_ptr<PreferencesStore> preferences)
    : services_{std::move(authenticator), std::move(secureStore), std::move(keychain), std::move(preferences)}
{}

// ---- capability checks ----

QCoro::Task<bool> BiometricUnlock::biometricsAvailable()
{
    // The coroutine gets what it needs as parameters, which are copied into its frame. Captures
    // would live in the temporary lambda object, gone after this statement, and using this would
    // require the BiometricUnlock to outlive the wait. The other methods here follow the same
    // pattern or pass services_ by value to a static coroutine.
    return [](std::shared_ptr<DeviceAuthenticator> authenticator) -> QCoro::Task<bool> {
        if (!authenticator)
            co_return false;
        try {
            co_return co_await authenticator->canCheckBiometrics();
        } catch (...) {
            co_return false;
        }
    }(services_.authenticator);
}

QCoro::Task<bool> BiometricUnlock::deviceSupportsAuthentication()
{
    return [](std::shared_ptr<DeviceAuthenticator> authenticator) -> QCoro::Task<bool> {
        if (!authenticator)
            co_return false;
        try {
            co_return co_await authenticator->isDeviceSupported();
        } catch (...) {
            co_return false;
        }
    }(services_.authenticator);
}

QCoro::Task<QList<BiometricType>> BiometricUnlock::enrolledBiometrics()
{
    // An empty list also stands for a missing authenticator or a failed query, so it does not
    // prove that nothing is enrolled.
    return [](std::shared_ptr<DeviceAuthenticator> authenticator) -> QCoro::Task<QList<BiometricType>> {
        if (!authenticator)
            co_return {};
        try {
            co_return co_await authenticator->enrolledBiometrics();
        } catch (...) {
            co_return {};
        }
    }(services_.authenticator);
}

// ---- the stored kind and the first-unlock flag ----

QCoro::Task<std::optional<BiometricType>> BiometricUnlock::biometricTypeOf(qint64 vaultId)
{
    return typeOf(services_, vaultId);
}

QCoro::Task<std::optional<BiometricType>> BiometricUnlock::typeOf(Services services, qint64 vaultId)
{
    if (!services.preferences)
        co_return std::nullopt;
    try {
        // A failed read is treated like an absent entry: the vault then looks as if biometrics
        // were off.
        const StoreRead<QString> stored = co_await services.preferences->readText(key(kBiometricTypeKeyBase, vaultId));
        if (!stored.isFound())
            co_return std::nullopt;
        co_return biometricTypeFromText(stored.value());
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<bool> BiometricUnlock::isBiometricEnabled(qint64 id)
{
    return [](Services services, qint64 vaultId) -> QCoro::Task<bool> {
        // Only the stored kind decides; whether a key or a sealed password exists is not looked
        // at.
        const auto type = co_await typeOf(std::move(services), vaultId);
        co_return type.has_value();
    }(services_, id);
}

QCoro::Task<bool> BiometricUnlock::saveBiometricType(qint64 id)
{
    return [](std::shared_ptr<PreferencesStore> preferences, qint64 vaultId) -> QCoro::Task<bool> {
        if (!preferences)
            co_return false;
        try {
            // This only marks the vault as enabled. The sealed password is written by
            // storeSealedMasterPassword, a separate call.
            const StoreStatus status =
                co_await preferences->writeText(key(kBiometricTypeKeyBase, vaultId), biometricTypeText(kEnabledType));
            co_return status.isOk();
        } catch (...) {
            co_return false;
        }
    }(services_.preferences, id);
}

QCoro::Task<bool> BiometricUnlock::isFirstLogin(qint64 id)
{
    return [](std::shared_ptr<PreferencesStore> preferences, qint64 vaultId) -> QCoro::Task<bool> {
        if (!preferences)
            co_return true;
        try {
            const StoreRead<bool> stored = co_await preferences->readBool(key(kFirstLoginKeyBase, vaultId));
            // Absent, unreadable or without preferences, the flag counts as true: a first login is
            // assumed until a stored false says otherwise.
            co_return stored.isFound() ? stored.value() : true;
        } catch (...) {
            co_return true;
        }
    }(services_.preferences, id);
}

QCoro::Task<void> BiometricUnlock::markFirstLoginDone(qint64 vaultId) { return firstLoginDone(services_, vaultId); }

QCoro::Task<void> BiometricUnlock::firstLoginDone(Services services, qint64 vaultId)
{
    if (!services.preferences)
        co_return;
    // A failed write is not reported; the flag then keeps its old state, and isFirstLogin goes on
    // answering from that.
    try {
        co_await services.preferences->writeBool(key(kFirstLoginKeyBase, vaultId), false);
    } catch (...) {
    }
}

// ---- the key and the sealed password ----

QCoro::Task<std::optional<QByteArray>> BiometricUnlock::biometricKey(qint64 vaultId)
{
    return keyOf(services_, vaultId);
}

// Gives the stored key, or makes and stores one when the entry is absent or empty. The key
// returned is plain bytes that the caller has to wipe, as seal and open do.
QCoro::Task<std::optional<QByteArray>> BiometricUnlock::keyOf(Services services, qint64 vaultId)
{
    if (!services.keychain)
        co_return std::nullopt;
    try {
        const QString name = key(kBiometricKeyKeyBase, vaultId);
        const StoreRead<QString> stored = co_await services.keychain->read(name);
        // A store that could not answer may still hold the key: making a new one would
        // orphan the sealed password for good.
        if (stored.isFailed())
            co_return std::nullopt;
        if (stored.isFound() && !stored.value().isEmpty()) {
            std::optional<QByteArray> decoded = decodeBase64Strict(stored.value());
            // A damaged entry or one of the wrong length yields none and is left in place, not
            // replaced by a new key. Bytes that did decode are wiped first, since they may be key
            // material.
            if (!decoded || decoded->size() != kGcmKeySize) {
                if (decoded)
                    wipeBytes(*decoded);
                co_return std::nullopt;
            }
            co_return decoded;
        }

        QByteArray fresh = secureRandomBytes(kGcmKeySize);
        QString encoded = encodeBase64(fresh);
        const StoreStatus written = co_await services.keychain->write(name, encoded);
        // Wiped before the outcome is examined, so that a kept and a rejected write both clear the
        // encoded copy.
        wipeText(encoded);
        // A key that is not kept would seal a password that nothing can open again.
        if (!written) {
            wipeBytes(fresh);
            co_return std::nullopt;
        }
        co_return fresh;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> BiometricUnlock::sealMasterPassword(QString password, qint64 vaultId)
{
    return seal(services_, std::move(password), vaultId);
}

QCoro::Task<std::optional<QString>> BiometricUnlock::seal(Services services, QString password, qint64 vaultId)
{
    try {
        // The first sealing for a vault also creates its key; without a key that is kept, nothing
        // is sealed.
        std::optional<QByteArray> sealingKey = co_await keyOf(std::move(services), vaultId);
        if (!sealingKey)
            co_return std::nullopt;
        // The guards are declared after the buffers they refer to, so they run first on leaving
        // the scope, also when encryption or encoding throws.
        Wipe keyWipe(*sealingKey);
        QByteArray plaintext = password.toUtf8();
        Wipe plaintextWipe(plaintext);

        // The key stays the same over many sealings, so each one needs a new nonce: repeating a
        // nonce under one key breaks both the secrecy and the tag of GCM.
        const QByteArray nonce = secureRandomBytes(kGcmNonceSize);
        const GcmSealed sealed = gcmEncrypt(plaintext, nonce, *sealingKey);

        nlohmann::ordered_json json = nlohmann::ordered_json::object();
        // open reads these same three member names; the nonce and tag are not secret but are
        // needed to decrypt.
        json["encrypted"] = encodeBase64(sealed.ciphertext).toStdString();
        json["nonce"] = encodeBase64(nonce).toStdString();
        json["mac"] = encodeBase64(sealed.tag).toStdString();
        co_return QString::fromStdString(json.dump());
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<bool> BiometricUnlock::storeSealedMasterPassword(QString masterPassword, qint64 id)
{
    return [](Services services, QString password, qint64 vaultId) -> QCoro::Task<bool> {
        if (!services.secureStore)
            co_return false;
        // Copied out beforehand, because services is moved into seal and its members must not be
        // used after that.
        const std::shared_ptr<SecureStore> secureStore = services.secureStore;
        try {
            const std::optional<QString> sealed = co_await seal(std::move(services), std::move(password), vaultId);
            if (!sealed)
                co_return false;
            // Reached only with a complete sealed text, so a failed sealing leaves the earlier
            // entry untouched.
            const StoreStatus status = co_await secureStore->write(key(kSealedMasterPasswordKeyBase, vaultId), *sealed);
            co_return status.isOk();
        } catch (...) {
            co_return false;
        }
    }(services_, std::move(masterPassword), id);
}

QCoro::Task<std::optional<QString>> BiometricUnlock::readSealedMasterPassword(qint64 id)
{
    return [](Services services, qint64 vaultId) -> QCoro::Task<std::optional<QString>> {
        if (!services.secureStore)
            co_return std::nullopt;
        try {
            const StoreRead<QString> stored =
                co_await services.secureStore->read(key(kSealedMasterPasswordKeyBase, vaultId));
            // No entry and a failed read both give none; the caller cannot tell them apart.
            if (!stored.isFound())
                co_return std::nullopt;
            co_return co_await open(std::move(services), stored.value(), vaultId);
        } catch (...) {
            co_return std::nullopt;
        }
    }(services_, id);
}

QCoro::Task<std::optional<QString>> BiometricUnlock::openSealedMasterPassword(QString sealed, qint64 vaultId)
{
    return open(services_, std::move(sealed), vaultId);
}

QCoro::Task<std::optional<QString>> BiometricUnlock::open(Services services, QString sealed, qint64 vaultId)
{
    try {
        std::optional<QByteArray> openingKey = co_await keyOf(std::move(services), vaultId);
        if (!openingKey)
            co_return std::nullopt;
        Wipe keyWipe(*openingKey);

        // A text that does not parse gives a discarded value instead of an exception, and the
        // object check rejects it.
        const auto json = nlohmann::ordered_json::parse(sealed.toStdString(), nullptr, false);
        if (!json.is_object())
            co_return std::nullopt;
        const auto nonce = decodeMember(json, "nonce");
        const auto ciphertext = decodeMember(json, "encrypted");
        const auto tag = decodeMember(json, "mac");
        // All three parts are required: without the nonce or the tag the ciphertext can be neither
        // decrypted nor verified.
        if (!nonce || !ciphertext || !tag)
            co_return std::nullopt;

        QByteArray plaintext = gcmDecrypt(*ciphertext, *nonce, *tag, *openingKey);
        Wipe plaintextWipe(plaintext);
        // Bytes that are not valid UTF-8 do not become an altered password. The guard clears the
        // byte buffer only; the returned text belongs to the caller.
        co_return decodeUtf8Strict(plaintext);
    } catch (...) {
        co_return std::nullopt;
    }
}

// ---- verification and switching off ----

QCoro::Task<bool> BiometricUnlock::authenticateForVault(qint64 id)
{
    return [](Services services, qint64 vaultId) -> QCoro::Task<bool> {
        try {
            // Taken before services is moved into typeOf.
            const std::shared_ptr<DeviceAuthenticator> authenticator = services.authenticator;
            const auto type = co_await typeOf(std::move(services), vaultId);
            // A vault without a stored kind gets no prompt at all. Which kind is stored makes no
            // difference; the prompt is the same for each.
            if (!type || !authenticator)
                co_return false;
            co_return co_await authenticator->authenticate(biometricPromptReason(), biometricPromptOptions());
        } catch (...) {
            co_return false;
        }
    }(services_, id);
}

QCoro::Task<void> BiometricUnlock::disableBiometricUnlock(qint64 id)
{
    return [](Services services, qint64 vaultId) -> QCoro::Task<void> {
        // All three stores must be present before anything is removed, so a missing one cannot
        // leave the work half done.
        if (!services.preferences || !services.secureStore || !services.keychain)
            co_return;
        try {
            // The kind goes first, because its absence alone makes the vault read as disabled even
            // if a later step fails. The sealed password goes before the key, so stopping in
            // between does not leave a sealed text whose key is gone. Each step waits for the
            // success of the one before, and a stop is not reported.
            if (!co_await services.preferences->remove(key(kBiometricTypeKeyBase, vaultId)))
                co_return;
            if (!co_await services.secureStore->remove(key(kSealedMasterPasswordKeyBase, vaultId)))
                co_return;
            if (!co_await services.keychain->remove(key(kBiometricKeyKeyBase, vaultId)))
                co_return;
            // Reached only when all three entries were removed; the vault then no longer counts as
            // a first login.
            co_await firstLoginDone(std::move(services), vaultId);
        } catch (...) {
        }
    }(services_, id);
}

}  // namespace tamsora
