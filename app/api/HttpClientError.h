#pragma once
// The one error an API call yields.

#include "api/HttpRequest.h"
#include "api/HttpResponse.h"

#include <QNetworkReply>
#include <QString>

#include "api/SourceLocation.h"
#include <optional>

namespace tamsora {

enum class HttpErrorKind {
    badResponse,  // a reply whose status is outside 200 to 299; the response is attached
    cancel,  // the request was cancelled
    connectionError,  // the connection could not be made or broke down
    connectionTimeout,  // the connect time-out ran out
    receiveTimeout,  // the receive time-out ran out
    unknown,  // anything else, e.g. a record that could not be encoded or decoded
};

QString httpErrorKindName(HttpErrorKind kind);

// What a transport failure (no connection, no reply) means to a user, in Chinese: refused,
// host not found, TLS handshake, network down, proxy, or a general connection failure.
QString transportFailureText(QNetworkReply::NetworkError error);

struct HttpClientError {
    HttpErrorKind kind = HttpErrorKind::unknown;
    // The request concerned, as it was (or would have been) sent.
    HttpRequest request;
    // The reply, when one arrived.
    std::optional<HttpReply> response;
    // The underlying error, when there is one (a thrown error's text, the transport's text).
    QString error;
    // Where the failure arose (function, file and line).
    QString stackTrace;
    // A text for people, in Chinese; never carries a header, token or body.
    QString message;

    // The text callers log after "<action>失败: ".
    QString text() const;
    // The reply's status code, or 0 when no reply arrived.
    int statusCode() const { return response ? response->statusCode : 0; }

    static HttpClientError make(HttpErrorKind kind, HttpRequest request, QString message, QString error = {},
                                SourceLocation where = SourceLocation::current());
};

}  // namespace tamsora
