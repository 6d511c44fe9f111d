#pragma once
// The short-lived access tokens the bridge hands to the extension after a vault login: each
// names the vault it was issued for and ends 15 minutes after issue (use does not extend it).
// Tokens end earlier when the vault is locked, the user signs out or the bridge stops; a
// token of a vault that is not the open one is refused and forgotten. Event loop only.

#include "core/vault/VaultRecord.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

namespace tamsora {

// Milliseconds since 1970; tests pass their own clock.
using BridgeClock = std::function<qint64()>;
qint64 systemNowMs();

inline constexpr qint64 kBridgeTokenLifetimeMs = 15 * 60 * 1000;

// URL-safe base64 with "=" padding of 32 bytes from the secure random source (44 characters).
QString newBridgeToken();

class BridgeTokens {
public:
    explicit BridgeTokens(BridgeClock clock = &systemNowMs) : clock_(std::move(clock)) {}

    // Issues a token for the vault; expired tokens are pruned first. Raises what the secure
    // random source raises.
    QString issue(const VaultRecord& vault);
    // True while the token is known and the clock is not past its expiry; an expired token is
    // forgotten.
    bool isTokenValid(const QString& token);
    // The vault the token was issued for, or none.
    std::optional<VaultRecord> vaultOf(const QString& token) const;
    void forget(const QString& token) { sessions_.remove(token); }
    void forgetAll() { sessions_.clear(); }
    int size() const { return int(sessions_.size()); }

private:
    struct Session {
        VaultRecord vault;
        qint64 expiresAtMs = 0;
    };
    void pruneExpired();

    BridgeClock clock_;
    QHash<QString, Session> sessions_;
};

}  // namespace tamsora
