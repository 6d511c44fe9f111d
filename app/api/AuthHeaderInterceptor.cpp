#include "api/AuthHeaderInterceptor.h"

#include "api/LoggingInterceptor.h"
#include "api/SessionHooks.h"
#include "platform/ErrorText.h"
#include "platform/Log.h"

#include <QObject>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <exception>

namespace tamsora {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The one sign-out after a 401 that may run at a time, process-wide.
class SignOutInFlight : public QObject {
    Q_OBJECT
public:
    bool running = false;

signals:
    void finished();
};

SignOutInFlight& signOutInFlight()
{
    // Never destroyed: a waiting 401 may still hold on to it at exit.
    static SignOutInFlight* gate = new SignOutInFlight;
    return *gate;
}

QCoro::Task<void> signOutAndShowLogin(std::shared_ptr<SessionHooks> hooks)
{
    try {
        co_await hooks->signOut();
        co_await QCoro::sleepFor(100ms);
        if (hooks->hasNavigator()) {
            std::optional<QString> failure;
            try {
                failure = hooks->navigateAndClear(u"/login"_s);
            } catch (const std::exception& e) {
                failure = errorText(e);
            }
            if (failure)
                logError(u"❌ 全局navigatorKey跳转失败: "_s + *failure);
        }
    } catch (const std::exception& e) {
        logError(u"❌ 401 错误处理失败: "_s + errorText(e));
    } catch (...) {
        logError(u"❌ 401 错误处理失败: 未知错误"_s);
    }
}

}  // namespace

QString bearerHeaderValue(const QString& token) { return u"Bearer "_s + token; }

QCoro::Task<std::optional<QString>> awaitBearerToken()
{
    const std::shared_ptr<SessionHooks> hooks = sessionHooks();
    if (!hooks || !hooks->hasNavigatorContext())
        co_return std::nullopt;
    while (hooks->isRestoring())
        co_await QCoro::sleepFor(10ms);
    QString token = hooks->accessToken();
    if (token.isEmpty())
        co_return std::nullopt;
    co_return token;
}

QCoro::Task<HookResult> AuthHeaderInterceptor::onRequest(HttpRequest& request)
{
    if (const std::optional<QString> token = co_await awaitBearerToken())
        request.headers.set(u"Authorization"_s, bearerHeaderValue(*token));
    co_return HookResult::next();
}

QCoro::Task<HookResult> AuthHeaderInterceptor::onError(HttpClientError& error)
{
    if (!error.response || error.response->statusCode != 401)
        co_return HookResult::next();

    logError(u"❌ 401 错误: "_s + QString::number(error.response->statusCode) + u" - "_s
             + errorReplyText(*error.response));
    const std::shared_ptr<SessionHooks> hooks = sessionHooks();
    const bool hasContext = hooks && hooks->hasNavigatorContext();
    logDebug(u"🔍 当前上下文: "_s + (hasContext ? u"存在"_s : u"不存在"_s));
    if (!hasContext) {
        logError(u"❌ 401 错误: 当前没有导航上下文，未退出登录"_s);
        co_return HookResult::next();
    }

    SignOutInFlight& gate = signOutInFlight();
    if (gate.running) {
        logDebug(u"🔍 退出登录已在进行，等待其完成"_s);
        co_await qCoro(&gate, &SignOutInFlight::finished);
        co_return HookResult::next();
    }
    gate.running = true;
    co_await signOutAndShowLogin(hooks);
    gate.running = false;
    emit gate.finished();
    co_return HookResult::next();
}

}  // namespace tamsora

#include "AuthHeaderInterceptor.moc"
