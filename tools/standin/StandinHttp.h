#pragma once
// The stand-in's view of one HTTP exchange: a request as plain values (so it can be kept
// while a reply waits) and the reply a handler builds.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <nlohmann/json.hpp>

namespace tamsora::standin {

using Json = nlohmann::ordered_json;

struct Request {
    QByteArray method;  // upper case: GET, POST, PUT, DELETE, ...
    QString path;  // decoded path, no query
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QString remoteIp;

    // The value of the first header of that name (names compare case-insensitively);
    // `present` tells an empty value from a missing header.
    QByteArray header(const QByteArray& name, bool* present = nullptr) const;
};

struct Reply {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    static Reply json(int status, const Json& value);
};

// The reply envelope {code, message, data} that nearly every call answers with.
Json envelope(int code, const QString& message, Json data);

// Conversions between Qt text and the JSON library's UTF-8 strings.
inline std::string u8(const QString& text) { return text.toStdString(); }
inline QString qs(const std::string& text) { return QString::fromStdString(text); }

// The reason phrase of a status, for the status line.
QByteArray reasonPhrase(int status);

// The raw HTTP/1.1 bytes of a reply: status line, headers, Content-Length and body.
QByteArray serializeReply(const Reply& reply);

}  // namespace tamsora::standin
