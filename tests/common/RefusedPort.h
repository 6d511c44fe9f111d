#pragma once
// A loopback port where every connection is refused: a TCP socket is bound to it without
// listening, and holds it for the object's life, so no other process can take the port and
// answer meanwhile (closing a probe server and reusing its port leaves that window open).

#include <QHostAddress>
#include <QString>
#include <QTcpSocket>

namespace tamsora::test {

class RefusedPort {
public:
    RefusedPort() { bound_ = holder_.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress); }

    // False when no port could be bound; errorString() says why.
    bool isHeld() const { return bound_ && port() != 0; }
    QString errorString() const { return holder_.errorString(); }
    quint16 port() const { return holder_.localPort(); }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

private:
    QTcpSocket holder_;
    bool bound_ = false;
};

}  // namespace tamsora::test
