#pragma once
// Runs the local stand-in service for an integration test: starts the built
// tamsora-standin on a free port in a temporary state folder, waits until it listens, loads
// the client configuration it wrote (service origin and key pair) into setAppConfig, and
// stops it again (and puts the previous configuration back) when the object goes away.
//
//     tamsora::test::StandinProcess standin;
//     ASSERT_TRUE(standin.start()) << standin.error().toStdString();
//     // ... the real client now talks to standin.baseUrl() ...
//     standin.fail({{"path", "/api/v1/vault/list"}, {"status", 500}, {"times", 1}});
//
// The test program must depend on the tamsora-standin target (tests/CMakeLists.txt), whose
// path arrives as TAMSORA_STANDIN_PATH. Note for drop rules: the HTTP client of Qt sends a
// request once more by itself when a kept-alive connection closes before any reply byte,
// so a dropped call should be dropped at least twice ("times": 2, or no limit).

#include "platform/AppConfig.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace tamsora::test {

class StandinProcess {
public:
    struct Options {
        // The SMS code every send-code call gets; empty: random codes (read them with lastSmsCode).
        QString smsCode = QStringLiteral("135790");
        bool testControls = true;
        bool demo = false;
        // Load the written client configuration into setAppConfig once it listens.
        bool applyConfig = true;
        // A state folder to use (and keep); empty: a temporary one, removed at the end.
        QString stateDir;
        QStringList extraArguments;
        int startTimeoutMs = 30000;
    };

    struct RawReply {
        int status = 0;  // 0 when no reply arrived
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QByteArray body;
        QList<QNetworkReply::RawHeaderPair> headers;

        // The body as JSON, or a discarded value when it is not JSON.
        nlohmann::ordered_json json() const
        {
            return nlohmann::ordered_json::parse(body.begin(), body.end(), nullptr, false);
        }
    };

    StandinProcess() : StandinProcess(Options{}) {}
    explicit StandinProcess(Options options) : options_(std::move(options)) {}
    ~StandinProcess() { stop(); }
    StandinProcess(const StandinProcess&) = delete;
    StandinProcess& operator=(const StandinProcess&) = delete;

    static QString programPath()
    {
#ifdef TAMSORA_STANDIN_PATH
        return QStringLiteral(TAMSORA_STANDIN_PATH);
#else
        return {};
#endif
    }

    // Starts the service and waits until it listens; false with the reason in error().
    bool start()
    {
        stop();
        error_.clear();
        output_.clear();
        const QString program = programPath();
        if (program.isEmpty() || !QFileInfo(program).isExecutable())
            return failStart(QStringLiteral("tamsora-standin is not built (") + program + QStringLiteral(")"));
        if (options_.stateDir.isEmpty()) {
            tempDir_ = std::make_unique<QTemporaryDir>();
            if (!tempDir_->isValid())
                return failStart(QStringLiteral("no temporary folder: ") + tempDir_->errorString());
            stateDir_ = tempDir_->filePath(QStringLiteral("state"));
        } else {
            stateDir_ = options_.stateDir;
        }

        QStringList args{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--state"), stateDir_};
        if (!options_.smsCode.isEmpty())
            args << QStringLiteral("--sms-code") << options_.smsCode;
        if (options_.testControls)
            args << QStringLiteral("--test-controls");
        if (options_.demo)
            args << QStringLiteral("--demo");
        args << options_.extraArguments;

        process_ = std::make_unique<QProcess>();
        // Its complaints belong in the test's output; only standard output is read here.
        process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_->start(program, args);
        if (!process_->waitForStarted(options_.startTimeoutMs))
            return failStart(QStringLiteral("tamsora-standin did not start: ") + process_->errorString());

        static const QRegularExpression listening(
            QStringLiteral("^tamsora-standin listening on http://127\\.0\\.0\\.1:(\\d+)$"));
        QDeadlineTimer deadline(options_.startTimeoutMs);
        while (port_ == 0) {
            readOutput();
            for (const QString& line : std::as_const(output_)) {
                const auto m = listening.match(line);
                if (m.hasMatch())
                    port_ = quint16(m.captured(1).toUInt());
            }
            if (port_ != 0)
                break;
            if (process_->state() == QProcess::NotRunning)
                return failStart(QStringLiteral("tamsora-standin ended before it listened (exit code ")
                                 + QString::number(process_->exitCode()) + QStringLiteral(")"));
            if (deadline.hasExpired())
                return failStart(QStringLiteral("tamsora-standin did not listen in time"));
            process_->waitForReadyRead(int(qMax<qint64>(1, qMin<qint64>(deadline.remainingTime(), 200))));
        }

        auto config = AppConfig::fromFile(configPath());
        if (!config)
            return failStart(QStringLiteral("no readable client-config.json in ") + stateDir_);
        config_ = *config;
        if (options_.applyConfig) {
            previousConfig_ = appConfig();
            setAppConfig(config_);
        }
        return true;
    }

    void stop()
    {
        if (process_) {
            if (process_->state() != QProcess::NotRunning) {
                process_->terminate();
                if (!process_->waitForFinished(5000)) {
                    process_->kill();
                    process_->waitForFinished(5000);
                }
            }
            process_.reset();
        }
        if (previousConfig_) {
            setAppConfig(*previousConfig_);
            previousConfig_.reset();
        }
        network_.reset();
        tempDir_.reset();
        port_ = 0;
    }

    bool isRunning() const { return process_ && process_->state() == QProcess::Running; }
    QString error() const { return error_; }
    quint16 port() const { return port_; }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:") + QString::number(port_); }
    QString stateDir() const { return stateDir_; }
    QString configPath() const { return QDir(stateDir_).filePath(QStringLiteral("client-config.json")); }
    // The configuration it wrote: serviceBaseUrl, servicePublicKeyPem, clientPrivateKeyPem.
    const AppConfig& config() const { return config_; }
    QString smsCode() const { return options_.smsCode; }

    // Every line it has printed on standard output so far.
    QStringList consoleLines()
    {
        readOutput();
        return output_;
    }

    // The last SMS code printed for the phone, or "" when none was.
    QString lastSmsCode(const QString& phone)
    {
        const QString prefix = QStringLiteral("tamsora-standin sms code for ") + phone + QStringLiteral(": ");
        const QStringList lines = consoleLines();
        for (auto it = lines.crbegin(); it != lines.crend(); ++it)
            if (it->startsWith(prefix))
                return it->mid(prefix.size());
        return {};
    }

    // The demo account's phone and password (with Options::demo), or "" when it has none.
    QString demoPhone() { return demoValue(1); }
    QString demoPassword() { return demoValue(2); }

    // One request to the stand-in, waited for while the event loop runs. `path` starts with
    // "/"; headers are sent as given.
    RawReply request(const QByteArray& method, const QString& path, const QByteArray& body = {},
                     const QList<QPair<QByteArray, QByteArray>>& headers = {}, int timeoutMs = 30000)
    {
        RawReply out;
        if (port_ == 0)
            return out;
        if (!network_)
            network_ = std::make_unique<QNetworkAccessManager>();
        QNetworkRequest request(QUrl(baseUrl() + path));
        request.setTransferTimeout(timeoutMs);
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);
        QNetworkReply* reply = network_->sendCustomRequest(request, method, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        out.error = reply->error();
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.body = reply->readAll();
        out.headers = reply->rawHeaderPairs();
        reply->deleteLater();
        return out;
    }

    RawReply postJson(const QString& path, const nlohmann::ordered_json& body,
                      QList<QPair<QByteArray, QByteArray>> headers = {})
    {
        headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
        return request("POST", path, QByteArray::fromStdString(body.dump()), headers);
    }

    // Failure controls (need Options::testControls); see tools/standin/StandinControls.h.
    bool fail(const nlohmann::ordered_json& rule) { return control(QStringLiteral("/__control/fail"), rule); }
    bool resetFailures() { return control(QStringLiteral("/__control/reset"), nlohmann::ordered_json::object()); }
    bool forgetSessions(std::optional<qint64> vaultId = std::nullopt)
    {
        nlohmann::ordered_json body = nlohmann::ordered_json::object();
        if (vaultId)
            body["vault_id"] = *vaultId;
        return control(QStringLiteral("/__control/forget-sessions"), body);
    }

    // Calls that a rule with "hold" keeps waiting now; -1 when the stand-in did not answer.
    int heldCalls()
    {
        const RawReply reply = postJson(QStringLiteral("/__control/held"), nlohmann::ordered_json::object());
        const auto json = reply.json();
        if (reply.status != 200 || !json.is_object() || json.value("code", -1) != 0
            || !json["data"].is_number_integer())
            return -1;
        return json["data"].get<int>();
    }
    // Waits, with the event loop running, until `count` calls are held (they have reached the
    // stand-in and wait there); false when that does not happen within `timeoutMs`.
    bool waitForHeldCalls(int count, int timeoutMs = 20000)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            const int held = heldCalls();
            if (held == count)
                return true;
            if (held < 0 || deadline.hasExpired())
                return false;
            QEventLoop pause;
            QTimer::singleShot(5, &pause, &QEventLoop::quit);
            pause.exec();
        }
    }
    // Lets every held call go on.
    bool releaseHeldCalls() { return control(QStringLiteral("/__control/release"), nlohmann::ordered_json::object()); }

private:
    bool failStart(const QString& why)
    {
        error_ = why;
        stop();
        return false;
    }

    void readOutput()
    {
        if (!process_)
            return;
        pending_ += process_->readAllStandardOutput();
        qsizetype newline;
        while ((newline = pending_.indexOf('\n')) >= 0) {
            output_ << QString::fromUtf8(pending_.left(newline)).trimmed();
            pending_.remove(0, newline + 1);
        }
    }

    QString demoValue(int group)
    {
        static const QRegularExpression demo(
            QStringLiteral("^tamsora-standin demo account: phone (\\S+) password (\\S+)$"));
        for (const QString& line : consoleLines()) {
            const auto m = demo.match(line);
            if (m.hasMatch())
                return m.captured(group);
        }
        return {};
    }

    bool control(const QString& path, const nlohmann::ordered_json& body)
    {
        const RawReply reply = postJson(path, body);
        const auto json = reply.json();
        return reply.status == 200 && json.is_object() && json.value("code", -1) == 0;
    }

    Options options_;
    std::unique_ptr<QTemporaryDir> tempDir_;
    std::unique_ptr<QProcess> process_;
    std::unique_ptr<QNetworkAccessManager> network_;
    QString stateDir_;
    QString error_;
    QByteArray pending_;
    QStringList output_;
    quint16 port_ = 0;
    AppConfig config_;
    std::optional<AppConfig> previousConfig_;
};

}  // namespace tamsora::test
