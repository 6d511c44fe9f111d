#pragma once
// The loopback HTTP endpoint of the browser-extension bridge. It listens on 127.0.0.1 only;
// every request passes the same pipeline: the caller's origin is checked and paired (the
// user is asked once per new origin), the cross-origin headers are set, the body (a hybrid
// envelope under the bridge's own RSA key) is opened, the message goes to its handler, and
// the reply is sealed for the extension's public key.
//
// The transport is bounded: one request per connection (the connection closes after its
// reply; a pipelined second request gets none), a body of at most 1 MiB (413 and close), at
// most 32 open connections (more are closed at once), 10 s to deliver a whole request. The
// reply to a request is written when its handler finishes, on the connection it came on.
//
// No log line holds a body, a value, a token or a password. Event loop only.

#include "bridge/BridgeHandlers.h"
#include "bridge/OriginPairing.h"
#include "core/crypto/ServiceEnvelope.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QTcpSocket;
class QHttpServerRequest;

namespace tamsora {

class SecureStore;

inline constexpr int kDefaultBridgePort = 63987;

struct BridgeOptions {
    int port = kDefaultBridgePort;  // 0 picks a free port
    std::optional<RsaKey> bridgePrivateKey;  // opens requests
    std::optional<RsaKey> extensionPublicKey;  // seals replies
    BridgeClock clock = &systemNowMs;
    std::shared_ptr<ConsentAsker> asker;  // none refuses every new origin
    std::shared_ptr<SecureStore> store;  // none: the registered secure store
    BridgeLoginDelays loginDelays;
    int maxConnections = 32;
    qint64 maxBodyBytes = 1024 * 1024;
    int requestDeadlineMs = 10000;
};

// The options the configuration gives: "bridgePort" (an integer 0..65535, 63987 when
// absent), "bridgePrivateKeyPem" (PKCS#8) and "extensionPublicKeyPem" (SubjectPublicKeyInfo).
// None, with the reason in *error, when a value is missing or unusable.
std::optional<BridgeOptions> bridgeOptionsFromConfig(QString* error);

class LocalBridgeServer : public QObject {
    Q_OBJECT
public:
    explicit LocalBridgeServer(BridgeOptions options, QObject* parent = nullptr);
    ~LocalBridgeServer() override;

    bool isStarted() const { return started_; }
    // The port listened on while started (the chosen one when the options said 0).
    quint16 port() const;

    // Loads the origin sets and listens. A second start logs a warning and does nothing.
    // The reason it could not listen, or none.
    QCoro::Task<std::optional<QString>> startBridgeServer();
    // Stops listening, closes every connection and forgets every token; the origin sets
    // stay. Nothing when not started.
    void stopBridgeServer();

    BridgeHandlers& handlers() { return *handlers_; }
    OriginPairing& pairing() { return *pairing_; }
    int openConnections() const { return openConnections_; }

    // The envelope of a reply for the extension; "" for "". Raises CryptoError.
    QString sealForExtension(const QString& text) const;
    // The text inside a request envelope; none (one error line) when it does not open.
    std::optional<QString> openExtensionEnvelope(const QString& text) const;

    // Called by the HTTP layer for every parsed request.
    void onRequest(const QHttpServerRequest& request, QTcpSocket* socket);

private:
    struct Request;
    class TcpServer;
    class HttpServer;
    friend class TcpServer;

    void acceptConnection(qintptr descriptor);
    QCoro::Task<void> handleBridgeRequest(std::shared_ptr<Request> request);
    void sendBridgeReply(const Request& request, BridgeMessage message);
    void sendBridgeError(const Request& request, const QString& text);
    void writeResponse(const Request& request, int status, const QByteArray& contentType, const QByteArray& body);

    BridgeOptions options_;
    BridgeHandlers* handlers_;
    OriginPairing* pairing_;
    QPointer<HttpServer> http_;
    QPointer<TcpServer> tcp_;
    bool started_ = false;
    int openConnections_ = 0;
};

}  // namespace tamsora
