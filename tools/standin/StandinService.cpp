/*
 * Holds the route table and takes a request through the checks that come before its handler.
 * handle() wraps dispatch(), which first sweeps expired state, then finds the route, limits the
 * body size, resolves the bearer token to a user and, where the route asks for it, the vault
 * session. What it finds is put in a Context that lives for one call and is passed to the handler.
 * The order matters: the session check compares against the user that the token check has set.
 * Tokens, sessions and accounts are shared between calls through store_.
 */
#include "StandinService.h"

#include "StandinCommon.h"
#include "platform/ErrorText.h"

#include "core/crypto/CryptoError.h"
#include "platform/Log.h"

#include <QRegularExpression>

#include <exception>

namespace tamsora::standin {

namespace {

constexpr qint64 kMaxBodyBytes = 16 * 1024 * 1024;

QStringList splitPath(const QString& path)
{
    // "/api/v1/vault/list" gives api, v1, vault, list; empty segments are kept so that a
    // doubled or trailing slash matches nothing.
    QStringList segments = path.split(u'/');
    // The leading slash yields one empty segment, and only that one is dropped: "//api" still
    // starts with an empty segment and has one segment too many.
    if (!segments.isEmpty() && segments.first().isEmpty())
        segments.removeFirst();
    return segments;
}

}  // namespace

// Fills the table that findRoute() searches and that nothing changes afterwards, so pointers to
// its routes stay valid. No two entries match the same method and path; if a new one overlapped,
// the earlier would win. A route with SessionUse::Required must also have Auth::Bearer, because
// dispatch() then reads the user's id. The last argument is the data failureData() reports for the
// route.
StandinService::StandinService(StandinKeys keys, Options options, std::function<void(const QString&)> console)
    : keys_(std::move(keys)), options_(std::move(options)), console_(std::move(console))
{
    using S = StandinService;
    const Json no = false;
    const Json none = nullptr;
    const Json empty = Json::array();
    auto add = [this](const char* method, const char* path, Auth auth, SessionUse session, Handler handler,
                      Json failure) {
        routes_.push_back(
            Route{method, splitPath(QString::fromLatin1(path)), auth, session, handler, std::move(failure)});
    };
    // Account area; sign-in, registration and their kin come before any session exists.
    add("POST", "/api/v1/user/login", Auth::None, SessionUse::None, &S::signIn, none);
    add("POST", "/api/v1/user/huawei/login", Auth::None, SessionUse::None, &S::huaweiSignIn, none);
    add("POST", "/api/v1/user/send_code", Auth::None, SessionUse::None, &S::sendCode, no);
    add("POST", "/api/v1/user/register", Auth::None, SessionUse::None, &S::registerAccount, none);
    add("POST", "/api/v1/user/reset_password", Auth::None, SessionUse::None, &S::resetPassword, no);
    add("POST", "/api/v1/user/verify_token", Auth::None, SessionUse::None, &S::verifyToken, none);
    add("POST", "/api/v1/user/change_password", Auth::Bearer, SessionUse::None, &S::changePassword, no);
    add("POST", "/api/v1/user/logout_device", Auth::Bearer, SessionUse::None, &S::logoutDevice, no);
    add("GET", "/api/v1/user/devices", Auth::Bearer, SessionUse::None, &S::listDevices, empty);
    add("GET", "/api/v1/user/info", Auth::Bearer, SessionUse::None, &S::userInfo, none);
    // Vaults.
    add("GET", "/api/v1/vault/list", Auth::Bearer, SessionUse::None, &S::listVaults, empty);
    add("POST", "/api/v1/vault/add", Auth::Bearer, SessionUse::None, &S::addVault, no);
    add("PUT", "/api/v1/vault/delete", Auth::Bearer, SessionUse::Required, &S::deleteVault, no);
    // Refresh makes dispatch() check only that the header is there; the handler looks the session
    // up itself, so it can report a lost one in this route's own reply.
    add("POST", "/api/v1/vault/refresh-session", Auth::Bearer, SessionUse::Refresh, &S::refreshSession, no);
    add("POST", "/api/v1/vault/{vault_id}/login/init", Auth::Bearer, SessionUse::None, &S::vaultLoginInit, none);
    add("POST", "/api/v1/vault/{vault_id}/login/verify", Auth::Bearer, SessionUse::None, &S::vaultLoginVerify, none);
    // Items and tags, always inside a vault session.
    add("GET", "/api/v1/tags/list", Auth::Bearer, SessionUse::Required, &S::listTags, empty);
    add("GET", "/api/v1/password_items/list", Auth::Bearer, SessionUse::Required, &S::listItems, empty);
    add("POST", "/api/v1/password_items/add", Auth::Bearer, SessionUse::Required, &S::addItem, Json(0));
    add("GET", "/api/v1/password_items/{item_id}/detail", Auth::Bearer, SessionUse::Required, &S::itemDetail, none);
    add("PUT", "/api/v1/password_items/{item_id}/update", Auth::Bearer, SessionUse::Required, &S::updateItem, no);
    add("DELETE", "/api/v1/password_items/{item_id}/delete", Auth::Bearer, SessionUse::Required, &S::deleteItem, no);
    add("POST", "/api/v1/password_items/{item_id}/archive", Auth::Bearer, SessionUse::Required, &S::archiveItem, no);
    add("POST", "/api/v1/password_items/{item_id}/favorite", Auth::Bearer, SessionUse::Required, &S::favoriteItem, no);
    add("GET", "/api/v1/password_items/{item_id}/logs", Auth::Bearer, SessionUse::Required, &S::itemLogs, empty);
}

bool StandinService::isAcceptablePassword(const QString& password)
{
    // Each lookahead asks for one kind of character and the last part sets the length. "Abcdefg1"
    // passes with exactly 8 characters; "abcdefg1" fails for want of a capital.
    static const QRegularExpression rule(QStringLiteral("^(?=.*[a-z])(?=.*[A-Z])(?=.*\\d)[^\\r\\n]{8,32}$"));
    return rule.match(password).hasMatch();
}

// Compares segment by segment and returns the first route that fits both path and method. A path
// that fits with another method sets pathKnown and the search goes on, so DELETE on
// /api/v1/vault/list ends with nullptr and pathKnown true, which dispatch() turns into 405 instead
// of 404. params is written only on a full match.
const StandinService::Route* StandinService::findRoute(const QByteArray& method, const QStringList& segments,
                                                       QStringList* params, bool* pathKnown) const
{
    *pathKnown = false;
    for (const Route& route : routes_) {
        if (route.pattern.size() != segments.size())
            continue;
        QStringList captured;
        bool match = true;
        for (qsizetype i = 0; i < segments.size() && match; ++i) {
            const QString& want = route.pattern.at(i);
            // A placeholder takes whatever segment stands there, even an empty one; checking that
            // it is a number is left to pathId().
            if (want.startsWith(u'{'))
                captured << segments.at(i);
            else
                match = want == segments.at(i);
        }
        if (!match)
            continue;
        *pathKnown = true;
        if (route.method == method) {
            *params = captured;
            return &route;
        }
    }
    return nullptr;
}

std::optional<Json> StandinService::failureData(const QByteArray& method, const QString& path) const
{
    QStringList params;
    bool known = false;
    const Route* route = findRoute(method, splitPath(path), &params, &known);
    if (!route)
        return std::nullopt;
    // For a route whose failure data is JSON null this is an optional that holds null, unlike the
    // nullopt above, so callers must test the optional and not the value.
    return route->failureData;
}

// Turns anything thrown into a logged 500 with a general message; the cause goes to the log only.
// Nothing is rolled back: what a handler changed in the store before it threw stays changed, which
// is why handlers do their checks before they write.
Reply StandinService::handle(const Request& request)
{
    try {
        return dispatch(request);
    } catch (const std::exception& e) {
        logError(QStringLiteral("处理请求失败: ") + QString::fromUtf8(request.method) + u' ' + request.path
                 + QStringLiteral(": ") + errorText(e));
    } catch (...) {
        logError(QStringLiteral("处理请求失败: ") + QString::fromUtf8(request.method) + u' ' + request.path);
    }
    return statusReply(500, QStringLiteral("服务内部错误"));
}

Reply StandinService::dispatch(const Request& request)
{
    sweep();
    QStringList params;
    bool pathKnown = false;
    const Route* route = findRoute(request.method, splitPath(request.path), &params, &pathKnown);
    if (!route) {
        Json body = Json::object();
        body["detail"] = pathKnown ? "Method Not Allowed" : "Not Found";
        return Reply::json(pathKnown ? 405 : 404, body);
    }
    // A body of exactly 16 MiB still passes. An unknown path is answered before this, so it gets
    // 404 whatever its size.
    if (request.body.size() > kMaxBodyBytes)
        return statusReply(413, QStringLiteral("请求体过大"));

    // Keeps a reference to the request, so it must not outlive this call.
    Context c(request, params);
    if (route->auth == Auth::Bearer) {
        const QByteArray header = request.header("authorization");
        // "Bearer " is 7 characters long, compared without regard to case: "bearer abc" gives the
        // token abc. Another scheme or an empty token is treated like an unknown token.
        const QByteArray scheme = header.left(7);
        const QString token = QString::fromLatin1(header.mid(7).trimmed());
        auto it = scheme.compare("Bearer ", Qt::CaseInsensitive) == 0 && !token.isEmpty() ? store_.tokens.find(token)
                                                                                          : store_.tokens.end();
        // A pending token is refused here because its device is not confirmed yet. The last
        // condition also assigns c.user, so past this block it is never null on a Bearer route.
        if (it == store_.tokens.end() || it->second.pending || !(c.user = store_.userById(it->second.userId))) {
            Reply reply = statusReply(401, QStringLiteral("未登录或登录已失效"));
            reply.headers.append(qMakePair(QByteArrayLiteral("WWW-Authenticate"), QByteArrayLiteral("Bearer")));
            return reply;
        }
        c.deviceId = it->second.deviceId;
    }
    if (route->session != SessionUse::None) {
        bool present = false;
        const QByteArray value = request.header("vault-session-id", &present);
        // A missing header is a validation error; one that is present but empty goes on and fails
        // as an invalid session.
        if (!present) {
            c.errors.add(Json::array({"header", "vault-session-id"}), QStringLiteral("缺少必填字段"), "missing");
            return c.errors.reply();
        }
        c.sessionId = QString::fromLatin1(value.trimmed());
        if (route->session == SessionUse::Required) {
            auto it = store_.sessions.find(c.sessionId);
            // Expiry is tested again because the clock may have moved on since the sweep. A
            // session of another user gets the same answer as one that does not exist.
            if (c.sessionId.isEmpty() || it == store_.sessions.end() || it->second.expiresAt <= nowSeconds()
                || it->second.userId != c.user->id) {
                return statusReply(403, QStringLiteral("保险库会话无效或已过期"));
            }
            // Points into the store's map and holds until that session is erased, which
            // deleteVault() does during its own call.
            c.session = &it->second;
            // Each accepted call starts the full lifetime anew, so a session ends only after that
            // long without use.
            c.session->expiresAt = nowSeconds() + kVaultSessionSeconds;
        }
    }
    return (this->*route->handler)(c);
}

// Runs at the start of each dispatch instead of on a timer, so expired entries stay in memory
// until the next request. An entry with expiresAt 100 is kept at second 99 and removed at 100.
void StandinService::sweep()
{
    const qint64 now = nowSeconds();
    // Zero means no end for a token; without the first test every such token would be swept at
    // once.
    std::erase_if(store_.tokens, [&](const auto& e) { return e.second.expiresAt != 0 && e.second.expiresAt <= now; });
    std::erase_if(store_.smsCodes, [&](const auto& e) { return e.second.expiresAt <= now; });
    std::erase_if(store_.sessions, [&](const auto& e) { return e.second.expiresAt <= now; });
    std::erase_if(store_.pendingLogins, [&](const PendingVaultLogin& p) { return p.expiresAt <= now; });
}

// Without a vault id every session goes. With three sessions, two of them in vault 7,
// forgetSessions(7) returns 2. Vault logins still waiting for their verify are left alone.
int StandinService::forgetSessions(std::optional<qint64> vaultId)
{
    const auto before = store_.sessions.size();
    std::erase_if(store_.sessions, [&](const auto& e) { return !vaultId || e.second.vaultId == *vaultId; });
    return int(before - store_.sessions.size());
}

// Encrypts to the client's public key, so the service cannot open the result again with its own
// keys.
QString StandinService::seal(const QString& text) const { return sealEnvelope(text, keys_.clientPublic); }

// index counts the placeholders from 0. A bad value is noted in c.errors and gives nullopt, so the
// caller must test the result before using it.
std::optional<qint64> StandinService::pathId(Context& c, int index, const char* name)
{
    return pathInteger(c.params.value(index), name, c.errors);
}

}  // namespace tamsora::standin
