#pragma once
// A request as it travels through the HTTP client: made from the client's base options,
// changed by the request hooks, then sent. Also the few helpers that turn it into bytes.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <variant>

namespace tamsora {

// Header names and values in the order they were first set; names compare without case.
class HttpHeaders {
public:
    using Entry = QPair<QString, QString>;

    // Replaces a header of the same name in place, or appends a new one. An empty value is
    // a value: the header is still sent, with nothing after the colon.
    void set(const QString& name, const QString& value);
    void remove(const QString& name);
    bool contains(const QString& name) const;
    // The value, or nullopt when the header is not set.
    std::optional<QString> value(const QString& name) const;

    const QList<Entry>& entries() const { return entries_; }
    bool isEmpty() const { return entries_.isEmpty(); }
    qsizetype size() const { return entries_.size(); }

private:
    QList<Entry> entries_;
};

// Fields of a form body, sent in this order.
using FormFields = QList<QPair<QString, QString>>;

// No body, a JSON value (sent as UTF-8 JSON text), or form fields.
using HttpBody = std::variant<std::monostate, nlohmann::ordered_json, FormFields>;

// Lets a caller give up on a request it started. Cancelling before the request is sent
// keeps it from going out at all.
class CancelToken : public QObject {
    Q_OBJECT
public:
    void cancel();
    bool isCancelled() const { return cancelled_; }

signals:
    void cancelled();

private:
    bool cancelled_ = false;
};

struct HttpRequest {
    QByteArray method = "GET";
    QString baseUrl;
    // Relative to the base address ("/api/v1/..."), or a whole http(s) address.
    QString path;
    QList<QPair<QString, QString>> queryParameters;
    HttpHeaders headers;
    // Sent as the Content-Type header; empty means none.
    QString contentType;
    HttpBody body;
    // Per-call notes that travel with the request and are never sent.
    nlohmann::ordered_json extra = nlohmann::ordered_json::object();
    // Zero means no limit.
    std::chrono::milliseconds connectTimeout{0};
    std::chrono::milliseconds receiveTimeout{0};
    // The time the whole exchange may take, redirects included, however steadily data
    // arrives; zero means no limit.
    std::chrono::milliseconds totalTimeout{0};
    // The most bytes a reply body may have (announced or received); zero means no limit.
    qint64 maxReplyBytes = 0;
    int maxRedirects = 5;
    std::shared_ptr<CancelToken> cancelToken;

    bool hasBody() const { return !std::holds_alternative<std::monostate>(body); }
    // The request address as text (see formRequestUrl).
    QString urlText() const;
};

// The request address: a path that starts with "http:" or "https:" stands as it is; any
// other path is appended to the base address, and every "//" after the scheme's ":/" is
// collapsed to "/", so "https://host" + "//api" reaches "https://host/api". Query parameters,
// if any, follow after "?" (or "&" when the address already has a query).
QString formRequestUrl(const QString& baseUrl, const QString& path,
                       const QList<QPair<QString, QString>>& queryParameters = {});

// application/x-www-form-urlencoded, percent-encoded by hand: only ASCII letters, digits and
// "*-._" stay as they are, a space becomes "+", every other UTF-8 byte becomes %XX. So the
// "+", "/" and "=" of base64 texts reach the server unchanged.
QByteArray encodeFormBody(const FormFields& fields);

}  // namespace tamsora
