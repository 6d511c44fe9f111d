#include "api/PasswordItemsApi.h"

namespace tamsora {

using namespace Qt::Literals::StringLiterals;

namespace {

EndpointCall itemCall(QByteArray method, const QString& path, const QString& vaultSessionId)
{
    return EndpointCall::make(std::move(method), path).withVaultSession(vaultSessionId).withBearer();
}

EndpointCall itemCall(QByteArray method, const QString& pathTemplate, qint64 itemId, const QString& vaultSessionId)
{
    return itemCall(std::move(method), fillPath(pathTemplate, u"item_id", itemId), vaultSessionId);
}

}  // namespace

PasswordItemsApi ApiClient::passwordItemsApi() const { return PasswordItemsApi(*this); }

ApiCallTask<PasswordItemListOut> PasswordItemsApi::getPasswordItemList(const QString& vaultSessionId) const
{
    return client_.call<PasswordItemListOut>(itemCall("GET", u"/api/v1/password_items/list"_s, vaultSessionId)
                                                 .withReplyLimit(kLargeReplyBytes)
                                                 .withTotalTimeout(kItemListTotalTimeout));
}

ApiCallTask<PasswordItemCreateOut> PasswordItemsApi::postPasswordItemAdd(const PasswordItemCreate& body,
                                                                         const QString& vaultSessionId) const
{
    return client_.call<PasswordItemCreateOut>(
        itemCall("POST", u"/api/v1/password_items/add"_s, vaultSessionId).withContentType(u"application/json"_s), body);
}

ApiCallTask<PasswordItemDetailOut> PasswordItemsApi::getPasswordItemDetail(qint64 itemId,
                                                                           const QString& vaultSessionId) const
{
    return client_.call<PasswordItemDetailOut>(
        itemCall("GET", u"/api/v1/password_items/{item_id}/detail"_s, itemId, vaultSessionId)
            .withReplyLimit(kLargeReplyBytes));
}

ApiCallTask<PasswordItemUpdateOut> PasswordItemsApi::putPasswordItemUpdate(qint64 itemId,
                                                                           const PasswordItemCreate& body,
                                                                           const QString& vaultSessionId) const
{
    return client_.call<PasswordItemUpdateOut>(
        itemCall("PUT", u"/api/v1/password_items/{item_id}/update"_s, itemId, vaultSessionId)
            .withContentType(u"application/json"_s),
        body);
}

ApiCallTask<BaseResponse> PasswordItemsApi::deletePasswordItem(qint64 itemId, const QString& vaultSessionId) const
{
    return client_.call<BaseResponse>(
        itemCall("DELETE", u"/api/v1/password_items/{item_id}/delete"_s, itemId, vaultSessionId));
}

ApiCallTask<BaseResponse> PasswordItemsApi::postPasswordItemArchive(qint64 itemId, const PasswordItemFavoriteIn& body,
                                                                    const QString& vaultSessionId) const
{
    return client_.call<BaseResponse>(
        itemCall("POST", u"/api/v1/password_items/{item_id}/archive"_s, itemId, vaultSessionId)
            .withContentType(u"application/json"_s),
        body);
}

ApiCallTask<BaseResponse> PasswordItemsApi::postPasswordItemFavorite(qint64 itemId, const PasswordItemFavoriteIn& body,
                                                                     const QString& vaultSessionId) const
{
    return client_.call<BaseResponse>(
        itemCall("POST", u"/api/v1/password_items/{item_id}/favorite"_s, itemId, vaultSessionId)
            .withContentType(u"application/json"_s),
        body);
}

ApiCallTask<PasswordItemLogListOut> PasswordItemsApi::getPasswordItemLogs(qint64 itemId,
                                                                          const QString& vaultSessionId) const
{
    return client_.call<PasswordItemLogListOut>(
        itemCall("GET", u"/api/v1/password_items/{item_id}/logs"_s, itemId, vaultSessionId));
}

}  // namespace tamsora
