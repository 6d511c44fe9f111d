#pragma once
// Local user verification for tests: chosen capabilities and a chosen answer to every
// prompt; it records each prompt's reason and options.

#include "platform/DeviceAuthenticator.h"

#include <QList>

namespace tamsora::fakes {

class FakeDeviceAuthenticator final : public DeviceAuthenticator {
public:
    struct Prompt {
        QString reason;
        AuthenticationOptions options;
    };

    QCoro::Task<bool> canCheckBiometrics() override { co_return canCheck_; }
    QCoro::Task<bool> isDeviceSupported() override { co_return supported_; }
    // A copy: QCoro's co_return of a non-const lvalue moves from it, which would empty the list.
    QCoro::Task<QList<BiometricType>> enrolledBiometrics() override { co_return QList<BiometricType>(enrolled_); }
    QCoro::Task<bool> authenticate(QString reason, AuthenticationOptions options) override
    {
        prompts_.append(Prompt{std::move(reason), options});
        co_return answer_;
    }

    void setCanCheckBiometrics(bool on) { canCheck_ = on; }
    void setDeviceSupported(bool on) { supported_ = on; }
    void setEnrolled(QList<BiometricType> kinds) { enrolled_ = std::move(kinds); }
    // What every prompt answers (false: the user failed, cancelled, or the platform refused).
    void setAnswer(bool passed) { answer_ = passed; }

    const QList<Prompt>& prompts() const { return prompts_; }

private:
    bool canCheck_ = true;
    bool supported_ = true;
    QList<BiometricType> enrolled_{BiometricType::strong};
    bool answer_ = true;
    QList<Prompt> prompts_;
};

}  // namespace tamsora::fakes
