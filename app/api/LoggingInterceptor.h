#pragma once
// The interceptor on every client: logs each request and reply (method, path, status, the
// request body's length and the reply body's byte size only, never a header, a token or a body's content), gives every request
// 20 s to connect and 20 s for its reply, and answers a 403 by locking the open vault and,
// about 100 ms later, showing the vault gate ("/vault") alone on the route stack.

#include "api/Interceptor.h"

#include <QString>

#include <chrono>

namespace tamsora {

class LoggingInterceptor final : public Interceptor {
public:
    static constexpr std::chrono::milliseconds requestTimeout{20000};

    // logRequest
    QCoro::Task<HookResult> onRequest(HttpRequest& request) override;
    // logResponse
    QCoro::Task<HookResult> onResponse(HttpReply& reply) override;
    // handleForbidden
    QCoro::Task<HookResult> onError(HttpClientError& error) override;
};

// The text of a body as the length lines count it: JSON in its compact form, form fields as
// they are encoded.
QString bodyText(const HttpBody& body);

// What the 401 and 403 lines show of the service's error reply: its envelope ("code",
// "message", and "data" when it is null, a truth value or a number) or its "detail" (a text,
// or the entries of a validation reply with their "loc", "msg" and "type"), in compact JSON. Any other member, and
// the content of a reply that is not JSON, is left out (the latter shown by its length), so
// that nothing the service echoes back can reach the log.
QString errorReplyText(const HttpReply& reply);

}  // namespace tamsora
