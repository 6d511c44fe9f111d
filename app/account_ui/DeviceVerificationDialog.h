#pragma once
// The confirmation of a new device: when a password sign-in answers need_verify, this dialog
// sends an SMS code to the account's phone at once, lets the user ask for another after a
// 60-second countdown, and confirms the device with the code. It closes with the fresh
// sign-in the service returns, or with nothing on "取消"; a tap beside it does nothing.

#include "account_ui/SmsCode.h"
#include "core/service/AccountCalls.h"
#include "shell/design/OverlayDialog.h"

#include <optional>

class QPushButton;

namespace tamsora {

class AppTextField;
class TextLabel;

class DeviceVerificationDialog : public OverlayDialog {
    Q_OBJECT
public:
    static constexpr int kCountdownSeconds = SmsCodeCountdown::kSeconds;
    static constexpr int kMaxWidth = 400;
    static constexpr int kCodeLength = 6;

    // `accessToken` is the pending sign-in's token, already opened; `phone` as typed.
    DeviceVerificationDialog(QString accessToken, QString phone, QWidget* context);
    ~DeviceVerificationDialog() override;

    // Shows the dialog over the window of `context` and completes with its result: the
    // fresh sign-in, or nothing (cancelled, or gone with its window).
    static QCoro::Task<std::optional<LoginResponseData>> ask(QWidget* context, QString accessToken, QString phone);

    // The first three characters, "****", then the phone from its eighth character on.
    static QString maskedPhone(const QString& phone);

    QCoro::Task<void> sendVerificationCode();
    QCoro::Task<void> submitDeviceVerification();

    const std::optional<LoginResponseData>& result() const { return result_; }
    bool isVerifying() const { return verifying_; }
    bool isSending() const { return countdown_->countdown().sending; }
    int secondsLeft() const { return countdown_->countdown().secondsLeft; }

    AppTextField* codeField() const { return code_; }
    QPushButton* sendButton() const { return send_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* verifyButton() const { return verify_; }
    TextLabel* phoneLabel() const { return phoneLabel_; }

protected:
    bool mayClose() const override { return !verifying_; }
    void showEvent(QShowEvent* event) override;

private:
    void refreshButtons();

    QString accessToken_;
    QString phone_;
    std::optional<LoginResponseData> result_;
    bool verifying_ = false;
    bool sentOnOpen_ = false;
    SmsCountdownRunner* countdown_;

    AppTextField* code_;
    TextLabel* phoneLabel_;
    QPushButton* send_;
    QPushButton* cancel_;
    QPushButton* verify_;
};

}  // namespace tamsora
