#include "api/HttpClientError.h"

namespace tamsora {

QString httpErrorKindName(HttpErrorKind kind)
{
    switch (kind) {
    case HttpErrorKind::badResponse:
        return QStringLiteral("badResponse");
    case HttpErrorKind::cancel:
        return QStringLiteral("cancel");
    case HttpErrorKind::connectionError:
        return QStringLiteral("connectionError");
    case HttpErrorKind::connectionTimeout:
        return QStringLiteral("connectionTimeout");
    case HttpErrorKind::receiveTimeout:
        return QStringLiteral("receiveTimeout");
    case HttpErrorKind::unknown:
        return QStringLiteral("unknown");
    }
    return QStringLiteral("unknown");
}

QString transportFailureText(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("服务器拒绝连接");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("服务器断开了连接");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("找不到服务器，请检查网络和服务器地址");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("连接超时");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("安全连接（TLS）建立失败");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return QStringLiteral("网络不可用，请检查网络连接");
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("服务器的重定向无法跟随");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("无法通过代理服务器连接");
    default:
        // Qt reports an unreachable network, a reset connection and their kin as one
        // unknown network error.
        return QStringLiteral("网络连接失败，请检查网络连接");
    }
}

QString HttpClientError::text() const { return message.isEmpty() ? httpErrorKindName(kind) : message; }

HttpClientError HttpClientError::make(HttpErrorKind kind, HttpRequest request, QString message, QString error,
                                      SourceLocation where)
{
    HttpClientError e;
    e.kind = kind;
    e.request = std::move(request);
    e.message = std::move(message);
    e.error = std::move(error);
    e.stackTrace = QString::fromUtf8(where.function_name()) + QStringLiteral(" (")
                   + QString::fromUtf8(where.file_name()) + QLatin1Char(':') + QString::number(where.line())
                   + QLatin1Char(')');
    return e;
}

}  // namespace tamsora
