#pragma once
// The 25 calls under /api/v1 as the vault service answers them: routing, the bearer token
// (401), the vault session (403), strict request bodies (422), the reply envelope, opening
// what the client sealed and sealing what only the client may read.

#include "StandinBody.h"
#include "StandinHttp.h"
#include "StandinKeys.h"
#include "StandinStore.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tamsora::standin {

class StandinService {
public:
    struct Options {
        QString fixedSmsCode;  // empty: a random six-digit code per request
    };
    // `console` receives the lines meant for the person running the stand-in (SMS codes).
    StandinService(StandinKeys keys, Options options, std::function<void(const QString&)> console);

    // Never throws: an unexpected failure inside a handler answers 500.
    Reply handle(const Request& request);

    // The data a route's reply carries when it reports a failure (false, 0, [] or null), so
    // that an injected non-zero code still reads as that route's reply record; nullopt
    // when no route answers this method and path.
    std::optional<Json> failureData(const QByteArray& method, const QString& path) const;

    // An account with a confirmed password, for local trials; false when the phone or the
    // password is not acceptable or the phone is taken.
    bool createAccount(const QString& phone, const QString& password, const QString& nickname);

    // Ends vault sessions (all, or those of one vault) as if the service had lost them;
    // returns how many ended.
    int forgetSessions(std::optional<qint64> vaultId);

    // The account password rule: 8 to 32 characters with a lower-case letter, an upper-case
    // letter and a digit, no line break.
    static bool isAcceptablePassword(const QString& password);

private:
    enum class Auth { None, Bearer };
    enum class SessionUse { None, Required, Refresh };

    struct Context {
        Context(const Request& r, QStringList p) : request(r), params(std::move(p)) {}
        const Request& request;
        QStringList params;  // the {placeholders} of the path, in order
        User* user = nullptr;
        QString deviceId;  // of the bearer token
        VaultSession* session = nullptr;
        QString sessionId;
        ValidationErrors errors;
    };
    using Handler = Reply (StandinService::*)(Context&);

    struct Route {
        QByteArray method;
        QStringList pattern;  // segments; "{name}" matches any one segment
        Auth auth;
        SessionUse session;
        Handler handler;
        Json failureData;
    };

    const Route* findRoute(const QByteArray& method, const QStringList& segments, QStringList* params,
                           bool* pathKnown) const;
    Reply dispatch(const Request& request);
    void sweep();

    // Account area.
    Reply signIn(Context& c);
    Reply huaweiSignIn(Context& c);
    Reply sendCode(Context& c);
    Reply registerAccount(Context& c);
    Reply resetPassword(Context& c);
    Reply verifyToken(Context& c);
    Reply changePassword(Context& c);
    Reply logoutDevice(Context& c);
    Reply listDevices(Context& c);
    Reply userInfo(Context& c);
    // Vaults and the vault login.
    Reply listVaults(Context& c);
    Reply addVault(Context& c);
    Reply deleteVault(Context& c);
    Reply refreshSession(Context& c);
    Reply vaultLoginInit(Context& c);
    Reply vaultLoginVerify(Context& c);
    // Items and tags.
    Reply listTags(Context& c);
    Reply listItems(Context& c);
    Reply addItem(Context& c);
    Reply itemDetail(Context& c);
    Reply updateItem(Context& c);
    Reply deleteItem(Context& c);
    Reply archiveItem(Context& c);
    Reply favoriteItem(Context& c);
    Reply itemLogs(Context& c);

    // Helpers.
    QString seal(const QString& text) const;
    QString issueToken(const User& user, const QString& deviceId, const QString& deviceName, const QString& ip,
                       bool pending);
    Json loginData(const QString& token, bool needVerify) const;
    void recordSignIn(User& user, const QString& deviceId, const QString& deviceName, const QString& ip);
    QString issueSmsCode(const QString& phone);
    bool consumeSmsCode(const QString& phone, const QString& code);
    Item* itemInSession(Context& c, qint64 itemId);
    std::optional<qint64> pathId(Context& c, int index, const char* name);
    Json itemJson(const Item& item) const;
    Json logJson(const LogEntry& entry) const;
    Json vaultJson(const Vault& vault) const;
    void ensureTags(qint64 vaultId, const QStringList& names);
    Reply setItemFlag(Context& c, bool archive);

    struct ItemInput {
        qint64 vaultId = 0;
        QString name;
        QString itemType;
        QString remark;
        struct FieldInput {
            QString name;
            QString type;
            QString value;
            qint64 fieldId = 0;
            bool encrypted = false;
            qint64 sortOrder = 0;
        };
        std::vector<FieldInput> fields;
        QStringList tags;
    };
    std::optional<ItemInput> readItemInput(Context& c);

    StandinKeys keys_;
    Options options_;
    std::function<void(const QString&)> console_;
    std::vector<Route> routes_;
    Store store_;
};

}  // namespace tamsora::standin
