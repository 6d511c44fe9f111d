/*
 * Turns a handler's result into HTTP bytes and looks up request headers. Data can go through
 * envelope and then Reply::json, which fills the body; serializeReply adds the status line,
 * headers and length around it. The functions share no state: each works only on the values it is
 * given.
 */
#include "StandinHttp.h"

namespace tamsora::standin {

// The first match in list order wins when a header is repeated. `present` may be null; otherwise
// it is set on both paths, so the caller need not initialise it.
QByteArray Request::header(const QByteArray& name, bool* present) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            if (present)
                *present = true;
            return value;
        }
    }
    if (present)
        *present = false;
    return {};
}

Reply Reply::json(int status, const Json& value)
{
    Reply reply;
    reply.status = status;
    // Texts that came from outside are valid UTF-8 by the time they reach a reply, but a
    // reply must never fail to be written: anything else is replaced, not thrown.
    reply.body = QByteArray::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    return reply;
}

Json envelope(int code, const QString& message, Json data)
{
    // Json is the ordered kind, so the keys are written in the order they are set here.
    Json out = Json::object();
    out["code"] = code;
    out["message"] = u8(message);
    out["data"] = std::move(data);
    return out;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        // A status outside the list still gets a phrase: 418 gives "418 Status".
        return "Status";
    }
}

QByteArray serializeReply(const Reply& reply)
{
    QByteArray out;
    out += "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    // 1xx, 204 and 304 carry no body by definition.
    const bool bodyless = reply.status < 200 || reply.status == 204 || reply.status == 304;
    if (!bodyless && !reply.body.isEmpty() && !reply.contentType.isEmpty())
        out += "Content-Type: " + reply.contentType + "\r\n";
    for (const auto& [key, value] : reply.headers)
        out += key + ": " + value + "\r\n";
    // An empty body still sends "Content-Length: 0"; without it a client would have to wait for
    // the connection to close to know that the reply has ended.
    if (!bodyless)
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "\r\n";
    if (!bodyless)
        out += reply.body;
    return out;
}

}  // namespace tamsora::standin
