#include "core/service/ItemDetailActions.h"

#include "api/PasswordItemsApi.h"
#include "core/items/ItemConversions.h"
#include "core/service/ServiceCalls.h"
#include "core/state/ItemListState.h"
#include "core/vault/VaultRecord.h"
#include "platform/ErrorText.h"
#include "platform/Log.h"

#include <QPointer>

#include <exception>
#include <functional>
#include <optional>

namespace tamsora {

namespace {

QString sessionOrEmpty() { return currentVaultSessionId().value_or(QString()); }

// The service took the change: a reply with a body, code 0 and data true.
bool accepted(const HttpResponse<BaseResponse>& reply)
{
    return reply.data && reply.data->code() == 0 && reply.data->data().value_or(false);
}

// Sends one change to the service: true when it took it. A call that failed or threw is
// logged as `failed` followed by why. The call is made inside, so that a throw while making
// it counts as a failure too.
QCoro::Task<bool> sendChange(ApiClient api, std::function<ApiCallTask<BaseResponse>(const PasswordItemsApi&)> makeCall,
                             QString failed)
{
    std::exception_ptr error;
    try {
        const PasswordItemsApi calls = api.passwordItemsApi();
        auto call = makeCall(calls);
        const auto reply = co_await std::move(call);
        if (!reply) {
            logError(failed + reply.error().text());
            co_return false;
        }
        co_return accepted(*reply);
    } catch (...) {
        error = std::current_exception();
    }
    logError(failed + errorText(error));
    co_return false;
}

enum class Flag { favourite, archived };

struct FlagTexts {
    QString callFailed;
    QString readBackFailed;
    QString readBackMissing;
};

FlagTexts textsFor(Flag flag)
{
    if (flag == Flag::archived)
        return {QStringLiteral("归档/取消归档密码项目失败: "), QStringLiteral("归档操作失败: "),
                QStringLiteral("归档后读不回项目，改为静默刷新: ")};
    return {QStringLiteral("设置密码项目收藏状态失败: "), QStringLiteral("收藏操作失败: "),
            QStringLiteral("收藏后读不回项目，改为静默刷新: ")};
}

QCoro::Task<bool> setItemFlag(ItemListState& items, qint64 itemId, bool on, Flag flag, ApiClient api)
{
    const FlagTexts texts = textsFor(flag);
    QPointer<ItemListState> state(&items);
    const quint64 generation = OpenVault::generation();
    auto change = sendChange(
        api,
        [&](const PasswordItemsApi& calls) {
            const PasswordItemFavoriteIn body =
                PasswordItemFavoriteIn::fromUpdates([on](PasswordItemFavoriteInBuilder& b) { b.setFavorite(on); });
            if (flag == Flag::archived)
                return calls.postPasswordItemArchive(itemId, body, sessionOrEmpty());
            return calls.postPasswordItemFavorite(itemId, body, sessionOrEmpty());
        },
        texts.callFailed);
    if (!co_await std::move(change))
        co_return false;

    std::exception_ptr error;
    try {
        // The change is made on the service either way; the held list is touched only while
        // the vault it was made in is still the open one.
        if (!state || OpenVault::generation() != generation)
            co_return true;
        auto readBack = requestItemDetail(itemId, api);
        const std::optional<OpenedItem> detail = co_await std::move(readBack);
        if (!state || OpenVault::generation() != generation)
            co_return true;
        if (detail) {
            state->replaceItem(toItemRecord(*detail));
        } else {
            logWarning(texts.readBackMissing + QString::number(itemId));
            auto refresh = state->refreshItems(true);
            co_await std::move(refresh);
        }
        co_return true;
    } catch (...) {
        error = std::current_exception();
    }
    logError(texts.readBackFailed + errorText(error));
    co_return false;
}

}  // namespace

QCoro::Task<bool> setItemFavourite(ItemListState& items, qint64 itemId, bool favourite, ApiClient api)
{
    return setItemFlag(items, itemId, favourite, Flag::favourite, std::move(api));
}

QCoro::Task<bool> setItemArchived(ItemListState& items, qint64 itemId, bool archived, ApiClient api)
{
    return setItemFlag(items, itemId, archived, Flag::archived, std::move(api));
}

QCoro::Task<bool> deleteItem(ItemListState& items, qint64 itemId, ApiClient api)
{
    QPointer<ItemListState> state(&items);
    auto change = sendChange(
        api, [itemId](const PasswordItemsApi& calls) { return calls.deletePasswordItem(itemId, sessionOrEmpty()); },
        QStringLiteral("删除密码项目失败: "));
    if (!co_await std::move(change))
        co_return false;

    std::exception_ptr error;
    try {
        if (state)
            state->removeItem(itemId);
        co_return true;
    } catch (...) {
        error = std::current_exception();
    }
    logError(QStringLiteral("删除操作失败: ") + errorText(error));
    co_return false;
}

}  // namespace tamsora
