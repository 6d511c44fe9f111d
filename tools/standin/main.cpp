// tamsora-standin: a local stand-in for the vault service, for integration tests and local
// trials. It speaks the service's wire form on 127.0.0.1 only and keeps its state in memory;
// only its key pairs (and the demo account's password) live in the state folder.
//
//   tamsora-standin --port PORT --state DIR [--demo] [--sms-code CODE] [--test-controls] [--verbose]
#include "StandinKeys.h"
#include "StandinServer.h"
#include "StandinService.h"

#include "core/crypto/SecureRandom.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <cstdio>

#ifdef Q_OS_LINUX
#include <QSocketNotifier>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#endif

namespace {

using namespace tamsora;
using namespace tamsora::standin;

const QString kDemoPhone = QStringLiteral("13800000000");

void printLine(FILE* stream, const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void out(const QString& line) { printLine(stdout, line); }

int fail(const QString& message)
{
    printLine(stderr, QStringLiteral("tamsora-standin: ") + message);
    return 1;
}

// A strong password made once per state folder and kept there, so that local trials can
// sign in again after a restart without any password being part of the program.
std::optional<QString> demoPassword(const QString& stateDir, QString* error)
{
    const QString path = QDir(stateDir).filePath(QStringLiteral("demo-account.json"));
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("读取演示账号失败: ") + file.errorString();
            return std::nullopt;
        }
        const QByteArray bytes = file.readAll();
        auto parsed = nlohmann::ordered_json::parse(bytes.begin(), bytes.end(), nullptr, false);
        if (parsed.is_object() && parsed.contains("password") && parsed["password"].is_string()) {
            const QString password = QString::fromStdString(parsed["password"].get<std::string>());
            if (StandinService::isAcceptablePassword(password))
                return password;
        }
        *error = QStringLiteral("演示账号文件无法使用: ") + path;
        return std::nullopt;
    }
    static const char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
    QString password = QStringLiteral("Ts");
    while (password.size() < 14) {
        for (char b : secureRandomBytes(16)) {
            const auto v = static_cast<unsigned char>(b);
            // 56 letters: only bytes below 224 keep the draw uniform.
            if (v < 224 && password.size() < 14)
                password += QChar::fromLatin1(kAlphabet[v % 56]);
        }
    }
    password += QStringLiteral("7");
    nlohmann::ordered_json record = nlohmann::ordered_json::object();
    record["phone"] = kDemoPhone.toStdString();
    record["password"] = password.toStdString();
    if (!writePrivateFile(path, QByteArray::fromStdString(record.dump(2) + "\n"), error))
        return std::nullopt;
    return password;
}

#ifdef Q_OS_LINUX
int stopPipe[2] = {-1, -1};

void onStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(stopPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop, so the process exits through its destructors.
void quitOnStopSignals(QCoreApplication& app)
{
    if (::pipe(stopPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
#endif

}  // namespace

int main(int argc, char** argv)
{
#ifdef Q_OS_LINUX
    // A stand-in started by a test program must not outlive it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tamsora-standin"));
#ifdef Q_OS_LINUX
    quitOnStopSignals(app);
#endif

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tamsora 本地替身服务（仅监听 127.0.0.1）"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("监听端口，0 表示任选空闲端口"),
                                        QStringLiteral("PORT"), QStringLiteral("0"));
    const QCommandLineOption stateOption(QStringLiteral("state"), QStringLiteral("状态目录（密钥与客户端配置）"),
                                         QStringLiteral("DIR"));
    const QCommandLineOption demoOption(QStringLiteral("demo"), QStringLiteral("创建演示账号"));
    const QCommandLineOption smsOption(QStringLiteral("sms-code"), QStringLiteral("固定的短信验证码"),
                                       QStringLiteral("CODE"));
    const QCommandLineOption controlsOption(QStringLiteral("test-controls"),
                                            QStringLiteral("开启 /__control/ 故障注入接口（仅供测试）"));
    const QCommandLineOption verboseOption(QStringLiteral("verbose"), QStringLiteral("在标准错误输出每个请求"));
    parser.addOptions({portOption, stateOption, demoOption, smsOption, controlsOption, verboseOption});
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535)
        return fail(QStringLiteral("端口无效: ") + parser.value(portOption));
    const QString stateDir = parser.value(stateOption);
    if (stateDir.isEmpty())
        return fail(QStringLiteral("缺少 --state DIR"));
    const QString smsCode = parser.value(smsOption);
    static const QRegularExpression digits(QStringLiteral("^[0-9]{4,8}$"));
    if (parser.isSet(smsOption) && !digits.match(smsCode).hasMatch())
        return fail(QStringLiteral("短信验证码应为 4 到 8 位数字"));

    QString error;
    if (!ensureStateDir(stateDir, &error))
        return fail(error);
    auto keys = loadOrCreateKeys(stateDir, &error);
    if (!keys)
        return fail(error);

    StandinService service(*keys, StandinService::Options{smsCode}, [](const QString& line) { out(line); });
    QString demoLine;
    if (parser.isSet(demoOption)) {
        auto password = demoPassword(stateDir, &error);
        if (!password)
            return fail(error);
        service.createAccount(kDemoPhone, *password, QStringLiteral("演示用户"));
        demoLine = QStringLiteral("tamsora-standin demo account: phone ") + kDemoPhone + QStringLiteral(" password ")
                   + *password;
    }

    std::function<void(const QString&)> requestLog;
    if (parser.isSet(verboseOption))
        requestLog = [](const QString& line) { printLine(stderr, QStringLiteral("tamsora-standin ") + line); };
    StandinServer server(service, parser.isSet(controlsOption), requestLog);
    const quint16 actualPort = server.listen(QHostAddress::LocalHost, quint16(port));
    if (actualPort == 0)
        return fail(QStringLiteral("无法监听 127.0.0.1:") + QString::number(port));
    if (!writeClientConfig(stateDir, actualPort, *keys, &error))
        return fail(error);

    if (!demoLine.isEmpty())
        out(demoLine);
    if (parser.isSet(controlsOption))
        out(QStringLiteral("tamsora-standin test controls enabled under /__control/"));
    out(QStringLiteral("tamsora-standin listening on http://127.0.0.1:") + QString::number(actualPort));
    return app.exec();
}
