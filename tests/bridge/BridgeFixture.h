#pragma once
// What the bridge tests share: a test client that speaks to a running bridge on a free
// loopback port over a plain socket (so that tests can also send what no browser would:
// pipelined requests, slow or oversized bodies), sealing requests with the test bridge key
// and opening replies with the test extension key; and a consent asker the test answers.

#include "bridge/LocalBridgeServer.h"
#include "bridge/OriginPairing.h"
#include "core/crypto/ServiceEnvelope.h"
#include "fakes/FakeSecureStore.h"

#include "TestSupport.h"

#include <QHash>
#include <QObject>
#include <QTcpSocket>
#include <QTest>

#include <qcoro/qcorosignal.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace tamsora::test {

using Json = nlohmann::ordered_json;

inline QString fixtureText(const char* name)
{
    return QString::fromUtf8(readSourceFile(QStringLiteral("tests/bridge/fixtures/") + QLatin1String(name)));
}

// The four halves of the two test key pairs.
struct TestBridgeKeys {
    RsaKey bridgePrivate = *RsaKey::fromPrivatePem(fixtureText("bridge_test_private.pem"));
    RsaKey bridgePublic = *RsaKey::fromPublicPem(fixtureText("bridge_test_public.pem"));
    RsaKey extensionPrivate = *RsaKey::fromPrivatePem(fixtureText("extension_test_private.pem"));
    RsaKey extensionPublic = *RsaKey::fromPublicPem(fixtureText("extension_test_public.pem"));

    static const TestBridgeKeys& get()
    {
        static const TestBridgeKeys keys;
        return keys;
    }
};

// A consent asker that records who asked and answers when the test says so (or at once
// with `autoAnswer`).
class ScriptedAsker final : public ConsentAsker {
public:
    QStringList asked;
    std::optional<ConsentAnswer> autoAnswer;

    QCoro::Task<ConsentAnswer> ask(QString origin) override
    {
        asked << origin;
        if (autoAnswer)
            co_return *autoAnswer;
        while (!answers_.contains(origin))
            co_await qCoro(&relay_, &QObject::objectNameChanged);
        co_return answers_.take(origin);
    }
    void answer(const QString& origin, ConsentAnswer answer)
    {
        answers_.insert(origin, answer);
        // Wakes the waiting askers (a name change is a signal every QObject has).
        relay_.setObjectName(QString::number(++answersGiven_));
    }

private:
    QHash<QString, ConsentAnswer> answers_;
    QObject relay_;
    int answersGiven_ = 0;
};

// One HTTP exchange on its own connection: what was written and everything that came back
// until the bridge closed the connection.
class Exchange {
public:
    Exchange(quint16 port, const QByteArray& raw) : socket_(std::make_unique<QTcpSocket>())
    {
        QObject::connect(socket_.get(), &QTcpSocket::readyRead, [this] { received_ += socket_->readAll(); });
        QObject::connect(socket_.get(), &QTcpSocket::disconnected, [this] { closed_ = true; });
        socket_->connectToHost(QHostAddress::LocalHost, port);
        connected_ = socket_->waitForConnected(5000);
        if (connected_ && !raw.isEmpty())
            socket_->write(raw);
    }

    bool connected() const { return connected_; }
    void write(const QByteArray& raw) { socket_->write(raw); }
    // Waits until the bridge closed the connection.
    bool waitClosed(int ms = 15000)
    {
        return QTest::qWaitFor([this] { return closed_; }, ms);
    }
    bool closed() const { return closed_; }
    const QByteArray& received() const { return received_; }

    // Parts of the (first) response.
    int status() const
    {
        const QList<QByteArray> words = received_.left(received_.indexOf("\r\n")).split(' ');
        return words.size() > 1 ? words[1].toInt() : 0;
    }
    QByteArray header(const QByteArray& name) const
    {
        const QByteArray head = received_.left(received_.indexOf("\r\n\r\n"));
        for (const QByteArray& line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }
    QByteArray body() const
    {
        const qsizetype end = received_.indexOf("\r\n\r\n");
        return end < 0 ? QByteArray() : received_.mid(end + 4);
    }
    int responseCount() const { return int(received_.count("HTTP/1.1 ")); }

private:
    std::unique_ptr<QTcpSocket> socket_;
    QByteArray received_;
    bool connected_ = false;
    bool closed_ = false;
};

inline QByteArray rawRequest(const QByteArray& method, const QByteArray& origin, const QByteArray& body,
                             const QByteArray& extraHeaders = {})
{
    QByteArray raw = method + " /bridge HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!origin.isEmpty())
        raw += "Origin: " + origin + "\r\n";
    raw += "Content-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extraHeaders
           + "\r\n" + body;
    return raw;
}

inline const QByteArray kExtensionOrigin = "chrome-extension://abcdefghijklmnop";

// The test client of the bridge: seals a message for it and opens its sealed reply.
class BridgeTestClient {
public:
    explicit BridgeTestClient(LocalBridgeServer& server) : server_(server) {}

    static QByteArray seal(const Json& message)
    {
        return sealEnvelope(QString::fromStdString(message.dump()), TestBridgeKeys::get().bridgePublic).toUtf8();
    }
    // The opened reply of a sealed 200 response, or null.
    static Json open(const Exchange& exchange)
    {
        QString error;
        const auto plain =
            tryOpenEnvelope(QString::fromUtf8(exchange.body()), TestBridgeKeys::get().extensionPrivate, &error);
        if (!plain)
            return nullptr;
        return Json::parse(plain->toStdString(), nullptr, false);
    }

    std::unique_ptr<Exchange> start(const QByteArray& raw) { return std::make_unique<Exchange>(server_.port(), raw); }

    // Sends one message and gives the opened reply (null when none came or it did not open).
    Json send(const Json& message, const QByteArray& origin = kExtensionOrigin)
    {
        Exchange exchange(server_.port(), rawRequest("POST", origin, seal(message)));
        EXPECT_TRUE(exchange.waitClosed());
        EXPECT_EQ(exchange.status(), 200) << exchange.received().left(200).toStdString();
        return open(exchange);
    }
    Json request(const char* type, Json data, const QByteArray& origin = kExtensionOrigin)
    {
        Json message = Json::object();
        message["id"] = "req-1";
        message["type"] = type;
        message["data"] = std::move(data);
        message["timestamp"] = 1;
        return send(message, origin);
    }

private:
    LocalBridgeServer& server_;
};

// Options of a bridge on a free port with the test keys, the given store and asker.
inline BridgeOptions testBridgeOptions(std::shared_ptr<SecureStore> store, std::shared_ptr<ConsentAsker> asker)
{
    BridgeOptions options;
    options.port = 0;
    options.bridgePrivateKey = TestBridgeKeys::get().bridgePrivate;
    options.extensionPublicKey = TestBridgeKeys::get().extensionPublic;
    options.store = std::move(store);
    options.asker = std::move(asker);
    return options;
}

// The error text of an error reply, or "" for any other reply.
inline QString errorOf(const Json& reply)
{
    if (!reply.is_object() || reply.value("type", "") != "error")
        return {};
    return QString::fromStdString(reply["data"].value("error", ""));
}

}  // namespace tamsora::test
