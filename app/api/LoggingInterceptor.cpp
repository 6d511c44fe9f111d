#include "api/LoggingInterceptor.h"

#include "api/SessionHooks.h"
#include "api/records/RecordJson.h"
#include "platform/ErrorText.h"
#include "platform/Log.h"

#include <qcoro/qcorotimer.h>

#include <exception>

namespace tamsora {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using nlohmann::ordered_json;

namespace {

ordered_json safeEnvelope(const ordered_json& body)
{
    ordered_json out = ordered_json::object();
    if (body.contains("code") && !body["code"].is_structured())
        out["code"] = body["code"];
    if (body.contains("message") && body["message"].is_string())
        out["message"] = body["message"];
    if (body.contains("data")) {
        const ordered_json& data = body["data"];
        if (data.is_null() || data.is_boolean() || data.is_number())
            out["data"] = data;
    }
    if (body.contains("detail") && body["detail"].is_string())
        out["detail"] = body["detail"];
    if (body.contains("detail") && body["detail"].is_array()) {
        ordered_json detail = ordered_json::array();
        for (const ordered_json& entry : body["detail"]) {
            if (!entry.is_object())
                continue;
            ordered_json kept = ordered_json::object();
            for (const char* key : {"loc", "msg", "type"})
                if (entry.contains(key))
                    kept[key] = entry[key];
            detail.push_back(std::move(kept));
        }
        out["detail"] = std::move(detail);
    }
    return out;
}

}  // namespace

QString bodyText(const HttpBody& body)
{
    if (const auto* json = std::get_if<ordered_json>(&body))
        return jsonText(*json);
    if (const auto* form = std::get_if<FormFields>(&body))
        return QString::fromLatin1(encodeFormBody(*form));
    return {};
}

QString errorReplyText(const HttpReply& reply)
{
    if (reply.json) {
        if (reply.json->is_object())
            return jsonText(safeEnvelope(*reply.json));
        if (!reply.json->is_structured() && !reply.json->is_string())
            return jsonText(*reply.json);
    }
    if (reply.body.trimmed().isEmpty())
        return u"null"_s;
    return u"(非 JSON 内容, "_s + QString::number(reply.body.size()) + u" 字节)"_s;
}

QCoro::Task<HookResult> LoggingInterceptor::onRequest(HttpRequest& request)
{
    logDebug(u"🌐 请求: "_s + QString::fromLatin1(request.method) + u' ' + request.path);
    if (request.hasBody())
        logDebug(u"📦 请求数据长度: "_s + QString::number(bodyText(request.body).size()) + u" chars"_s);
    request.connectTimeout = requestTimeout;
    request.receiveTimeout = requestTimeout;
    co_return HookResult::next();
}

QCoro::Task<HookResult> LoggingInterceptor::onResponse(HttpReply& reply)
{
    logDebug(u"✅ 响应: "_s + QString::number(reply.statusCode) + u' ' + reply.request.path);
    // The size as it arrived: writing a reply out again only to measure it would cost a
    // second copy of a large vault and one level of recursion per level of nesting.
    if (reply.json)
        logDebug(u"📥 响应数据长度: "_s + QString::number(reply.body.size()) + u" bytes"_s);
    co_return HookResult::next();
}

QCoro::Task<HookResult> LoggingInterceptor::onError(HttpClientError& error)
{
    if (!error.response || error.response->statusCode != 403)
        co_return HookResult::next();

    logError(u"❌ 403 错误: "_s + QString::number(error.response->statusCode) + u" - "_s
             + errorReplyText(*error.response));
    const std::shared_ptr<SessionHooks> hooks = sessionHooks();
    const bool hasContext = hooks && hooks->hasNavigatorContext();
    logDebug(u"🔍 当前上下文: "_s + (hasContext ? u"存在"_s : u"不存在"_s));
    if (!hasContext) {
        logError(u"❌ 403 错误: 当前没有导航上下文，未锁定保险库"_s);
        co_return HookResult::next();
    }

    try {
        hooks->lockVault();
        co_await QCoro::sleepFor(100ms);
        // Without a signed-in user the vault gate is no place to go; the lock is enough.
        if (hooks->accessToken().isEmpty()) {
            logDebug(u"🔍 当前没有用户会话，不跳转到保险库页"_s);
        } else if (hooks->hasNavigator()) {
            std::optional<QString> failure;
            try {
                failure = hooks->navigateAndClear(u"/vault"_s);
            } catch (const std::exception& e) {
                failure = errorText(e);
            }
            if (failure)
                logError(u"❌ 全局navigatorKey跳转失败: "_s + *failure);
        }
    } catch (const std::exception& e) {
        logError(u"❌ 403 错误处理失败: "_s + errorText(e));
    } catch (...) {
        logError(u"❌ 403 错误处理失败: 未知错误"_s);
    }
    co_return HookResult::next();
}

}  // namespace tamsora
