/*
 * Listens on the loopback address and answers one request per connection. TcpServer counts a new
 * connection and puts a ConnectionGate on its socket, the HTTP layer parses what the gate leaves
 * it, and onRequest copies the request and starts handleBridgeRequest. That coroutine checks the
 * origin, then the pairing, then opens and parses the body, has the handlers build a reply and
 * writes it sealed. Its waits can outlast the server or the connection, so both are held by
 * QPointer and tested again. http_ marks a start under way or done, started_ a server that
 * listens.
 */
#include "bridge/LocalBridgeServer.h"

#include "core/crypto/CryptoError.h"
#include "platform/AppConfig.h"
#include "platform/ErrorText.h"
#include "platform/Log.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <nlohmann/json.hpp>

namespace tamsora {

namespace {

using json = nlohmann::ordered_json;

// Room for the request line and headers besides the body.
constexpr qint64 kMaxHeadBytes = 16 * 1024;

const QString kUnreadable = QStringLiteral("无法读取请求");

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 403:
        return "Forbidden";
    case 413:
        return "Payload Too Large";
    default:
        return "Error";
    }
}

// The body must already be encoded, since Content-Length counts its bytes. An empty content type
// leaves that header out, as the OPTIONS answer needs. Header names and values are written as
// given and must hold no line breaks.
QByteArray rawResponse(int status, const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& contentType,
                       const QByteArray& body)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    if (!contentType.isEmpty())
        out += "Content-Type: " + contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Connection: close\r\n";
    for (const auto& [name, value] : headers)
        out += name + ": " + value + "\r\n";
    out += "\r\n";
    out += body;
    return out;
}

QString methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return QStringLiteral("GET");
    case QHttpServerRequest::Method::Put:
        return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete:
        return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Post:
        return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head:
        return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options:
        return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch:
        return QStringLiteral("PATCH");
    case QHttpServerRequest::Method::Connect:
        return QStringLiteral("CONNECT");
    case QHttpServerRequest::Method::Trace:
        return QStringLiteral("TRACE");
    default:
        return QStringLiteral("UNKNOWN");
    }
}

// Watches one connection before the HTTP layer reads it: counts what arrives against the
// size limits, drops whatever follows the first request, and ends a connection that is
// too slow to deliver one.
class ConnectionGate : public QObject {
public:
    // The socket is the gate's parent, so the gate and its timer go with it. The deadline runs
    // from the accept until takeRequest, and therefore covers the arrival of the head and the body
    // but not the handler's work or a pairing prompt.
    ConnectionGate(QTcpSocket* socket, qint64 maxBody, int deadlineMs)
        : QObject(socket), socket_(socket), maxBody_(maxBody)
    {
        // Connected before the HTTP layer connects its own reader, so it sees every byte first.
        connect(socket, &QTcpSocket::readyRead, this, &ConnectionGate::onReadyRead);
        deadline_.setSingleShot(true);
        connect(&deadline_, &QTimer::timeout, this, [this] {
            logWarning(QStringLiteral("本地请求未在时限内送达，已断开连接"));
            socket_->abort();
        });
        deadline_.start(deadlineMs);
    }

    // The first request arrived whole; false for any later one on this connection.
    bool takeRequest()
    {
        if (requestSeen_ || refused_)
            return false;
        requestSeen_ = true;
        deadline_.stop();
        return true;
    }

private:
    void onReadyRead()
    {
        if (refused_ || requestSeen_) {
            // Nothing after the first request is read, let alone answered.
            socket_->readAll();
            return;
        }
        const qint64 available = socket_->bytesAvailable();
        if (headLength_ < 0) {
            // peek leaves the bytes for the HTTP layer. The 4 extra bytes let a blank line that
            // starts right at the head limit still be found. While the head is open, head_ holds
            // at most kMaxHeadBytes bytes, because a longer one was refused on the earlier call,
            // so the length asked for stays positive.
            head_ += socket_->peek(std::min<qint64>(available, kMaxHeadBytes + 4 - head_.size()));
            const qsizetype end = head_.indexOf("\r\n\r\n");
            if (end >= 0) {
                headLength_ = end + 4;
                readContentLength(head_.left(end));
            }
        }
        // Counts each byte once on the condition that the HTTP layer empties the socket after
        // every readyRead; bytes left there would be added again.
        received_ += available;
        const bool headTooLong = headLength_ < 0 && received_ > kMaxHeadBytes;
        // The declared and the received size are both held to the limit. With maxBody_ at 100, a
        // declared 101 is refused as soon as the head is in, before the body arrives. Without the
        // header contentLength_ stays -1, and the bytes counted after the head decide.
        const bool bodyTooLong = headLength_ >= 0 && (contentLength_ > maxBody_ || received_ - headLength_ > maxBody_);
        if (headTooLong || bodyTooLong)
            refuse();
    }

    void readContentLength(const QByteArray& head)
    {
        for (const QByteArray& line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon < 0 || line.left(colon).trimmed().toLower() != "content-length")
                continue;
            bool ok = false;
            const qint64 length = line.mid(colon + 1).trimmed().toLongLong(&ok);
            // A length that is no number is set one above the limit, which makes the caller refuse
            // the request.
            contentLength_ = ok ? length : maxBody_ + 1;
        }
    }

    void refuse()
    {
        refused_ = true;
        deadline_.stop();
        // Emptied here because the HTTP layer's reader runs after this one on the same signal and
        // would otherwise still parse the request.
        socket_->readAll();
        logWarning(QStringLiteral("本地请求过大，已拒绝"));
        socket_->write(rawResponse(413, {}, "text/plain; charset=utf-8", "Request too large"));
        // Closes after the pending 413 answer is written; abort would throw that answer away.
        socket_->disconnectFromHost();
    }

    QTcpSocket* socket_;
    qint64 maxBody_;
    QTimer deadline_;
    QByteArray head_;
    qint64 headLength_ = -1;
    qint64 contentLength_ = -1;
    qint64 received_ = 0;
    bool requestSeen_ = false;
    bool refused_ = false;
};

}  // namespace

class LocalBridgeServer::TcpServer : public QTcpServer {
public:
    TcpServer(LocalBridgeServer* owner, QObject* parent) : QTcpServer(parent), owner_(owner) {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // The descriptor is already accepted and belongs to this method, so a surplus connection
        // is put into a socket just to be closed. Returning without that would leave it open.
        if (owner_->openConnections_ >= owner_->options_.maxConnections) {
            QTcpSocket refused;
            refused.setSocketDescriptor(descriptor);
            refused.abort();
            logWarning(QStringLiteral("本地连接过多，已关闭新连接"));
            return;
        }
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        ++owner_->openConnections_;
        // Counted down once, when the connection ends or its socket goes.
        auto counted = std::make_shared<bool>(true);
        // Both signals below can fire for one connection, and the shared flag lets only the first
        // lower the count. Without it the count would sink below the real number and
        // maxConnections would let too many in.
        const QPointer<LocalBridgeServer> owner(owner_);
        const auto release = [owner, counted] {
            if (*counted && owner) {
                *counted = false;
                --owner->openConnections_;
            }
        };
        connect(socket, &QTcpSocket::disconnected, owner_, release);
        connect(socket, &QObject::destroyed, owner_, release);
        // Must come before addPendingConnection, which hands the socket to the HTTP layer; the
        // socket owns the gate.
        new ConnectionGate(socket, owner_->options_.maxBodyBytes, owner_->options_.requestDeadlineMs);
        addPendingConnection(socket);
    }

private:
    LocalBridgeServer* owner_;
};

class LocalBridgeServer::HttpServer : public QAbstractHttpServer {
public:
    explicit HttpServer(LocalBridgeServer* owner) : QAbstractHttpServer(owner), owner_(owner) {}

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        // Returns true even when onRequest drops the request, so the HTTP layer takes it as
        // handled and sends no answer of its own.
        owner_->onRequest(request, socket);
        return true;
    }
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
    LocalBridgeServer* owner_;
};

// What a request needs after the HTTP callback has returned: copies of its parts, and a socket
// pointer that turns null when the connection is deleted. corsHeaders stays empty until the origin
// is found paired, so the 403 answers carry none.
struct LocalBridgeServer::Request {
    QPointer<QTcpSocket> socket;
    QHttpServerRequest::Method method = QHttpServerRequest::Method::Unknown;
    QString uri;
    QString origin;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> corsHeaders;
};

// Gives none and sets *error at the first bad entry; `error` must not be null. An absent or null
// bridgePort keeps the default of BridgeOptions.
std::optional<BridgeOptions> bridgeOptionsFromConfig(QString* error)
{
    const AppConfig& config = appConfig();
    BridgeOptions options;
    const json& values = config.values();
    if (const auto it = values.find("bridgePort"); it != values.end() && !it->is_null()) {
        // A number with a fraction part, even 8080.0, is not an integer here and is refused. 0 is
        // accepted and makes the system choose a free port, which port() reports once the server
        // listens.
        if (!it->is_number_integer() || it->get<qint64>() < 0 || it->get<qint64>() > 65535) {
            *error = QStringLiteral("配置项 bridgePort 应为 0 到 65535 之间的整数");
            return std::nullopt;
        }
        options.port = int(it->get<qint64>());
    }
    options.bridgePrivateKey = RsaKey::fromPrivatePem(config.text("bridgePrivateKeyPem"));
    if (!options.bridgePrivateKey) {
        *error = QStringLiteral("配置项 bridgePrivateKeyPem 缺失或不是 PKCS#8 RSA 私钥");
        return std::nullopt;
    }
    options.extensionPublicKey = RsaKey::fromPublicPem(config.text("extensionPublicKeyPem"));
    if (!options.extensionPublicKey) {
        *error = QStringLiteral("配置项 extensionPublicKeyPem 缺失或不是 RSA 公钥");
        return std::nullopt;
    }
    return options;
}

// `options` is moved from first, so the handlers and the pairing read options_ instead. That needs
// options_ to be declared ahead of them, as members are initialised in declaration order.
LocalBridgeServer::LocalBridgeServer(BridgeOptions options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      handlers_(new BridgeHandlers(options_.clock, options_.loginDelays, this)),
      pairing_(new OriginPairing(options_.store, options_.asker, this))
{}

// Runs while the child objects still exist; the stop uses the handlers, which ~QObject deletes
// afterwards.
LocalBridgeServer::~LocalBridgeServer() { stopBridgeServer(); }

quint16 LocalBridgeServer::port() const { return tcp_ ? tcp_->serverPort() : 0; }

QCoro::Task<std::optional<QString>> LocalBridgeServer::startBridgeServer()
{
    if (started_ || http_) {
        logWarning(QStringLiteral("HTTP服务器已在运行"));
        co_return std::nullopt;
    }
    static const QString failed = QStringLiteral("HTTP服务器启动失败: ");
    if (!options_.bridgePrivateKey || !options_.extensionPublicKey) {
        const QString error = QStringLiteral("缺少本地通道密钥");
        logError(failed + error);
        co_return error;
    }
    // Taken before the wait, so that a second start meanwhile only warns.
    auto* http = new HttpServer(this);
    http_ = http;
    const QPointer<LocalBridgeServer> self(this);
    co_await pairing_->loadOriginSets();
    // During the wait the object may have been destroyed, or stopped and even started again. self
    // is tested first, since http_ cannot be read once the object is gone. `http` may be deleted
    // by then and is only compared, not used.
    if (!self || http_ != http)
        co_return QStringLiteral("HTTP服务器已停止");
    auto* tcp = new TcpServer(this, http);
    if (!tcp->listen(QHostAddress::LocalHost, quint16(options_.port))) {
        // Copied before the delete below, because tcp is a child of http and goes with it.
        const QString error = tcp->errorString();
        logError(failed + error);
        delete http;
        co_return error;
    }
    tcp_ = tcp;
    http->bind(tcp);
    // Set last, so that a start which is waiting or has failed to listen does not count as
    // running.
    started_ = true;
    logInfo(QStringLiteral("HTTP服务器已启动: 127.0.0.1:") + QString::number(tcp->serverPort()));
    co_return std::nullopt;
}

// Without http_ there is nothing to stop, which makes a second call harmless. A stop during the
// wait of a start clears http_, and that start then ends with an error.
void LocalBridgeServer::stopBridgeServer()
{
    if (!http_)
        return;
    const bool wasStarted = started_;
    started_ = false;
    // Ends every token at the stop, so a login from before it does not carry over to the next
    // start.
    handlers_->forgetVaultData();
    HttpServer* http = http_;
    http_ = nullptr;
    if (tcp_) {
        tcp_->close();
        // close() only ends the listening; accepted connections live on and are cut one by one. A
        // handler still at work then finds its socket gone or unconnected, and its reply is
        // dropped in writeResponse.
        for (QTcpSocket* socket : tcp_->findChildren<QTcpSocket*>())
            socket->abort();
    }
    tcp_ = nullptr;
    // Deleted from the event loop, so a stop reached from inside one of its own callbacks does not
    // destroy it under the running call.
    http->deleteLater();
    if (wasStarted)
        logInfo(QStringLiteral("HTTP服务器已停止"));
}

QString LocalBridgeServer::sealForExtension(const QString& text) const
{
    if (!options_.extensionPublicKey)
        throw CryptoError(QStringLiteral("缺少扩展公钥"));
    return sealEnvelope(text, *options_.extensionPublicKey);
}

// A missing key and a failed opening both give none and are told apart only in the log; the caller
// must treat none as a refused request.
std::optional<QString> LocalBridgeServer::openExtensionEnvelope(const QString& text) const
{
    QString error;
    std::optional<QString> plain;
    if (options_.bridgePrivateKey)
        plain = tryOpenEnvelope(text, *options_.bridgePrivateKey, &error);
    else
        error = QStringLiteral("缺少本地通道私钥");
    if (!plain)
        logError(QStringLiteral("本地通道解密失败，已拒绝（fail-closed）: ") + error);
    return plain;
}

void LocalBridgeServer::onRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    ConnectionGate* gate = nullptr;
    // The gate has no Q_OBJECT, so qobject_cast cannot find it and the children are searched by
    // dynamic_cast.
    for (QObject* child : socket->children())
        if ((gate = dynamic_cast<ConnectionGate*>(child)))
            break;
    // A request without a gate, after a refusal or after the first one on this connection is
    // dropped without an answer.
    if (!gate || !gate->takeRequest())
        return;
    auto pending = std::make_shared<Request>();
    pending->socket = socket;
    pending->method = request.method();
    pending->uri = request.url().toString(QUrl::FullyEncoded | QUrl::RemoveScheme | QUrl::RemoveAuthority);
    pending->origin = QString::fromUtf8(request.value("Origin"));
    pending->body = request.body();
    // Started, not awaited: the reply goes out on this socket when the handler is done.
    handleBridgeRequest(std::move(pending));
}

QCoro::Task<void> LocalBridgeServer::handleBridgeRequest(std::shared_ptr<Request> request)
{
    const QPointer<LocalBridgeServer> self(this);
    logInfo(QStringLiteral("收到HTTP请求: ") + methodName(request->method) + QLatin1Char(' ')
            + loggableText(request->uri));
    try {
        // The origin is checked before anything is decrypted, and the pairing, which may ask the
        // user, is looked up only for an allowed one.
        const std::optional<QString> origin = normalisedOrigin(request->origin);
        if (!origin || !isAllowedOrigin(*origin)) {
            logWarning(QStringLiteral("拒绝来源非法的本地请求: Origin=") + loggableText(request->origin));
            writeResponse(*request, 403, "text/plain; charset=utf-8", "Origin not allowed");
            co_return;
        }
        // Can take long while the user is being asked. The connection may end meanwhile; the later
        // write then does nothing.
        const bool paired = co_await pairing_->originPairing(*origin);
        if (!self)
            co_return;
        if (!paired) {
            logWarning(QStringLiteral("来源未授权（未与桌面端配对）: Origin=") + loggableText(*origin));
            writeResponse(*request, 403, "text/plain; charset=utf-8", "Origin not paired");
            co_return;
        }
        request->corsHeaders = {
            {"Access-Control-Allow-Origin", origin->toUtf8()},
            {"Vary", "Origin"},
            {"Access-Control-Allow-Methods", "POST, OPTIONS"},
            {"Access-Control-Allow-Headers", "Content-Type, Authorization"},
        };
        // The browser's preflight is answered once the pairing is known, with the headers alone
        // and an unsealed empty body.
        if (request->method == QHttpServerRequest::Method::Options) {
            writeResponse(*request, 200, {}, {});
            co_return;
        }
        if (request->method != QHttpServerRequest::Method::Post) {
            sendBridgeError(*request, QStringLiteral("只支持POST请求"));
            co_return;
        }

        // Every way a body can fail to read gets the same answer, so that none tells the
        // sender more than another (a padding error from a wrong key, say).
        std::optional<json> object;
        QStringDecoder decoder(QStringDecoder::Utf8);
        // The decoder works when its result is turned into a QString, so hasError means something
        // only after this line; `auto` here would put the decoding off.
        const QString body = decoder(request->body);
        if (!decoder.hasError()) {
            logDebug(QStringLiteral("收到请求体: ") + QString::number(body.size()) + QStringLiteral(" chars"));
            if (const std::optional<QString> plain = openExtensionEnvelope(body)) {
                logDebug(QStringLiteral("解密后的请求体: ") + QString::number(plain->size())
                         + QStringLiteral(" chars"));
                // With exceptions off, bad JSON gives a discarded value, which is no object and so
                // leads to the same answer as a body that does not open.
                json parsed = json::parse(plain->toStdString(), nullptr, false);
                if (parsed.is_object())
                    object = std::move(parsed);
            }
        }
        if (!object) {
            logError(QStringLiteral("处理HTTP请求失败: ") + kUnreadable);
            sendBridgeError(*request, QStringLiteral("处理请求失败: ") + kUnreadable);
            co_return;
        }
        const BridgeMessage message = parseBridgeMessage(*object);
        BridgeMessage reply = co_await handlers_->dispatch(message);
        if (!self)
            co_return;
        sendBridgeReply(*request, std::move(reply));
    } catch (const std::exception&) {
        // The exception may come out of a wait during which the server was destroyed, and the
        // error reply needs its handlers and key.
        if (!self)
            co_return;
        logError(QStringLiteral("处理HTTP请求失败: ") + errorText(std::current_exception()));
        sendBridgeError(*request, QStringLiteral("处理请求失败: ") + errorText(std::current_exception()));
    }
}

void LocalBridgeServer::sendBridgeReply(const Request& request, BridgeMessage message)
{
    const HttpMessageType type = message.type;
    // Must be worked out before the message is moved below. rfind with position 0 tests only the
    // start of the text, so this is true just for the error reply the catch block sends.
    const bool isSendFailure =
        type == HttpMessageType::error && message.data.value("error", std::string()).rfind("发送响应失败: ", 0) == 0;
    try {
        const QString text = QString::fromStdString(bridgeMessageToJson(std::move(message)).dump());
        logDebug(QStringLiteral("SendResponse: 发送消息类型 ") + messageTypeName(type));
        const QString sealed = sealForExtension(text);
        logDebug(QStringLiteral("SendResponse: 加密消息长度 ") + QString::number(sealed.size()));
        writeResponse(request, 200, "application/json; charset=utf-8", sealed.toUtf8());
    } catch (const std::exception&) {
        logError(QStringLiteral("发送响应失败: ") + errorText(std::current_exception()));
        if (isSendFailure)
            return;  // the error reply itself could not be sent: nothing more
        // Comes back here once at most: if a reply cannot be sealed, an error reply with the
        // prefix follows, and if that fails too, isSendFailure ends it. Without the test a missing
        // extension key would recurse without end.
        sendBridgeError(request, QStringLiteral("发送响应失败: ") + errorText(std::current_exception()));
    }
}

void LocalBridgeServer::sendBridgeError(const Request& request, const QString& text)
{
    sendBridgeReply(request, handlers_->errorReply(text));
}

void LocalBridgeServer::writeResponse(const Request& request, int status, const QByteArray& contentType,
                                      const QByteArray& body)
{
    // Null once the socket is deleted, so a reply that comes too late is dropped silently.
    QTcpSocket* socket = request.socket;
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    socket->write(rawResponse(status, request.corsHeaders, contentType, body));
    // Closes after the written bytes have gone out, which keeps to the "Connection: close" that
    // was announced.
    socket->disconnectFromHost();
}

}  // namespace tamsora
