#include "core/service/ServiceCalls.h"

#include "api/PasswordItemsApi.h"
#include "api/TagsApi.h"
#include "api/UserApi.h"
#include "api/VaultApi.h"
#include "api/records/Records.h"
#include "core/crypto/ServiceEnvelope.h"
#include "core/vault/VaultRecord.h"
#include "platform/ErrorText.h"
#include "platform/Log.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <exception>
#include <span>
#include <vector>

namespace tamsora {

namespace {

QString sessionOrEmpty() { return currentVaultSessionId().value_or(QString()); }

// What a reply with a code other than 0 says, for the failure line.
QString refusedText(qint64 code, const QString& message)
{
    return QStringLiteral("服务返回 code %1: ").arg(code) + message;
}

// The text under `key` of a login reply's data (a missing key or null gives ""), opened.
// True when the service answered with a body; otherwise the failure is logged.
template <typename Reply>
bool hasBody(const Reply& reply, const QString& failed)
{
    if (!reply) {
        logError(failed + reply.error().text());
        return false;
    }
    if (!reply->data) {
        logError(failed + QStringLiteral("回复没有数据"));
        return false;
    }
    return true;
}

// The values of a reply the service accepted, or null once the failure is logged.
template <typename Reply>
const BuiltMap* acceptedValues(const Reply& reply, const QString& failed)
{
    if (!reply) {
        logError(failed + reply.error().text());
        return nullptr;
    }
    if (!reply->data || reply->data->code() != 0 || !reply->data->data()) {
        logError(failed + (reply->data ? reply->data->message() : QStringLiteral("null")));
        return nullptr;
    }
    return &*reply->data->data();
}

QString openedValue(const BuiltMap& data, const char* key)
{
    const nlohmann::ordered_json* value = data.find(QString::fromLatin1(key));
    if (!value || value->is_null())
        return {};
    QString text;
    if (value->is_string())
        text = QString::fromStdString(value->get<std::string>());
    else
        text = QString::fromStdString(value->dump());
    return openServerEnvelope(text);
}

// Opens the fields of every item on worker threads, a slice of the list each (one RSA
// operation per value is the cost), and puts the slices back together in order.
QCoro::Task<QList<OpenedItem>> openOnWorkers(BuiltList<PasswordItemOut> items, std::optional<RsaKey> key,
                                             QList<ItemRecord> heldItems, qint64 vaultId)
{
    const qsizetype n = items.size();
    QList<OpenedItem> out;
    if (n == 0)
        co_return out;
    // The index of the held items is built on a worker too.
    std::shared_ptr<const HeldValues> held;
    if (!heldItems.isEmpty()) {
        QFuture<std::shared_ptr<const HeldValues>> indexing =
            QtConcurrent::run([list = std::move(heldItems), vaultId]() mutable {
                return std::make_shared<const HeldValues>(std::move(list), vaultId);
            });
        held = co_await indexing;
    }
    const qsizetype workers = std::clamp<qsizetype>(QThread::idealThreadCount(), 1, 16);
    const qsizetype slice = std::max<qsizetype>(32, (n + workers - 1) / workers);

    // Each slice comes back by pointer: the future gives copies of a list that it still
    // shares, and taking the items out of a shared list would copy them on the event loop.
    std::vector<QFuture<std::shared_ptr<QList<OpenedItem>>>> parts;
    for (qsizetype from = 0; from < n; from += slice) {
        const qsizetype count = std::min(slice, n - from);
        parts.push_back(QtConcurrent::run([items, key, held, from, count] {
            const std::span<const PasswordItemOut> all(items.toVector());
            return std::make_shared<QList<OpenedItem>>(
                openItemListFields(all.subspan(size_t(from), size_t(count)), key, held.get()));
        }));
    }
    out.reserve(n);
    for (auto& part : parts) {
        const std::shared_ptr<QList<OpenedItem>> opened = co_await part;
        for (OpenedItem& item : *opened)
            out.append(std::move(item));
    }
    // The reply's records of a large vault are let go on a worker, not on the event loop.
    (void)QtConcurrent::run([done = std::move(items), index = std::move(held)]() mutable {
        done = BuiltList<PasswordItemOut>();
        index.reset();
    });
    co_return out;
}

}  // namespace

QCoro::Task<std::optional<BuiltList<TagOut>>> requestTagList(ApiClient api)
{
    static const QString failed = QStringLiteral("获取标签列表失败: ");
    std::exception_ptr error;
    try {
        auto reply = co_await api.tagsApi().getTagList(sessionOrEmpty());
        if (!hasBody(reply, failed))
            co_return std::nullopt;
        if (!reply->data->data()) {
            logError(failed + QStringLiteral("回复没有数据"));
            co_return std::nullopt;
        }
        if (reply->data->code() != 0) {
            logError(failed + refusedText(reply->data->code(), reply->data->message()));
            co_return std::nullopt;
        }
        co_return *reply->data->data();
    } catch (...) {
        error = std::current_exception();
    }
    logError(failed + errorText(error));
    co_return std::nullopt;
}

QCoro::Task<std::optional<QList<OpenedItem>>> requestItemList(ApiClient api)
{
    return requestItemList(QList<ItemRecord>(), std::move(api));
}

QCoro::Task<std::optional<QList<OpenedItem>>> requestItemList(QList<ItemRecord> held, ApiClient api)
{
    static const QString failed = QStringLiteral("获取密码项目列表失败: ");
    std::exception_ptr error;
    try {
        auto reply = co_await api.passwordItemsApi().getPasswordItemList(sessionOrEmpty());
        if (!hasBody(reply, failed))
            co_return std::nullopt;
        if (reply->data->code() != 0) {
            logError(failed + refusedText(reply->data->code(), reply->data->message()));
            co_return std::nullopt;
        }
        // The key is taken here, on the event loop; the workers share nothing else with it.
        const std::optional<VaultRecord> vault = currentVault();
        auto opening = openOnWorkers(reply->data->data(), configuredClientPrivateKey(),
                                     vault ? std::move(held) : QList<ItemRecord>(), vault ? vault->id : 0);
        QList<OpenedItem> opened = co_await std::move(opening);
        (void)QtConcurrent::run([done = std::move(reply)]() mutable { done = decltype(done)(); });
        co_return opened;
    } catch (...) {
        error = std::current_exception();
    }
    logError(failed + errorText(error));
    co_return std::nullopt;
}

QCoro::Task<std::optional<OpenedItem>> requestItemDetail(qint64 itemId, ApiClient api)
{
    static const QString failed = QStringLiteral("获取密码项目详情失败: ");
    std::exception_ptr error;
    try {
        auto reply = co_await api.passwordItemsApi().getPasswordItemDetail(itemId, sessionOrEmpty());
        if (!hasBody(reply, failed))
            co_return std::nullopt;
        OpenedItem opened = openItemDetailFields(reply->data->data(), configuredClientPrivateKey());
        logDebug(QStringLiteral("获取密码项目详情成功: ") + QString::number(opened.item.id()));
        co_return opened;
    } catch (...) {
        error = std::current_exception();
    }
    logError(failed + errorText(error));
    co_return std::nullopt;
}

QCoro::Task<bool> requestItemUpdate(qint64 itemId, ItemRecord item, QList<FieldRecord> fields, QList<TagRecord> tags,
                                    ApiClient api)
{
    static const QString failed = QStringLiteral("修改密码项目失败: ");
    std::exception_ptr error;
    try {
        // Refused before anything is sealed or sent: an unopened value would go out as "".
        const PasswordItemCreate body = fillItemUpdateRequest(item, fields, tags);
        auto reply = co_await api.passwordItemsApi().putPasswordItemUpdate(itemId, body, sessionOrEmpty());
        if (!reply) {
            logError(failed + reply.error().text());
            co_return false;
        }
        co_return reply->data && reply->data->code() == 0 && reply->data->data();
    } catch (...) {
        error = std::current_exception();
    }
    logError(failed + errorText(error));
    co_return false;
}

QCoro::Task<std::optional<qint64>> requestItemCreate(ItemRecord item, QList<FieldRecord> fields, QList<TagRecord> tags,
                                                     ApiClient api)
{
    static const QString failed = QStringLiteral("创建密码项目失败: ");
    std::exception_ptr error;
    try {
        const PasswordItemCreate body = fillItemCreateRequest(item, fields, tags);
        auto reply = co_await api.passwordItemsApi().postPasswordItemAdd(body, sessionOrEmpty());
        if (!hasBody(reply, failed))
            co_return std::nullopt;
        const PasswordItemCreateOut& out = *reply->data;
        if (out.code() != 0) {
            logError(failed + refusedText(out.code(), out.message()));
            co_return std::nullopt;
        }
        if (out.data() <= 0) {
            logError(failed + QStringLiteral("服务返回的项目 id 无效: ") + QString::number(out.data()));
            co_return std::nullopt;
        }
        co_return out.data();
    } catch (...) {
        error = std::current_exception();
    }
    logError(failed + errorText(error));
    co_return std::nullopt;
}

QCoro::Task<std::optional<VaultLoginInitValues>> requestVaultLoginInit(qint64 vaultId, QString username, QString A,
                                                                       ApiClient api)
{
    static const QString failed = QStringLiteral("保险库登录初始化失败: ");
    std::exception_ptr error;
    try {
        const auto body = VaultLoginInitRequest::fromUpdates([&](VaultLoginInitRequestBuilder& b) {
            b.setVaultId(vaultId).setUsername(sealForServer(username)).setA(sealForServer(A));
        });
        auto reply = co_await api.vaultApi().postVaultLoginInit(vaultId, body);
        const BuiltMap* data = acceptedValues(reply, failed);
        if (!data)
            co_return std::nullopt;
        co_return VaultLoginInitValues{
            .salt = openedValue(*data, "salt"),
            .B = openedValue(*data, "B"),
            .u = openedValue(*data, "u"),
        };
    } catch (...) {
        error = std::current_exception();
    }
    logError(failed + errorText(error));
    co_return std::nullopt;
}

QCoro::Task<std::optional<VaultLoginVerifyValues>> requestVaultLoginVerify(qint64 vaultId, QString username,
                                                                           QString deviceId, QString A,
                                                                           QString clientProof, ApiClient api)
{
    static const QString failed = QStringLiteral("保险库登录验证失败: ");
    std::exception_ptr error;
    try {
        const auto body = VaultLoginVerifyRequest::fromUpdates([&](VaultLoginVerifyRequestBuilder& b) {
            b.setVaultId(vaultId)
                .setUsername(sealForServer(username))
                .setDeviceId(sealForServer(deviceId))
                .setA(sealForServer(A))
                .setClientProof(sealForServer(clientProof));
        });
        auto reply = co_await api.vaultApi().postVaultLoginVerify(vaultId, body);
        const BuiltMap* data = acceptedValues(reply, failed);
        if (!data)
            co_return std::nullopt;
        co_return VaultLoginVerifyValues{
            .sessionId = openedValue(*data, "session_id"),
            .serverProof = openedValue(*data, "server_proof"),
        };
    } catch (...) {
        error = std::current_exception();
    }
    logError(failed + errorText(error));
    co_return std::nullopt;
}

QCoro::Task<QString> requestVaultSessionRefresh(QString sessionId, ApiClient api)
{
    static const QString failed = QStringLiteral("刷新保险库会话失败: ");
    std::exception_ptr error;
    try {
        auto reply = co_await api.vaultApi().postVaultRefreshSession(sessionId);
        if (!reply)
            co_return failed + reply.error().text();
        co_return reply->data ? reply->data->message() : QString();
    } catch (...) {
        error = std::current_exception();
    }
    co_return failed + errorText(error);
}

QCoro::Task<std::optional<UserInfo>> requestUserInfo(ApiClient api)
{
    static const QString failed = QStringLiteral("获取用户信息失败: ");
    std::exception_ptr error;
    try {
        auto reply = co_await api.userApi().getUserInfo();
        if (!hasBody(reply, failed))
            co_return std::nullopt;
        co_return reply->data->data();
    } catch (...) {
        error = std::current_exception();
    }
    logError(failed + errorText(error));
    co_return std::nullopt;
}

}  // namespace tamsora
