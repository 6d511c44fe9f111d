#pragma once
// Biometric unlock of the open vault, switched on and off from the vault
// settings (only where the platform has it): the management page shows whether
// it is on, tests the prompt and switches it off; the settings page switches it
// on. All storage and platform work is BiometricUnlock's; these pages show its
// answers.

#include "core/biometric/BiometricUnlock.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

namespace tamsora {

class SwappingBody;
class ToggleSwitch;

class BiometricManagementPage : public QWidget {
    Q_OBJECT
public:
    explicit BiometricManagementPage(qint64 vaultId, QWidget* parent = nullptr);

    bool isLoading() const { return loading_; }
    bool isEnabled() const { return enabled_; }
    QString statusText() const;

    QCoro::Task<void> loadBiometricStatus();
    void openBiometricSettings();
    QCoro::Task<void> testBiometrics();
    QCoro::Task<void> confirmDisableBiometrics();

private:
    void rebuild();

    qint64 vaultId_;
    BiometricUnlock biometrics_;
    bool loading_ = true;
    bool enabled_ = false;
    SwappingBody* body_;
};

class BiometricSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit BiometricSettingsPage(qint64 vaultId, QWidget* parent = nullptr);

    bool isLoading() const { return loading_; }
    bool isSupported() const { return supported_; }
    bool isEnabled() const { return enabled_; }
    ToggleSwitch* toggle() const { return toggle_; }  // null unless the switch is shown

    QCoro::Task<void> loadBiometricSettings();
    QCoro::Task<void> toggleBiometricUnlock(bool on);

signals:
    // The page closes: true after it switched biometric unlock on.
    void closedWith(bool switchedOn);

private:
    void rebuild();
    void close(bool switchedOn);

    qint64 vaultId_;
    BiometricUnlock biometrics_;
    bool loading_ = true;
    bool supported_ = false;
    bool enabled_ = false;
    SwappingBody* body_;
    ToggleSwitch* toggle_ = nullptr;
};

}  // namespace tamsora
