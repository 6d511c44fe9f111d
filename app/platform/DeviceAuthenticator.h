#pragma once
// Local user verification (the biometric prompt): the capability checks, the enrolled
// kinds, and a prompt that answers true or false.

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace tamsora {

// The platform's biometric kinds, in the order used for matching a stored kind.
enum class BiometricType { face, fingerprint, iris, strong, weak };

// The options of one verification request.
struct AuthenticationOptions {
    bool useErrorDialogs = false;  // let the platform show its own error dialogs
    bool stickyAuth = true;  // keep the request across a trip to the background
    bool sensitiveTransaction = true;  // mark the request as a sensitive transaction
    bool biometricOnly = true;  // no device PIN or password instead
};

class DeviceAuthenticator {
public:
    virtual ~DeviceAuthenticator() = default;

    // Whether the platform can check biometrics.
    virtual QCoro::Task<bool> canCheckBiometrics() = 0;
    // Whether the device supports local user verification at all.
    virtual QCoro::Task<bool> isDeviceSupported() = 0;
    virtual QCoro::Task<QList<BiometricType>> enrolledBiometrics() = 0;
    // Shows the platform's prompt with `reason`; true when the user passed. Every error and
    // "no result" is false.
    virtual QCoro::Task<bool> authenticate(QString reason, AuthenticationOptions options) = 0;
};

// The verification of a platform that offers none for this program (Linux; Windows, which
// refuses biometric-only requests): nothing is supported and every prompt fails.
class UnavailableDeviceAuthenticator final : public DeviceAuthenticator {
public:
    QCoro::Task<bool> canCheckBiometrics() override;
    QCoro::Task<bool> isDeviceSupported() override;
    QCoro::Task<QList<BiometricType>> enrolledBiometrics() override;
    QCoro::Task<bool> authenticate(QString reason, AuthenticationOptions options) override;
};

}  // namespace tamsora
