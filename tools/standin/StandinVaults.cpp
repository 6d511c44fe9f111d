// Vaults and the server side of the SRP-6a vault login.
#include "StandinCommon.h"
#include "StandinService.h"

#include "SrpServer.h"
#include "core/crypto/Base64.h"
#include "core/crypto/CryptoError.h"

#include <algorithm>

namespace tamsora::standin {

namespace {

// Half-done logins one account may keep at a time; older ones give way.
constexpr size_t kMaxPendingLoginsPerUser = 20;

}  // namespace

// The salt and the check value leave sealed for the client. The SRP verifier is left out
// altogether: it serves only the login on this side.
Json StandinService::vaultJson(const Vault& vault) const
{
    Json out = Json::object();
    out["id"] = vault.id;
    out["name"] = u8(vault.name);
    out["salt"] = u8(seal(vault.salt));
    out["image"] = u8(vault.image);
    out["verify_pwd"] = u8(seal(vault.verifyPwd));
    out["is_default"] = vault.isDefault;
    out["is_lock"] = false;
    return out;
}

// The map is ordered by id and ids only grow, so vaults come out in the order they were created.
Reply StandinService::listVaults(Context& c)
{
    Json list = Json::array();
    for (const auto& [id, vault] : store_.vaults)
        if (vault.userId == c.user->id)
            list.push_back(vaultJson(vault));
    return okReply(std::move(list), QStringLiteral("获取成功"));
}

// Works in two stages. All fields are read first and their errors gathered in c.errors, so one
// reply can name several bad fields; after that the first broken rule ends the call with its own
// message. The store is touched only when everything has passed, so a refused request uses up no
// id.
Reply StandinService::addVault(Context& c)
{
    auto body = parseJsonBody(c.request, c.errors);
    if (!body)
        return c.errors.reply();
    // The service's private key is what lets sealedText() open the values the client sealed.
    BodyReader r(*body, Json::array({"body"}), c.errors, keys_.servicePrivate);
    Vault vault;
    vault.name = r.text("name");
    vault.salt = r.sealedText("salt");
    vault.image = r.text("image");
    vault.verifier = r.sealedText("verifier");
    vault.verifyPwd = r.sealedText("verify_pwd");
    vault.isDefault = r.boolean("is_default");
    if (!c.errors.empty())
        return c.errors.reply();

    // Trimmed before the empty and duplicate checks, so " Home " clashes with an existing "Home",
    // while "home" does not.
    vault.name = vault.name.trimmed();
    if (vault.name.isEmpty())
        return failReply(400, QStringLiteral("保险库名称不能为空"), false);
    // Decoded only to check it. The text itself is stored unchanged, because both login steps
    // compare the client's username with it character by character.
    const auto salt = decodeBase64Strict(vault.salt);
    if (!salt || salt->isEmpty())
        return failReply(400, QStringLiteral("保险库盐值无效"), false);
    if (!isValidSrpVerifier(vault.verifier))
        return failReply(400, QStringLiteral("SRP 验证值无效"), false);
    if (vault.verifyPwd.isEmpty())
        return failReply(400, QStringLiteral("保险库校验值不能为空"), false);
    // Names must be unique per account only; two users may each have a vault of the same name.
    const bool taken = std::any_of(store_.vaults.begin(), store_.vaults.end(), [&](const auto& e) {
        return e.second.userId == c.user->id && e.second.name == vault.name;
    });
    if (taken)
        return failReply(409, QStringLiteral("保险库名称已存在"), false);

    vault.id = store_.nextVaultId++;
    vault.userId = c.user->id;
    vault.createdAt = nowSeconds();
    store_.vaults.emplace(vault.id, std::move(vault));
    return okReply(true, QStringLiteral("创建成功"));
}

Reply StandinService::deleteVault(Context& c)
{
    // The vault comes from the session, not from the request body. This also erases the caller's
    // session, so c.session must not be used afterwards.
    store_.deleteVault(c.session->vaultId);
    return okReply(true, QStringLiteral("删除成功"));
}

Reply StandinService::refreshSession(Context& c)
{
    // A lost session is not an error of the request: the client learns it from the message
    // and logs in to the vault again.
    auto it = store_.sessions.find(c.sessionId);
    if (c.sessionId.isEmpty() || it == store_.sessions.end() || it->second.expiresAt <= nowSeconds())
        return failReply(403, QStringLiteral("会话不存在或已过期"), false);
    // dispatch() does not compare the session's owner on this route, so it is done here.
    if (it->second.userId != c.user->id)
        return failReply(403, QStringLiteral("无权访问此会话"), false);
    it->second.expiresAt = nowSeconds() + kVaultSessionSeconds;
    return okReply(true, QStringLiteral("会话刷新成功"));
}

// First half of the login: takes the client's A, makes a challenge from the stored verifier, and
// keeps A, B and the session key K for vaultLoginVerify(). K itself is never sent.
Reply StandinService::vaultLoginInit(Context& c)
{
    const auto pathVaultId = pathId(c, 0, "vault_id");
    // Parsed before the path id is tested, so a bad id and a bad body can be reported together.
    auto body = parseJsonBody(c.request, c.errors);
    if (!pathVaultId || !body)
        return c.errors.reply();
    BodyReader r(*body, Json::array({"body"}), c.errors, keys_.servicePrivate);
    const qint64 vaultId = r.integer("vault_id");
    const QString username = r.sealedText("username");
    const QString A = r.sealedText("A");
    if (!c.errors.empty())
        return c.errors.reply();

    auto it = store_.vaults.find(*pathVaultId);
    // Another user's vault gets the same answer as one that does not exist.
    if (it == store_.vaults.end() || it->second.userId != c.user->id)
        return statusReply(404, QStringLiteral("保险库不存在"));
    const Vault& vault = it->second;
    // The id is sent in the path and in the body, and the two must agree.
    if (vaultId != vault.id)
        return failReply(400, QStringLiteral("保险库 ID 不一致"), nullptr);
    // The vault's salt text doubles as the SRP identity, so that is what the client must send as
    // username.
    if (username != vault.salt)
        return failReply(400, QStringLiteral("SRP 身份不匹配"), nullptr);

    PendingVaultLogin pending;
    try {
        const SrpServerChallenge challenge = srpServerChallenge(vault.verifier);
        // The key is fixed now, so the exponent b need not be kept; a bad A fails here.
        pending.K = srpServerSessionKey(A, vault.verifier, challenge.b, challenge.u);
        pending.B = challenge.B;
        pending.userId = c.user->id;
        pending.vaultId = vault.id;
        pending.A = A;
        pending.expiresAt = nowSeconds() + kPendingVaultLoginSeconds;

        // The reply is sealed before the list is touched, so a CryptoError up to here leaves the
        // user's earlier logins in place.
        Json data = Json::object();
        data["salt"] = u8(seal(vault.salt));
        data["B"] = u8(seal(challenge.B));
        data["u"] = u8(seal(challenge.u));

        auto& pendings = store_.pendingLogins;
        const auto mine = std::count_if(pendings.begin(), pendings.end(),
                                        [&](const PendingVaultLogin& p) { return p.userId == c.user->id; });
        if (size_t(mine) >= kMaxPendingLoginsPerUser) {
            // New entries go to the end and erasing keeps the order, so the user's first entry is
            // the oldest. With 20 waiting, a further init drops that one and the count stays at
            // 20.
            auto oldest = std::find_if(pendings.begin(), pendings.end(),
                                       [&](const PendingVaultLogin& p) { return p.userId == c.user->id; });
            pendings.erase(oldest);
        }
        pendings.push_back(std::move(pending));
        return okReply(std::move(data), QStringLiteral("初始化成功"));
    } catch (const CryptoError& e) {
        return failReply(400, QStringLiteral("SRP 参数无效: ") + e.text(), nullptr);
    }
}

// Second half of the login: finds the challenge that init stored for this user, vault and A,
// checks the client's proof against its K, and opens a vault session. B and K come from the stored
// entry, not from the request.
Reply StandinService::vaultLoginVerify(Context& c)
{
    const auto pathVaultId = pathId(c, 0, "vault_id");
    auto body = parseJsonBody(c.request, c.errors);
    if (!pathVaultId || !body)
        return c.errors.reply();
    BodyReader r(*body, Json::array({"body"}), c.errors, keys_.servicePrivate);
    const QString deviceId = r.sealedText("device_id");
    const qint64 vaultId = r.integer("vault_id");
    const QString username = r.sealedText("username");
    const QString A = r.sealedText("A");
    const QString clientProof = r.sealedText("client_proof");
    if (!c.errors.empty())
        return c.errors.reply();

    auto it = store_.vaults.find(*pathVaultId);
    if (it == store_.vaults.end() || it->second.userId != c.user->id)
        return statusReply(404, QStringLiteral("保险库不存在"));
    const Vault& vault = it->second;
    if (vaultId != vault.id)
        return failReply(400, QStringLiteral("保险库 ID 不一致"), nullptr);

    auto& pendings = store_.pendingLogins;
    auto pendingIt = std::find_if(pendings.begin(), pendings.end(), [&](const PendingVaultLogin& p) {
        return p.userId == c.user->id && p.vaultId == vault.id && p.A == A;
    });
    if (A.isEmpty() || pendingIt == pendings.end())
        return failReply(400, QStringLiteral("登录已过期，请重新登录"), nullptr);
    // One proof per challenge: a wrong one ends it, so a proof cannot be guessed at.
    const PendingVaultLogin pending = *pendingIt;
    // The copy is needed because erasing invalidates pendingIt. It happens before the identity and
    // proof checks, so failing either one means starting again at init.
    pendings.erase(pendingIt);

    if (username != vault.salt)
        return failReply(400, QStringLiteral("SRP 身份不匹配"), nullptr);
    bool proven = false;
    try {
        // The salt text is passed twice, as identity and as salt.
        proven = checkClientProof(vault.salt, vault.salt, pending.A, pending.B, pending.K, clientProof);
    } catch (const CryptoError&) {
        // A proof that cannot be processed counts as a wrong one and gets the same 401.
        proven = false;
    }
    if (!proven)
        return failReply(401, QStringLiteral("主密码验证失败"), nullptr);

    const QString sessionId = randomId();
    // The device id stored here is what Store::removeDevice() matches to end the session when that
    // device is signed out.
    store_.sessions.emplace(sessionId,
                            VaultSession{c.user->id, vault.id, deviceId, nowSeconds() + kVaultSessionSeconds});
    Json data = Json::object();
    data["session_id"] = u8(seal(sessionId));
    // Made from A, the client's proof and K, so the client can check in turn that the server
    // reached the same key.
    data["server_proof"] = u8(seal(srpServerProof(pending.A, clientProof, pending.K)));
    return okReply(std::move(data), QStringLiteral("登录成功"));
}

}  // namespace tamsora::standin
