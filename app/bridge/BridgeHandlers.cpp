#include "bridge/BridgeHandlers.h"

#include "bridge/RegistrableDomain.h"
#include "core/crypto/VaultKeyService.h"
#include "core/otp/Totp.h"
#include "core/state/AppContext.h"
#include "core/state/ItemListState.h"
#include "core/state/VaultListState.h"
#include "core/vault/VaultRecord.h"
#include "platform/ErrorText.h"
#include "platform/Log.h"

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>

namespace tamsora {

namespace {

using json = nlohmann::ordered_json;

const QString kNoContext = QStringLiteral("无法获取应用上下文");
const QString kBadToken = QStringLiteral("Token无效或已过期");
const QString kNotUnlocked = QStringLiteral("请先登录保险库");
const QString kNoToken = QStringLiteral("Token参数缺失");

// The remembered domains are dropped together once there are this many.
constexpr qsizetype kMaxRememberedDomains = 100000;

std::string utf8(const QString& text) { return text.toStdString(); }

json vaultSummary(const VaultRecord& vault)
{
    json out = json::object();
    out["id"] = vault.id;
    out["name"] = utf8(vault.name);
    out["icon"] = utf8(vault.icon);
    return out;
}

json outcome(bool success, const QString& message)
{
    json out = json::object();
    out["success"] = success;
    out["message"] = utf8(message);
    return out;
}

bool hasFieldOfType(const ItemRecord& item, const QString& type)
{
    for (const FieldRecord& field : item.fields)
        if (field.fieldType == type)
            return true;
    return false;
}

qint64 nowSeconds(const BridgeClock& clock) { return clock() / 1000; }

// The context with the state objects the handlers need, or null.
AppContext* contextWithVaults()
{
    AppContext* context = appNavigatorKey().currentContext();
    return context && context->vaultListState ? context : nullptr;
}
AppContext* contextWithItems()
{
    AppContext* context = appNavigatorKey().currentContext();
    return context && context->itemListState ? context : nullptr;
}

// Ends a vault login's turn when it goes out of scope, also when the handler gives up.
class LoginTurn {
public:
    LoginTurn(bool& busy, QPointer<BridgeHandlers> owner) : busy_(busy), owner_(std::move(owner)) { busy_ = true; }
    ~LoginTurn()
    {
        if (!owner_)
            return;
        busy_ = false;
        Q_EMIT owner_->loginTurnFreed();
    }
    LoginTurn(const LoginTurn&) = delete;
    LoginTurn& operator=(const LoginTurn&) = delete;

private:
    bool& busy_;
    QPointer<BridgeHandlers> owner_;
};

}  // namespace

bool isVaultUnlocked() { return currentVault().has_value() && currentVaultSessionId().has_value(); }

QCoro::Task<std::optional<json>> bridgeItemView(ItemRecord item, std::shared_ptr<VaultKeyService> key)
{
    static const QStringList sentTypes = {QStringLiteral("USERNAME"), QStringLiteral("PASSWORD"), QStringLiteral("URL"),
                                          QStringLiteral("TOTP")};
    json fields = json::array();
    json head = json::object();
    head["item_name"] = utf8(item.name);
    fields.push_back(std::move(head));
    for (const FieldRecord& field : item.fields) {
        if (!sentTypes.contains(field.fieldType))
            continue;
        QString value = field.fieldValue;
        if (field.unopened) {
            logError(QStringLiteral("解密字段失败: ") + field.fieldName + QStringLiteral(", 字段值未能打开"));
            co_return std::nullopt;
        }
        if (field.isEncrypted == 1) {
            try {
                if (!key)
                    throw std::runtime_error("没有保险库密钥");
                value = co_await key->decryptText(field.fieldValue);
            } catch (const std::exception&) {
                logError(QStringLiteral("解密字段失败: ") + field.fieldName + QStringLiteral(", ")
                         + errorText(std::current_exception()));
                co_return std::nullopt;
            }
        }
        if (field.fieldType == QLatin1String("TOTP")) {
            value = currentTotpCode(value);
            if (value.isEmpty())
                continue;
        }
        json entry = fieldToJson(field);
        entry["field_value"] = utf8(value);
        fields.push_back(std::move(entry));
    }
    // The item's own values; its fields are the list above (not written twice).
    ItemRecord own = std::move(item);
    own.fields.clear();
    json view = itemToJson(own);
    view["fields"] = std::move(fields);
    co_return view;
}

BridgeHandlers::BridgeHandlers(BridgeClock clock, BridgeLoginDelays delays, QObject* parent)
    : QObject(parent), clock_(clock), delays_(delays), tokens_(clock)
{}

void BridgeHandlers::forgetVaultData()
{
    tokens_.forgetAll();
    index_ = DomainIndex{};
    domains_.clear();
}

BridgeMessage BridgeHandlers::reply(const BridgeMessage& request, HttpMessageType type, json data) const
{
    BridgeMessage out;
    out.id = request.id;
    out.type = type;
    out.data = std::move(data);
    out.timestamp = clock_();
    return out;
}

BridgeMessage BridgeHandlers::itemSaved(const BridgeMessage& request, HttpMessageType type, const QString& message,
                                        qint64 itemId) const
{
    json data = outcome(true, message);
    data["item_id"] = itemId;
    return reply(request, type, std::move(data));
}

BridgeMessage BridgeHandlers::itemNotSaved(const BridgeMessage& request, HttpMessageType type,
                                           const QString& failed) const
{
    const QString text = failed + QStringLiteral(": ") + errorText(std::current_exception());
    logError(text);
    return reply(request, type, outcome(false, text));
}

BridgeMessage BridgeHandlers::errorReply(const QString& text) const
{
    BridgeMessage out;
    out.id = QString();
    out.type = HttpMessageType::error;
    out.data = json::object();
    out.data["error"] = utf8(text);
    out.timestamp = clock_();
    return out;
}

QCoro::Task<BridgeMessage> BridgeHandlers::dispatch(BridgeMessage request)
{
    using Handler = QCoro::Task<BridgeMessage> (BridgeHandlers::*)(BridgeMessage);
    struct Route {
        HttpMessageType type;
        Handler handler;
    };
    static const Route routes[] = {
        {HttpMessageType::vaultListRequest, &BridgeHandlers::handleVaultList},
        {HttpMessageType::vaultLoginRequest, &BridgeHandlers::handleVaultLogin},
        {HttpMessageType::passwordItemsRequest, &BridgeHandlers::handleFindItems},
        {HttpMessageType::createPasswordItemRequest, &BridgeHandlers::handleCreateItem},
        {HttpMessageType::updatePasswordItemRequest, &BridgeHandlers::handleUpdatePassword},
    };
    for (const Route& route : routes) {
        if (route.type == request.type)
            co_return co_await (this->*route.handler)(std::move(request));
    }
    co_return errorReply(QStringLiteral("不支持的消息类型"));
}

std::optional<QString> BridgeHandlers::checkToken(const QString& token)
{
    if (!tokens_.isTokenValid(token))
        return kBadToken;
    if (!contextWithItems())
        return kNoContext;
    if (!isVaultUnlocked())
        return kNotUnlocked;
    const std::optional<VaultRecord> issuedFor = tokens_.vaultOf(token);
    const std::optional<VaultRecord> open = currentVault();
    if (!issuedFor || !open || issuedFor->id != open->id) {
        // It can never become valid again: the vault it opened is not the open one.
        tokens_.forget(token);
        return kBadToken;
    }
    return std::nullopt;
}

QCoro::Task<BridgeMessage> BridgeHandlers::handleVaultList(BridgeMessage request)
{
    json vaults = json::array();
    if (AppContext* context = contextWithVaults())
        for (const VaultRecord& vault : context->vaultListState->vaults())
            vaults.push_back(vaultSummary(vault));
    json data = json::object();
    data["vaults"] = std::move(vaults);
    co_return reply(request, HttpMessageType::vaultListResponse, std::move(data));
}

QCoro::Task<BridgeMessage> BridgeHandlers::handleVaultLogin(BridgeMessage request)
{
    const std::optional<qint64> vaultId = requestInteger(request.data, "vault_id");
    const std::optional<QString> password = requestText(request.data, "master_password");
    if (!vaultId || !password)
        co_return errorReply(QStringLiteral("登录参数不完整"));
    if (!contextWithVaults())
        co_return errorReply(kNoContext);
    const QPointer<BridgeHandlers> self(this);
    // One login at a time: the others wait here for their turn.
    while (loginBusy_) {
        co_await qCoro(this, &BridgeHandlers::loginTurnFreed);
        if (!self)
            co_return BridgeMessage{};
    }
    const LoginTurn turn(loginBusy_, self);
    co_return co_await runVaultLogin(std::move(request), *vaultId, password->trimmed());
}

QCoro::Task<BridgeMessage> BridgeHandlers::runVaultLogin(BridgeMessage request, qint64 vaultId, QString masterPassword)
{
    const QPointer<BridgeHandlers> self(this);
    const auto loginFailed = [&](const QString& message) {
        return reply(request, HttpMessageType::vaultLoginResponse, outcome(false, message));
    };
    try {
        AppContext* context = contextWithVaults();
        if (!context)
            co_return errorReply(kNoContext);
        std::optional<VaultRecord> found;
        for (const VaultRecord& vault : context->vaultListState->vaults()) {
            if (vault.id == vaultId) {
                found = vault;
                break;
            }
        }
        if (!found)
            co_return errorReply(QStringLiteral("未找到指定的保险库"));
        const VaultRecord vault = *found;

        // The wait that follows a wrong password.
        const qint64 waitMs = nextLoginAtMs_ - clock_();
        if (waitMs > 0) {
            logInfo(QStringLiteral("上次扩展登录密码错误，等待 ") + QString::number(waitMs) + QStringLiteral(" ms"));
            co_await QCoro::sleepFor(std::chrono::milliseconds(waitMs));
            if (!self)
                co_return BridgeMessage{};
        }
        context = contextWithVaults();
        if (!context)
            co_return errorReply(kNoContext);
        VaultListState* vaultList = context->vaultListState;

        const std::optional<VaultRecord> openBefore = currentVault();
        const bool alreadyOpen = openBefore && openBefore->id == vault.id && isVaultUnlocked();
        VaultLoginResult result = VaultLoginResult::serviceFailed;
        if (alreadyOpen) {
            const bool matches = co_await vaultList->verifyVaultPassword(vault, masterPassword);
            result = matches ? VaultLoginResult::opened : VaultLoginResult::wrongPassword;
        } else {
            result = co_await vaultList->vaultLoginResult(vault, masterPassword, false);
        }
        if (!self)
            co_return BridgeMessage{};
        if (result == VaultLoginResult::wrongPassword) {
            loginDelayMs_ = loginDelayMs_ == 0 ? delays_.firstMs : std::min(loginDelayMs_ * 2, delays_.maxMs);
            nextLoginAtMs_ = clock_() + loginDelayMs_;
            co_return loginFailed(QStringLiteral("保险库密码验证失败"));
        }
        if (result != VaultLoginResult::opened)
            co_return loginFailed(QStringLiteral("保险库登录失败: ") + vaultLoginFailureText(result));
        loginDelayMs_ = 0;
        nextLoginAtMs_ = 0;

        try {
            const quint64 generation = OpenVault::generation();
            context = appNavigatorKey().currentContext();
            ItemListState* items = context ? context->itemListState : nullptr;
            if (!alreadyOpen && openBefore && context) {
                // The items and the workspace on screen belonged to the vault that was open.
                if (context->clearItemLists)
                    context->clearItemLists();
                if (const auto navigator = appNavigatorKey().navigator()) {
                    if (const auto failure = navigator->replaceTopWithWorkspace())
                        logError(QStringLiteral("打开保险库工作区失败: ") + *failure);
                }
            }
            if (items && (!alreadyOpen || items->items().isEmpty())) {
                const QPointer<ItemListState> itemsGuard(items);
                co_await items->loadDataCache();
                if (self && itemsGuard && !alreadyOpen && OpenVault::generation() == generation)
                    co_await items->refreshItems(true);
            }
            if (!self)
                co_return BridgeMessage{};
            const std::optional<VaultRecord> open = currentVault();
            if (!open || open->id != vault.id)
                co_return loginFailed(QStringLiteral("保险库登录失败: ")
                                      + vaultLoginFailureText(VaultLoginResult::cancelled));
            const QString token = tokens_.issue(vault);
            json data = outcome(true, QStringLiteral("保险库登录成功"));
            data["vault"] = vaultSummary(vault);
            data["token"] = utf8(token);
            co_return reply(request, HttpMessageType::vaultLoginResponse, std::move(data));
        } catch (const std::exception&) {
            logError(QStringLiteral("创建加密服务失败: ") + errorText(std::current_exception()));
            co_return loginFailed(QStringLiteral("创建加密服务失败: ") + errorText(std::current_exception()));
        }
    } catch (const std::exception&) {
        logError(QStringLiteral("处理保险库登录请求失败: ") + errorText(std::current_exception()));
        co_return errorReply(QStringLiteral("处理登录请求失败: ") + errorText(std::current_exception()));
    }
}

QString BridgeHandlers::domainOf(const QString& url)
{
    const auto it = domains_.constFind(url);
    if (it != domains_.cend())
        return *it;
    if (domains_.size() >= kMaxRememberedDomains)
        domains_.clear();
    const QString domain = registrableDomain(url);
    domains_.insert(url, domain);
    return domain;
}

const BridgeHandlers::DomainIndex& BridgeHandlers::domainIndex(const QList<ItemRecord>& items)
{
    if (index_.items.constData() == items.constData() && index_.items.size() == items.size())
        return index_;
    static const QString urlType = QStringLiteral("URL");
    DomainIndex index;
    index.items = items;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ItemRecord& item = items[i];
        if (item.archived != 0)
            continue;
        bool sealed = false;
        QString last;
        for (const FieldRecord& field : item.fields) {
            if (field.fieldType != urlType)
                continue;
            if (field.isEncrypted == 1) {
                sealed = true;
                continue;
            }
            const QString domain = domainOf(field.fieldValue);
            if (domain.isEmpty() || domain == last)
                continue;
            last = domain;
            QList<qsizetype>& positions = index.byDomain[domain];
            if (positions.isEmpty() || positions.last() != i)
                positions << i;
        }
        if (sealed)
            index.sealedUrls << i;
    }
    index_ = std::move(index);
    return index_;
}

QCoro::Task<BridgeMessage> BridgeHandlers::handleFindItems(BridgeMessage request)
{
    const std::optional<QString> url = requestText(request.data, "url");
    const std::optional<QString> token = requestText(request.data, "token");
    const std::optional<QString> findName = requestText(request.data, "find_name");
    if (!url)
        co_return errorReply(QStringLiteral("URL参数缺失"));
    if (!token)
        co_return errorReply(kNoToken);
    if (const auto refused = checkToken(*token))
        co_return errorReply(*refused);

    const QPointer<BridgeHandlers> self(this);
    try {
        AppContext* context = contextWithItems();
        const std::shared_ptr<VaultKeyService> key = currentVaultKey();
        // A copy that shares the held list: a change of the items while this runs does not
        // disturb it.
        const QList<ItemRecord> items = context->itemListState->items();
        const bool byName = findName && !findName->isEmpty();
        const QString wantedName = byName ? findName->toLower() : QString();
        const QString pageDomain = byName ? QString() : domainOf(*url);
        static const QString urlType = QStringLiteral("URL");

        // Candidates in list order: every non-archived item when looking by name, else the
        // items of the page's domain and those whose address must be opened first.
        QList<qsizetype> candidates;
        if (byName) {
            for (qsizetype i = 0; i < items.size(); ++i)
                if (items[i].archived == 0 && items[i].name.toLower().contains(wantedName))
                    candidates << i;
        } else if (!pageDomain.isEmpty()) {
            const DomainIndex& index = domainIndex(items);
            candidates = index.byDomain.value(pageDomain) + index.sealedUrls;
            std::sort(candidates.begin(), candidates.end());
            candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        }

        json found = json::array();
        for (const qsizetype at : candidates) {
            const ItemRecord& item = items[at];
            bool matches = byName;
            for (qsizetype f = 0; !matches && f < item.fields.size(); ++f) {
                const FieldRecord& field = item.fields[f];
                if (field.fieldType != urlType)
                    continue;
                QString value = field.fieldValue;
                if (field.isEncrypted == 1) {
                    try {
                        if (!key)
                            throw std::runtime_error("没有保险库密钥");
                        value = co_await key->decryptText(field.fieldValue);
                    } catch (const std::exception&) {
                        logError(QStringLiteral("解密URL字段失败: ") + errorText(std::current_exception()));
                        continue;
                    }
                    if (!self)
                        co_return BridgeMessage{};
                }
                matches = domainOf(value) == pageDomain;
            }
            if (!matches || !hasFieldOfType(item, QStringLiteral("USERNAME"))
                || !hasFieldOfType(item, QStringLiteral("PASSWORD")))
                continue;
            std::optional<json> view = co_await bridgeItemView(item, key);
            if (!self)
                co_return BridgeMessage{};
            if (view)
                found.push_back(std::move(*view));
        }
        json data = json::object();
        data["items"] = std::move(found);
        co_return reply(request, HttpMessageType::passwordItemsResponse, std::move(data));
    } catch (const std::exception&) {
        logError(QStringLiteral("处理密码项目请求失败: ") + errorText(std::current_exception()));
        co_return errorReply(QStringLiteral("处理请求失败: ") + errorText(std::current_exception()));
    }
}

QCoro::Task<BridgeMessage> BridgeHandlers::handleCreateItem(BridgeMessage request)
{
    const std::optional<QString> token = requestText(request.data, "token");
    const std::optional<QString> name = requestText(request.data, "item_name");
    const std::optional<QString> username = requestText(request.data, "username");
    const std::optional<QString> password = requestText(request.data, "password");
    const std::optional<QString> url = requestText(request.data, "url");
    if (!token)
        co_return errorReply(kNoToken);
    if (!name || !username || !password || !url)
        co_return errorReply(QStringLiteral("创建密码项目参数不完整"));
    if (const auto refused = checkToken(*token))
        co_return errorReply(*refused);

    static const QString failed = QStringLiteral("创建密码项目失败");
    try {
        const QPointer<ItemListState> items = contextWithItems()->itemListState;
        const VaultRecord vault = *currentVault();
        const std::shared_ptr<VaultKeyService> key = currentVaultKey();
        if (!key)
            throw std::runtime_error("没有保险库密钥");
        const qint64 now = nowSeconds(clock_);
        ItemRecord item;
        item.vaultId = vault.id;
        item.name = *name;
        item.itemType = QStringLiteral("LOGIN");
        item.createdAt = now;
        item.updatedAt = now;

        const QString sealedPassword = co_await key->encryptText(*password);
        if (!items)
            co_return errorReply(kNoContext);
        const auto field = [&](const QString& fieldName, const QString& type, const QString& value, qint64 encrypted,
                               qint64 order) {
            FieldRecord f;
            f.vaultId = vault.id;
            f.itemId = 0;
            f.fieldName = fieldName;
            f.fieldType = type;
            f.fieldValue = value;
            f.isEncrypted = encrypted;
            f.sortOrder = order;
            f.createdAt = now;
            f.updatedAt = now;
            return f;
        };
        QList<FieldRecord> fields;
        fields << field(QStringLiteral("用户名"), QStringLiteral("USERNAME"), *username, 0, 1)
               << field(QStringLiteral("密码"), QStringLiteral("PASSWORD"), sealedPassword, 1, 2)
               << field(QStringLiteral("网站地址"), QStringLiteral("URL"), *url, 0, 3);
        const QList<TagRecord> noTags;
        const std::optional<qint64> id = co_await items->createItem(item, fields, noTags);
        if (!id)
            co_return errorReply(failed);
        co_return itemSaved(request, HttpMessageType::createPasswordItemResponse, QStringLiteral("密码项目创建成功"),
                            *id);
    } catch (const std::exception&) {
        co_return itemNotSaved(request, HttpMessageType::createPasswordItemResponse, failed);
    }
}

QCoro::Task<BridgeMessage> BridgeHandlers::handleUpdatePassword(BridgeMessage request)
{
    const std::optional<QString> token = requestText(request.data, "token");
    const std::optional<qint64> itemId = requestInteger(request.data, "item_id");
    const std::optional<QString> newPassword = requestText(request.data, "new_password");
    if (!token)
        co_return errorReply(kNoToken);
    if (!itemId || !newPassword)
        co_return errorReply(QStringLiteral("更新密码项目参数不完整"));
    if (const auto refused = checkToken(*token))
        co_return errorReply(*refused);

    static const QString failed = QStringLiteral("更新密码项目失败");
    try {
        const QPointer<ItemListState> items = contextWithItems()->itemListState;
        const std::shared_ptr<VaultKeyService> key = currentVaultKey();
        if (!key)
            throw std::runtime_error("没有保险库密钥");
        std::optional<ItemRecord> found;
        for (const ItemRecord& item : items->items()) {
            if (item.archived == 0 && item.id == *itemId) {
                found = item;
                break;
            }
        }
        if (!found)
            co_return errorReply(QStringLiteral("未找到指定的密码项目"));
        ItemRecord item = *found;
        const qint64 now = nowSeconds(clock_);
        QList<FieldRecord> fields = item.fields;
        qsizetype passwordAt = -1;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (fields[i].fieldType == QLatin1String("PASSWORD")) {
                passwordAt = i;
                break;
            }
        }
        if (passwordAt < 0)
            co_return errorReply(QStringLiteral("未找到密码字段"));
        const QString sealed = co_await key->encryptText(*newPassword);
        if (!items)
            co_return errorReply(kNoContext);
        FieldRecord& changed = fields[passwordAt];
        changed.fieldValue = sealed;
        changed.isEncrypted = 1;
        changed.updatedAt = now;
        changed.unopened = false;
        item.updatedAt = now;
        const QList<TagRecord> tags = item.tags;
        const bool ok = co_await items->updateItem(*itemId, item, fields, tags);
        if (!ok)
            co_return errorReply(failed);
        co_return itemSaved(request, HttpMessageType::updatePasswordItemResponse, QStringLiteral("密码项目更新成功"),
                            *itemId);
    } catch (const std::exception&) {
        co_return itemNotSaved(request, HttpMessageType::updatePasswordItemResponse, failed);
    }
}

}  // namespace tamsora
