#include "api/ApiClient.h"

#include "api/BoundedJson.h"
#include "api/ProcessNetwork.h"
#include "platform/AppConfig.h"
#include "platform/ErrorText.h"
#include "platform/Log.h"
#include "platform/SecretWipe.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <limits>

namespace tamsora {

using namespace Qt::Literals::StringLiterals;
using nlohmann::ordered_json;

namespace {

bool isLoopbackHost(const QString& host)
{
    return host == "127.0.0.1"_L1 || host == "::1"_L1 || host.compare("localhost"_L1, Qt::CaseInsensitive) == 0;
}

QString originText(const QUrl& url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

// Tokens and sealed values may only travel encrypted, except to this machine itself.
std::optional<QString> checkOrigin(const QUrl& url, const QString& shown)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == "https"_L1)
        return std::nullopt;
    if (scheme == "http"_L1 && isLoopbackHost(url.host()))
        return std::nullopt;
    return u"服务地址必须使用 https: "_s + shown;
}

QString durationText(std::chrono::milliseconds d)
{
    if (d.count() % 1000 == 0)
        return QString::number(d.count() / 1000) + u" 秒"_s;
    return QString::number(d.count()) + u" 毫秒"_s;
}

// A header name is an HTTP token; a value must not break out of its line.
bool isHeaderName(const QString& name)
{
    if (name.isEmpty())
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
               || QStringView(u"!#$%&'*+-.^_`|~").contains(c);
    });
}

bool isHeaderValue(const QString& value)
{
    return std::none_of(value.begin(), value.end(), [](QChar c) { return c == u'\r' || c == u'\n' || c == u'\0'; });
}

// Never null: Qt drops a header whose value is a null byte array, and an empty value must
// still be sent.
QByteArray headerBytes(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.isNull())
        bytes = QByteArray("", 0);
    return bytes;
}

bool isAcceptedStatus(int status) { return status >= 200 && status <= 299; }

constexpr qint64 kReplyReadBufferBytes = qint64(1) << 20;

bool isBlank(const QByteArray& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// The HTTP client's own request hook, ahead of the given interceptors: a body without a
// content type is announced as JSON when it is a map, a list of maps or a text.
class DefaultContentTypeHook final : public Interceptor {
public:
    QCoro::Task<HookResult> onRequest(HttpRequest& request) override
    {
        if (request.hasBody() && request.contentType.isEmpty()) {
            if (const auto* json = std::get_if<ordered_json>(&request.body)) {
                const bool listOfMaps =
                    json->is_array()
                    && std::all_of(json->begin(), json->end(), [](const ordered_json& v) { return v.is_object(); });
                if (json->is_object() || json->is_string() || listOfMaps)
                    request.contentType = u"application/json"_s;
            } else if (std::holds_alternative<FormFields>(request.body)) {
                request.contentType = u"application/x-www-form-urlencoded"_s;
            }
        }
        co_return HookResult::next();
    }
};

}  // namespace

std::optional<QString> checkBaseUrl(const QString& baseUrl)
{
    const QUrl url(baseUrl);
    if (url.host().isEmpty())
        return u"Invalid argument (baseUrl): Must be a valid URL on platforms other than Web.: \""_s + baseUrl
               + u"\""_s;
    return checkOrigin(url, baseUrl);
}

ApiBaseOptions apiBaseOptions()
{
    ApiBaseOptions options;
    options.baseUrl = appConfig().serviceBaseUrl();
    return options;
}

struct ApiClient::Impl {
    ApiBaseOptions options;
    InterceptorList chain;
    std::optional<QString> setupError;
    // Null once the application object went away (the client is deleted with it).
    QPointer<QNetworkAccessManager> network;

    ~Impl()
    {
        // The last holder of a client may let go while one of its replies is still emitting.
        if (network)
            network->deleteLater();
    }
};

namespace {

using ImplPtr = std::shared_ptr<ApiClient::Impl>;

struct Sent {
    std::optional<HttpReply> reply;
    std::optional<HttpClientError> error;
};

// Overwrites the header bytes a request went out with (the bearer token and the vault
// session id among them) once nothing else holds them: after the last reply that carried
// them is deleted. A buffer Qt still shares then is only released.
class SentHeaderWipe {
public:
    SentHeaderWipe() = default;
    SentHeaderWipe(const SentHeaderWipe&) = delete;
    SentHeaderWipe& operator=(const SentHeaderWipe&) = delete;
    ~SentHeaderWipe()
    {
        auto wipeAll = [built = std::move(built_)] {
            for (QByteArray& bytes : *built)
                wipeBytes(bytes);
        };
        if (!lastReply_ || !QCoreApplication::instance()) {
            wipeAll();
            return;
        }
        // The reply still holds its request while it reports its destruction.
        QObject::connect(lastReply_, &QObject::destroyed, QCoreApplication::instance(),
                         [wipeAll] { QTimer::singleShot(0, QCoreApplication::instance(), wipeAll); });
    }

    QByteArray keep(QByteArray bytes)
    {
        built_->append(bytes);
        return bytes;
    }
    void watch(QNetworkReply* reply) { lastReply_ = reply; }

private:
    std::shared_ptr<QList<QByteArray>> built_ = std::make_shared<QList<QByteArray>>();
    QPointer<QNetworkReply> lastReply_;
};

// One HTTP exchange as it goes out: Qt follows no redirect itself (it may send a request
// twice while doing so); send() follows them one by one.
struct Exchange {
    QUrl url;
    QByteArray method;
    QNetworkRequest outgoing;
    QByteArray payload;
    bool withBody = false;
};

// What came back from one exchange: a reply with a status, or a failure.
struct Exchanged {
    std::optional<HttpErrorKind> failedAs;
    QString message;
    QString error;
    int statusCode = 0;
    QString statusMessage;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

QString sizeText(qint64 bytes)
{
    if (bytes % (qint64(1) << 20) == 0)
        return QString::number(bytes >> 20) + u" MiB"_s;
    return QString::number(bytes) + u" 字节"_s;
}

QString tooLargeText(qint64 cap) { return u"服务器响应过大（超过 "_s + sizeText(cap) + u"）"_s; }

// `deadline` is when the whole call must be over (forever when it has no total time-out).
QCoro::Task<Exchanged> exchange(ImplPtr impl, const HttpRequest& request, const Exchange& ex, QDeadlineTimer deadline,
                                SentHeaderWipe& headerWipe)
{
    if (!impl->network) {
        Exchanged gone;
        gone.failedAs = HttpErrorKind::cancel;
        gone.message = u"程序正在退出，请求已取消"_s;
        co_return gone;
    }
    QNetworkRequest outgoing = ex.outgoing;
    outgoing.setUrl(ex.url);
    QNetworkReply* reply = ex.withBody ? impl->network->sendCustomRequest(outgoing, ex.method, ex.payload)
                                       : impl->network->sendCustomRequest(outgoing, ex.method);
    headerWipe.watch(reply);
    // Qt reads from the socket only as far as this buffer allows: a body arriving faster than
    // it is taken (or past the cap, until the abort lands) waits in the socket instead of
    // piling up in memory.
    reply->setReadBufferSize(kReplyReadBufferBytes);

    // Everything below that reacts to the reply lives in this frame and goes with it.
    QObject watcher;
    QTimer connectTimer;
    QTimer receiveTimer;
    QTimer totalTimer;
    connectTimer.setSingleShot(true);
    receiveTimer.setSingleShot(true);
    totalTimer.setSingleShot(true);
    // The body is taken from the reply as it arrives, so that its size is known at every
    // step and a reply past the cap is stopped before it fills the memory.
    QByteArray received;
    std::optional<HttpErrorKind> abortedAs;
    QString abortMessage;
    bool connecting = true;

    // Aborting from inside one of the reply's own signals is not safe; do it from the loop.
    auto abortAs = [&, guard = QPointer<QNetworkReply>(reply)](HttpErrorKind kind, QString message) {
        if (abortedAs)
            return;
        abortedAs = kind;
        abortMessage = std::move(message);
        QTimer::singleShot(0, reply, [guard] {
            if (guard && !guard->isFinished())
                guard->abort();
        });
    };
    auto startReceiving = [&] {
        connecting = false;
        connectTimer.stop();
        if (request.receiveTimeout.count() > 0)
            receiveTimer.start(request.receiveTimeout);
    };
    auto dataMoved = [&] {
        if (connecting)
            startReceiving();
        else if (receiveTimer.isActive())
            receiveTimer.start(request.receiveTimeout);
    };

    QObject::connect(&connectTimer, &QTimer::timeout, &watcher, [&] {
        abortAs(HttpErrorKind::connectionTimeout,
                u"连接服务器超时（"_s + durationText(request.connectTimeout) + u"）"_s);
    });
    QObject::connect(&receiveTimer, &QTimer::timeout, &watcher, [&] {
        abortAs(HttpErrorKind::receiveTimeout,
                u"等待服务器响应超时（"_s + durationText(request.receiveTimeout) + u"）"_s);
    });
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, &watcher, [&] {
        connecting = true;
        receiveTimer.stop();
        if (request.connectTimeout.count() > 0)
            connectTimer.start(request.connectTimeout);
    });
    // The connection stands once the request went out (or, over TLS, once the handshake is
    // done); from then on the wait is for the reply.
    QObject::connect(reply, &QNetworkReply::requestSent, &watcher, startReceiving);
    QObject::connect(reply, &QNetworkReply::encrypted, &watcher, [&] {
        if (connecting)
            startReceiving();
    });
    QObject::connect(&totalTimer, &QTimer::timeout, &watcher, [&] {
        abortAs(HttpErrorKind::receiveTimeout,
                u"服务器响应时间过长（超过 "_s + durationText(request.totalTimeout) + u"）"_s);
    });
    const qint64 cap = request.maxReplyBytes;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &watcher, [&] {
        dataMoved();
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!announced.isValid())
            return;
        if (cap > 0 && announced.toLongLong() > cap)
            abortAs(HttpErrorKind::badResponse, tooLargeText(cap));
        else if (cap > 0 && announced.toLongLong() > received.capacity())
            received.reserve(qsizetype(announced.toLongLong()));
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &watcher, [&] {
        dataMoved();
        if (abortedAs)
            return;
        const qint64 waiting = reply->bytesAvailable();
        if (cap > 0 && received.size() + waiting > cap) {
            abortAs(HttpErrorKind::badResponse, tooLargeText(cap));
            return;
        }
        received += reply->read(waiting);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &watcher, dataMoved);
    QObject::connect(reply, &QNetworkReply::uploadProgress, &watcher, [&](qint64 sent, qint64) {
        if (sent > 0)
            dataMoved();
    });
    if (request.cancelToken) {
        QObject::connect(request.cancelToken.get(), &CancelToken::cancelled, &watcher,
                         [&] { abortAs(HttpErrorKind::cancel, u"请求已取消"_s); });
    }
    if (request.connectTimeout.count() > 0)
        connectTimer.start(request.connectTimeout);
    if (!deadline.isForever())
        // QTimer counts in int milliseconds; the deadlines are minutes, far below its limit.
        totalTimer.start(int(std::clamp<qint64>(deadline.remainingTime(), 0, std::numeric_limits<int>::max())));

    co_await reply;

    connectTimer.stop();
    receiveTimer.stop();
    totalTimer.stop();
    reply->deleteLater();

    Exchanged out;
    const QNetworkReply::NetworkError networkError = reply->error();
    const QString errorString = reply->errorString();
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    auto failed = [&](HttpErrorKind kind, QString message) {
        out.failedAs = kind;
        out.message = std::move(message);
        out.error = errorString;
        return out;
    };

    if (abortedAs)
        co_return failed(*abortedAs, abortMessage);

    // A status with a transport failure (the connection broke in the middle of the body) is
    // no reply.
    const bool transportFailed = networkError != QNetworkReply::NoError && networkError < 100;
    if (statusAttribute.isValid() && !transportFailed) {
        out.statusCode = statusAttribute.toInt();
        out.statusMessage = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        out.headers = reply->rawHeaderPairs();
        received += reply->readAll();
        if (cap > 0 && received.size() > cap)
            co_return failed(HttpErrorKind::badResponse, tooLargeText(cap));
        out.body = std::move(received);
        out.error = errorString;
        co_return out;
    }

    switch (networkError) {
    case QNetworkReply::OperationCanceledError:
        co_return failed(HttpErrorKind::cancel, u"请求已取消"_s);
    case QNetworkReply::TimeoutError:
        co_return failed(connecting ? HttpErrorKind::connectionTimeout : HttpErrorKind::receiveTimeout,
                         connecting ? u"连接服务器超时"_s : u"等待服务器响应超时"_s);
    default:
        break;
    }
    // The transport's own text is English and names the socket's state: the log keeps it,
    // the user reads a Chinese one.
    // (The texts of the other errors can carry the request's address, so only their code is.)
    if (networkError != QNetworkReply::NoError && networkError < 200) {
        logWarning(u"网络请求失败 ("_s + QString::number(int(networkError)) + u"): "_s + errorString);
        co_return failed(HttpErrorKind::connectionError, u"无法连接服务器: "_s + transportFailureText(networkError));
    }
    logWarning(u"网络请求失败 ("_s + QString::number(int(networkError)) + u")"_s);
    co_return failed(HttpErrorKind::unknown, u"网络请求失败（错误码 "_s + QString::number(int(networkError)) + u"）"_s);
}

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    const QString scheme = a.scheme().toLower();
    const int defaultPort = scheme == "https"_L1 ? 443 : (scheme == "http"_L1 ? 80 : -1);
    return scheme == b.scheme().toLower() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && a.port(defaultPort) == b.port(defaultPort);
}

std::optional<QByteArray> headerOf(const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& name)
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

// Sends the request and waits for its reply, with the connect and receive time-outs, and
// follows at most `maxRedirects` redirects on the request's own origin. Runs no hook.
QCoro::Task<Sent> send(ImplPtr impl, const HttpRequest& request)
{
    auto fail = [&](HttpErrorKind kind, QString message, QString error = {},
                    SourceLocation where = SourceLocation::current()) {
        return Sent{std::nullopt, HttpClientError::make(kind, request, std::move(message), std::move(error), where)};
    };

    if (request.cancelToken && request.cancelToken->isCancelled())
        co_return fail(HttpErrorKind::cancel, u"请求已取消"_s);
    if (auto problem = checkBaseUrl(request.baseUrl))
        co_return fail(HttpErrorKind::unknown, *problem, *problem);
    if (request.connectTimeout.count() < 0)
        co_return fail(HttpErrorKind::unknown, u"connectTimeout should be positive"_s);
    if (request.receiveTimeout.count() < 0)
        co_return fail(HttpErrorKind::unknown, u"receiveTimeout should be positive"_s);
    if (request.totalTimeout.count() < 0)
        co_return fail(HttpErrorKind::unknown, u"totalTimeout should be positive"_s);

    // Declared before the exchange so that it ends after it, when no request of ours is left.
    SentHeaderWipe headerWipe;
    Exchange ex;
    ex.url = QUrl(request.urlText(), QUrl::StrictMode);
    if (!ex.url.isValid() || ex.url.host().isEmpty())
        co_return fail(HttpErrorKind::unknown, u"请求地址无效"_s, ex.url.errorString());
    if (auto problem = checkOrigin(ex.url, originText(ex.url)))
        co_return fail(HttpErrorKind::unknown, *problem);

    ex.method = request.method;
    ex.outgoing.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : request.headers.entries()) {
        if (!isHeaderName(name) || !isHeaderValue(value))
            co_return fail(HttpErrorKind::unknown, u"请求头含有非法字符: "_s + name.left(64));
        ex.outgoing.setRawHeader(name.toLatin1(), headerWipe.keep(headerBytes(value)));
    }
    if (!request.contentType.isEmpty()) {
        if (!isHeaderValue(request.contentType))
            co_return fail(HttpErrorKind::unknown, u"请求头含有非法字符: Content-Type"_s);
        ex.outgoing.setRawHeader("Content-Type", headerBytes(request.contentType));
    }

    if (const auto* json = std::get_if<ordered_json>(&request.body)) {
        try {
            ex.payload = QByteArray::fromStdString(json->dump());
        } catch (const std::exception& e) {
            const QString what = errorText(e);
            co_return fail(HttpErrorKind::unknown, u"请求数据编码失败: "_s + what, what);
        }
    } else if (const auto* form = std::get_if<FormFields>(&request.body)) {
        ex.payload = encodeFormBody(*form);
    }
    ex.withBody = request.hasBody();

    const QUrl origin = ex.url;
    QList<QUrl> redirects;
    const QDeadlineTimer deadline = request.totalTimeout.count() > 0 ? QDeadlineTimer(request.totalTimeout)
                                                                     : QDeadlineTimer(QDeadlineTimer::Forever);
    for (;;) {
        Exchanged got = co_await exchange(impl, request, ex, deadline, headerWipe);
        if (got.failedAs)
            co_return fail(*got.failedAs, got.message, got.error);

        const auto location = headerOf(got.headers, "Location");
        if (isRedirectStatus(got.statusCode) && location && request.maxRedirects > 0) {
            const QUrl target = ex.url.resolved(QUrl::fromEncoded(*location));
            // The token and Vault-Session-Id go along with every hop, so a redirect may
            // only stay on the origin the request was made for.
            if (!target.isValid() || !sameOrigin(origin, target))
                co_return fail(HttpErrorKind::unknown, u"已拒绝跳转到其他站点: "_s + originText(target));
            if (redirects.size() >= request.maxRedirects)
                co_return fail(HttpErrorKind::unknown,
                               u"重定向次数过多（最多 "_s + QString::number(request.maxRedirects) + u" 次）"_s);
            redirects.append(target);
            ex.url = target;
            // 303, and 301/302 after a POST, continue as a GET without the body; 307 and
            // 308 repeat the request as it was.
            if (got.statusCode == 303 || ((got.statusCode == 301 || got.statusCode == 302) && ex.method == "POST")) {
                if (ex.method != "HEAD")
                    ex.method = "GET";
                ex.withBody = false;
                ex.payload.clear();
                ex.outgoing.setRawHeader("Content-Type", QByteArray());
            }
            continue;
        }

        HttpReply reply;
        reply.request = request;
        reply.statusCode = got.statusCode;
        reply.statusMessage = got.statusMessage;
        reply.headers = std::move(got.headers);
        reply.body = std::move(got.body);
        reply.redirects = redirects;
        std::optional<JsonReadFailure> unreadable;
        if (!isBlank(reply.body)) {
            BoundedJson parsed;
            if (reply.body.size() < kWorkerReadBytes) {
                parsed = parseBoundedJson(reply.body);
            } else {
                // A large vault's item list takes long enough to parse to freeze the window.
                // (Named before the co_await: see the coroutine traps in api/ApiCallTask.h.)
                // Handed over by pointer: the future gives copies, and a copy of a large
                // reply costs on the event loop what the worker saved.
                QFuture<std::shared_ptr<BoundedJson>> parsing = QtConcurrent::run(
                    [body = reply.body] { return std::make_shared<BoundedJson>(parseBoundedJson(body)); });
                const std::shared_ptr<BoundedJson> done = co_await parsing;
                parsed = std::move(*done);
            }
            if (parsed.value) {
                cutServiceMessages(*parsed.value);
                reply.json = std::move(parsed.value);
            }
            unreadable = parsed.failure;
        }
        if (!isAcceptedStatus(reply.statusCode)) {
            auto error =
                HttpClientError::make(HttpErrorKind::badResponse, request,
                                      u"服务器返回错误状态码 "_s + QString::number(reply.statusCode), got.error);
            error.response = std::move(reply);
            co_return Sent{std::nullopt, std::move(error)};
        }
        if (unreadable == JsonReadFailure::tooDeep) {
            auto error =
                HttpClientError::make(HttpErrorKind::badResponse, request,
                                      u"服务器响应嵌套过深（超过 "_s + QString::number(kMaxJsonDepth) + u" 层）"_s);
            error.response = std::move(reply);
            co_return Sent{std::nullopt, std::move(error)};
        }
        if (unreadable) {
            auto error = HttpClientError::make(HttpErrorKind::unknown, request, u"服务器响应不是有效的 JSON"_s);
            error.response = std::move(reply);
            co_return Sent{std::nullopt, std::move(error)};
        }
        co_return Sent{std::move(reply), std::nullopt};
    }
}

QCoro::Task<ApiResult<HttpReply>> runChain(ImplPtr impl, HttpRequest request)
{
    if (impl->setupError)
        co_return HttpClientError::make(HttpErrorKind::unknown, std::move(request), *impl->setupError,
                                        *impl->setupError);
    if (auto problem = checkBaseUrl(request.baseUrl))
        co_return HttpClientError::make(HttpErrorKind::unknown, std::move(request), *problem, *problem);

    const InterceptorList chain = impl->chain;
    for (const auto& hook : chain) {
        HookResult step = co_await hook->onRequest(request);
        if (step.kind() == HookResult::Kind::resolve)
            co_return *step.reply();
        if (step.kind() == HookResult::Kind::reject)
            co_return *step.error();
    }

    Sent sent = co_await send(impl, request);

    if (sent.reply) {
        HttpReply reply = std::move(*sent.reply);
        for (const auto& hook : chain) {
            HookResult step = co_await hook->onResponse(reply);
            if (step.kind() == HookResult::Kind::resolve)
                co_return *step.reply();
            if (step.kind() == HookResult::Kind::reject)
                co_return *step.error();
        }
        co_return reply;
    }

    HttpClientError error = std::move(*sent.error);
    for (const auto& hook : chain) {
        HookResult step = co_await hook->onError(error);
        if (step.kind() == HookResult::Kind::resolve)
            co_return *step.reply();
        if (step.kind() == HookResult::Kind::reject)
            co_return *step.error();
    }
    co_return error;
}

}  // namespace

ApiClient::ApiClient(InterceptorList interceptors, ApiBaseOptions options) : impl_(std::make_shared<Impl>())
{
    impl_->options = std::move(options);
    impl_->setupError = checkBaseUrl(impl_->options.baseUrl);
    if (impl_->options.connectTimeout.count() < 0)
        impl_->setupError = u"connectTimeout should be positive"_s;
    impl_->chain.push_back(std::make_shared<DefaultContentTypeHook>());
    for (auto& interceptor : interceptors)
        if (interceptor)
            impl_->chain.push_back(std::move(interceptor));
    impl_->network = newProcessNetwork();
}

const ApiBaseOptions& ApiClient::options() const { return impl_->options; }
const InterceptorList& ApiClient::interceptors() const { return impl_->chain; }
const std::optional<QString>& ApiClient::setupError() const { return impl_->setupError; }

HttpRequest ApiClient::newRequest(QByteArray method, QString path) const
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.baseUrl = impl_->options.baseUrl;
    request.connectTimeout = impl_->options.connectTimeout;
    request.receiveTimeout = impl_->options.receiveTimeout;
    request.totalTimeout = impl_->options.totalTimeout;
    request.maxReplyBytes = impl_->options.maxReplyBytes;
    request.maxRedirects = impl_->options.maxRedirects;
    return request;
}

QString fillPath(QString pathTemplate, QStringView name, qint64 value)
{
    return pathTemplate.replace(QLatin1Char('{') + name.toString() + QLatin1Char('}'), QString::number(value));
}

HttpRequest ApiClient::prepare(const EndpointCall& call) const
{
    HttpRequest request = newRequest(call.method, call.path);
    request.headers = call.headers;
    if (call.vaultSessionId)
        request.headers.set(u"Vault-Session-Id"_s, *call.vaultSessionId);
    request.extra["secure"] = call.requiresBearer
                                  ? ordered_json::array({{{"type", "oauth2"}, {"name", "OAuth2PasswordBearer"}}})
                                  : ordered_json::array();
    request.contentType = call.contentType;
    if (call.maxReplyBytes)
        request.maxReplyBytes = *call.maxReplyBytes;
    if (call.totalTimeout)
        request.totalTimeout = *call.totalTimeout;
    return request;
}

HttpClientError ApiClient::encodeError(HttpRequest request, const std::exception& e, SourceLocation where)
{
    const QString what = errorText(e);
    return HttpClientError::make(HttpErrorKind::unknown, std::move(request), u"请求数据编码失败: "_s + what, what,
                                 where);
}

void ApiClient::releaseOffLoop(std::shared_ptr<const HttpReply> reply)
{
    (void)QtConcurrent::run([done = std::move(reply)]() mutable { done.reset(); });
}

HttpClientError ApiClient::decodeError(const HttpReply& reply, const std::exception& e, SourceLocation where)
{
    const QString what = errorText(e);
    auto error =
        HttpClientError::make(HttpErrorKind::unknown, reply.request, u"响应数据解析失败: "_s + what, what, where);
    error.response = reply;
    return error;
}

QCoro::Task<ApiResult<HttpReply>> ApiClient::fetch(HttpRequest request) const
{
    // The coroutine holds the client's state itself, never this handle.
    return runChain(impl_, std::move(request));
}

namespace {

struct SharedClients {
    QMutex mutex;
    ApiClient* clients[2] = {nullptr, nullptr};
    bool stale[2] = {false, false};
    ApiClient::InterceptorFactory factories[2];
};

SharedClients& shared()
{
    // Never destroyed: the clients outlive every caller, up to the exit of the program.
    static SharedClients* state = new SharedClients;
    return *state;
}

ApiClient& sharedClient(ApiClient::Shared which)
{
    SharedClients& s = shared();
    const int i = which == ApiClient::Shared::instance ? 0 : 1;
    ApiClient::InterceptorFactory factory;
    {
        QMutexLocker lock(&s.mutex);
        if (s.clients[i] && !s.stale[i])
            return *s.clients[i];
        factory = s.factories[i];
    }
    // The factory runs unlocked: the interceptors it makes may look things up.
    ApiClient made(factory ? factory() : InterceptorList{}, apiBaseOptions());
    QMutexLocker lock(&s.mutex);
    if (!s.clients[i]) {
        s.clients[i] = new ApiClient(std::move(made));
    } else if (s.stale[i]) {
        *s.clients[i] = std::move(made);
    }
    s.stale[i] = false;
    return *s.clients[i];
}

}  // namespace

ApiClient& ApiClient::instance() { return sharedClient(Shared::instance); }

ApiClient& authApiClient() { return sharedClient(ApiClient::Shared::auth); }

void ApiClient::installInterceptors(Shared which, InterceptorFactory factory)
{
    SharedClients& s = shared();
    const int i = which == Shared::instance ? 0 : 1;
    QMutexLocker lock(&s.mutex);
    s.factories[i] = std::move(factory);
    if (s.clients[i])
        s.stale[i] = true;
}

void ApiClient::resetSharedClients()
{
    SharedClients& s = shared();
    QMutexLocker lock(&s.mutex);
    for (int i = 0; i < 2; ++i)
        if (s.clients[i])
            s.stale[i] = true;
}

}  // namespace tamsora
