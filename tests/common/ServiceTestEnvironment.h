#pragma once
// What the integration test programs share about the service they talk to: the local
// stand-in, started once per test program, unless TAMSORA_TEST_CONFIG names a client
// configuration file (then its origin and keys are used and the tests that need the
// stand-in's failure controls skip). Accounts are registered with the SMS code
// TAMSORA_TEST_SMS_CODE; the stand-in is started with it when it is set. Also: fresh test
// phones and passwords, and the check that no log line carries a secret a test used.

#include "platform/AppConfig.h"

#include "StandinProcess.h"
#include "TestSupport.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// Why a test that needs the stand-in's failure controls skips with a configured service.
#define TAMSORA_NO_STANDIN_TEXT "needs the stand-in's failure controls; TAMSORA_TEST_CONFIG names another service"
// Why a test skips, once it has checked the client, the assertions about the stand-in's own
// policies (which inputs it refuses, which made-up codes it takes, which change-log entries
// it writes) with a configured service.
#define TAMSORA_STANDIN_POLICY_TEXT \
    "the stand-in's own policies were not checked; TAMSORA_TEST_CONFIG names another service"

namespace tamsora::test {

// Picks and starts the service and puts its client configuration in place. A test program
// derives its service from it, installs its own session hooks when ready(), and keeps one
// instance for the whole run.
class ServiceTestEnvironment {
public:
    bool ready() const { return error_.isEmpty(); }
    QString error() const { return error_; }
    // The stand-in with its failure controls, or null when a configured service is used.
    StandinProcess* standin() { return standin_.get(); }
    QString smsCode() const { return smsCode_; }
    // The client configuration in use.
    const AppConfig& config() const { return config_; }

protected:
    ServiceTestEnvironment()
    {
        const QString configPath = qEnvironmentVariable("TAMSORA_TEST_CONFIG");
        smsCode_ = qEnvironmentVariable("TAMSORA_TEST_SMS_CODE");
        if (!configPath.isEmpty()) {
            const auto config = AppConfig::fromFile(configPath);
            if (!config) {
                error_ = QStringLiteral("TAMSORA_TEST_CONFIG: no readable client configuration at ") + configPath;
                return;
            }
            if (smsCode_.isEmpty()) {
                error_ = QStringLiteral("TAMSORA_TEST_CONFIG needs TAMSORA_TEST_SMS_CODE to register test accounts");
                return;
            }
            useConfig(*config);
        } else {
            StandinProcess::Options options;
            if (!smsCode_.isEmpty())
                options.smsCode = smsCode_;
            standin_ = std::make_shared<StandinProcess>(options);
            if (!standin_->start()) {
                error_ = standin_->error();
                return;
            }
            smsCode_ = standin_->smsCode();
            // The stand-in has put its configuration in place already.
            config_ = standin_->config();
            // The fixtures' environment lives to the end of the program and is never
            // destroyed, so the stand-in stops (and its state folder goes) with the exit work.
            atTestProgramExit([standin = std::weak_ptr<StandinProcess>(standin_)] {
                if (const auto running = standin.lock())
                    running->stop();
            });
        }
    }
    ~ServiceTestEnvironment() = default;
    ServiceTestEnvironment(const ServiceTestEnvironment&) = delete;
    ServiceTestEnvironment& operator=(const ServiceTestEnvironment&) = delete;

    void useConfig(const AppConfig& config)
    {
        config_ = config;
        setAppConfig(config_);
    }

private:
    std::shared_ptr<StandinProcess> standin_;
    QString smsCode_;
    QString error_;
    AppConfig config_;
};

// Remembers a secret that must never be logged; texts too short to tell apart from
// ordinary log text are not checked.
inline void rememberSecret(QStringList& secrets, const QString& secret)
{
    if (secret.size() >= 6 && !secrets.contains(secret))
        secrets << secret;
}

inline void expectNoSecretLogged(const LogCapture& log, const QStringList& secrets)
{
    for (const QString& line : log.lines())
        for (const QString& secret : secrets)
            EXPECT_FALSE(line.contains(secret)) << "a log line carries a secret: " << line.toStdString();
}

// A mobile number no other test uses, starting with the three digits of `prefix`.
inline QString newTestPhone(const QString& prefix)
{
    return prefix + QString::number(10000000 + QRandomGenerator::global()->bounded(89999999));
}

// An account password the service accepts.
inline QString newTestPassword()
{
    return QStringLiteral("Acct0Pass") + QString::number(QRandomGenerator::global()->bounded(1000, 9999));
}

}  // namespace tamsora::test
