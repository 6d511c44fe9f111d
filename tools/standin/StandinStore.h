#pragma once
// The stand-in's whole state, in memory: accounts and their devices, bearer tokens, SMS
// codes, vaults with their SRP verifiers, items with fields and change logs, tags, vault
// sessions and half-done vault logins. Nothing of it outlives the process.
//
// Values the client seals travel opened in here; they leave again sealed for the client.
// Vault-key sealed field values stay sealed: the service never sees them in clear.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace tamsora::standin {

struct Device {
    qint64 id = 0;
    QString deviceId;
    QString name;
    QString reqIp;
    qint64 createdAt = 0;  // time of the last sign-in
    qint64 updatedAt = 0;
};

struct User {
    qint64 id = 0;
    QString phone;
    // PBKDF2-HMAC-SHA256 of the account password; no password at all for an account made by
    // a Huawei sign-in (its current password may then be left empty when it sets one).
    QByteArray passwordSalt;
    QByteArray passwordHash;
    QString huaweiKey;  // digest of the Huawei authorization code, for such accounts
    QString nickname;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;
    std::vector<Device> devices;  // confirmed devices only

    bool hasPassword() const { return !passwordHash.isEmpty(); }
};

struct Token {
    qint64 userId = 0;
    QString deviceId;
    QString deviceName;
    QString reqIp;
    // A sign-in from a new device: good only for confirming the device by an SMS code.
    bool pending = false;
    qint64 expiresAt = 0;  // 0: no end (an active token ends when its device is signed out)
};

struct SmsCode {
    QString code;
    qint64 expiresAt = 0;
    int attemptsLeft = 0;
};

struct Field {
    qint64 id = 0;
    QString name;
    QString type;
    QString value;  // as the client sent it, after opening the service envelope
    bool encrypted = false;
    qint64 sortOrder = 0;
};

struct LogEntry {
    QString action;
    QString fieldType;
    QString oldName;
    QString newName;
    std::optional<QString> oldValue;
    std::optional<QString> newValue;
    bool encrypted = false;
    qint64 createdAt = 0;
};

struct Item {
    qint64 id = 0;
    qint64 vaultId = 0;
    QString name;
    QString itemType;
    QString icon;
    QString remark;
    bool favorite = false;
    bool archive = false;
    std::vector<Field> fields;
    QStringList tags;  // names, in the order the client gave them
    std::vector<LogEntry> logs;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;
};

struct Tag {
    qint64 id = 0;
    qint64 vaultId = 0;
    QString name;
    QString color;
};

struct Vault {
    qint64 id = 0;
    qint64 userId = 0;
    QString name;
    QString salt;  // the SRP identity and salt text
    QString image;
    QString verifier;  // text(v)
    QString verifyPwd;  // the check value, sealed under the vault key by the client
    bool isDefault = false;
    qint64 createdAt = 0;
};

struct VaultSession {
    qint64 userId = 0;
    qint64 vaultId = 0;
    QString deviceId;
    qint64 expiresAt = 0;
};

// A login-init whose verify has not come yet: kept until it is used once or expires.
struct PendingVaultLogin {
    qint64 userId = 0;
    qint64 vaultId = 0;
    QString A;
    QString B;
    QString K;
    qint64 expiresAt = 0;
};

struct Store {
    std::map<qint64, User> users;
    std::map<QString, Token> tokens;
    std::map<QString, SmsCode> smsCodes;  // by phone
    std::map<qint64, Vault> vaults;
    std::map<qint64, Item> items;
    std::map<qint64, Tag> tags;
    std::map<QString, VaultSession> sessions;
    std::vector<PendingVaultLogin> pendingLogins;

    qint64 nextUserId = 1;
    qint64 nextDeviceId = 1;
    qint64 nextVaultId = 1;
    qint64 nextItemId = 1;
    qint64 nextFieldId = 1;
    qint64 nextTagId = 1;

    User* userByPhone(const QString& phone);
    User* userById(qint64 id);
    // Tags of the vault that no item names any more are removed.
    void pruneTags(qint64 vaultId);
    void deleteVault(qint64 vaultId);
    // Signs a device out: its tokens and its vault sessions end, and it must be confirmed
    // again at its next sign-in.
    bool removeDevice(qint64 userId, const QString& deviceId);
};

}  // namespace tamsora::standin
