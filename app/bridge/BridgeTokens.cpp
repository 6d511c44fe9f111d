/*
 * Keeps the issued tokens in a hash with their vault and expiry time; expired ones leave when they
 * are checked or when the next token is issued.
 */
#include "bridge/BridgeTokens.h"

#include "core/crypto/SecureRandom.h"

#include <QDateTime>

namespace tamsora {

qint64 systemNowMs() { return QDateTime::currentMSecsSinceEpoch(); }

QString newBridgeToken() { return QString::fromLatin1(secureRandomBytes(32).toBase64(QByteArray::Base64UrlEncoding)); }

QString BridgeTokens::issue(const VaultRecord& vault)
{
    pruneExpired();
    const QString token = newBridgeToken();
    sessions_.insert(token, Session{vault, clock_() + kBridgeTokenLifetimeMs});
    return token;
}

bool BridgeTokens::isTokenValid(const QString& token)
{
    const auto it = sessions_.constFind(token);
    if (it == sessions_.cend())
        return false;
    // The expiry moment itself still counts: a token issued at 1000 expires at 901000, is valid
    // then and is removed when checked at 901001.
    if (clock_() <= it->expiresAtMs)
        return true;
    sessions_.remove(token);
    return false;
}

// Does not look at the expiry, so a caller that needs a live token must call isTokenValid first.
std::optional<VaultRecord> BridgeTokens::vaultOf(const QString& token) const
{
    const auto it = sessions_.constFind(token);
    if (it == sessions_.cend())
        return std::nullopt;
    return it->vault;
}

void BridgeTokens::pruneExpired()
{
    const qint64 now = clock_();
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        // The same boundary as in isTokenValid; erase returns the next entry, so the loop advances
        // only when nothing was erased.
        if (now > it->expiresAtMs)
            it = sessions_.erase(it);
        else
            ++it;
    }
}

}  // namespace tamsora
