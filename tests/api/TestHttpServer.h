#pragma once
// Loopback servers for the HTTP client tests: a well-behaved one that records what it
// receives and answers from a handler, and ones that misbehave.

#include "api/ApiClient.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace tamsora::test {

// The base options of a client of one of these servers.
inline ApiBaseOptions optionsFor(const QString& origin)
{
    ApiBaseOptions options;
    options.baseUrl = origin;
    return options;
}

struct SeenRequest {
    QByteArray method;
    QString path;
    QString query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    std::optional<QByteArray> header(const QByteArray& name) const
    {
        for (const auto& [key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return std::nullopt;
    }
};

struct Answer {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0;

    static Answer json(QByteArray body, int status = 200)
    {
        return Answer{status, std::move(body), {{"Content-Type", "application/json"}}, 0};
    }
    static Answer redirect(QByteArray location, int status = 302)
    {
        return Answer{status, {}, {{"Location", std::move(location)}}, 0};
    }
};

// A keep-alive HTTP/1.1 server that parses each request itself (request line, headers,
// a Content-Length body), records it byte for byte and answers from `handler`.
class TestHttpServer : public QTcpServer {
public:
    std::function<Answer(const SeenRequest&)> handler = [](const SeenRequest&) { return Answer::json("{}"); };
    QList<SeenRequest> seen;
    int connections = 0;

    TestHttpServer()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onData(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    quint16 port() const { return serverPort(); }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

private:
    void onData(QTcpSocket* socket)
    {
        QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
        for (;;) {
            const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
            if (headEnd < 0)
                break;
            const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
            SeenRequest s;
            const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
            s.method = requestLine.value(0);
            const QUrl target(QString::fromUtf8(requestLine.value(1)));
            s.path = target.path();
            s.query = target.query();
            qsizetype length = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines.at(i).endsWith('\r') ? lines.at(i).chopped(1) : lines.at(i);
                const qsizetype colon = line.indexOf(':');
                if (colon <= 0)
                    continue;
                const QByteArray name = line.left(colon);
                const QByteArray value = line.mid(colon + 1).trimmed();
                s.headers.append({name, value});
                if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                    length = value.toLongLong();
            }
            if (buffer.size() < headEnd + 4 + length)
                break;
            s.body = buffer.mid(headEnd + 4, length);
            buffer.remove(0, headEnd + 4 + length);
            seen.append(s);
            respond(socket, handler(s));
        }
        socket->setProperty("buffer", buffer);
    }

    static void respond(QTcpSocket* socket, const Answer& answer)
    {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + " " + reason(answer.status) + "\r\n";
        for (const auto& [name, value] : answer.headers)
            out += name + ": " + value + "\r\n";
        out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n" + answer.body;
        if (answer.delayMs <= 0) {
            socket->write(out);
            return;
        }
        QTimer::singleShot(answer.delayMs, socket, [socket, out] { socket->write(out); });
    }

    static QByteArray reason(int status)
    {
        switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 302:
            return "Found";
        case 307:
            return "Temporary Redirect";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
        }
    }
};

// A TCP server that takes connections and then misbehaves.
class MisbehavingServer : public QTcpServer {
public:
    enum class Mode {
        silent,  // reads the request and never answers
        drop,  // closes the connection as soon as the request arrives
        trickle,  // sends the headers of a 200 reply, then its JSON body one byte every `trickleMs`
    };

    explicit MisbehavingServer(Mode mode, int trickleMs = 0) : mode_(mode), trickleMs_(trickleMs)
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onData(socket); });
            }
        });
    }

    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
    int connections = 0;

private:
    void onData(QTcpSocket* socket)
    {
        socket->readAll();
        if (mode_ == Mode::drop) {
            socket->abort();
        } else if (mode_ == Mode::trickle && !socket->property("trickling").toBool()) {
            socket->setProperty("trickling", true);
            const QByteArray body = R"({"trickled":true})";
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\n\r\n");
            auto* timer = new QTimer(socket);
            auto sent = std::make_shared<int>(0);
            connect(timer, &QTimer::timeout, socket, [socket, timer, body, sent] {
                socket->write(body.mid((*sent)++, 1));
                if (*sent >= body.size())
                    timer->stop();
            });
            timer->start(trickleMs_);
        }
    }

    Mode mode_;
    int trickleMs_;
};

// A service that cannot be trusted: after reading a request it answers with a body that
// never ends (chunked, or a 1 GiB announced length), one byte at a time for ever, or a body
// given whole. `bytesSent` counts the body bytes written so far.
class HostileServer : public QTcpServer {
public:
    enum class Mode {
        endlessChunked,  // 64 KiB chunks as fast as the client takes them, never a last chunk
        hugeLength,  // announces 1 GiB, then streams 64 KiB pieces as the client takes them
        drip,  // a 200 reply whose body is one byte every `dripMs`, never complete
    };

    explicit HostileServer(Mode mode, int dripMs = 20) : mode_(mode), dripMs_(dripMs)
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onRequest(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
    qint64 bytesSent = 0;

private:
    static constexpr qint64 kPiece = 64 * 1024;

    void onRequest(QTcpSocket* socket)
    {
        socket->readAll();
        if (socket->property("answering").toBool())
            return;
        socket->setProperty("answering", true);
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        switch (mode_) {
        case Mode::endlessChunked:
            socket->write(head + "Transfer-Encoding: chunked\r\n\r\n");
            feed(socket, [] { return QByteArray::number(kPiece, 16) + "\r\n" + QByteArray(kPiece, ' ') + "\r\n"; });
            break;
        case Mode::hugeLength:
            socket->write(head + "Content-Length: " + QByteArray::number(qint64(1) << 30) + "\r\n\r\n");
            feed(socket, [] { return QByteArray(kPiece, ' '); });
            break;
        case Mode::drip: {
            socket->write(head + "Content-Length: 1000000\r\n\r\n[");
            auto* timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [this, socket] {
                socket->write(" ");
                ++bytesSent;
            });
            timer->start(dripMs_);
            break;
        }
        }
    }

    // Writes the next piece whenever the last one left, so the client's reading sets the pace.
    void feed(QTcpSocket* socket, std::function<QByteArray()> piece)
    {
        auto next = [this, socket, piece] {
            if (socket->bytesToWrite() > 0 || socket->state() != QAbstractSocket::ConnectedState)
                return;
            const QByteArray bytes = piece();
            bytesSent += bytes.size();
            socket->write(bytes);
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, next);
        next();
    }

    Mode mode_;
    int dripMs_;
};

// A body of `depth` nested arrays around a number.
inline QByteArray nestedArrays(int depth) { return QByteArray(depth, '[') + "1" + QByteArray(depth, ']'); }

// A listening port whose accept queue is full, so that a new connection never completes.
class UnreachablePort {
public:
    UnreachablePort()
    {
        server_.setListenBacklogSize(0);
        server_.listen(QHostAddress::LocalHost, 0);
        server_.pauseAccepting();
        // Fill the queue: the first connection takes the one place, the rest wait.
        for (int i = 0; i < 3; ++i) {
            auto* socket = new QTcpSocket(&owner_);
            socket->connectToHost(QHostAddress::LocalHost, server_.serverPort());
        }
    }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

private:
    QObject owner_;
    QTcpServer server_;
};

}  // namespace tamsora::test
