#pragma once
// The stand-in's HTTP server on the loopback interface: hands each request to the service,
// or, with the test controls on, to a failure rule that may delay it, drop its connection
// or answer in its place, or hold it until the test releases it. A late reply is written only while its connection still stands.

#include "StandinControls.h"
#include "StandinService.h"

#include <QAbstractHttpServer>

#include <functional>
#include <vector>

class QTcpSocket;

namespace tamsora::standin {

class StandinServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    StandinServer(StandinService& service, bool testControls, std::function<void(const QString&)> requestLog,
                  QObject* parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    void answer(const Request& request, QTcpSocket* socket, const Reply& reply);
    // The reply for a call a failure rule caught: the rule's own, or the service's.
    Reply ruleReply(const FailRule& rule, const Request& request);

    StandinService& service_;
    const bool testControls_;
    StandinControls controls_;
    std::function<void(const QString&)> requestLog_;
    // What each held call does once released.
    std::vector<std::function<void()>> held_;
};

}  // namespace tamsora::standin
