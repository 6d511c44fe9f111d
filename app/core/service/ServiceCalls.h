#pragma once
// The calls through which the vault core talks to the service: tags, items and the user's
// info, creating and updating items, the two steps of the SRP-6a vault login and the vault
// session refresh. Each makes one endpoint call, seals the secret values it sends with
// sealForServer, opens the secret values it receives, judges the reply by its own rule and
// turns every failure into an empty result and one error line ("<action>失败: <error>").
// None of them raises.
//
// The vault calls send the open vault's session id (currentVaultSessionId, "" when none).
// Every call goes through ApiClient::instance() unless a client is given.

#include "api/ApiClient.h"
#include "api/records/TagOut.h"
#include "api/records/UserInfo.h"
#include "core/items/ItemConversions.h"
#include "core/items/ItemRecord.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tamsora {

// The tags of the open vault; none when the call failed or its code is not 0.
QCoro::Task<std::optional<BuiltList<TagOut>>> requestTagList(ApiClient api = ApiClient::instance());

// The items of the open vault with every field value opened, on worker threads; a value
// that does not open is "" and listed as unopened. None when the call failed or its code is
// not 0, so that a failed refresh never empties what is held.
QCoro::Task<std::optional<QList<OpenedItem>>> requestItemList(ApiClient api = ApiClient::instance());
// The same, taking the values of items held unchanged from `held` instead of opening them
// again (see openItemDetailFields); the held items of other vaults than the open one are
// not used.
QCoro::Task<std::optional<QList<OpenedItem>>> requestItemList(QList<ItemRecord> held,
                                                              ApiClient api = ApiClient::instance());

// One item with its field values opened (on the event loop).
QCoro::Task<std::optional<OpenedItem>> requestItemDetail(qint64 itemId, ApiClient api = ApiClient::instance());

// Sends the whole item again. True only for code 0 and data true. Refused without sending
// anything (false, logged) when a field carries the unopened mark.
QCoro::Task<bool> requestItemUpdate(qint64 itemId, ItemRecord item, QList<FieldRecord> fields, QList<TagRecord> tags,
                                    ApiClient api = ApiClient::instance());

// The service's id of the new item; none when the call failed, its code is not 0 or the id
// is not above 0.
QCoro::Task<std::optional<qint64>> requestItemCreate(ItemRecord item, QList<FieldRecord> fields, QList<TagRecord> tags,
                                                     ApiClient api = ApiClient::instance());

// The opened values of the login steps; a value that is missing or does not open is "".
struct VaultLoginInitValues {
    QString salt;
    QString B;
    QString u;
};
struct VaultLoginVerifyValues {
    QString sessionId;
    QString serverProof;
};

// Both need code 0 and the data map; the username (the SRP identity), A, the device id and
// the client proof are sealed for the service.
QCoro::Task<std::optional<VaultLoginInitValues>> requestVaultLoginInit(qint64 vaultId, QString username, QString A,
                                                                       ApiClient api = ApiClient::instance());
QCoro::Task<std::optional<VaultLoginVerifyValues>> requestVaultLoginVerify(qint64 vaultId, QString username,
                                                                           QString deviceId, QString A,
                                                                           QString clientProof,
                                                                           ApiClient api = ApiClient::instance());

// Refreshes the given session. The reply's message ("" when there is none) for the caller
// to judge, or "刷新保险库会话失败: " and the error when the call failed. Logs nothing.
QCoro::Task<QString> requestVaultSessionRefresh(QString sessionId, ApiClient api = ApiClient::instance());

// The signed-in user's info.
QCoro::Task<std::optional<UserInfo>> requestUserInfo(ApiClient api = ApiClient::instance());

}  // namespace tamsora
