#pragma once
// The client of the service API: one HTTP client (QNetworkAccessManager) with its base
// options and an ordered interceptor chain. Every call waits with co_await on the one
// event loop and returns an ApiResult: the reply, or an HttpClientError; nothing throws.
//
// An ApiClient is a cheap handle: copies share one HTTP client, and a call keeps the client
// alive until it ends, so a client made for one call may be dropped right after starting it.

#include "api/ApiJsonSerializers.h"
#include "api/ApiResult.h"
#include "api/HttpClientError.h"
#include "api/HttpRequest.h"
#include "api/HttpResponse.h"
#include "api/Interceptor.h"

#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include "api/SourceLocation.h"
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace tamsora {

class PasswordItemsApi;
class TagsApi;
class UserApi;
class VaultApi;

// Account, vault and tag replies are small; the item list and an item's detail carry whole
// vaults (a vault of 100,000 items fits).
inline constexpr qint64 kDefaultMaxReplyBytes = qint64(4) << 20;
inline constexpr qint64 kLargeReplyBytes = qint64(512) << 20;
inline constexpr std::chrono::milliseconds kDefaultTotalTimeout{60'000};
inline constexpr std::chrono::milliseconds kItemListTotalTimeout{600'000};
// Reply bodies from this size on are parsed, read into records and let go off the event loop.
inline constexpr qsizetype kWorkerReadBytes = qsizetype(1) << 20;

// The base options of every HTTP client of the system.
struct ApiBaseOptions {
    // The service origin (scheme and host, no path, no trailing slash). It must be https;
    // plain http is accepted only for the loopback hosts 127.0.0.1, ::1 and localhost.
    QString baseUrl;
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds receiveTimeout{3000};
    // Every call ends within this time, however slowly its reply keeps arriving.
    std::chrono::milliseconds totalTimeout{kDefaultTotalTimeout};
    // A reply body over this size is a bad response.
    qint64 maxReplyBytes = kDefaultMaxReplyBytes;
    QByteArray method = "GET";
    int maxRedirects = 5;
};

// The base options with the configured service origin (appConfig().serviceBaseUrl()).
ApiBaseOptions apiBaseOptions();

// Why a base address cannot be used, or nullopt when it can: its host must not be empty,
// and it must be https unless the host is a loopback one.
std::optional<QString> checkBaseUrl(const QString& baseUrl);

// What an endpoint fixes for one of its calls:
//
//     EndpointCall::make("GET", u"/api/v1/tags/list"_s).withVaultSession(sessionId).withBearer()
struct EndpointCall {
    QByteArray method = "GET";
    // The path with its parameters filled in (fillPath).
    QString path;
    // Sent as "Vault-Session-Id" when set, also when it is empty (no vault open).
    std::optional<QString> vaultSessionId;
    // Marks the call as one that needs the bearer token (the "secure" extra-data entry);
    // the token itself is added by an interceptor, never here.
    bool requiresBearer = false;
    // For calls with a body: "application/json", or the form type for the sign-in.
    QString contentType;
    // Headers the call sets itself (the change-password call carries its own bearer token).
    HttpHeaders headers;
    // In place of the base options' reply size cap and total deadline, for the calls whose
    // replies are large.
    std::optional<qint64> maxReplyBytes;
    std::optional<std::chrono::milliseconds> totalTimeout;

    static EndpointCall make(QByteArray method, QString path)
    {
        EndpointCall call;
        call.method = std::move(method);
        call.path = std::move(path);
        return call;
    }
    EndpointCall& withVaultSession(QString sessionId)
    {
        vaultSessionId = std::move(sessionId);
        return *this;
    }
    EndpointCall& withBearer()
    {
        requiresBearer = true;
        return *this;
    }
    EndpointCall& withContentType(QString type)
    {
        contentType = std::move(type);
        return *this;
    }
    EndpointCall& withHeader(const QString& name, const QString& value)
    {
        headers.set(name, value);
        return *this;
    }
    EndpointCall& withReplyLimit(qint64 bytes)
    {
        maxReplyBytes = bytes;
        return *this;
    }
    EndpointCall& withTotalTimeout(std::chrono::milliseconds timeout)
    {
        totalTimeout = timeout;
        return *this;
    }
};

// Puts the decimal text of `value` in place of "{name}" in a path template; nothing else
// is escaped.
QString fillPath(QString pathTemplate, QStringView name, qint64 value);

class ApiClient {
public:
    // The interceptors run after the HTTP client's own default hook, in the order given.
    explicit ApiClient(InterceptorList interceptors = {}, ApiBaseOptions options = apiBaseOptions());

    // The process-wide client for calls that carry the bearer token; made on first use with
    // the interceptors installed for it.
    static ApiClient& instance();

    // A new endpoint group bound to this client (api/TagsApi.h, api/PasswordItemsApi.h,
    // api/VaultApi.h, api/UserApi.h).
    TagsApi tagsApi() const;
    PasswordItemsApi passwordItemsApi() const;
    VaultApi vaultApi() const;
    UserApi userApi() const;

    // What makes the interceptors of a process-wide client. The layer that owns the
    // interceptors installs them at start-up, before the first call; installing drops a
    // client already made, so that the next use makes it again with them.
    enum class Shared { instance, auth };
    using InterceptorFactory = std::function<InterceptorList()>;
    static void installInterceptors(Shared which, InterceptorFactory factory);
    // Drops both process-wide clients, so that the next use makes them again from the
    // current configuration (start-up and tests).
    static void resetSharedClients();

    const ApiBaseOptions& options() const;
    // The chain as it runs: the default hook first, then the given interceptors.
    const InterceptorList& interceptors() const;
    // Why this client cannot send anything (a bad base address), or nullopt.
    const std::optional<QString>& setupError() const;

    // A request prefilled from the base options.
    HttpRequest newRequest(QByteArray method, QString path) const;

    // Runs the request hooks, sends, checks the status, decodes the reply body as JSON and
    // runs the reply hooks (or, on a failure, the error hooks).
    QCoro::Task<ApiResult<HttpReply>> fetch(HttpRequest request) const;

    // The endpoint call: the request made from `call`, the body (a record, written through
    // the serializer registry) or form fields, and the reply read as the record `Reply`
    // through the registry. A record that cannot be written fails with kind unknown before
    // anything is sent; a reply that cannot be read fails with kind unknown and the response
    // attached (the reply hooks have run, no error hook does). An empty reply body gives
    // absent data and still succeeds.
    template <class Reply>
    QCoro::Task<ApiResult<HttpResponse<Reply>>> call(EndpointCall call) const
    {
        return readReply<Reply>(fetch(prepare(call)));
    }

    template <class Reply, class Body>
    QCoro::Task<ApiResult<HttpResponse<Reply>>> call(EndpointCall call, const Body& body,
                                                     SourceLocation where = SourceLocation::current()) const
    {
        HttpRequest request = prepare(call);
        try {
            request.body = ApiJsonSerializers::instance().serialize<Body>(body);
        } catch (const std::exception& e) {
            return failed<Reply>(encodeError(std::move(request), e, where));
        }
        return readReply<Reply>(fetch(std::move(request)));
    }

    template <class Reply>
    QCoro::Task<ApiResult<HttpResponse<Reply>>> callWithForm(EndpointCall call, FormFields form) const
    {
        HttpRequest request = prepare(call);
        request.body = std::move(form);
        return readReply<Reply>(fetch(std::move(request)));
    }

    // The request an endpoint call starts from: base options, method, path, the session
    // header, the "secure" entry and the content type.
    HttpRequest prepare(const EndpointCall& call) const;

    struct Impl;

private:
    static HttpClientError encodeError(HttpRequest request, const std::exception& e, SourceLocation where);
    static HttpClientError decodeError(const HttpReply& reply, const std::exception& e, SourceLocation where);

    template <class Reply>
    static QCoro::Task<ApiResult<HttpResponse<Reply>>> failed(HttpClientError error)
    {
        co_return error;
    }

    template <class Reply>
    static QCoro::Task<ApiResult<HttpResponse<Reply>>> readReply(QCoro::Task<ApiResult<HttpReply>> sending)
    {
        ApiResult<HttpReply> sent = co_await sending;
        if (!sent)
            co_return std::move(sent).error();
        // Shared with the worker that reads a large reply, so that it stays whole for as long
        // as that worker runs.
        auto held = std::make_shared<const HttpReply>(std::move(*sent));
        const HttpReply& reply = *held;
        HttpResponse<Reply> response;
        response.request = reply.request;
        response.statusCode = reply.statusCode;
        response.statusMessage = reply.statusMessage;
        response.headers = reply.headers;
        response.redirects = reply.redirects;
        response.extra = reply.request.extra;
        if (!reply.json)
            co_return response;
        if (reply.body.size() < kWorkerReadBytes) {
            try {
                response.data.emplace(ApiJsonSerializers::instance().deserialize<Reply>(*reply.json));
            } catch (const std::exception& e) {
                co_return decodeError(reply, e, SourceLocation::current());
            }
            co_return response;
        }
        // A large vault's records take long enough to read to freeze the window. (Named
        // before the co_await: see the coroutine traps in ApiCallTask.h.)
        QFuture<ReadRecord<Reply>> reading = QtConcurrent::run([held] { return readRecord<Reply>(*held->json); });
        ReadRecord<Reply> read = co_await reading;
        if (read.error) {
            try {
                std::rethrow_exception(read.error);
            } catch (const std::exception& e) {
                co_return decodeError(reply, e, SourceLocation::current());
            } catch (...) {
                co_return decodeError(reply, std::runtime_error("unknown error"), SourceLocation::current());
            }
        }
        response.data.emplace(std::move(*read.record));
        // The parsed tree and the body go on a worker too (the last reference with them).
        releaseOffLoop(std::move(held));
        co_return response;
    }

    template <class Reply>
    struct ReadRecord {
        std::optional<Reply> record;
        std::exception_ptr error;
    };

    template <class Reply>
    static ReadRecord<Reply> readRecord(const nlohmann::ordered_json& json)
    {
        ReadRecord<Reply> out;
        try {
            out.record.emplace(ApiJsonSerializers::instance().deserialize<Reply>(json));
        } catch (...) {
            out.error = std::current_exception();
        }
        return out;
    }

    // Drops this reference to `reply` on a worker.
    static void releaseOffLoop(std::shared_ptr<const HttpReply> reply);

    std::shared_ptr<Impl> impl_;
};

// The process-wide client for calls made before or without a session (sign-in and the like).
ApiClient& authApiClient();

}  // namespace tamsora
