// The whole way of a reply, from the socket to a service call's result: the input after its
// first byte is written as it stands (status line, headers, body) by a loopback server in
// answer to one request; the first byte picks the service call that made it. The real HTTP
// client, the program's interceptors, the record reading and the opening of sealed values
// all run. Any outcome is fine except a crash, a hang or an exception leaving the call.

#include "api/ApiClient.h"
#include "api/AuthHeaderInterceptor.h"
#include "api/LoggingInterceptor.h"
#include "core/service/ServiceCalls.h"
#include "platform/AppConfig.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>

#include "FuzzKeys.h"

#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>

using namespace tamsora;
using namespace std::chrono_literals;

namespace {

// A fresh key pair in PEM texts: the service's public half seals, the private half opens
// (the same key stands for both sides here).
std::pair<QString, QString> makeKeyPair()
{
    EVP_PKEY* key = EVP_RSA_gen(2048);
    if (!key)
        std::abort();
    std::pair<QString, QString> out{fuzz::pemOf(key, false), fuzz::pemOf(key, true)};
    EVP_PKEY_free(key);
    return out;
}

// Answers each request with the bytes of the current input, then closes the connection.
class RawServer : public QTcpServer {
public:
    QByteArray answer;

    RawServer()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    QByteArray seen = socket->property("seen").toByteArray() + socket->readAll();
                    socket->setProperty("seen", seen);
                    if (!seen.contains("\r\n\r\n") || socket->property("answered").toBool())
                        return;
                    socket->setProperty("answered", true);
                    socket->write(answer);
                    socket->disconnectFromHost();
                });
            }
        });
    }
};

struct Setup {
    int argc = 1;
    char name[8] = "fuzz";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    RawServer server;
    ApiClient client;

    Setup()
    {
        const auto [publicPem, privatePem] = makeKeyPair();
        setAppConfig(AppConfig(nlohmann::ordered_json{
            {"serviceBaseUrl", QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()).toStdString()},
            {"servicePublicKeyPem", publicPem.toStdString()},
            {"clientPrivateKeyPem", privatePem.toStdString()},
        }));
        ApiBaseOptions options = apiBaseOptions();
        // Every call ends: a reply that leaves the connection open stops at the deadline.
        options.totalTimeout = 2s;
        client =
            ApiClient({std::make_shared<AuthHeaderInterceptor>(), std::make_shared<LoggingInterceptor>()}, options);
    }
};

template <class T>
void runToEnd(QCoro::Task<T> task)
{
    bool done = false;
    auto run = [&]() -> QCoro::Task<void> {
        co_await std::move(task);
        done = true;
    };
    auto running = run();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup* setup = new Setup;
    if (size == 0)
        return 0;
    setup->server.answer = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const ApiClient& api = setup->client;
    switch (data[0] % 6) {
    case 0:
        runToEnd(requestTagList(api));
        break;
    case 1:
        runToEnd(requestItemList(api));
        break;
    case 2:
        runToEnd(requestItemDetail(7, api));
        break;
    case 3:
        runToEnd(requestUserInfo(api));
        break;
    case 4:
        runToEnd(requestVaultSessionRefresh(QStringLiteral("session"), api));
        break;
    default:
        runToEnd(requestVaultLoginInit(3, QStringLiteral("user"), QStringLiteral("abcd"), api));
        break;
    }
    return 0;
}
