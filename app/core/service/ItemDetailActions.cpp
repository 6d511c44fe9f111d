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
#include <optional>

namespace tamsora {

namespace {

QString sessionOrEmpty()
{
    return currentVaultSessionId().value_or(QString());
}

// The service took the change: a reply with a body, code 0 and data true.
bool accepted(const HttpResponse<BaseResponse>& reply)
{
    return reply.data && reply.data->code() == 0 && reply.data->data().value_or(false);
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
    std::exception_ptr error;

    try {
        const PasswordItemsApi calls = api.passwordItemsApi();
        const PasswordItemFavoriteIn body =
            PasswordItemFavoriteIn::fromUpdates([on](PasswordItemFavoriteInBuilder& b) { b.setFavorite(on); });
        std::optional<ApiCallTask<BaseResponse>> call;
        if (flag == Flag::archived)
            call.emplace(calls.postPasswordItemArchive(itemId, body, sessionOrEmpty()));
        else
            call.emplace(calls.postPasswordItemFavorite(itemId, body, sessionOrEmpty()));
        const auto reply = co_await std::move(*call);
        if (!reply) {
            logError(texts.callFailed + reply.error().text());
            co_return false;
        }
        if (!accepted(*reply))
            co_return false;
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        logError(texts.callFailed + errorText(error));
        co_return false;
    }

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
    std::exception_ptr error;
    try {
        const PasswordItemsApi calls = api.passwordItemsApi();
        auto call = calls.deletePasswordItem(itemId, sessionOrEmpty());
        const auto reply = co_await std::move(call);
        if (!reply) {
            logError(QStringLiteral("删除密码项目失败: ") + reply.error().text());
            co_return false;
        }
        if (!accepted(*reply))
            co_return false;
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        logError(QStringLiteral("删除密码项目失败: ") + errorText(error));
        co_return false;
    }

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
