/*
 * Takes each HTTP request as a plain Request and decides who deals with it: the test controls for
 * paths under /__control/, a failure rule if one applies to the method and path, or else the
 * service directly. A call caught by a rule becomes a closure that runs at once, waits on a timer,
 * or sits in held_ until a release or reset request runs it. Replies leave through answer(), which
 * logs and writes them. Since a closure can outlive the request that made it, it owns copies of
 * its data and watches the socket through a guarded pointer.
 */
#include "StandinServer.h"

#include "StandinCommon.h"

#include <QHttpServerRequest>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

namespace tamsora::standin {

namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Connect:
        return "CONNECT";
    case QHttpServerRequest::Method::Trace:
        return "TRACE";
    // No route carries this name, so such a request ends as 404 or 405 like any other method
    // without a route.
    default:
        return "UNKNOWN";
    }
}

Request toRequest(const QHttpServerRequest& request)
{
    Request out;
    out.method = methodName(request.method());
    // Routes and rules are matched on the percent-decoded path, without the query.
    out.path = request.url().path(QUrl::FullyDecoded);
    out.headers = request.headers();
    out.body = request.body();
    out.remoteIp = request.remoteAddress().toString();
    return out;
}

}  // namespace

StandinServer::StandinServer(StandinService& service, bool testControls, std::function<void(const QString&)> requestLog,
                             QObject* parent)
    : QAbstractHttpServer(parent), service_(service), testControls_(testControls), requestLog_(std::move(requestLog))
{}

void StandinServer::answer(const Request& request, QTcpSocket* socket, const Reply& reply)
{
    // Logged before the connection is checked, so the status shows up even when the client has
    // left and nothing is written.
    if (requestLog_)
        requestLog_(QString::fromLatin1(request.method) + u' ' + request.path + QStringLiteral(" -> ")
                    + QString::number(reply.status));
    if (socket->state() == QAbstractSocket::ConnectedState)
        socket->write(serializeReply(reply));
}

// The call runs even when its client has gone away meanwhile, as on a real service. An
// injected reply stands in for the call: the call itself does not run then.
Reply StandinServer::ruleReply(const FailRule& rule, const Request& request)
{
    std::optional<Reply> injected = rule.injectedReply(service_, request);
    return injected ? std::move(*injected) : service_.handle(request);
}

bool StandinServer::handleRequest(const QHttpServerRequest& httpRequest, QTcpSocket* socket)
{
    const Request request = toRequest(httpRequest);
    // With the controls off these paths are not special: the service has no such route and answers
    // 404.
    if (testControls_ && request.path.startsWith(QLatin1String("/__control/"))) {
        if (request.method == "POST" && request.path == QLatin1String("/__control/held")) {
            answer(request, socket, okReply(Json(static_cast<qint64>(held_.size())), QStringLiteral("ok")));
            return true;
        }
        if (request.method == "POST" && request.path == QLatin1String("/__control/release")) {
            // Emptying held_ before anything runs means each call is let go once. The count is
            // answered first: with two calls held the test reads 2, then both run in the order
            // they were held.
            const auto released = std::exchange(held_, {});
            answer(request, socket, okReply(Json(static_cast<qint64>(released.size())), QStringLiteral("ok")));
            for (const auto& act : released)
                act();
            return true;
        }
        // A call that a failed test left held would still be held in the next test: a reset
        // lets it go on as a release would.
        if (request.path == QLatin1String("/__control/reset"))
            for (const auto& act : std::exchange(held_, {}))
                act();
        answer(request, socket, controls_.handle(request, service_));
        return true;
    }
    std::optional<FailRule> rule = testControls_ ? controls_.take(request.method, request.path) : std::nullopt;
    if (!rule) {
        answer(request, socket, service_.handle(request));
        return true;
    }

    // Becomes null when the socket is destroyed, which can happen long before a delayed or held
    // call runs.
    QPointer<QTcpSocket> guard(socket);
    const auto send = [this, guard, request](const Reply& reply) {
        if (guard)
            answer(request, guard, reply);
    };
    // The rule is captured by value because the local optional is gone once a timer or a release
    // runs this.
    auto act = [this, guard, request, send, rule = *rule]() {
        if (rule.drop) {
            if (requestLog_)
                requestLog_(QString::fromLatin1(request.method) + u' ' + request.path + QStringLiteral(" -> dropped"));
            if (guard)
                guard->abort();
            return;
        }
        send(ruleReply(rule, request));
    };
    // The order of the branches is the precedence: a rule with hold set and delayMs = 500 waits
    // for the release, and the 500 ms never count. A dropping rule has no answer to hold back, so
    // it falls through to the later branches.
    if (rule->holdAnswer && !rule->drop) {
        // The call runs now; only its answer waits for the release.
        held_.push_back([send, reply = ruleReply(*rule, request)] { send(reply); });
    } else if (rule->hold) {
        held_.push_back(act);
    } else if (rule->delayMs > 0) {
        // The server is the timer's context object, so a call still waiting when the server is
        // destroyed does not run.
        QTimer::singleShot(rule->delayMs, this, act);
    } else {
        act();
    }
    return true;
}

void StandinServer::missingHandler(const QHttpServerRequest& httpRequest, QTcpSocket* socket)
{
    // Every request is answered by handleRequest; this is only the interface's other half.
    Json body = Json::object();
    body["detail"] = "Not Found";
    answer(toRequest(httpRequest), socket, Reply::json(404, body));
}

}  // namespace tamsora::standin
