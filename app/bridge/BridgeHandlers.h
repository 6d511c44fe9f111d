#pragma once
// The five requests the extension may send, one handler each, dispatched from one table:
// the vault list, a vault login that hands out an access token, the logins that fit a web
// page, a new login item, and a changed password. Each handler returns the reply it built;
// the server seals and sends it.
//
// The handlers own no vault data: they act on the application's open vault and on the
// VaultListState and ItemListState of the mounted navigator's context. Vault logins run one
// at a time; after a wrong master password the next one waits, 1 s at first, doubling up
// to 30 s, and a right one ends the wait. Event loop only.

#include "bridge/BridgeMessage.h"
#include "bridge/BridgeTokens.h"
#include "core/items/ItemRecord.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tamsora {

class VaultKeyService;

struct BridgeLoginDelays {
    qint64 firstMs = 1000;
    qint64 maxMs = 30000;
};

// What the extension gets of an item: itemToJson with "fields" replaced by a list that
// starts with {"item_name": name} and holds the USERNAME, PASSWORD, URL and TOTP fields
// with their open values (a TOTP field as its current code). None when a sealed value does
// not open (logged): the item is then left out, never sent with the sealed text in place
// of its password. A TOTP field whose secret gives no code is left out, the item kept.
QCoro::Task<std::optional<nlohmann::ordered_json>> bridgeItemView(ItemRecord item,
                                                                  std::shared_ptr<VaultKeyService> key);

// True when a vault is open with its session.
bool isVaultUnlocked();

class BridgeHandlers : public QObject {
    Q_OBJECT
public:
    explicit BridgeHandlers(BridgeClock clock = &systemNowMs, BridgeLoginDelays delays = {}, QObject* parent = nullptr);

    BridgeTokens& tokens() { return tokens_; }
    // Forgets every token and what was gathered from the items (the vault was locked or the
    // bridge stopped).
    void forgetVaultData();
    // How long the next vault login waits before it tries (0 after a right password).
    qint64 loginDelayMs() const { return loginDelayMs_; }

    // Runs the handler of the message's kind; every other kind gets "不支持的消息类型".
    // Raises BridgeRequestError when a request value has the wrong JSON type.
    QCoro::Task<BridgeMessage> dispatch(BridgeMessage request);

    QCoro::Task<BridgeMessage> handleVaultList(BridgeMessage request);
    QCoro::Task<BridgeMessage> handleVaultLogin(BridgeMessage request);
    QCoro::Task<BridgeMessage> handleFindItems(BridgeMessage request);
    QCoro::Task<BridgeMessage> handleCreateItem(BridgeMessage request);
    QCoro::Task<BridgeMessage> handleUpdatePassword(BridgeMessage request);

    // The reply of `type` to `request` (its id, the current time); the error reply.
    BridgeMessage reply(const BridgeMessage& request, HttpMessageType type, nlohmann::ordered_json data) const;
    BridgeMessage errorReply(const QString& text) const;

Q_SIGNALS:
    void loginTurnFreed();

private:
    // The token check the item handlers share: the error text, or none when the token may
    // act on the open vault.
    std::optional<QString> checkToken(const QString& token);
    // The reply of a saved item, and of one that could not be saved because of the failure
    // being handled (logged).
    BridgeMessage itemSaved(const BridgeMessage& request, HttpMessageType type, const QString& message,
                            qint64 itemId) const;
    BridgeMessage itemNotSaved(const BridgeMessage& request, HttpMessageType type, const QString& failed) const;
    QCoro::Task<BridgeMessage> runVaultLogin(BridgeMessage request, qint64 vaultId, QString masterPassword);
    // The registrable domain of an item's address, remembered (items change rarely, pages
    // are asked for often).
    QString domainOf(const QString& url);

    // Which non-archived items carry a plain URL field of each registrable domain, and which
    // carry a sealed one (those are opened at each request), as positions in `items`.
    struct DomainIndex {
        // Holding the list keeps it shared: any change of the held items detaches the state's
        // list from this one, so an equal data pointer means the same items.
        QList<ItemRecord> items;
        QHash<QString, QList<qsizetype>> byDomain;
        QList<qsizetype> sealedUrls;
    };
    const DomainIndex& domainIndex(const QList<ItemRecord>& items);
    DomainIndex index_;

    BridgeClock clock_;
    BridgeLoginDelays delays_;
    BridgeTokens tokens_;
    bool loginBusy_ = false;
    qint64 loginDelayMs_ = 0;
    qint64 nextLoginAtMs_ = 0;
    QHash<QString, QString> domains_;
};

}  // namespace tamsora
